// Interface items of block types and charts: the check run with the user's
// confirmation, the change pushed to every block of a block type, the item
// lists, the refusals of SFC charts and bad input.
#include "support/items.h"

#include "harlune/control.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/block_type.h"
#include "records/data_type.h"
#include "records/jix_body.h"
#include "records/para_type.h"

namespace interface_items_test {
namespace {

using tvtest::itemNames;
using tvtest::itemsOf;
using tvtest::paraTypeOf;
using tvtest::read;
using Names = std::vector<std::string>;

// Copies at most one character less than the buffer holds; the zeroed record supplies the
// terminator. Longer text is cut silently, so a test that needs overlong text has to fill the
// buffer itself. Passing 0 for valid builds a value that the interface is expected to refuse.
GlValue valueOf(std::int32_t dataType, const char* text, std::int32_t valid = 1) {
  GlValue v{};
  v.dataType = dataType;
  v.valid = valid;
  std::strncpy(v.value, text, sizeof v.value - 1);
  return v;
}

// Goes through the public getter and works for parameter types, block pins, structure elements and
// chart items alike.
std::string heldValue(std::uint64_t item) {
  OutInterfaceItemAttr r{};
  EXPECT_EQ(read(gl_InterfaceItemAttributesGet(item, &r, TV_OWN_TRANSACTION)).id, 0u);
  return r.heldValue;
}

class Items : public tvtest::ItemPlant {
 protected:
  // Drops the answers and the call count an earlier test may have left, so each test counts its
  // confirmation boxes from 0.
  void SetUp() override {
    ItemPlant::SetUp();
    harlune_ctl_ChangeBoxScript(nullptr, 0);
  }
  // Maps the type onto a controller resource: with blocks of it, its delta
  // load is at stake.
  void atStake() { tvtest::mapBlockType(type, OK_Y5_FB, 10); }
  // Inserts under the block type at top level (parent 0). The position is the item to insert
  // behind; 0 appends. The value carries the same data type as the item, so a refusal cannot stem
  // from a mismatch between the two.
  TvResult insert(std::int32_t checkOnly, const char* name, TvObjectId position, TvObjectId* item,
                  std::int32_t dataType = SRV_DT_INT, const char* text = "") {
    GlValue v = valueOf(dataType, text);
    GlInterfaceItemAttr a{};
    return gl_InterfaceItemInsert(checkOnly, type, 1, name, dataType, 0, &v, &a, position, 0, item,
                                  TV_OWN_TRANSACTION);
  }
};

TEST_F(Items, InsertAsksOnlyInTheCheckRunWithFlagOneAndPushesThePinToEveryBlock) {
  atStake();
  const std::uint64_t sp = paraTypeOf(type, "SP");
  const std::string dump = quassel_ctl_Dump();
  TvObjectId item = 7;

  // The user declines: nothing changes.
  const std::int32_t no = 0;
  // Exactly one answer is scripted, a refusal, which the check run must turn into RES_CANCELLED.
  harlune_ctl_ChangeBoxScript(&no, 1);
  tvtest::Word w = read(insert(1, "GAIN", sp, &item));
  EXPECT_EQ(w.id, RES_CANCELLED);
  EXPECT_EQ(w.location, 38);
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 1);
  EXPECT_EQ(quassel_ctl_Dump(), dump);

  // Another non-zero flag checks without asking; the check changes nothing.
  harlune_ctl_ChangeBoxScript(&no, 1);
  EXPECT_EQ(read(insert(2, "GAIN", sp, &item)).id, 0u);
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 0);
  EXPECT_EQ(quassel_ctl_Dump(), dump);

  // The change run never asks; the item sits after SP in the type and on
  // both blocks.
  ASSERT_EQ(read(insert(0, "GAIN", sp, &item, SRV_DT_INT, "12")).id, 0u);
  // Still 0 after the change run, with the refusal from above not used up.
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 0);
  ASSERT_NE(item, 0u);
  EXPECT_EQ(itemNames(itemsOf(type)), (Names{"SP", "GAIN", "PV", "OUT"}));
  // The id handed back is that of the new item in the type, not that of a pin on one of the
  // blocks.
  EXPECT_EQ(itemsOf(type)[1], item);
  for (std::uint64_t block : {b1, b2}) {
    // The pins come in the order of the type, so index 1 is GAIN here, and its value shows that
    // the 12 given to the type arrived on the block.
    std::vector<std::uint64_t> pins = itemsOf(block);
    EXPECT_EQ(itemNames(pins), (Names{"SP", "GAIN", "PV", "OUT"}));
    EXPECT_EQ(heldValue(pins[1]), "12");
  }
}

