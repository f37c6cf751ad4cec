/*
 * Builds the projects, block types, charts, blocks and connections that tests work on, through the
 * server and store calls. Ids link the steps: a CPU takes types and charts, a chart and a type
 * give a block, and paraOf finds the parameters of a block that connect then joins. Most builders
 * open a transaction of their own and commit it, so the next builder can use the result. Refusals
 * are reported with non-fatal checks, so a builder still returns after one and the test runs on.
 */
#include "charts.h"

#include <gtest/gtest.h>

#include <cstring>

#include <quassel.h>
#include <records/block.h>
#include <records/ctrl_module.h>
#include <records/para.h>
#include <records/para_type.h>
#include <talvex/talvex.h>

#include "fixture.h"
#include "projects.h"

namespace tvtest {

// One counter serves all prefixes, so numbers don't restart per prefix: "P" followed by "C" gives
// P1 and C2 on the first two calls.
std::string uniqueName(const char* prefix) {
  static unsigned counter = 0;
  return std::string(prefix) + std::to_string(++counter);
}

// Works in the caller's transaction and hands back the raw result, so committing and checking are
// up to the caller. A direction of 1 makes an input, 2 an output.
std::uint64_t addParaType(std::uint16_t t, std::uint64_t type, const char* name, std::uint8_t direction,
                          std::uint16_t dataType, std::uint16_t length, const char* value, std::uint64_t* paraType) {
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  // Copies at most the field's size; a name that fills the field has no terminating zero, and a
  // shorter one is padded by the memset above.
  std::memcpy(set.name, name, strnlen(name, sizeof set.name));
  set.paraClass = direction;
  set.dataType = dataType;
  set.subType = static_cast<std::int16_t>(length);
  set.flag176 = 1;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  std::uint64_t r = srv_ParaTypeCreate(t, type, &set, &address, 0, paraType);
  // A failed create returns before the new id is used; a null or empty value leaves the parameter
  // without a ValueSet call.
  if (idOf(r) || !value || !*value) return r;
  return srv_ValueSet(t, 0, *paraType, value, nullptr, 0, 1, nullptr);
}

BlockTypeSetRecord typeHeader(const char* name, std::uint8_t typeKind, const char* comment) {
  BlockTypeSetRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.name, name, strnlen(name, sizeof record.name));
  std::memcpy(record.comment, comment, strnlen(comment, sizeof record.comment));
  record.typeClass = typeKind;
  return record;
}

// Header, family and pins go into a single transaction, inputs created before outputs, each in
// list order.
std::uint64_t makeBlockType(std::uint64_t cpu, const char* name, std::initializer_list<PinSpec> inputs,
                            std::initializer_list<PinSpec> outputs, std::uint8_t typeKind, std::uint64_t family) {
  Tx tx;
  std::uint64_t type = 0;
  BlockTypeSetRecord header = typeHeader(name, typeKind);
  EXPECT_EQ(idOf(srv_BlockTypeCreate(tx.h(), cpu, &header, nullptr, &type)), 0u) << "block type " << name;
  // Family 0 means none is set.
  if (family) {
    EXPECT_EQ(idOf(srv_BlockTypeFamilySet(tx.h(), type, family)), 0u) << "family of " << name;
  }
  for (const PinSpec& p : inputs) {
    std::uint64_t pt = 0;
    EXPECT_EQ(idOf(addParaType(tx.h(), type, p.name, 1, p.dataType, p.length, p.value, &pt)), 0u)
        << "input " << p.name;
  }
  for (const PinSpec& p : outputs) {
    std::uint64_t pt = 0;
    EXPECT_EQ(idOf(addParaType(tx.h(), type, p.name, 2, p.dataType, p.length, p.value, &pt)), 0u)
        << "output " << p.name;
  }
  tx.commit();
  return type;
}

std::uint64_t mapBlockType(std::uint64_t type, std::uint16_t kind, std::uint16_t number, std::int32_t mappingKind) {
  Tx tx;
  std::uint64_t resource = 0;
  EXPECT_EQ(idOf(srv_BlockTypeResourceMap(tx.h(), type, kind, number, mappingKind, &resource)), 0u) << "mapping";
  tx.commit();
  return resource;
}

