// Transactions for the client: explicit begin, commit and abort, callback
// transactions, long transactions, server verbs, changed-object sets, undo
// and redo.
#include "support/client.h"
#include "support/charts.h"
#include "support/projects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace client_transactions_test {
namespace {

using tvtest::FreshDatabase;
using tvtest::projectExists;
using tvtest::read;

// Reduces a result word to its error id, so a check can ignore the location and function stored
// with it.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class ClientTransactions : public FreshDatabase {};

// A callback that creates a project and answers what the test asks.
struct Script {
  // The callback returns this unchanged. In gl_DoTransaction 0 commits, while 1, 2 and 7 each give
  // an error of their own.
  std::int32_t answer = 0;
  const char* project = "P1";
  int calls = 0;
  std::uint16_t handle = 0;
  // Keeps -1 until the callback has run and asked the store for the mode of its transaction.
  std::int32_t mode = -1;
};
// Creates the project before it answers, so projectExists afterwards tells whether the change was
// kept. It needs a handle that may write, because a refused create fails the test from inside the
// callback.
int32_t createAndAnswer(TvTransaction t, void* user) {
  auto* s = static_cast<Script*>(user);
  ++s->calls;
  s->handle = t;
  tms_TransactionModeGet(t, &s->mode);
  EXPECT_EQ(gl_ErrorIdGet(gl_ProjectCreate(0, s->project, 0, t)), 0);
  return s->answer;
}

TEST_F(ClientTransactions, BeginAbortUndoesAndCommitKeeps) {
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ProjectCreate(0, "P1", 0, t)), 0u);
  EXPECT_TRUE(projectExists("P1", t));
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  // Read without the handle, which the abort has ended. The same name can then be created again
  // below.
  EXPECT_FALSE(projectExists("P1"));

  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ProjectCreate(0, "P1", 0, t)), 0u);
  EXPECT_EQ(gl_TransactionCommit(t), 0u);  // a success word carries nothing else
  EXPECT_TRUE(projectExists("P1"));
}

TEST_F(ClientTransactions, NestedCommitFoldsIntoTheOuterAbort) {
  TvTransaction outer = 0, inner = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&outer, TV_OWN_TRANSACTION)), 0u);
  // The outer handle is passed as the parent, which makes this a nested level with a handle of its
  // own.
  ASSERT_EQ(id(gl_TransactionBeginV6_1(&inner, TM_WRITE, outer)), 0u);
  EXPECT_NE(inner, outer);
  ASSERT_EQ(id(gl_ProjectCreate(0, "P1", 0, inner)), 0u);
  ASSERT_EQ(id(gl_TransactionCommit(inner)), 0u);
  // After the inner commit the project belongs to the outer level, so it is looked up through that
  // handle. The outer abort then takes it away although the inner level had committed.
  EXPECT_TRUE(projectExists("P1", outer));
  ASSERT_EQ(id(gl_TransactionAbort(outer)), 0u);
  EXPECT_FALSE(projectExists("P1"));
}

TEST_F(ClientTransactions, RefusedHandlesAndModesKeepTheStoresAnswer) {
  // A handle that is not open: commit at 4094, abort at 4095.
  for (auto [r, location] : {std::pair{gl_TransactionCommit(60), 4094}, std::pair{gl_TransactionAbort(60), 4095}}) {
    EXPECT_EQ(read(r).id, TMS_BAD_HANDLE);
    EXPECT_EQ(read(r).location, location);
  }
  TvTransaction t = 0;
  TvResult r = gl_TransactionBeginV6_1(&t, 9, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(r).location, 1u);
  EXPECT_EQ(read(r).function, 0x30025);
  // The missing output is refused with the same id as the bad mode above, but the function number
  // differs because this is the other begin call.
  r = gl_TransactionBegin(nullptr, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(r).function, 0x3001F);
}

TEST_F(ClientTransactions, DoTransactionCommitsOnlyOnZero) {
  struct Case {
    std::int32_t answer;
    std::uint32_t code;
    std::uint16_t location;
    bool remains;
  };
  // Each answer has its own code and location. Answer 1, for example, gives RES_STOPPED at
  // location 3 and P1 is gone, and 7, which is none of the known answers, gives RES_INVALID_VALUE
  // at 5 and also undoes the create.
  for (const Case& k : {Case{0, RES_OK, 2, true}, Case{1, RES_STOPPED, 3, false}, Case{2, RES_ABORTED, 4, false},
                        Case{7, RES_INVALID_VALUE, 5, false}}) {
    SCOPED_TRACE(k.answer);
    Script s{k.answer, "P1"};
    TvResult r = gl_DoTransaction(createAndAnswer, &s, TV_OWN_TRANSACTION);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.mode, TM_WRITE);
    EXPECT_EQ(read(r).id, k.code);
    // Location and function are compared for failures only, since a success word holds neither.
    if (k.code != RES_OK) {
      EXPECT_EQ(read(r).location, k.location);
      EXPECT_EQ(read(r).function, 0x3001E);
    }
    EXPECT_EQ(projectExists("P1"), k.remains);
    // Only answer 0 leaves P1 behind. Without the fresh database the next case would still find P1
    // and its check that the project is gone would fail.
    if (k.remains) {
      ASSERT_EQ(gl_ErrorIdGet(gl_TaskConnect(nullptr)), 0);  // a clean database for the next case
    }
  }
}

