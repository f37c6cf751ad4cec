// The call frame: entry record, own transaction, failure locations, commit and
// abort rules, and exceptions leaving an export.
#include "support/fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "gl_error.h"

namespace frame_test {
namespace {

using talvex::Call;
using talvex::Via;
using tvtest::Fixture;
using tvtest::Tx;

constexpr std::int32_t kFid = 0x3012e;

// A small writer in the frame: creates an object, then fails at step 7 when asked.
std::uint64_t writer(std::uint16_t t, bool failAtStep, std::uint64_t* created, Via via = Via::Server) {
  Call c(kFid, t, TM_WRITE, via);
  if (!c.begun()) return c.result();
  std::uint64_t r = tms_ObjectCreate(c.t(), OK_PARA, 32, 0, created);
  if (talvex::failed(r)) return c.callee(r, 3);
  if (failAtStep) return c.fail(RES_INVALID_VALUE, 7);
  return c.ok();
}

bool exists(std::uint64_t obj) {
  std::uint16_t kind = 0;
  return rms_ErrorIdGet(tms_ObjectTypeGet(obj, &kind)) == 0;
}

using Frame = Fixture;

TEST_F(Frame, FailedBeginIsRecordedAtOneWithTheCalleesId) {
  for (Via via : {Via::Server, Via::Store}) {
    const char* fn = via == Via::Server ? "srv_TransactionBegin" : "tms_TransactionBegin";
    if (via == Via::Server) morrin_ctl_FailCall(fn, 1, 0x10777);
    else quassel_ctl_FailCall(fn, 1, 0x10777);
    std::uint64_t created = 0;
    auto w = tvtest::read(writer(0xFFFF, false, &created, via));
    EXPECT_EQ(w.id, 0x10777u) << fn;
    EXPECT_EQ(w.location, 1u);
    EXPECT_EQ(w.function, kFid);
    EXPECT_EQ(created, 0u);
  }
}

// The store's word of a code at a location for a function.
std::uint64_t storeWord(std::uint32_t code, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid, &w);
  return w;
}

// The frame answers the words of its own codes without asking the store each
// time: every entry and end word must still be the store's for that function,
// code and location, also after other triples took the place they were kept
// in. Three runs of 1,024 triples (more than the frame keeps): one of
// functions, one of locations, one of codes, the rest fixed; each walked
// forth and back.
TEST_F(Frame, EntryAndEndWordsAreTheStoresForEveryFunctionCodeAndLocation) {
  struct Triple {
    std::int32_t fid;
    std::uint32_t code;
    std::uint16_t location;
  };
  std::vector<std::vector<Triple>> runs(3);
  for (std::int32_t module = 1; module <= 16; ++module)
    for (std::int32_t number = 1; number <= 64; ++number)
      runs[0].push_back({talvex::functionId(module, number), RES_NO_BLOCK, 12});
  for (std::uint16_t location = 0; location < 1024; ++location) runs[1].push_back({kFid, RES_INVALID_VALUE, location});
  for (std::uint32_t code = 1; code <= 1024; ++code) runs[2].push_back({kFid, code, 7});
  Tx tx(TM_READ);
  std::string wrong;
  for (const auto& run : runs) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < run.size(); ++i) {
        const Triple& x = run[pass == 0 ? i : run.size() - 1 - i];
        for (bool ending : {true, false}) {
          Call c(x.fid, tx.h(), TM_READ, Via::Store);
          const std::uint64_t entry = c.result();
          const std::uint64_t end = ending ? c.end(x.code, x.location) : c.fail(x.code, x.location);
          if ((entry != storeWord(RES_OK, 0, x.fid) || end != storeWord(x.code, x.location, x.fid)) && wrong.empty())
            wrong = "function " + std::to_string(x.fid) + " code " + std::to_string(x.code) + " at " +
                    std::to_string(x.location) + (ending ? " (end)" : " (fail)");
        }
      }
    }
  }
  EXPECT_EQ(wrong, "");
}

// RES_CALLEE_FAILED as an own code keeps the id of the word recorded before it
// and takes the new location.
TEST_F(Frame, CalleeFailedAsAnOwnCodeKeepsTheRecordedId) {
  Tx tx(TM_READ);
  for (int round = 0; round < 2; ++round) {  // the second round after the frame has seen the triples once
    for (std::uint32_t recorded : {RES_NOT_FOUND, RES_INVALID_VALUE}) {
      Call c(kFid, tx.h(), TM_READ, Via::Store);
      c.record(recorded, 3);
      auto w = tvtest::read(c.fail(RES_CALLEE_FAILED, 9));
      EXPECT_EQ(w.id, recorded);
      EXPECT_EQ(w.location, 9u);
      EXPECT_EQ(w.function, kFid);
    }
    Call c(kFid, tx.h(), TM_READ, Via::Store);
    auto w = tvtest::read(c.fail(RES_CALLEE_FAILED, 9));  // nothing recorded: the code itself
    EXPECT_EQ(w.id, RES_CALLEE_FAILED);
    EXPECT_EQ(w.location, 9u);
  }
}