// The record is a plain byte buffer filled at fixed offsets: up to 24 bytes of name and 80 of
// comment, the rest staying zero.
std::uint64_t makeFamily(std::uint64_t cpu, const char* name, const char* comment) {
  Tx tx;
  char record[SRV_FAMILY_RECORD_SIZE] = {};
  std::memcpy(record + SRV_FAMILY_RECORD_NAME, name, strnlen(name, 24));
  std::memcpy(record + SRV_FAMILY_RECORD_COMMENT, comment, strnlen(comment, 80));
  std::uint64_t family = 0;
  EXPECT_EQ(idOf(srv_FamilyCreate(tx.h(), cpu, record, &family)), 0u) << "family " << name;
  tx.commit();
  return family;
}

// No Tx here: the call is given TV_OWN_TRANSACTION instead of a handle, so there is nothing to
// commit.
std::uint64_t makeChart(std::uint64_t cpu, const char* name, std::uint64_t parent, std::int32_t kind,
                        const char* comment) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  // Copying one byte less than the field keeps the last zero from the memset, so an overlong name
  // is cut but still terminated.
  std::strncpy(in.name, name, sizeof in.name - 1);
  std::strncpy(in.comment, comment, sizeof in.comment - 1);
  in.kind = kind;
  TvObjectId chart = 0;
  TvResult r = gl_ChartCreate(cpu, parent, &in, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << "gl_ChartCreate " << name;
  return chart;
}

std::uint64_t makeBlock(std::uint64_t chart, std::uint64_t blockType, const char* name, std::uint16_t chartNumber,
                        std::uint16_t posX, std::uint16_t posY) {
  Tx tx;
  std::uint64_t block = 0;
  EXPECT_EQ(idOf(srv_BlockCreate(tx.h(), chart, blockType, name, chartNumber, posX, posY, &block, 0)), 0u)
      << "block " << name;
  tx.commit();
  return block;
}

// Direction matters: the source parameter comes first, the fed one second.
std::uint64_t connect(std::uint64_t fromPara, std::uint64_t toPara) {
  Tx tx;
  std::uint64_t connection = 0;
  EXPECT_EQ(idOf(srv_ConnectionCreate(tx.h(), fromPara, toPara, SRV_CONN_PARA, &connection)), 0u) << "connection";
  tx.commit();
  return connection;
}

// Walks the block's content links and returns the first parameter whose type bears the name. When
// none matches, the test is marked failed and 0 is returned. The transaction only reads, so it
// isn't committed.
std::uint64_t paraOf(std::uint64_t block, const char* name) {
  Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  std::uint64_t para = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(tx.h(), mode, LK_CONTENT, block, cursor, &para));
    // Both codes deliver a member: TMS_LINK_LAST comes with the final one, which must still be
    // examined, so the loop ends on it only after the comparison below.
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(para, &kind);
    const void* p = nullptr;
    const void* type = nullptr;
    // The order of the conditions counts: the kind is checked before the object is read as a
    // parameter, and the name is compared in the type record that the parameter refers to, not in
    // the parameter itself.
    if (kind == OK_PARA && idOf(tms_ObjectRead(tx.h(), para, &p)) == 0 &&
        idOf(tms_ObjectRead(tx.h(), talvex::rec::para::paraTypeId.get(p), &type)) == 0 &&
        talvex::rec::para_type::name.equals(type, name))
      return para;
    if (e == TMS_LINK_LAST) break;
  }
  ADD_FAILURE() << "no parameter " << name;
  return 0;
}

// The project has to exist first, as the CPU is created inside it.
Plant makePlant(int family) {
  Plant p;
  p.project = makeProject(uniqueName("P").c_str());
  p.cpu = makeCpu(p.project, uniqueName("C").c_str(), family);
  return p;
}


// Gives every listed block the assignment "A1" and creates one control module under the program
// found from the CPU, all in one commit. Returns the module's id.
std::uint64_t assignBlocks(std::uint64_t cpu, std::initializer_list<std::uint64_t> blocks) {
  Tx tx;
  for (std::uint64_t b : blocks) {
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), b, &w)), 0u) << "block " << b;
    // A block that can't be opened for writing leaves w null; it is reported above and skipped,
    // and the remaining blocks are still assigned.
    if (w) talvex::rec::block::assignment.set(w, "A1");
  }
  std::uint64_t program = 0;
  std::uint64_t module = 0;
  EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), cpu, &program)), 0u);
  EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_CTRL_MODULE, talvex::rec::ctrl_module::kSize, program, &module)), 0u);
  tx.commit();
  return module;
}

}  // namespace tvtest
