/*
 * Builds SFC types, sequences, body mappings, attributes and sequence-trigger parameters through
 * server calls, each committed before the builder returns, so a test can read them in a later
 * transaction. The trigger builder is the involved one: it creates the parameter types first,
 * resolves them to an owner's parameters where needed, and only then attaches the DB elements.
 */
#include "support/sfc_gen.h"

#include <gtest/gtest.h>

#include <morrin.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <morrin/generation/y5.h>
#include <records/block_type.h>

#include <string>

#include "support/charts.h"
#include "support/client.h"
#include "support/items.h"
#include "support/fixture.h"

namespace tvtest {

// Starts as an ordinary block type without parameters; the class byte set afterwards turns it into
// an SFC type.
std::uint64_t makeSfcType(std::uint64_t cpu, const char* name) {
  std::uint64_t type = makeBlockType(cpu, name, {}, {});
  Tx tx;
  void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
  if (r) talvex::rec::block_type::typeClass.set(r, 1);
  tx.commit();
  return type;
}

std::uint64_t addSequence(std::uint64_t holder) {
  Tx tx;
  std::uint64_t sequence = 0;
  EXPECT_EQ(read(srv_SfcBodyCreate(tx.h(), holder, 0, &sequence)).id, 0u);
  tx.commit();
  return sequence;
}

void setBodyMapping(std::uint64_t body, std::uint64_t at24, std::uint64_t at40, std::uint64_t at56) {
  Tx tx;
  EXPECT_EQ(read(srv_Y5SfcBodyMappingSet(tx.h(), body, at24, at40, at56)).id, 0u);
  tx.commit();
}

void setAttribute(std::uint64_t object, const char* name, const char* text) {
  Tx tx;
  EXPECT_EQ(read(srv_AttrSet(tx.h(), object, name, text)).id, 0u);
  tx.commit();
}

// A helper block type supplies the nested names. A block type as owner gets the types linked into
// a tree of its own, while another owner has its parameters looked up by those types.
std::vector<std::uint64_t> makeTriggerParameters(std::uint64_t cpu, std::uint64_t owner,
                                                 const std::vector<SequenceTrigger>& triggers) {
  std::vector<std::string> leafNames;
  for (const SequenceTrigger& trigger : triggers) leafNames.push_back("SeqTrig" + std::to_string(trigger.number));
  std::uint64_t names = makeBlockType(cpu, uniqueName("SD").c_str(), {{"SeqDatStruct"}, {"SeqTrig"}}, {});
  const std::uint64_t outer = paraTypeOf(names, "SeqDatStruct"), middle = paraTypeOf(names, "SeqTrig");
  std::vector<std::uint64_t> leaves;
  Tx tx;
  std::uint64_t top = 0, below = 0;
  if (kindOf(owner) == OK_BLOCK_TYPE) {
    // Parameter types: the outer one a member of the type, the others its elements.
    EXPECT_EQ(read(addParaType(tx.h(), owner, "SeqDatStruct", 1, SRV_DT_STRUCT, 0, nullptr, &top)).id, 0u);
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CONTENT, middle, 0, top, 0)).id, 0u);
    below = middle;
  }
  for (const std::string& name : leafNames) {
    std::uint64_t leaf = 0;
    EXPECT_EQ(read(addParaType(tx.h(), names, name.c_str(), 1, SRV_DT_INT, 0, nullptr, &leaf)).id, 0u);
    // Only set for a block type; otherwise the leaf types stay without a content link.
    if (below) {
      EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CONTENT, leaf, 0, below, 0)).id, 0u);
    }
    leaves.push_back(leaf);
  }
  tx.commit();
  // Follows owner, outer, middle and leaf, and replaces each leaf type by the owner's parameter of
  // that type. This comes after the commit because the leaf types are created above.
  if (!below) {
    std::uint64_t seqTrig = rawPara(rawPara(owner, outer), middle);
    for (std::uint64_t& leaf : leaves) leaf = rawPara(seqTrig, leaf);
  }
  Tx dbs;
  // Leaves and triggers share their index, so leaf i gets the DB and position of trigger i.
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    std::uint64_t element = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(dbs.h(), triggers[i].db, leaves[i], triggers[i].position, &element)).id, 0u);
  }
  dbs.commit();
  return leaves;
}

}  // namespace tvtest