TEST_F(Items, TheUserIsAskedOnlyWhileTheDeltaLoadIsAtStake) {
  TvObjectId item = 0;
  // Same flag 1 as in the scripted call below; only the mapping made by atStake differs between
  // the two.
  EXPECT_EQ(read(insert(1, "GAIN", 0, &item)).id, 0u);
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 0) << "an unmapped type has no delta load to lose";
  atStake();
  const std::int32_t yes = 1;
  harlune_ctl_ChangeBoxScript(&yes, 1);
  EXPECT_EQ(read(insert(1, "GAIN", 0, &item)).id, 0u);
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 1);
  // Delete, move and data type ask too; rename and value never.
  const std::uint64_t pv = paraTypeOf(type, "PV");
  GlDeleteOptions options{};
  // The script held a single answer, already used by the insert. These three boxes go beyond it
  // and the calls still succeed. As the script is not set again, the counter runs on: 1 for the
  // insert plus 3 makes 4.
  EXPECT_EQ(read(gl_InterfaceItemDelete(1, &options, pv, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(read(gl_InterfaceItemMove(1, type, pv, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(read(gl_InterfaceItemDataTypeSet(1, pv, SRV_DT_DINT, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 4);
  EXPECT_EQ(read(gl_InterfaceItemRename(1, pv, "PV2", TV_OWN_TRANSACTION)).id, 0u);
  GlValue v = valueOf(SRV_DT_INT, "3");
  EXPECT_EQ(read(gl_InterfaceItemValueSet(1, pv, &v, TV_OWN_TRANSACTION)).id, 0u);
  // Rename and value left the counter at 4, although the type is still mapped.
  EXPECT_EQ(harlune_ctl_ChangeBoxCalls(), 4);
}

TEST_F(Items, DataTypeChangeTellsTheBlocksWhetherTheirValuesCarryOver) {
  const std::uint64_t sp = paraTypeOf(type, "SP"), pv = paraTypeOf(type, "PV");
  // Both blocks hold 5 in SP and PV.
  for (std::uint64_t block : {b1, b2})
    for (std::uint64_t pin : itemsOf(block)) {
      // The 5 is set on the pins of the blocks, not on the type. Only with a block value that
      // differs from the type's value can the checks below tell a value carried over from one
      // taken from the type.
      GlValue v = valueOf(SRV_DT_INT, "5");
      if (itemNames({pin})[0] != "OUT") {
        ASSERT_EQ(read(gl_InterfaceItemValueSet(0, pin, &v, TV_OWN_TRANSACTION)).id, 0u);
      }
    }
  // INT to DINT: the value carries over. INT to STRING (64): it does not,
  // although "5" would convert: the pins take the type's value.
  ASSERT_EQ(read(gl_InterfaceItemDataTypeSet(0, sp, SRV_DT_DINT, 0, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_InterfaceItemDataTypeSet(0, pv, SRV_DT_STRING, 8, TV_OWN_TRANSACTION)).id, 0u);
  for (std::uint64_t block : {b1, b2}) {
    std::vector<std::uint64_t> pins = itemsOf(block);
    // Stops the test before the indexing below if a pin is missing.
    ASSERT_EQ(pins.size(), 3u);
    OutInterfaceItemAttr r{};
    ASSERT_EQ(read(gl_InterfaceItemAttributesGet(pins[0], &r, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(r.dataType, SRV_DT_DINT);
    EXPECT_STREQ(r.heldValue, "5");
    ASSERT_EQ(read(gl_InterfaceItemAttributesGet(pins[1], &r, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(r.dataType, SRV_DT_STRING);
    EXPECT_EQ(r.attr576, 8) << "the STRING length";
    // Compared with what the type itself reports rather than with a literal, so the test does not
    // depend on how an empty or default STRING value is written.
    EXPECT_EQ(std::string(r.heldValue), heldValue(pv)) << "the type's value, not the block's 5";
    // Needed next to the line above: if the type held 5 as well, the equality would prove nothing.
    EXPECT_STRNE(r.heldValue, "5");
  }
}

TEST_F(Items, DeleteMoveAndRenameOfAParameterTypeReachEveryBlock) {
  const std::uint64_t sp = paraTypeOf(type, "SP"), pv = paraTypeOf(type, "PV");
  // Position 0 in a move means the front, so SP, PV, OUT becomes PV, SP, OUT. An insert with
  // position 0 appends instead.
  ASSERT_EQ(read(gl_InterfaceItemMove(0, type, pv, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(itemNames(itemsOf(type)), (Names{"PV", "SP", "OUT"}));
  EXPECT_EQ(itemNames(itemsOf(b2)), (Names{"PV", "SP", "OUT"}));
  ASSERT_EQ(read(gl_InterfaceItemRename(0, sp, "SETP", TV_OWN_TRANSACTION)).id, 0u);
  // The id sp stays valid across move and rename; the items are reached by id, never by name.
  EXPECT_EQ(itemNames(itemsOf(b1)), (Names{"PV", "SETP", "OUT"}));
  // A name taken by another item is the server's refusal, passed on.
  tvtest::Word w = read(gl_InterfaceItemRename(0, sp, "PV", TV_OWN_TRANSACTION));
  // At this point the type holds PV, SETP and OUT, so giving SETP the name PV collides within the
  // same type.
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 31);

  GlDeleteOptions options{};
  const std::string dump = quassel_ctl_Dump();
  // The check run must succeed without removing anything; only then does the same call with 0
  // delete the item from the type and from both blocks.
  ASSERT_EQ(read(gl_InterfaceItemDelete(1, &options, pv, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  EXPECT_EQ(read(gl_InterfaceItemDelete(0, &options, pv, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(itemNames(itemsOf(type)), (Names{"SETP", "OUT"}));
  EXPECT_EQ(itemNames(itemsOf(b1)), (Names{"SETP", "OUT"}));
  EXPECT_EQ(itemNames(itemsOf(b2)), (Names{"SETP", "OUT"}));
}

TEST_F(Items, AConnectedPinKeepsItsParameterType) {
  // One wire ties up both parameter types: OUT through b1 and SP through b2. The other block's pin
  // of the same type is free in each case, so a single connected pin is enough to refuse the
  // change.
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "SP"));
  const std::string dump = quassel_ctl_Dump();
  GlDeleteOptions options{0, 2};
  struct Case {
    const char* what;
    // Holds the result, not the call: all four calls run while the array is being built, before
    // the loop starts. That is why the dump has to be taken above the table.
    TvResult r;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"delete", gl_InterfaceItemDelete(0, &options, paraTypeOf(type, "SP"), TV_OWN_TRANSACTION), 0x1000C, 17},
      {"move", gl_InterfaceItemMove(0, type, paraTypeOf(type, "OUT"), SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION),
       0x100CB, 17},
      {"rename", gl_InterfaceItemRename(0, paraTypeOf(type, "SP"), "X", TV_OWN_TRANSACTION), 0x100C5, 17},
      {"data type", gl_InterfaceItemDataTypeSet(0, paraTypeOf(type, "SP"), SRV_DT_DINT, 0, TV_OWN_TRANSACTION),
       0x100C5, 13},
  };
  for (const Case& k : cases) {
    // The same cause gives a code that depends on the operation: 0x1000C for delete, 0x100CB for
    // move, 0x100C5 for rename and data type. The location sets the data type change (13) apart
    // from the rename (17).
    EXPECT_EQ(read(k.r).id, k.code) << k.what;
    EXPECT_EQ(read(k.r).location, k.location) << k.what;
  }
  // One comparison for all four cases together; it does not say which of them changed something.
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Items, SfcChartsAndBlocksAreReadAndGivenValuesButNotRestructured) {
  EXPECT_EQ(itemsOf(sfcChart), std::vector<std::uint64_t>{sfcItem});
  GlValue v = valueOf(SRV_DT_INT, "42");
  // Setting a value is allowed on the SFC chart's item, in contrast to the structural changes
  // refused below.
  ASSERT_EQ(read(gl_InterfaceItemValueSet(0, sfcItem, &v, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(heldValue(sfcItem), "42");

  // Placing a parameter below the pin SP gives the pin an element, without the need for a STRUCT
  // type. It is made before the dump is taken and so belongs to the expected state.
  const std::uint64_t element = tvtest::rawPara(tvtest::paraOf(b1, "SP"), paraTypeOf(type, "PV"));
  const std::string dump = quassel_ctl_Dump();
  GlValue nv = valueOf(SRV_DT_INT, "");
  GlInterfaceItemAttr a{};
  GlDeleteOptions options{};
  TvObjectId item = 0;
  struct Case {
    const char* what;
    // The calls run in table order while the array is initialised; the loop only compares the
    // stored results.
    TvResult r;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"insert", gl_InterfaceItemInsert(0, sfcChart, 1, "N", SRV_DT_INT, 0, &nv, &a, 0, 0, &item, TV_OWN_TRANSACTION),
       0x100D3, 3},
      {"delete", gl_InterfaceItemDelete(0, &options, sfcItem, TV_OWN_TRANSACTION), 0x100D3, 3},
      {"delete a block's pin", gl_InterfaceItemDelete(0, &options, tvtest::paraOf(b1, "PV"), TV_OWN_TRANSACTION),
       0x100D3, 3},
      {"delete a structure element", gl_InterfaceItemDelete(0, &options, element, TV_OWN_TRANSACTION), 0x100D3, 3},
      {"move", gl_InterfaceItemMove(0, sfcChart, sfcItem, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION), 0x100D3, 4},
      {"rename", gl_InterfaceItemRename(0, sfcItem, "N", TV_OWN_TRANSACTION), 0x100D3, 5},
      {"data type", gl_InterfaceItemDataTypeSet(0, sfcItem, SRV_DT_DINT, 0, TV_OWN_TRANSACTION), 0x100D3, 5},
      {"insert under a block", gl_InterfaceItemInsert(0, b1, 1, "N", SRV_DT_INT, 0, &nv, &a, 0, 0, &item,
                                                      TV_OWN_TRANSACTION),
       RES_WRONG_KIND, 4},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(read(k.r).id, k.code) << k.what;
    // All cases but the last share the code 0x100D3, so the location is what shows which operation
    // refused. A block as the owner of an insert is refused by its kind instead, with
    // RES_WRONG_KIND.
    EXPECT_EQ(read(k.r).location, k.location) << k.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), dump) << "nothing stamped, nothing changed";
}

TEST_F(Items, BadInputIsRefusedBeforeAnyChange) {
  // One character over the limit of 24, the smallest length that must be refused.
  const std::string longName(25, 'A');
  const std::string dump = quassel_ctl_Dump();
  GlValue good = valueOf(SRV_DT_INT, "1"), invalid = valueOf(SRV_DT_INT, "1", 0);
  // Starts as STRING and is switched to INT inside a later entry of the table. Entries in braces
  // are evaluated in order, so the cases above that entry see STRING and only that one sees INT.
  // With STRING the value does not fit the INT item SP (location 15); with INT the type fits and
  // the length check is reached (location 12). Moving the entries around changes what they test.
  GlValue longText = valueOf(SRV_DT_STRING, "");
  std::memset(longText.value, 'x', 257);  // no terminator within 256 characters
  GlInterfaceItemAttr a{};
  TvObjectId item = 0;
  const std::uint64_t sp = paraTypeOf(type, "SP");
  // The location matters as much as the code: RES_INVALID_VALUE is expected from several different
  // checks, at 9, 10, 12 and 15, and only the location tells them apart.
  struct Case {
    const char* what;
    TvResult r;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"name over 24", gl_InterfaceItemInsert(0, type, 1, longName.c_str(), SRV_DT_INT, 0, &good, &a, 0, 0, &item,
                                              TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 10},
      {"text over 256", gl_InterfaceItemInsert(0, type, 1, "N", SRV_DT_STRING, 8, &longText, &a, 0, 0, &item,
                                               TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 12},
      {"invalid value", gl_InterfaceItemInsert(0, type, 1, "N", SRV_DT_INT, 0, &invalid, &a, 0, 0, &item,
                                               TV_OWN_TRANSACTION),
       RES_VALUE_INVALID, 11},
      {"position kind", gl_InterfaceItemInsert(0, type, 1, "N", SRV_DT_INT, 0, &good, &a, b1, 0, &item,
                                               TV_OWN_TRANSACTION),
       RES_WRONG_POSITION_KIND, 5},
      {"parent kind", gl_InterfaceItemInsert(0, type, 1, "N", SRV_DT_INT, 0, &good, &a, 0, b1, &item,
                                             TV_OWN_TRANSACTION),
       RES_WRONG_CONTAINER, 7},
      {"no new-item output", gl_InterfaceItemInsert(0, type, 1, "N", SRV_DT_INT, 0, &good, &a, 0, 0, nullptr,
                                                    TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 9},
      {"rename over 24", gl_InterfaceItemRename(0, sp, longName.c_str(), TV_OWN_TRANSACTION), RES_INVALID_VALUE, 10},
      {"value of another type", gl_InterfaceItemValueSet(0, sp, &longText, TV_OWN_TRANSACTION), RES_INVALID_VALUE,
       15},
      {"invalid value set", gl_InterfaceItemValueSet(0, sp, &invalid, TV_OWN_TRANSACTION), RES_VALUE_INVALID, 21},
      {"value text over 256", gl_InterfaceItemValueSet(0, sp, &(longText.dataType = SRV_DT_INT, longText),
                                                       TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 12},
      {"move position kind", gl_InterfaceItemMove(0, type, sp, SRV_MOVE_AFTER, b1, 0, TV_OWN_TRANSACTION),
       RES_WRONG_POSITION_KIND, 6},
      {"move parent kind", gl_InterfaceItemMove(0, type, sp, SRV_MOVE_AFTER, 0, chart, TV_OWN_TRANSACTION),
       RES_WRONG_CONTAINER, 8},
      {"list parent kind", gl_InterfaceItemGet(MODE_FIRST, type, chart, &item, 0, TV_OWN_TRANSACTION),
       RES_WRONG_CONTAINER, 7},
      {"list output", gl_InterfaceItemGet(MODE_FIRST, type, 0, nullptr, 0, TV_OWN_TRANSACTION), RES_INVALID_VALUE, 9},
      {"list owner kind", gl_InterfaceItemGet(MODE_FIRST, plant.cpu, 0, &item, 0, TV_OWN_TRANSACTION),
       RES_WRONG_KIND, 4},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(read(k.r).id, k.code) << k.what;
    EXPECT_EQ(read(k.r).location, k.location) << k.what;
  }
  // The calls use 0 as their check flag where they have one, so an unchanged dump means that they
  // were refused before anything was stored, not that they merely checked.
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Items, AFailedPushUndoesTheChangeInTheCallersTransactionToo) {
  // Two passes: first with the call's own transaction, then inside one the caller holds open. The
  // undo must work in both.
  for (bool own : {true, false}) {
    const std::string dump = quassel_ctl_Dump();
    // Makes the push to the blocks fail, a step after the item was already added to the type, so
    // there is something to undo. Armed again in each pass.
    morrin_ctl_FailCall("srv_BlockTypeBlocksUpdateV6_0", 1, 0x20001);
    TvObjectId item = 0;
    GlValue v = valueOf(SRV_DT_INT, "");
    GlInterfaceItemAttr a{};
    tvtest::Tx tx;
    tvtest::Word w = read(gl_InterfaceItemInsert(0, type, 1, "GAIN", SRV_DT_INT, 0, &v, &a, 0, 0, &item,
                                                 own ? TV_OWN_TRANSACTION : tx.h()));
    EXPECT_EQ(w.id, 0x20001u) << "the callee's word";
    EXPECT_EQ(w.location, 53);
    // The caller must not be left with the id of an item that was undone.
    EXPECT_EQ(item, 0u);
    // Committing after the failure is the point of the second pass: whatever the failed insert had
    // left in the caller's transaction would now become permanent and show in the dump.
    tx.commit();
    EXPECT_EQ(quassel_ctl_Dump(), dump) << (own ? "own" : "caller's") << " transaction";
  }
}

TEST_F(Items, JixChartItemsThroughTheGeneralInterface) {
  GlValue v = valueOf(SRV_DT_INT, "");
  GlInterfaceItemAttr a{};
  TvObjectId first = 0, second = 0;
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "LEVEL", SRV_DT_INT, 0, &v, &a, 0, 0, &first,
                                        TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 2, "DONE", SRV_DT_BOOL, 0, &v, &a, 0, 0, &second,
                                        TV_OWN_TRANSACTION)).id, 0u);
  // Both inserts gave position 0, which appends, so the items stand in the order of the calls.
  EXPECT_EQ(itemsOf(chart), (std::vector<std::uint64_t>{first, second}));
  // Moved to the front with the chart as the parent the caller names.
  ASSERT_EQ(read(gl_InterfaceItemMove(0, chart, second, SRV_MOVE_AFTER, 0, 0, TV_OWN_TRANSACTION)).id, 0u);
  // The move gave position 0 too, but there it means the front.
  EXPECT_EQ(itemsOf(chart), (std::vector<std::uint64_t>{second, first}));
  ASSERT_EQ(read(gl_InterfaceItemRename(0, first, "LVL", TV_OWN_TRANSACTION)).id, 0u);
  // Rename and data type change both go to the item now in second place and are read back together
  // below.
  ASSERT_EQ(read(gl_InterfaceItemDataTypeSet(0, first, SRV_DT_DINT, 0, TV_OWN_TRANSACTION)).id, 0u);
  OutInterfaceItemAttr r{};
  ASSERT_EQ(read(gl_InterfaceItemAttributesGet(first, &r, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(r.name, "LVL");
  EXPECT_EQ(r.dataType, SRV_DT_DINT);
  GlDeleteOptions options{};
  ASSERT_EQ(read(gl_InterfaceItemDelete(0, &options, second, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(itemsOf(chart), (std::vector<std::uint64_t>{first}));
}

// The parameter-type count of a Jix chart's interface object.
std::uint16_t interfacePins(std::uint64_t chart) {
  // Follows the chart to its body, the body to its interface object, and reads the count there,
  // below the level of the gl calls. The records are used only while this read transaction is
  // open; the return value is taken before it closes.
  tvtest::Tx tx(TM_READ);
  std::uint64_t body = 0;
  EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), body, &r)).id, 0u);
  const void* iface = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), talvex::rec::jix_body::interfaceId.get(r), &iface)).id, 0u);
  return talvex::rec::block_type::paraCount.get(iface);
}

TEST_F(Items, AJixChartTakesStructureItemsWithElements) {
  // A structure is inserted with an empty value; a refusal below shows that a text such as "1" is
  // not accepted.
  GlValue none = valueOf(SRV_DT_STRUCT, "");
  GlValue v = valueOf(SRV_DT_INT, "");
  GlInterfaceItemAttr a{};
  // Both counts are taken before the first insert and must be reached again at the end, when
  // everything inserted here has been deleted.
  const std::uint64_t objects = quassel_ctl_ObjectCount();
  const std::uint16_t pins = interfacePins(chart);
  TvObjectId rec = 0, x = 0, y = 0, z = 0, plain = 0;
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "REC", SRV_DT_STRUCT, 0, &none, &a, 0, 0, &rec,
                                        TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "P", SRV_DT_INT, 0, &v, &a, 0, 0, &plain, TV_OWN_TRANSACTION)).id, 0u);
  // The last id before the output is the parent: with rec there, the item becomes an element of
  // the structure instead of a pin of the chart.
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "X", SRV_DT_INT, 0, &v, &a, 0, rec, &x, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "Z", SRV_DT_INT, 0, &v, &a, 0, rec, &z, TV_OWN_TRANSACTION)).id, 0u);
  // Inserted last but placed behind x, so X, Z becomes X, Y, Z. An insert that ignored the
  // position would give X, Z, Y.
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "Y", SRV_DT_BOOL, 0, &v, &a, x, rec, &y, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(itemsOf(chart, rec), (std::vector<std::uint64_t>{x, y, z})) << "Y after X";
  EXPECT_EQ(itemsOf(chart), (std::vector<std::uint64_t>{rec, plain}));
  // Five items were inserted, but only REC and P count.
  EXPECT_EQ(interfacePins(chart), pins + 2) << "the elements are no pins of the chart";
  OutInterfaceItemAttr r{};
  ASSERT_EQ(read(gl_InterfaceItemAttributesGet(rec, &r, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(r.dataType, SRV_DT_STRUCT);

  struct Refusal {
    const char* what;
    // A function rather than a stored result, unlike the tables above: each call runs inside the
    // loop, so the dump can be compared case by case. The lambdas capture nothing, as they could
    // not convert to a plain function pointer otherwise; the ids come in as arguments.
    std::uint64_t (*call)(TvObjectId chart, TvObjectId rec, TvObjectId item);
    std::uint32_t code;
  } refusals[] = {
      {"an element's name twice",
       [](TvObjectId c, TvObjectId s, TvObjectId) -> std::uint64_t {
         GlValue iv = valueOf(SRV_DT_INT, "");
         GlInterfaceItemAttr aa{};
         TvObjectId out = 0;
         // The structure already has an element X.
         return gl_InterfaceItemInsert(0, c, 1, "X", SRV_DT_INT, 0, &iv, &aa, 0, s, &out, TV_OWN_TRANSACTION);
       },
       0x10003},
      {"a structure with a value",
       [](TvObjectId c, TvObjectId, TvObjectId) -> std::uint64_t {
         // Differs from the accepted insert of REC by the name and by the text "1", which is what
         // gets refused.
         GlValue sv = valueOf(SRV_DT_STRUCT, "1");
         GlInterfaceItemAttr aa{};
         TvObjectId out = 0;
         return gl_InterfaceItemInsert(0, c, 1, "R2", SRV_DT_STRUCT, 0, &sv, &aa, 0, 0, &out, TV_OWN_TRANSACTION);
       },
       0x10071},
      {"elements under a plain item",
       [](TvObjectId c, TvObjectId, TvObjectId plain) -> std::uint64_t {
         GlValue iv = valueOf(SRV_DT_INT, "");
         GlInterfaceItemAttr aa{};
         TvObjectId out = 0;
         return gl_InterfaceItemInsert(0, c, 1, "Q", SRV_DT_INT, 0, &iv, &aa, 0, plain, &out, TV_OWN_TRANSACTION);
       },
       SRV_ITEM_NO_STRUCTURE},
      {"an element's data type (elements are changed through their structure)",
       [](TvObjectId, TvObjectId, TvObjectId element) -> std::uint64_t {
         return gl_InterfaceItemDataTypeSet(0, element, SRV_DT_DINT, 0, TV_OWN_TRANSACTION);
       },
       0x100D3},
      {"a structure's data type",
       [](TvObjectId, TvObjectId s, TvObjectId) -> std::uint64_t {
         return gl_InterfaceItemDataTypeSet(0, s, SRV_DT_INT, 0, TV_OWN_TRANSACTION);
       },
       RES_STRING_LENGTH_REFUSED},
      {"an item made a structure",
       [](TvObjectId, TvObjectId, TvObjectId plain) -> std::uint64_t {
         return gl_InterfaceItemDataTypeSet(0, plain, SRV_DT_STRUCT, 0, TV_OWN_TRANSACTION);
       },
       RES_STRING_LENGTH_REFUSED},
  };
  for (const Refusal& k : refusals) {
    const std::string dump = quassel_ctl_Dump();
    // Chooses the third argument by the expected code: x for 0x10003 and 0x100D3, plain for the
    // rest. Only the entries that use this argument depend on it, and a new entry with one of
    // these two codes is handed the element.
    const bool onElement = k.code == 0x10003 || k.code == 0x100D3;
    EXPECT_EQ(read(k.call(chart, rec, onElement ? x : plain)).id, k.code) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), dump) << k.what;
  }

  // Moved out to the chart's top level, an element becomes a pin; the
  // structure goes with its elements, their parameter types and its STRUCT type.
  ASSERT_EQ(read(gl_InterfaceItemMove(0, chart, z, SRV_MOVE_AFTER, rec, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(itemsOf(chart), (std::vector<std::uint64_t>{rec, z, plain}));
  EXPECT_EQ(itemsOf(chart, rec), (std::vector<std::uint64_t>{x, y}));
  // REC, Z and P: the moved element has gained a place in the interface, which makes three.
  EXPECT_EQ(interfacePins(chart), pins + 3);
  GlDeleteOptions options{};
  // X and Y are not listed, as they go together with rec. Z has to be deleted by itself, because
  // it left the structure.
  for (TvObjectId item : {rec, z, plain})
    ASSERT_EQ(read(gl_InterfaceItemDelete(0, &options, item, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(interfacePins(chart), pins);
  // Catches what the item lists cannot show, such as a parameter type or the STRUCT type left
  // without an owner.
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects) << "nothing left behind";
}

// A block type T2 whose input REC is a STRUCT of a data type with members A
// (INT) and B (INT), and blocks K1, K2 of it.
class StructItems : public Items {
 protected:
  void SetUp() override {
    Items::SetUp();
    std::uint64_t program = 0;
    tvtest::Tx tx;
    // The data type is created below the program that belongs to the CPU, so its id is needed
    // first.
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STRUCT_TYPE, talvex::rec::data_type::kSize, program, &st)).id, 0u);
    std::uint64_t after = 0;
    for (const char* name : {"A", "B"}) {
      std::uint64_t m = 0;
      ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PARA_TYPE, talvex::rec::para_type::kSize, st, &m)).id, 0u);
      // Each member is linked behind the one before it: A with after = 0, then B with after = A.
      // Without carrying the id along at the end of the loop, the order A, B that the tests rely
      // on would not be given.
      ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TYPE_MEMBER, m, after, st, 0)).id, 0u);
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), m, &w)).id, 0u);
      talvex::rec::para_type::name.set(w, name);
      talvex::rec::para_type::direction.set(w, 1);
      talvex::rec::para_type::dataType.set(w, SRV_DT_INT);
      // Read back through an element of a block, this typed literal appears as plain "7".
      talvex::rec::para_type::iecValue.set(w, "INT#7");
      after = m;
    }
    // The data type has to be committed before the steps that follow, which work in transactions
    // of their own.
    tx.commit();
    // REC starts as a plain INT input and is turned into a STRUCT by the direct write below, which
    // sets the data type and the id of the structure type together.
    t2 = tvtest::makeBlockType(plant.cpu, "T2", {{"REC", SRV_DT_INT}}, {});
    tvtest::Tx tx2;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx2.h(), paraTypeOf(t2, "REC"), &w)).id, 0u);
    talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
    talvex::rec::para_type::structTypeId.set(w, st);
    tx2.commit();
    // The blocks come after the commit of the STRUCT change: a block gets its elements when it is
    // made, so one made earlier would have a plain INT input.
    k1 = tvtest::makeBlock(chart, t2, "K1");
    k2 = tvtest::makeBlock(chart, t2, "K2");
  }
  // The names of the elements of a block's REC.
  Names elements(std::uint64_t block) { return itemNames(itemsOf(block, tvtest::paraOf(block, "REC"))); }
  std::uint64_t st = 0, t2 = 0, k1 = 0, k2 = 0;
};

TEST_F(StructItems, MemberChangesOfAStructReachTheElementsOfEveryBlock) {
  for (std::uint64_t k : {k1, k2}) {
    EXPECT_EQ(elements(k), (Names{"A", "B"})) << "a new block's STRUCT input has its elements";
    // The 7 comes from the member's own value in the data type, as nothing was set on the block.
    EXPECT_EQ(heldValue(itemsOf(k, tvtest::paraOf(k, "REC"))[0]), "7");
  }
  const std::uint64_t a = paraTypeOf(st, "A"), b = paraTypeOf(st, "B");
  GlValue v = valueOf(SRV_DT_INT, "3");
  GlInterfaceItemAttr attr{};
  TvObjectId c = 0;
  // The owner is the block type T2, the parent is the data type itself, and the position is A. So
  // C lands between A and B, in the type and in each block's REC.
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, t2, 1, "C", SRV_DT_INT, 0, &v, &attr, a, st, &c, TV_OWN_TRANSACTION)).id, 0u);
  for (std::uint64_t k : {k1, k2}) {
    EXPECT_EQ(elements(k), (Names{"A", "C", "B"}));
    EXPECT_EQ(heldValue(itemsOf(k, tvtest::paraOf(k, "REC"))[1]), "3");
  }
  ASSERT_EQ(read(gl_InterfaceItemDataTypeSet(0, b, SRV_DT_DINT, 0, TV_OWN_TRANSACTION)).id, 0u);
  OutInterfaceItemAttr r{};
  // Index 2 is B, since the elements now read A, C, B.
  ASSERT_EQ(read(gl_InterfaceItemAttributesGet(itemsOf(k2, tvtest::paraOf(k2, "REC"))[2], &r, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(r.dataType, SRV_DT_DINT);
  EXPECT_STREQ(r.heldValue, "7") << "carried over";
  const std::uint64_t rec = paraTypeOf(t2, "REC");
  // Here the parent is the parameter type REC, not the data type as in the insert above: both name
  // the same member list. Position 0 puts B in front, giving B, A, C; deleting A then leaves B, C.
  ASSERT_EQ(read(gl_InterfaceItemMove(0, t2, b, SRV_MOVE_AFTER, 0, rec, TV_OWN_TRANSACTION)).id, 0u);
  GlDeleteOptions options{};
  ASSERT_EQ(read(gl_InterfaceItemDelete(0, &options, a, TV_OWN_TRANSACTION)).id, 0u);
  for (std::uint64_t k : {k1, k2}) EXPECT_EQ(elements(k), (Names{"B", "C"}));
  EXPECT_EQ(itemNames(itemsOf(k1)), (Names{"REC"})) << "the block's own pins stay";

  // The structure counts as forced where one of its elements is.
  const std::uint64_t k1c = itemsOf(k1, tvtest::paraOf(k1, "REC"))[1];
  {
    tvtest::Tx tx;
    // Sets the flag on the element alone, directly on the server; REC itself is not touched. The
    // commit comes before the reads below, which use their own transactions.
    ASSERT_EQ(read(srv_AttrSet(tx.h(), k1c, "forceEnable", "1")).id, 0u);
    tx.commit();
  }
  for (std::uint64_t k : {k1, k2}) {
    OutForceAttr f{};
    ASSERT_EQ(read(gl_ForceAttrGet(tvtest::paraOf(k, "REC"), &f, TV_OWN_TRANSACTION)).id, 0u);
    // Only K1 has a forced element. K2 shares the type and the data type but must stay at 0, so
    // the answer has to come from the block's own elements.
    EXPECT_EQ(f.forceEnable, k == k1 ? 1 : 0);
    // forceActive was set nowhere and must not follow from forceEnable.
    EXPECT_EQ(f.forceActive, 0);
  }
}

}  // namespace
}  // namespace interface_items_test