TEST_F(Frame, SuccessCommitsTheOwnTransaction) {
  std::uint64_t created = 0;
  EXPECT_EQ(writer(0xFFFF, false, &created), 0u);
  EXPECT_TRUE(exists(created));
}

TEST_F(Frame, FailureAbortsTheOwnTransaction) {
  std::uint64_t created = 0;
  auto w = tvtest::read(writer(0xFFFF, true, &created));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7u);
  EXPECT_FALSE(exists(created));
}

TEST_F(Frame, FailedCommitReplacesTheResultAt4094) {
  morrin_ctl_FailCall("srv_TransactionCommit", 1, 0x10888);
  std::uint64_t created = 0;
  auto w = tvtest::read(writer(0xFFFF, false, &created));
  EXPECT_EQ(w.id, 0x10888u);
  EXPECT_EQ(w.location, 4094u);
  EXPECT_FALSE(exists(created));  // nothing of an uncommitted call remains
}

TEST_F(Frame, FailedAbortReplacesTheStepsFailureAt4095) {
  morrin_ctl_FailCall("srv_TransactionAbort", 1, 0x10999);
  std::uint64_t created = 0;
  auto w = tvtest::read(writer(0xFFFF, true, &created));
  EXPECT_EQ(w.id, 0x10999u);
  EXPECT_EQ(w.location, 4095u);
  EXPECT_FALSE(exists(created));  // and the transaction is not left open (checked on tear-down)
}

TEST_F(Frame, InsideACallersTransactionNothingIsCommittedOrAborted) {
  Tx tx;
  std::uint64_t created = 0;
  auto w = tvtest::read(writer(tx.h(), true, &created));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7u);
  EXPECT_TRUE(exists(created));  // still in the caller's transaction
  std::int32_t mode = -1;
  EXPECT_EQ(rms_ErrorIdGet(tms_TransactionModeGet(tx.h(), &mode)), 0u);  // still open
  tx.abort();
  EXPECT_FALSE(exists(created));
}

TEST_F(Frame, EndCodesCommitAndOthersAbortInFinish) {
  std::uint64_t created = 0;
  auto run = [&](std::uint32_t code) {
    Call c(kFid, 0xFFFF, TM_WRITE, Via::Store);
    tms_ObjectCreate(c.t(), OK_PARA, 32, 0, &created);
    c.record(code, 5);
    return c.finish({RES_NO_ITEM, RES_LAST_ITEM});
  };
  EXPECT_EQ(rms_ErrorIdGet(run(RES_LAST_ITEM)), RES_LAST_ITEM);
  EXPECT_TRUE(exists(created));
  EXPECT_EQ(rms_ErrorIdGet(run(RES_NOT_FOUND)), RES_NOT_FOUND);
  EXPECT_FALSE(exists(created));
}

TEST_F(Frame, AnExceptionLeavingTheCallAbortsItsOwnTransaction) {
  std::uint64_t created = 0;
  EXPECT_THROW(
      {
        Call c(kFid, 0xFFFF, TM_WRITE, Via::Server);
        tms_ObjectCreate(c.t(), OK_PARA, 32, 0, &created);
        throw talvex::DLGlobalError("DlVector", 239, 3);
      },
      talvex::DLGlobalError);
  EXPECT_FALSE(exists(created));
}

TEST_F(Frame, ForwardersRecordOkAt4095OrTheCalleeAtOne) {
  EXPECT_EQ(talvex::forward(0x30005, 0), 0u);
  std::uint64_t callee = 0;
  rms_ResultSet(0x10123, 9, 0xE0001, &callee);
  auto w = tvtest::read(talvex::forward(0x30005, callee));
  EXPECT_EQ(w.id, 0x10123u);
  EXPECT_EQ(w.location, 1u);
  EXPECT_EQ(w.function, 0x30005);
}

TEST(Exceptions, CarryTheBaseNameAndLine) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {{"src/jix/DlVector.h", "DlVector.h"}, {"C:\\lib\\gl_alloc", "gl_alloc"},
               {"drive:name", "name"},              {"dir/", ""},
               {"plain", "plain"}};
  for (const auto& c : cases) {
    talvex::DLGlobalError e(c.path, 210, 2);
    EXPECT_STREQ(e.File(), c.base) << c.path;
    EXPECT_EQ(e.Line(), 210);
    EXPECT_EQ(e.Value(), 2);
    EXPECT_STREQ(e.Name(), "DLGlobalError");
  }
  std::string longName(300, 'f');
  talvex::DLGlobalError e(longName.c_str(), 1, 1);
  EXPECT_EQ(std::strlen(e.File()), 199u);  // cut to the field, terminated
}

TEST(ResultReaders, ExportsReadTheWord) {
  std::uint64_t r = 0;
  rms_ResultSet(RES_NOT_CPU, 2, 0x3012e, &r);
  EXPECT_EQ(gl_ErrorIdGet(r), static_cast<int>(RES_NOT_CPU));
  EXPECT_EQ(gl_ErrorClassGet(r), 0x50000);
  EXPECT_EQ(gl_ErrorIdGet(0), 0);
}

}  // namespace
}  // namespace frame_test
