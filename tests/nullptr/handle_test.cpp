// Every export that takes a transaction handle, given one that is not open
// (never opened, or already ended) while a client's transaction is open,
// refuses the call and leaves the client's transaction as it was: still open,
// its change still there, and it commits. The rows come from the interface
// headers (handle_rows/), one per declared export; each runs in a child
// process over the null suite's world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include <quassel.h>
#include <talvex/talvex.h>

#include "export_args.h"
#include "quassel/control.h"
#include "support/null_table.h"

namespace handle_test {

using tvtest::HandleCall;
using tvtest::handleArg;
using tvtest::NullWorld;

namespace {

struct Row {
  const char* name;
  TvResult (*call)(const HandleCall&);
};

const Row kRows[] = {  // {"name", [](const HandleCall& c) { return name(handleArg<...>(c, "param"), ..., c.handle); }}
#include "handle_rows.inc"
};

// The handles a row is called with: three never opened, and one that was
// opened and committed just before.
constexpr TvTransaction kNeverOpen[] = {0x4242, 65526, 32512};
constexpr int kHandles = 4;

// Exports that answer something else than the refusal of the handle: the
// few that check an argument before they begin (the row's arguments fail
// those checks) and the retired calls that read none of their arguments.
struct Other {
  const char* name;
  bool readsNothing;      // any answer: the handle is not read
  std::uint32_t refusal;  // else the argument's refusal
};
constexpr Other kOthers[] = {
    {"gl_DoLongTransaction", false, RES_BAD_TRANSACTION_MODE},  // the mode comes first
    {"gl_MigrateToControlModule", false, 0x1001B},               // the chart and destination come first
    {"gl_DocumentODSet", true, 0},
    {"gl_SfcAsTaskAssign", true, 0},
    {"gl_SfcAsTaskDelete", true, 0},
};

const Other* otherOf(const char* name) {
  for (const Other& o : kOthers)
    if (std::strcmp(o.name, name) == 0) return &o;
  return nullptr;
}

// What the child saw.
struct Outcome {
  TvResult result[kHandles];
  bool stillOpen[kHandles];  // the client's transaction after each call
  bool unchanged[kHandles];  // the store after each call, as before it
  TvResult commit;           // the client's commit at the end
  bool changeKept;           // its change there after the commit
  bool setUp;                // the client's transaction and change were made
};

bool isOpen(TvTransaction t) {
  std::int32_t mode = -1;
  return rms_ErrorIdGet(tms_TransactionModeGet(t, &mode)) == 0;
}

void runRow(const Row& row, Outcome* o) {
  const tvtest::NullWorld& w = tvtest::nullWorld();
  TvTransaction client = 0;
  TvTransaction ended = 0;
  o->setUp = gl_TransactionBegin(&client, TV_OWN_TRANSACTION) == 0 &&
             gl_ChartRename(w.chart, "Renamed", client) == 0 && gl_TransactionBegin(&ended, client) == 0 &&
             gl_TransactionCommit(ended) == 0;
  if (!o->setUp) return;
  const std::string before = quassel_ctl_Dump();
  for (int k = 0; k < kHandles; ++k) {
    const TvTransaction handle = k < 3 ? kNeverOpen[k] : ended;
    o->result[k] = row.call(HandleCall{w, handle});
    o->stillOpen[k] = isOpen(client);
    o->unchanged[k] = quassel_ctl_Dump() == before;
    if (!o->stillOpen[k]) return;
  }
  o->commit = gl_TransactionCommit(client);
  char name[260] = {};
  o->changeKept = gl_ObjectNameGet(w.chart, name, TV_OWN_TRANSACTION) == 0 && std::strcmp(name, "Renamed") == 0;
}

TEST(WrongHandle, EveryExportRefusesItAndLeavesTheClientsTransaction) {
  ASSERT_GT(std::size(kRows), 1000u) << "the rows were not read from the headers";
  ASSERT_NE(tvtest::nullWorld().list, 0u) << "the world could not be built";
  for (const Row& row : kRows) {
    Outcome o{};
    std::string fault = tvtest::inChild([&](void* out) { runRow(row, static_cast<Outcome*>(out)); }, &o, sizeof o);
    if (!fault.empty()) {
      ADD_FAILURE() << row.name << ": " << fault;
      continue;
    }
    ASSERT_TRUE(o.setUp) << row.name << ": the client's transaction could not be set up";
    bool fine = true;
    for (int k = 0; k < kHandles && fine; ++k) {
      const char* which = k < 3 ? "a handle never opened" : "an ended handle";
      const TvResult r = o.result[k];
      const Other* other = otherOf(row.name);
      if (!other || !other->readsNothing) {
        EXPECT_EQ(rms_ErrorIdGet(r), other ? other->refusal : TMS_BAD_HANDLE)
            << row.name << " with " << which << std::hex << ": result 0x" << r << " (id 0x" << rms_ErrorIdGet(r)
            << std::dec << " at " << rms_ErrorLocationGet(r) << ") is not the refusal expected";
      }
      fine = o.stillOpen[k] && o.unchanged[k];
      EXPECT_TRUE(o.stillOpen[k]) << row.name << " with " << which << " ended the client's transaction";
      EXPECT_TRUE(o.unchanged[k]) << row.name << " with " << which << " changed the store";
    }
    if (!fine) continue;
    EXPECT_EQ(rms_ErrorIdGet(o.commit), 0u) << row.name << ": the client's commit failed";
    EXPECT_TRUE(o.changeKept) << row.name << ": the client's change was lost";
  }
}

}  // namespace
}  // namespace handle_test
