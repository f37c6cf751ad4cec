// The exception frame: results of raised failures, and how the own
// transaction ends by the action and the error class.
#include "support/fixture.h"

#include "gl_dh_error.h"

namespace exception_frame_test {
namespace {

using talvex::ApiResultContext;
using talvex::ExceptionFrame;
using talvex::kActionAbort;
using talvex::kActionCommit;
using talvex::kActionDecide;
using talvex::kGuardViaServer;
using talvex::kGuardViaStore;
using tvtest::Fixture;
using tvtest::Tx;

// The two ids differ so that a test can see whose function id a result carries in the end.
constexpr std::int32_t kFid = 0x31F00;
constexpr std::int32_t kCalleeFid = 0xF0FFF;

// What the small function in the frame below does.
struct Plan {
  std::int32_t mode = TM_READ;
  std::int32_t kind = kGuardViaStore;
  bool create = false;         // create an object first (write modes)
  std::uint32_t code = 0;      // fail with this code (0: succeed)
  bool fromCallee = false;     // as a called function's result (else an own code)
  std::int32_t action = kActionDecide;
  std::uint32_t endCode = 0;   // on success, record this end code at 5
  bool throwGlobal = false;    // leave with a DLGlobalError
};

// Runs one planned body inside an exception frame and returns the frame's result word. With 0xFFFF
// as t the frame begins and ends a transaction of its own; with a real handle it works in the
// caller's. The object is created before any planned failure, so that a later abort has a change
// to undo, and its id reaches the test through created even when the body then fails.
std::uint64_t frameFunction(std::uint16_t t, const Plan& p, std::uint64_t* created = nullptr) {
  return ExceptionFrame(kFid, t, p.mode, p.kind, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (p.create) {
      std::uint64_t r = tms_ObjectCreate(h, OK_PARA, 32, 0, created);
      if (talvex::failed(r)) ctx.ThrowResult("frame_test", __LINE__, r, 2, kActionDecide);
    }
    if (p.throwGlobal) throw talvex::DLGlobalError("frame_test", __LINE__, 1);
    if (p.code && p.fromCallee) {
      std::uint64_t calleeWord = 0;
      // Builds the word a called function would have returned, with location 1 and the callee's
      // id. Throwing it on at location 7 shows which parts the frame's own context replaces.
      rms_ResultSet(p.code, 1, kCalleeFid, &calleeWord);
      ctx.ThrowResult("frame_test", __LINE__, calleeWord, 7, p.action);
    }
    if (p.code) ctx.ThrowCode("frame_test", __LINE__, p.code, 8, p.action);
    if (p.endCode) {
      std::uint64_t r = 0;
      // Set records the code and location 5 in the context without throwing, so the body still
      // ends as a success and the frame goes on to commit. The word written to r is not needed
      // here.
      ctx.Set(p.endCode, 5, &r);
    }
  });
}

bool exists(std::uint64_t obj) {
  std::uint16_t kind = 0;
  // An id of 0 means that nothing was created, so it counts as absent without asking the store.
  return obj && rms_ErrorIdGet(tms_ObjectTypeGet(obj, &kind)) == 0;
}

using ExceptionFrameTest = Fixture;

TEST_F(ExceptionFrameTest, AnOwnCodeIsReturnedAsItWasRaised) {
  auto w = tvtest::read(frameFunction(0xFFFF, Plan{.code = RES_INVALID_VALUE}));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 8u);
  EXPECT_EQ(w.function, kFid);
}

TEST_F(ExceptionFrameTest, ACalleesResultKeepsItsIdAndGetsTheThrowsLocation) {
  auto w = tvtest::read(frameFunction(0xFFFF, Plan{.code = 0x10777, .fromCallee = true}));
  EXPECT_EQ(w.id, 0x10777u);
  // The callee's word said location 1 and kCalleeFid; both have been replaced, and the id alone is
  // kept.
  EXPECT_EQ(w.location, 7u);
  EXPECT_EQ(w.function, kFid);
}

TEST_F(ExceptionFrameTest, SuccessCommitsAndKeepsAnEndCode) {
  std::uint64_t created = 0;
  // Without an end code a success is the whole word 0, not just an id of 0.
  EXPECT_EQ(frameFunction(0xFFFF, Plan{.mode = TM_WRITE, .create = true}, &created), 0u);
  EXPECT_TRUE(exists(created));
  auto w = tvtest::read(frameFunction(0xFFFF, Plan{.endCode = RES_NO_ITEM}));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 5u);
}