TEST_F(ClientTransactions, DoTransactionInTheCallersTransactionLeavesItOpen) {
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  // Answer 2 gives the same code and location as in a transaction of the call's own, but here
  // nothing is rolled back.
  Script s{2, "P1"};
  TvResult r = gl_DoTransaction(createAndAnswer, &s, t);
  EXPECT_EQ(read(r).id, RES_ABORTED);
  EXPECT_EQ(read(r).location, 4u);
  EXPECT_EQ(s.handle, t);  // no transaction of its own
  // Neither committed nor aborted: the caller still sees the change and decides.
  EXPECT_TRUE(projectExists("P1", t));
  // The abort succeeds only because gl_DoTransaction left t open.
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  EXPECT_FALSE(projectExists("P1"));
}

TEST_F(ClientTransactions, DoTransactionV6_1UsesTheModeGiven) {
  Script s{0, "P1"};
  s.answer = 0;
  // A read transaction refuses the callback's write; the callback's answer 0 still commits.
  auto reader = [](TvTransaction t, void* user) -> int32_t {
    auto* sc = static_cast<Script*>(user);
    tms_TransactionModeGet(t, &sc->mode);
    sc->calls++;
    // The refusal has to be checked here. The callback still answers 0, so the result of the whole
    // call shows nothing of it.
    EXPECT_EQ(gl_ErrorIdGet(gl_ProjectCreate(0, "P1", 0, t)), int(TMS_READ_ONLY));
    return 0;
  };
  TvResult r = gl_DoTransactionV6_1(reader, &s, TM_READ, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0u);
  EXPECT_EQ(s.mode, TM_READ);
  EXPECT_FALSE(projectExists("P1"));
  // A mode outside the TransactionModes: the begin fails at 1 and the callback is not called.
  s.calls = 0;
  r = gl_DoTransactionV6_1(createAndAnswer, &s, 11, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(r).location, 1u);
  // The count was 1 after the reader and was set back to 0 before this call, so 0 here proves that
  // the callback was skipped.
  EXPECT_EQ(s.calls, 0);
  // No callback: refused instead of called.
  r = gl_DoTransaction(nullptr, nullptr, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 6u);
}

TEST_F(ClientTransactions, DoLongTransactionChecksModeAndCpu) {
  std::uint64_t project = tvtest::makeProject("PL");
  std::uint64_t cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
  Script s{0, "P2"};
  // The CPU is valid, so the refusal comes from the mode alone: TM_WRITE is not a long mode.
  TvResult r = gl_DoLongTransaction(cpu, createAndAnswer, &s, TM_WRITE, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_BAD_TRANSACTION_MODE);
  EXPECT_EQ(read(r).location, 1u);
  EXPECT_EQ(s.calls, 0);

  // Now the mode is valid and the object is wrong, a project where a CPU is needed. Both refusals
  // come before the callback is called.
  r = gl_DoLongTransaction(project, createAndAnswer, &s, TM_LONG_WRITE, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CPU);
  EXPECT_EQ(read(r).location, 21u);
  EXPECT_EQ(s.calls, 0);

  for (std::int32_t mode : {TM_LONG, TM_LONG_WRITE}) {
    // Each mode gets a project name of its own, because the project made in the first pass stays
    // committed.
    Script ok{0, mode == TM_LONG ? "P3" : "P4"};
    r = gl_DoLongTransaction(cpu, createAndAnswer, &ok, mode, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, 0u);
    EXPECT_EQ(ok.mode, mode);
    EXPECT_TRUE(projectExists(ok.project));
  }
  Script aborted{2, "P5"};
  r = gl_DoLongTransaction(cpu, createAndAnswer, &aborted, TM_LONG_WRITE, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_ABORTED);
  // The answer 2 that gl_DoTransaction reports at location 4 is reported at 34 here.
  EXPECT_EQ(read(r).location, 34u);
  EXPECT_FALSE(projectExists("P5"));
}

