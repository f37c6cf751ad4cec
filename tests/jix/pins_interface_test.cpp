// Chart interface items: the check-only flag, insert, list, delete, move,
// rename, data type, value and attributes, and copying a block's pin out to
// the interface.
#include "support/pins.h"

#include "records/para.h"

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace pins_interface_test {
namespace {

using tvtest::feeder;
using tvtest::paraOf;
using tvtest::PinChart;
using tvtest::read;
using tvtest::valueOf;

// Edits the interface items of one chart and reads them back with items(), nameOf() and valueOf().
// Most edits take a check-only flag as first argument: the tests call with 1 and expect the old
// state, then with 0 and expect the new one. Refusals are told apart by error id and location, and
// a dump of the database before and after shows that nothing moved. The helpers insert() and
// item() supply the items on which the later edits work.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class PinInterface : public PinChart {
 protected:
  // Hands back the raw result, so it serves check-only calls and real ones alike. The data type
  // goes into both the item and its value, which keeps the two from contradicting each other. A
  // caller that passes no item pointer gets the new id dropped into a local.
  TvResult insert(std::int32_t checkOnly, const char* name, std::int32_t itemClass = 1,
                  std::int32_t dataType = SRV_DT_INT, const char* value = "", TvObjectId* item = nullptr,
                  TvObjectId position = 0, std::uint16_t length = 0) {
    // The 1 says that a value is present; the same struct with 0 there is refused with
    // RES_NO_VALUE in InsertRefusals. An empty text still counts as a value and yields the data
    // type's default.
    InValue v{dataType, 1, value};
    InParaAttrAll attributes{};
    TvObjectId local = 0;
    return jix_InterfaceItemInsert(checkOnly, chart, itemClass, name, dataType, length, &v, &attributes, position, 0,
                                   item ? item : &local, TV_OWN_TRANSACTION);
  }
  // Inserts for real and returns the id. A failure is recorded with the item's name, but the test
  // goes on with whatever id came back. The local is called id_ because a plain id would hide the
  // function used in the next line.
  std::uint64_t item(const char* name, std::int32_t itemClass = 1, std::int32_t dataType = SRV_DT_INT) {
    TvObjectId id_ = 0;
    EXPECT_EQ(id(insert(0, name, itemClass, dataType, "", &id_)), 0u) << name;
    return id_;
  }
  // The items of the chart, read with jix_InterfaceItemGet until it ends with 32.
  std::vector<std::uint64_t> items(std::int32_t selection = 0) {
    std::vector<std::uint64_t> out;
    // One call gives one item. RES_LAST_PARA still brings an item, so it is stored and the loop
    // asks once more; RES_NO_PARA then ends it. On an empty interface the very first call gives
    // RES_NO_PARA and the vector stays empty.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      // Set afresh for each step, which proves that the ending call writes 0 and also that the
      // walk does not take its position from this variable.
      TvObjectId it = 99;
      TvResult r = jix_InterfaceItemGet(mode, chart, 0, selection, &it, TV_OWN_TRANSACTION);
      if (read(r).id == RES_NO_PARA) {
        EXPECT_EQ(it, 0u);
        break;
      }
      EXPECT_TRUE(read(r).id == 0 || read(r).id == RES_LAST_PARA) << std::hex << r;
      // An unexpected error has just been recorded by the line above; leaving here keeps a
      // persistent one from looping for ever.
      if (read(r).id != 0 && read(r).id != RES_LAST_PARA) break;
      out.push_back(it);
    }
    return out;
  }
  std::string nameOf(std::uint64_t it) {
    OutPara record{};
    EXPECT_EQ(id(jix_InterfaceItemAttributesGet(it, &record, TV_OWN_TRANSACTION)), 0u);
    return record.name;
  }
};