// Action 0 commits only in read mode and only for the classes 0 and 0x10000;
// everything else aborts. A commit is seen by a failure injected into it: the
// commit's failure replaces the result at the stored location.
TEST_F(ExceptionFrameTest, ActionZeroCommitsOnlyReadsFailingWithClassZeroOrOneHex10000) {
  struct Case {
    std::int32_t mode;
    std::uint32_t code;
    bool fromCallee;
    std::int32_t action;
    std::int32_t kind;
    bool commits;
  };
  // The class is the part of the code above its low 16 bits: 0x10777 has class 0x10000 and commits
  // a read, 0x20777 has class 0x20000 and aborts it. TM_READ_LIGHT does not count as read mode
  // here. The last two rows show an explicit action overriding both the mode and the class.
  const Case cases[] = {
      {TM_READ, RES_NOT_FOUND, false, kActionDecide, kGuardViaStore, true},     // class 0x10000
      {TM_READ, 0x10777, true, kActionDecide, kGuardViaServer, true},           // a callee's, class 0x10000
      {TM_READ, RES_NO_ITEM, false, kActionDecide, kGuardViaStore, true},       // class 0
      {TM_READ, RES_INVALID_VALUE, false, kActionDecide, kGuardViaStore, false},
      {TM_READ, 0x20777, true, kActionDecide, kGuardViaServer, false},
      {TM_READ_LIGHT, RES_NOT_FOUND, false, kActionDecide, kGuardViaStore, false},
      {TM_WRITE, RES_NOT_FOUND, false, kActionDecide, kGuardViaServer, false},
      {TM_LONG, RES_NO_ITEM, false, kActionDecide, kGuardViaStore, false},
      {TM_READ, RES_NOT_FOUND, false, kActionAbort, kGuardViaStore, false},     // aborts even a read
      {TM_WRITE, RES_INVALID_VALUE, false, kActionCommit, kGuardViaStore, true},
  };
  for (const Case& c : cases) {
    // Each guard kind ends its transaction through a different library, so the failure has to be
    // injected into the commit that this case would really call.
    const char* commit = c.kind == kGuardViaServer ? "srv_TransactionCommit" : "tms_TransactionCommit";
    if (c.kind == kGuardViaServer) morrin_ctl_FailCall(commit, 1, 0x30999);
    else quassel_ctl_FailCall(commit, 1, 0x30999);
    Plan p{.mode = c.mode, .kind = c.kind, .code = c.code, .fromCallee = c.fromCallee, .action = c.action};
    auto w = tvtest::read(frameFunction(0xFFFF, p));
    // 0x30999 can come back only if the commit was called; if the frame aborted instead, the
    // raised code survives.
    if (c.commits) {
      EXPECT_EQ(w.id, 0x30999u) << c.mode << " " << std::hex << c.code;
    } else {
      EXPECT_EQ(w.id, c.code) << c.mode << " " << std::hex << c.code;
    }
    // The location is the same on both paths, because a failing commit changes the id but keeps
    // the location recorded by the throw.
    EXPECT_EQ(w.location, c.fromCallee ? 7u : 8u);
    // In the aborting cases the injected failure was not used up; left in place, it would hit the
    // commit of a later case.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
  }
}

TEST_F(ExceptionFrameTest, AFailureInAWriteAbortsItsChanges) {
  std::uint64_t created = 0;
  auto w = tvtest::read(
      frameFunction(0xFFFF, Plan{.mode = TM_WRITE, .create = true, .code = RES_NOT_FOUND}, &created));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  // A nonzero id proves that the creation did run, so the object's absence below is the work of
  // the abort and not of a body that stopped early.
  EXPECT_NE(created, 0u);
  EXPECT_FALSE(exists(created));
}