TEST_F(ClientTransactions, DoVerbRunsNestedInTheCallersMode) {
  std::uint64_t project = tvtest::makeProject("PV");
  // A verb takes 32-bit arguments, so the 64-bit id travels in two halves. The id 0x100000002
  // would give low 2 and high 1.
  const auto low = static_cast<std::int32_t>(project & 0xFFFFFFFF);
  const auto high = static_cast<std::int32_t>(project >> 32);
  // At the top level the verb runs in a read transaction: the write check is refused.
  TvResult r = gl_DoVerb(SRV_VERB_WRITE_CHECK, low, high, 0, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_READ_ONLY);
  EXPECT_EQ(read(r).location, 3u);
  EXPECT_EQ(read(r).function, 0x30014);

  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  // The same check that was refused at the top level passes here, because the verb takes the write
  // mode of t.
  EXPECT_EQ(id(gl_DoVerb(SRV_VERB_WRITE_CHECK, low, high, 0, 0, t)), 0u);
  // The nested transaction ended inside the call: the caller can write again.
  EXPECT_EQ(id(gl_ProjectCreate(0, "PW", 0, t)), 0u);
  EXPECT_EQ(id(gl_DoVerbV6_1(SRV_VERB_OBJECT_CHECK, low, high, OK_PROJECT, 0, 0, 0, t)), 0u);
  // The object exists but is a project, so asking for OK_CPU fails on the kind. The call before it
  // differs only in naming OK_PROJECT.
  r = gl_DoVerbV6_1(SRV_VERB_OBJECT_CHECK, low, high, OK_CPU, 0, 0, 0, t);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).function, 0x30015);
  ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);

  struct Case {
    std::int32_t verb, a1, a2, a3;
    std::uint32_t code;
  };
  // The first row leaves the high half 0, so it asks for id 999999, which does not exist. The
  // second asks for the real project and passes, since an object check needs no write transaction.
  for (const Case& k : {Case{SRV_VERB_OBJECT_CHECK, 999999, 0, 0, RES_NOT_FOUND},
                        Case{SRV_VERB_OBJECT_CHECK, low, high, 0, 0}, Case{77, 0, 0, 0, SRV_VERB_UNKNOWN}}) {
    r = gl_DoVerb(k.verb, k.a1, k.a2, k.a3, 0, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.verb << " " << k.a1;
  }
  // A handle that is not open: its mode cannot be read (location 1).
  r = gl_DoVerb(SRV_VERB_OBJECT_CHECK, low, high, 0, 0, 60);
  EXPECT_EQ(read(r).id, TMS_BAD_HANDLE);
  EXPECT_EQ(read(r).location, 1u);
}

// Copies the ids and frees the array in the set, so call it once for each filled set and do not
// use s.ids afterwards. A set with count 0 and a null array gives an empty vector.
std::vector<std::uint64_t> ids(const GlObjectSet& s) {
  std::vector<std::uint64_t> v(s.ids, s.ids + s.count);
  _gl_MemoryDeallocate(s.ids);
  return v;
}
bool has(const std::vector<std::uint64_t>& v, std::uint64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST_F(ClientTransactions, ObjectSetsNameWhatATransactionChanged) {
  std::uint64_t p1 = tvtest::makeProject("S1");
  GlObjectSet set{};
  TvResult r = gl_ObjectSetGet(TV_OWN_TRANSACTION, &set);  // the last committed transaction
  EXPECT_EQ(read(r).id, 0u);
  EXPECT_TRUE(has(ids(set), p1));

  TvTransaction outer = 0, inner = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&outer, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ProjectCreate(0, "S2", 0, outer)), 0u);
  ASSERT_EQ(id(gl_TransactionBegin(&inner, outer)), 0u);
  ASSERT_EQ(id(gl_ProjectCreate(0, "S3", 0, inner)), 0u);
  TvObjectId p2 = 0, p3 = 0;
  // Looked up through the inner handle, since neither project is committed yet. The inner level
  // also sees S2, which the outer level created.
  ASSERT_EQ(id(gld_ProjectIdGet("S2", &p2, inner)), 0u);
  ASSERT_EQ(id(gld_ProjectIdGet("S3", &p3, inner)), 0u);

  ASSERT_EQ(id(gl_ObjectSetGet(inner, &set)), 0u);
  auto all = ids(set);
  // gl_ObjectSetGet on the inner handle covers the changes of the outer level too, but not p1,
  // which was committed earlier.
  EXPECT_TRUE(has(all, p2) && has(all, p3));
  EXPECT_FALSE(has(all, p1));
  ASSERT_EQ(id(gl_UnsyncObjectSetGet(inner, &set)), 0u);
  auto own = ids(set);
  EXPECT_TRUE(has(own, p3));
  EXPECT_FALSE(has(own, p2));  // changed by the outer level
  ASSERT_EQ(id(gl_TransactionAbort(outer)), 0u);

  // With no transaction open there are no unsynchronised changes. The set comes back with a null
  // array, so there is nothing to free.
  ASSERT_EQ(id(gl_UnsyncObjectSetGet(TV_OWN_TRANSACTION, &set)), 0u);
  EXPECT_EQ(set.count, 0u);
  EXPECT_EQ(set.ids, nullptr);
  r = gl_ObjectSetGet(60, &set);
  EXPECT_EQ(read(r).id, TMS_BAD_HANDLE);
  EXPECT_EQ(read(r).location, 1u);
}