TEST_F(PinInterface, CheckOnlyInsertsNothingAndTheListShowsWhatIsThere) {
  EXPECT_TRUE(items().empty());
  const auto before = tvtest::bodyStamp(body);
  const std::string dump = quassel_ctl_Dump();
  // Nonzero beforehand, so the check-only call is seen to clear it: success alone does not mean
  // that there is an item.
  TvObjectId newItem = 77;
  ASSERT_EQ(id(insert(1, "LEVEL", 1, SRV_DT_INT, "12", &newItem)), 0u);
  EXPECT_EQ(newItem, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), dump) << "the check changes nothing, not even the stamp";
  EXPECT_EQ(tvtest::bodyStamp(body), before);
  EXPECT_TRUE(items().empty());

  // The same arguments with the flag at 0. Now the id is set and the body's stamp changes, which
  // the check had to leave alone.
  ASSERT_EQ(id(insert(0, "LEVEL", 1, SRV_DT_INT, "12", &newItem)), 0u);
  ASSERT_NE(newItem, 0u);
  EXPECT_NE(tvtest::bodyStamp(body), before);
  EXPECT_EQ(items(), std::vector<std::uint64_t>{newItem});
  OutPara record{};
  ASSERT_EQ(id(jix_InterfaceItemAttributesGet(newItem, &record, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(record.name, "LEVEL");
  EXPECT_EQ(record.paraClass, 1);
  EXPECT_EQ(record.dataType, SRV_DT_INT);
  EXPECT_STREQ(record.valueText1, "12");
  EXPECT_STREQ(record.itemValueText, "12");
  EXPECT_STREQ(record.text1, "INT");

  // Selections, and an empty value text taking the data type's default.
  const std::uint64_t out = item("DONE", 2, SRV_DT_BOOL);
  // Selection 2 gives the item of class 2 alone, selection 0 gives both. The new item stands last
  // because insert() passes position 0, which appends.
  EXPECT_EQ(items(2), std::vector<std::uint64_t>{out});
  EXPECT_EQ(items(), (std::vector<std::uint64_t>{newItem, out}));
  ASSERT_EQ(id(jix_InterfaceItemAttributesGet(out, &record, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(record.valueText1, "FALSE");
  EXPECT_STREQ(record.itemValueText, "0");  // in the tools' notation
}

TEST_F(PinInterface, InsertRefusals) {
  // Occupies the name that the first row tries to take again.
  item("LEVEL");
  struct Case {
    const char* what;
    const char* name;
    std::int32_t itemClass, dataType;
    const char* value;
    std::uint16_t length;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The locations show which stage refuses. Value texts fail at 10 to 12: "on" is no INT, nine
  // characters do not go into a STRING of length 4, and 99999 is too large for INT. Data types
  // that cannot carry the value fail at 13, and names, classes and a STRING of length 0 at 14.
  const Case cases[] = {
      {"name in use", "LEVEL", 1, SRV_DT_INT, "", 0, SRV_ITEM_NAME_IN_USE, 14},
      {"bad name", "A-B", 1, SRV_DT_INT, "", 0, SRV_NAME_REFUSED, 14},
      {"long name", "ABCDEFGHIJKLMNOPQRSTUVWXY", 1, SRV_DT_INT, "", 0, SRV_NAME_TOO_LONG, 14},
      {"class", "C", 7, SRV_DT_INT, "", 0, SRV_ITEM_CLASS, 14},
      {"value out of range", "C", 1, SRV_DT_INT, "99999", 0, SRV_VALUE_RANGE, 12},
      {"value of another type", "C", 1, SRV_DT_INT, "on", 0, 65649, 10},
      {"string too long", "C", 1, SRV_DT_STRING, "123456789", 4, SRV_VALUE_TOO_LONG, 11},
      {"string length", "C", 1, SRV_DT_STRING, "x", 0, SRV_ITEM_LENGTH, 14},
      {"data type", "C", 1, 99, "x", 0, SRV_ITEM_DATA_TYPE, 13},
      {"a STRUCT has no value", "C", 1, SRV_DT_STRUCT, "x", 0, SRV_ITEM_VALUE, 13},
  };
  for (const Case& k : cases) {
    const std::string dump = quassel_ctl_Dump();
    TvObjectId newItem = 5;
    InValue v{k.dataType, 1, k.value};
    InParaAttrAll attributes{};
    TvResult r = jix_InterfaceItemInsert(0, chart, k.itemClass, k.name, k.dataType, k.length, &v, &attributes, 0, 0,
                                         &newItem, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), dump) << k.what;
  }
  // Stays in use for the next two calls as well. Those are refused for their container at 2 and
  // their position at 5, not for the missing value at 8, so the object ids are checked before the
  // value.
  InValue invalid{SRV_DT_INT, 0, "1"};
  InParaAttrAll attributes{};
  TvObjectId newItem = 0;
  TvResult r = jix_InterfaceItemInsert(0, chart, 1, "C", SRV_DT_INT, 0, &invalid, &attributes, 0, 0, &newItem,
                                       TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_VALUE);
  EXPECT_EQ(read(r).location, 8u);
  r = jix_InterfaceItemInsert(0, b1, 1, "C", SRV_DT_INT, 0, &invalid, &attributes, 0, 0, &newItem, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CHART);
  EXPECT_EQ(read(r).location, 2u);
  r = jix_InterfaceItemInsert(0, chart, 1, "C", SRV_DT_INT, 0, &invalid, &attributes, b1, 0, &newItem,
                              TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 5u);
}

TEST_F(PinInterface, DeleteAConnectedItemOnlyWhenAsked) {
  const std::uint64_t level = item("LEVEL");
  InParaConnect request{};
  // Kind 8 is used here to let an interface item feed a block's input; the item goes in as the
  // source.
  request.kind = 8;
  TvObjectId connection = 0;
  const std::uint64_t in1 = paraOf(b1, "IN1");
  ASSERT_EQ(id(jix_ParaConnectSet(in1, level, &request, nullptr, &connection, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(feeder(in1), level);

  // Mode 2 permits deleting a connected item, mode 0 does not. The pair {1, 2} shows that a
  // check-only call reports the connection even under mode 2, so its refusal does not mean that
  // the real delete would fail.
  for (auto [checkOnly, mode] : {std::pair{1, 2}, std::pair{0, 0}}) {
    InInterfaceItemDelete del{0, mode};
    TvResult r = jix_InterfaceItemDelete(checkOnly, &del, level, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, SRV_ITEM_CONNECTED) << checkOnly;
    EXPECT_EQ(read(r).location, 4u);
  }
  InInterfaceItemDelete anyway{0, 2};
  ASSERT_EQ(id(jix_InterfaceItemDelete(0, &anyway, level, TV_OWN_TRANSACTION)), 0u);
  EXPECT_TRUE(items().empty());
  // The connection goes together with the item, leaving the block's input without a feeder.
  EXPECT_EQ(feeder(in1), 0u);
  // A block's pin is no interface item.
  TvResult r = jix_InterfaceItemDelete(0, &anyway, in1, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ITEM_NOT_ITEM);
  EXPECT_EQ(read(r).location, 3u);
}

TEST_F(PinInterface, MoveRenameRetypeRevalue) {
  const std::uint64_t a = item("A"), b = item("B"), c = item("C");
  // Check-only moves nothing.
  ASSERT_EQ(id(jix_InterfaceItemMove(1, chart, c, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(items(), (std::vector<std::uint64_t>{a, b, c}));
  // A reference of 0 with SRV_MOVE_AFTER means the front of the list, so a, b, c becomes c, a, b.
  // This is unlike the insert, where position 0 appends.
  ASSERT_EQ(id(jix_InterfaceItemMove(0, chart, c, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(items(), (std::vector<std::uint64_t>{c, a, b}));
  // Starts from c, a, b: taking c out leaves a, b, and putting it before b gives a, c, b.
  ASSERT_EQ(id(jix_InterfaceItemMove(0, chart, c, SRV_MOVE_BEFORE, b, 0, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(items(), (std::vector<std::uint64_t>{a, c, b}));
  // An item cannot serve as its own reference point.
  TvResult r = jix_InterfaceItemMove(0, chart, c, SRV_MOVE_AFTER, c, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ITEM_POSITION);
  EXPECT_EQ(read(r).location, 10u);
  // An item of another chart is not moved through this one.
  const std::uint64_t otherChart = tvtest::makeChart(plant.cpu, "C2");
  r = jix_InterfaceItemMove(0, otherChart, c, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_CONTAINER);
  EXPECT_EQ(read(r).location, 7u);

  ASSERT_EQ(id(jix_InterfaceItemRename(1, a, "FIRST", TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(nameOf(a), "A");
  ASSERT_EQ(id(jix_InterfaceItemRename(0, a, "FIRST", TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(nameOf(a), "FIRST");
  // The codes match those of the insert, but the rename reports them from three places of its own,
  // 3, 4 and 6, where the insert gives 14.
  for (auto [name, code, location] : {std::tuple{"B", SRV_ITEM_NAME_IN_USE, 3}, std::tuple{"X.Y", SRV_NAME_REFUSED, 4},
                                      std::tuple{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", SRV_NAME_TOO_LONG, 6}}) {
    r = jix_InterfaceItemRename(0, a, name, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, code) << name;
    EXPECT_EQ(read(r).location, location) << name;
  }

  // The value shows whether the type changed: "0" is the INT default, and the real call replaces
  // it with the BOOL default, FALSE.
  ASSERT_EQ(id(jix_InterfaceItemDataTypeSet(1, b, SRV_DT_BOOL, 0, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(valueOf(b), "0");
  ASSERT_EQ(id(jix_InterfaceItemDataTypeSet(0, b, SRV_DT_BOOL, 0, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(valueOf(b), "FALSE");
  // A STRING needs a length, so 0 is refused here with the same code as in the insert.
  r = jix_InterfaceItemDataTypeSet(0, b, SRV_DT_STRING, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ITEM_LENGTH);
  EXPECT_EQ(read(r).location, 6u);

  InValue v{SRV_DT_INT, 1, "33"};
  ASSERT_EQ(id(jix_InterfaceItemValueSet(1, c, &v, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(valueOf(c), "0");
  ASSERT_EQ(id(jix_InterfaceItemValueSet(0, c, &v, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(valueOf(c), "33");
  // A data type other than the item's is refused before any conversion.
  InValue other{SRV_DT_BOOL, 1, "TRUE"};
  r = jix_InterfaceItemValueSet(0, c, &other, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 5u);
  // The type matches this time, so the text gets as far as the conversion and fails there, at 10.
  // The 33 set before survives both refusals.
  InValue big{SRV_DT_INT, 1, "70000"};
  r = jix_InterfaceItemValueSet(0, c, &big, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_VALUE_RANGE);
  EXPECT_EQ(read(r).location, 10u);
  EXPECT_EQ(valueOf(c), "33");
}

TEST_F(PinInterface, AValueIsSetOnlyThroughARealParameterType) {
  const std::uint64_t level = item("LEVEL");
  {
    // A damaged item whose record names a block where its type should be.
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), level, &rec)), 0u);
    // The record pointer comes from tms_ObjectWrite and belongs to this transaction, so the change
    // is made before the commit. The commit is needed for the value set below, which runs in a
    // transaction of its own, to meet the damaged record.
    talvex::rec::para::paraTypeId.set(rec, b1);
    tx.commit();
  }
  // Taken after the damage, so the comparison covers the refused value set and nothing else.
  const std::string dump = quassel_ctl_Dump();
  InValue v{SRV_DT_INT, 1, "3"};
  TvResult r = jix_InterfaceItemValueSet(0, level, &v, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(read(r).location, 4u);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(PinInterface, AttributesOfAnItem) {
  const std::uint64_t level = item("LEVEL");
  InParaAttrAll attributes{};
  // A set field marks its attribute as one to write, and the attr field of the same number carries
  // the value.
  attributes.set2 = 1, attributes.attr2 = 1;
  attributes.ext[0] = 42;
  attributes.set15 = 3;  // not an attribute the item writer takes
  std::strcpy(attributes.text15, "ignored");
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(jix_InterfaceItemAttributesSet(1, level, &attributes, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  ASSERT_EQ(id(jix_InterfaceItemAttributesSet(0, level, &attributes, TV_OWN_TRANSACTION)), 0u);
  auto stored = tvtest::attributesOf(level);
  EXPECT_EQ(talvex::rec::para_attr_set::set2.get(stored.data()), 1);
  // The 3 given in set15 has left no mark in the stored record, although the call succeeded:
  // attributes that the writer does not take are passed over without an error.
  EXPECT_EQ(talvex::rec::para_attr_set::mode15.get(stored.data()), 0);
  std::int32_t ext = 0;
  {
    // Reading an attribute needs a transaction handle, and TM_READ is enough. Slot 0 of ext is
    // stored under the name "ext1", so index and name differ by one.
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(srv_AttrGet(tx.h(), level, "ext1", &ext)), 0u);
  }
  EXPECT_EQ(ext, 42);
  InParaAttrAll bad{};
  bad.set4 = 1, bad.attr4 = 999;
  TvResult r = jix_InterfaceItemAttributesSet(0, level, &bad, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ATTR_RANGE);
  EXPECT_EQ(read(r).location, 9u);
}

TEST_F(PinInterface, CopyABlockPinOutAndConnectIt) {
  const std::uint64_t in1 = paraOf(b1, "IN1"), out = paraOf(b1, "OUT");
  OutPara record{};
  TvObjectId newItem = 0;
  // The new item takes over the pin's name and class, and with the 1 ahead of the record it is
  // also connected. The direction follows the pin: the item feeds an input but is fed by an
  // output.
  ASSERT_EQ(id(jix_ParaInterfaceItemCopy(chart, in1, 0, 0, 0, 1, &record, &newItem, TV_OWN_TRANSACTION)), 0u);
  ASSERT_NE(newItem, 0u);
  EXPECT_STREQ(record.name, "IN1");
  EXPECT_EQ(record.paraClass, 1);
  EXPECT_EQ(feeder(in1), newItem) << "an input is fed by its new item";
  ASSERT_EQ(id(jix_ParaInterfaceItemCopy(chart, out, 0, 0, 0, 1, &record, &newItem, TV_OWN_TRANSACTION)), 0u);
  TvObjectId partnerObject = 0, partner = 0;
  OutConnection connection{};
  TvResult r = jix_ConnectsGet(MODE_FIRST, out, &partnerObject, &partner, &connection, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_CONNECTION);
  EXPECT_EQ(partner, newItem) << "an output feeds its new item";
  // A name the interface holds already.
  r = jix_ParaInterfaceItemCopy(chart, paraOf(b2, "IN1"), 0, 0, 0, 0, &record, &newItem, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ITEM_NAME_IN_USE);
  EXPECT_EQ(read(r).location, 21u);
  // The variable still held the item copied from OUT, so the refused copy must have cleared it.
  EXPECT_EQ(newItem, 0u);
  // The name IN1 is taken here too, yet the answer is the block given as position, at 9 and not at
  // 21: the position is checked before the name.
  r = jix_ParaInterfaceItemCopy(chart, in1, 0, b1, 0, 0, &record, &newItem, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_POSITION_KIND);
  EXPECT_EQ(read(r).location, 9u);
}

}  // namespace
}  // namespace pins_interface_test