TEST_F(ExceptionFrameTest, ACallersTransactionIsNeitherCommittedNorAborted) {
  // Even an explicit abort or commit action must leave a transaction alone that the frame did not
  // begin.
  for (std::int32_t action : {kActionDecide, kActionAbort, kActionCommit}) {
    Tx tx;
    std::uint64_t created = 0;
    auto w = tvtest::read(frameFunction(
        tx.h(), Plan{.mode = TM_WRITE, .create = true, .code = RES_INVALID_VALUE, .action = action}, &created));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    // Still open, the change still in it: the caller decides.
    const void* rec = nullptr;
    // Reading the new object through the caller's handle succeeds only while that transaction is
    // open and still holds the change.
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), created, &rec)), 0u) << action;
    tx.abort();
    EXPECT_FALSE(exists(created));
  }
}

TEST_F(ExceptionFrameTest, AFailedBeginIsReportedAtTheCurrentLocation) {
  for (std::int32_t kind : {kGuardViaServer, kGuardViaStore}) {
    if (kind == kGuardViaServer) morrin_ctl_FailCall("srv_TransactionBegin", 1, 0x10555);
    else quassel_ctl_FailCall("tms_TransactionBegin", 1, 0x10555);
    auto w = tvtest::read(frameFunction(0xFFFF, Plan{.kind = kind}));
    EXPECT_EQ(w.id, 0x10555u);
    // The body has not run when the begin fails, so no location has been recorded yet and it is
    // still 0.
    EXPECT_EQ(w.location, 0u);
    EXPECT_EQ(w.function, kFid);
  }
}

TEST_F(ExceptionFrameTest, AFailedCommitIsReportedAndLeavesNothingOpen) {
  quassel_ctl_FailCall("tms_TransactionCommit", 1, 0x10666);
  std::uint64_t created = 0;
  // The body succeeds with end code 24 at location 5; the failed commit then replaces the 24 but
  // not the 5.
  auto w = tvtest::read(frameFunction(0xFFFF, Plan{.mode = TM_WRITE, .create = true, .endCode = 24}, &created));
  EXPECT_EQ(w.id, 0x10666u);
  EXPECT_EQ(w.location, 5u);  // the last location recorded
  EXPECT_FALSE(exists(created));
  // The fixture's tear-down checks that no transaction was left open.
}

TEST_F(ExceptionFrameTest, AFailedAbortReplacesTheResult) {
  morrin_ctl_FailCall("srv_TransactionAbort", 1, 0x10444);
  // A failure in write mode with the default action leads to an abort, and the abort's own error
  // 0x10444 takes the place of 0x503E5, while location 8 stays.
  auto w = tvtest::read(frameFunction(0xFFFF, Plan{.mode = TM_WRITE, .kind = kGuardViaServer, .code = 0x503E5}));
  EXPECT_EQ(w.id, 0x10444u);
  EXPECT_EQ(w.location, 8u);
}

TEST_F(ExceptionFrameTest, OtherExceptionsLeaveTheFunctionButNotTheTransaction) {
  std::uint64_t created = 0;
  // A DLGlobalError is not turned into a result word but passes through the frame to the caller;
  // the frame's own transaction is still undone on the way out.
  EXPECT_THROW(frameFunction(0xFFFF, Plan{.mode = TM_WRITE, .create = true, .throwGlobal = true}, &created),
               talvex::DLGlobalError);
  EXPECT_FALSE(exists(created));
}

TEST_F(ExceptionFrameTest, TheErrorCarriesItsSourceLineAndAction) {
  ApiResultContext ctx(kFid);
  try {
    // Uses the context without a frame, so the exception itself can be caught and looked at. The
    // path is cut to the bare file name.
    ctx.ThrowCode("C:\\src\\gl_21.cpp", 1234, RES_NOT_SUPPORTED, 3, kActionAbort);
    FAIL();
  } catch (const talvex::GlDhError& e) {
    EXPECT_STREQ(e.Name(), "GlDhError");
    EXPECT_STREQ(e.File(), "gl_21.cpp");
    EXPECT_EQ(e.Line(), 1234);
    EXPECT_EQ(e.Action(), kActionAbort);
    EXPECT_EQ(rms_ErrorIdGet(e.Result()), RES_NOT_SUPPORTED);
    EXPECT_EQ(ctx.Result(), e.Result());
    EXPECT_EQ(ctx.Location(), 3u);
    // The context's own word comes back as it is.
    EXPECT_EQ(ctx.Convert(e), e.Result());
  }
}

}  // namespace
}  // namespace exception_frame_test