TEST_F(ClientTransactions, UndoAndRedoCommittedTransactions) {
  // Starts at 99 so that the 0 checked below must have been written by the call.
  std::uint32_t n = 99;
  const std::string logBefore = quassel_ctl_ErrorLog();
  EXPECT_EQ(gl_UndoRedoAvail(TMS_UNDO, 1, &n), 0);  // a new database: nothing to undo
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(quassel_ctl_ErrorLog(), logBefore) << "nothing to undo is no error";
  TvResult r = gl_UndoRedo(TMS_UNDO, 1, &n);
  EXPECT_EQ(read(r).id, TMS_NO_UNDO_STEP);
  EXPECT_EQ(read(r).location, 1u);

  std::uint64_t p1 = tvtest::makeProject("U1");
  ASSERT_EQ(gl_UndoRedoAvail(TMS_UNDO, 1, &n), 1);
  tvtest::makeProject("U2");
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &n)), 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_TRUE(projectExists("U1"));
  EXPECT_FALSE(projectExists("U2"));
  // Asking for more steps than remain is no error: of the 5 requested, the 1 left is undone and n
  // reports it.
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 5, &n)), 0u);
  EXPECT_EQ(n, 1u);  // only one was left
  EXPECT_FALSE(projectExists("U1"));

  // Two steps wait to be redone, yet the answer is 1: it says whether there is something to redo,
  // not how much.
  ASSERT_EQ(gl_UndoRedoAvail(TMS_REDO, 2, &n), 1);
  // Redo runs against the order of the undos. U1 was undone last, so it comes back first and U2
  // stays away.
  ASSERT_EQ(id(gl_UndoRedo(TMS_REDO, 1, &n)), 0u);
  TvObjectId again = 0;
  ASSERT_EQ(id(gld_ProjectIdGet("U1", &again, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(again, p1);  // the same object comes back
  EXPECT_FALSE(projectExists("U2"));

  // A new change drops what could be redone.
  tvtest::makeProject("U3");
  // Until U3 was created, the step that made U2 could still be redone.
  EXPECT_EQ(gl_UndoRedoAvail(TMS_REDO, 1, &n), 0);
  r = gl_UndoRedo(TMS_REDO, 1, &n);
  EXPECT_EQ(read(r).id, TMS_NO_UNDO_STEP);
}

TEST_F(ClientTransactions, UndoAndRedoOfADeletionRestoreTheStoreExactly) {
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
  const std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1"), b2 = tvtest::makeBlock(chart, type, "B2");
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
  // The whole store is compared as text, so a single record or link that is not restored shows up.
  const std::string before = quassel_ctl_Dump();
  {
    // The block ends the transaction before the undo, which is refused while one is open.
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ChartWithReplicationDelete(tx.h(), chart, 1)), 0u);
    tx.commit();
  }
  const std::string after = quassel_ctl_Dump();
  // If the deletion had changed nothing, the comparisons below would hold without proving
  // anything.
  ASSERT_NE(after, before);
  std::uint32_t n = 0;
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &n)), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before) << "the chart, its blocks, pins, connection, links and keys are back";
  ASSERT_EQ(id(gl_UndoRedo(TMS_REDO, 1, &n)), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), after);
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &n)), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ClientTransactions, UndoIsRefusedWhileATransactionIsOpen) {
  tvtest::makeProject("U1");
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  const std::string logBefore = quassel_ctl_ErrorLog();
  std::uint32_t n = 0;
  // The answer 0 also stands for nothing to undo. Only the error log tells the two apart, which is
  // why it is compared.
  EXPECT_EQ(gl_UndoRedoAvail(TMS_UNDO, 1, &n), 0);
  EXPECT_NE(quassel_ctl_ErrorLog(), logBefore) << "a failure is handed to the error handler";
  TvResult r = gl_UndoRedo(TMS_UNDO, 1, &n);
  EXPECT_EQ(read(r).id, TMS_TRANSACTION_OPEN);
  EXPECT_EQ(read(r).location, 2u);
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  EXPECT_TRUE(projectExists("U1"));
  // The transaction is closed by now, so the refusal is due to the value 7 and not to an open
  // transaction.
  r = gl_UndoRedo(7, 1, &n);
  EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace client_transactions_test
