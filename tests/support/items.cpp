/*
 * Sets up a plant with two blocks of one type and an SFC chart, and reads interface items back.
 * itemsOf() collects ids through the gl_ calls and itemNames() turns them into names. paraTypeOf()
 * and rawPara() work on the store instead, each in its own transaction: the first finds the
 * parameter type that the second needs to make a parameter.
 */
#include "items.h"

#include <gtest/gtest.h>

#include "records/para.h"
#include "records/para_type.h"

namespace tvtest {

void ItemPlant::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Y5);
  type = makeBlockType(plant.cpu, "PID", {{"SP", SRV_DT_INT}, {"PV", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  chart = makeChart(plant.cpu, "C1");
  b1 = makeBlock(chart, type, "B1");
  b2 = makeBlock(chart, type, "B2");
  sfcChart = makeChart(plant.cpu, "S", 0, 2);
  Tx tx;
  ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), sfcChart, &sfcBody)), 0u);
  tx.commit();
  // The SFC chart's interface parameter: a type in a block type of its own.
  std::uint64_t iface = makeBlockType(plant.cpu, "SIF", {{"S1", SRV_DT_INT}}, {});
  // No block of SIF is made; its type S1 only serves the parameter hung directly under the chart
  // body.
  sfcItem = rawPara(sfcBody, paraTypeOf(iface, "S1"));
}

// Three items answer 0, 0 and RES_LAST_PARA, and one further call must give RES_NO_PARA. An owner
// without items gives RES_NO_PARA at once.
std::vector<std::uint64_t> itemsOf(std::uint64_t owner, std::uint64_t parent) {
  std::vector<std::uint64_t> out;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    // Preset to a nonzero value so that the check for 0 at the end fails if the call leaves the
    // item untouched.
    TvObjectId item = 99;
    TvResult r = gl_InterfaceItemGet(mode, owner, parent, &item, 0, TV_OWN_TRANSACTION);
    Word w = read(r);
    if (w.id == RES_NO_PARA) {
      EXPECT_EQ(item, 0u);
      EXPECT_EQ(w.location, 11);
      break;
    }
    EXPECT_TRUE(w.id == 0 || w.id == RES_LAST_PARA) << std::hex << r;
    // An unexpected error has to end the walk, or a call that keeps failing would loop for ever.
    if (w.id != 0 && w.id != RES_LAST_PARA) break;
    out.push_back(item);
    if (w.id == RES_LAST_PARA) {
      // The walk ends with RES_NO_PARA after the last item.
      item = 99;
      EXPECT_EQ(read(gl_InterfaceItemGet(MODE_NEXT, owner, parent, &item, 0, TV_OWN_TRANSACTION)).id, RES_NO_PARA);
      EXPECT_EQ(item, 0u);
      break;
    }
  }
  return out;
}

std::vector<std::string> itemNames(const std::vector<std::uint64_t>& items) {
  std::vector<std::string> names;
  for (std::uint64_t item : items) {
    OutInterfaceItemAttr record{};
    EXPECT_EQ(read(gl_InterfaceItemAttributesGet(item, &record, TV_OWN_TRANSACTION)).id, 0u);
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    names.emplace_back(record.name, strnlen(record.name, sizeof record.name));
  }
  return names;
}

std::uint64_t paraTypeOf(std::uint64_t blockType, const char* name) {
  Tx tx(TM_READ);
  // Carries the place of the walk from one call to the next, so it must outlive the single pass.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint32_t e = rms_ErrorIdGet(tms_PcLinkNext(tx.h(), mode, LK_TYPE_MEMBER, blockType, cursor, &child));
    // 165 comes with the last child, which is still compared before the loop stops.
    if (e != 0 && e != 165) break;
    const void* r = nullptr;
    if (rms_ErrorIdGet(tms_ObjectRead(tx.h(), child, &r)) == 0 && talvex::rec::para_type::name.equals(r, name))
      return child;
    if (e == 165) break;
  }
  ADD_FAILURE() << "no parameter type " << name;
  return 0;
}

// Creation, link and record fields share one transaction, so the parameter is committed with its
// type and value already set.
std::uint64_t rawPara(std::uint64_t parent, std::uint64_t paraType) {
  Tx tx;
  std::uint64_t para = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, parent, &para)), 0u);
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_CONTENT, para, 0, parent, 0)), 0u);
  void* r = nullptr;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), para, &r)), 0u);
  if (r) {
    talvex::rec::para::paraTypeId.set(r, paraType);
    talvex::rec::para::value.set(r, "INT#0");
  }
  tx.commit();
  return para;
}

}  // namespace tvtest
