// The alteration flags of a project folder's objects as the store keeps
// them: every change through the store's calls leaves its flags, an abort
// (nested too), an undo and a redo bring them back exactly, the program's
// walk of its altered objects follows them in the caller's transaction, and
// the folder's log, image and tables all bring them back at the next open.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <morrin/generation/y5_state.h>
#include <quassel/durable.h>
#include <quassel/image_pages.h>
#include <quassel/index.h>

#include "counter_items.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"

namespace alteration_flags_test {
namespace {

std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

// An object's flags, or the program's objects, each with its flags.
using Picture = std::map<std::uint64_t, std::uint64_t>;

class AlterationFlags : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }

  // A CPU with a block type, a chart with two blocks joined by a
  // connection; its program's flags cleared.
  void build() {
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    chart_ = tvtest::makeChart(cpu_, "FIC_101", 0, 1, "feed line");
    a_ = tvtest::makeBlock(chart_, type, "P1", 0, 3, 4);
    b_ = tvtest::makeBlock(chart_, type, "P2", 0, 9, 4);
    ASSERT_NE(a_, 0u);
    ASSERT_NE(b_, 0u);
    tvtest::connect(tvtest::paraOf(a_, "OUT"), tvtest::paraOf(b_, "IN1"));
    in2_ = tvtest::paraOf(b_, "IN2");
    ASSERT_NE(in2_, 0u);
    tvtest::Tx tx;
    ASSERT_EQ(id(dots_RepresentativeIdGet2(tx.h(), cpu_, TMS_REPRESENTATIVE_PROGRAM, &program_)), 0u);
    ASSERT_EQ(id(tms_AlterationFlagsResetAll(tx.h(), program_)), 0u);
    tx.commit();
  }

  // The program's altered objects (ascending, each once, each with a flag)
  // with their flags, and the flags of the blocks, a parameter and the
  // program, read in t.
  Picture picture(std::uint16_t t) {
    Picture p;
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_AlteredObjects(t, program_, &ids), 0u);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << "ascending, each once";
    for (std::uint64_t o : ids) {
      std::uint64_t flags = 0;
      EXPECT_EQ(id(tms_AlterationFlagsGet(t, o, &flags)), 0u);
      EXPECT_NE(flags, 0u) << "the walk delivers only objects with flags: " << o;
      p[o] = flags;
    }
    for (std::uint64_t o : {a_, b_, in2_, program_}) {
      std::uint64_t flags = 0;
      if (id(tms_AlterationFlagsGet(t, o, &flags)) == 0 && !p.count(o)) {
        EXPECT_EQ(flags, 0u) << "an object with flags is walked: " << o;
        p[o] = flags;
      }
    }
    return p;
  }
  Picture picture() {
    tvtest::Tx tx(TM_READ);
    return picture(tx.h());
  }

 public:  // the ids the changes of a table use
  std::uint64_t project_ = 0, cpu_ = 0, program_ = 0, chart_ = 0, a_ = 0, b_ = 0, in2_ = 0;
};

constexpr std::uint64_t bit(int n) { return std::uint64_t{1} << n; }

// One change through the store's calls, in t.
struct Change {
  const char* name;
  std::function<void(std::uint16_t t, AlterationFlags& f)> make;
};

// Each change, finished each way (committed; aborted; made in a nested
// transaction that aborts, its parent committing; committed and undone;
// undone and redone). What the transaction saw of its own change stands
// after a commit and a redo, what was there before it after the others; and
// the folder reopened (its image and log read part by part) shows the same.
TEST_F(AlterationFlags, EveryChangeFinishedEveryWayLeavesExactlyItsFlagsAndTheReopenedFolderShowsThem) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const std::vector<Change> changes = {
      {"a chart's record written",
       [](std::uint16_t t, AlterationFlags& f) {
         void* record = nullptr;
         ASSERT_EQ(id(tms_ObjectWrite(t, f.chart_, &record)), 0u);
       }},
      {"three parameters of one block written one after another (the owner found once)",
       [](std::uint16_t t, AlterationFlags& f) {
         std::vector<std::uint64_t> paras;
         for (const char* name : {"IN1", "IN2", "OUT"}) paras.push_back(tvtest::paraOf(f.a_, name));
         for (std::uint64_t para : paras) {
           ASSERT_NE(para, 0u);
           void* record = nullptr;
           ASSERT_EQ(id(tms_ObjectWrite(t, para, &record)), 0u);
         }
       }},
      {"a parameter made under a block and put in its content",
       [](std::uint16_t t, AlterationFlags& f) {
         std::uint64_t made = 0;
         ASSERT_EQ(id(tms_ObjectCreate(t, OK_PARA, 64, f.a_, &made)), 0u);
         ASSERT_EQ(id(tms_PcLinkInsert(t, LK_CONTENT, made, 0, f.a_, 0)), 0u);
       }},
      {"a parameter deleted",
       [](std::uint16_t t, AlterationFlags& f) { ASSERT_EQ(id(tms_ObjectDelete(t, f.in2_)), 0u); }},
      {"a parameter moved in its block's content",
       [](std::uint16_t t, AlterationFlags& f) {
         const std::uint64_t in1 = tvtest::paraOf(f.b_, "IN1");
         ASSERT_NE(in1, 0u);
         ASSERT_EQ(id(tms_PcLinkDelete(t, LK_CONTENT, f.in2_, nullptr)), 0u);
         ASSERT_EQ(id(tms_PcLinkInsert(t, LK_CONTENT, f.in2_, in1, f.b_, 0)), 0u);
       }},
      {"the program's flags reset",
       [](std::uint16_t t, AlterationFlags& f) {
         ASSERT_EQ(id(tms_AlterationFlagsResetAll(t, f.program_)), 0u);
       }},
      {"the CPU's record written",
       [](std::uint16_t t, AlterationFlags& f) {
         void* record = nullptr;
         ASSERT_EQ(id(tms_ObjectWrite(t, f.cpu_, &record)), 0u);
       }},
  };
  enum Finish { kCommit, kAbort, kNestedAbort, kUndo, kRedo };
  const char* finishNames[] = {"committed", "aborted", "aborted nested", "undone", "redone"};
  for (const Change& c : changes) {
    for (Finish finish : {kCommit, kAbort, kNestedAbort, kUndo, kRedo}) {
      SCOPED_TRACE(std::string(c.name) + ", " + finishNames[finish]);
      {
        // A parameter of its own for each round (the cases delete it), and
        // only the flag of a record write (24) on it and the blocks, so that
        // clearing and setting show.
        tvtest::Tx tx;
        ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, b_, &in2_)), 0u);
        ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, in2_, 0, b_, 0)), 0u);
        ASSERT_EQ(id(tms_AlterationFlagsResetAll(tx.h(), program_)), 0u);
        for (std::uint64_t o : {a_, b_, in2_}) {
          void* record = nullptr;
          ASSERT_EQ(id(tms_ObjectWrite(tx.h(), o, &record)), 0u);
        }
        tx.commit();
      }
      const Picture before = picture();
      Picture seen;
      TvTransaction t = 0;
      ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
      std::uint16_t at = t;
      if (finish == kNestedAbort) {
        ASSERT_EQ(id(gl_TransactionBegin(&at, t)), 0u);
      }
      ASSERT_NO_FATAL_FAILURE(c.make(at, *this));
      seen = picture(at);
      EXPECT_NE(seen, before) << "the change left flags";
      if (finish == kNestedAbort) {
        ASSERT_EQ(id(gl_TransactionAbort(at)), 0u);
        EXPECT_EQ(picture(t), before) << "in the parent, after the nested abort";
      }
      if (finish == kAbort) {
        ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
      } else {
        ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
      }
      std::uint32_t done = 0;
      if (finish == kUndo || finish == kRedo) {
        ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &done)), 0u);
      }
      if (finish == kUndo) {
        EXPECT_EQ(picture(), before);
      }
      if (finish == kRedo) {
        ASSERT_EQ(id(gl_UndoRedo(TMS_REDO, 1, &done)), 0u);
      }
      const Picture now = picture();
      EXPECT_EQ(now, finish == kCommit || finish == kRedo ? seen : before);
      close();
      open();
      EXPECT_EQ(picture(), now) << "after the reopen";
    }
  }
  close();
}

// The flags a change leaves, as the catalogue says, and where they go when
// the object goes: a deleted object's flags go with it, its undo brings them
// back; a program's walk delivers the program itself with its own flags.
TEST_F(AlterationFlags, TheCatalogueFlagsComeAndGoWithTheirObjects) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  {
    tvtest::Tx tx;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), in2_, &record)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), cpu_, &record)), 0u);
    tx.commit();
  }
  Picture p = picture();
  EXPECT_EQ(p[in2_], bit(24)) << "a parameter's record written";
  EXPECT_EQ(p[program_], bit(29)) << "the CPU's record written: the program's flag";
  EXPECT_EQ(p.size(), 4u) << "nothing else was changed (the blocks are watched, without flags)";
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), in2_)), 0u);
    tx.commit();
  }
  p = picture();
  EXPECT_EQ(p.count(in2_), 0u) << "the deleted parameter's flags went with it";
  EXPECT_EQ(p[b_], bit(2)) << "its block lost a parameter";
  std::uint32_t done = 0;
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &done)), 0u);
  p = picture();
  EXPECT_EQ(p[in2_], bit(24)) << "the undo brought the parameter back with its flags";
  EXPECT_EQ(p[b_], 0u);
  close();
}

// The program's walk of its altered objects and the collective flag follow
// every change inside the caller's transaction between two walks, and an
// abort: an object cleared leaves the walk, set again it comes back once.
TEST_F(AlterationFlags, TheWalkOfAlteredObjectsFollowsTheTransactionAndItsAbort) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  auto walked = [&](std::uint16_t t) {
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_AlteredObjects(t, program_, &ids), 0u);
    return ids;
  };
  auto collective = [&](std::uint16_t t) {
    std::int32_t flag = -1;
    EXPECT_EQ(id(srv_Y5CollectiveAlterationFlagGet(t, cpu_, &flag)), 0u);
    return flag;
  };
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(walked(t), std::vector<std::uint64_t>{});
  EXPECT_EQ(collective(t), 0);
  // Record writes set the blocks' flags (b_ first, so the walk sorts).
  auto write = [&](std::uint64_t o) {
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, o, &record)), 0u);
  };
  ASSERT_NO_FATAL_FAILURE(write(b_));
  ASSERT_NO_FATAL_FAILURE(write(a_));
  EXPECT_EQ(walked(t), (std::vector<std::uint64_t>{a_, b_}));
  EXPECT_EQ(collective(t), 1);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(id(tms_AlterationFlagsResetAll(t, program_)), 0u);
    EXPECT_EQ(walked(t), std::vector<std::uint64_t>{}) << "cleared, round " << round;
    EXPECT_EQ(collective(t), 0) << "cleared, round " << round;
    ASSERT_NO_FATAL_FAILURE(write(a_));
    EXPECT_EQ(walked(t), std::vector<std::uint64_t>{a_}) << "written again, round " << round;
    ASSERT_NO_FATAL_FAILURE(write(b_));
    ASSERT_NO_FATAL_FAILURE(write(a_));
    EXPECT_EQ(walked(t), (std::vector<std::uint64_t>{a_, b_})) << "each once, round " << round;
  }
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  tvtest::Tx read(TM_READ);
  EXPECT_EQ(walked(read.h()), std::vector<std::uint64_t>{});
  EXPECT_EQ(collective(read.h()), 0);
  read.abort();
  close();
}

// Two writes of parameters of one block, the block moved to a chart of
// another CPU between them: the second write's flags are kept under the
// other CPU's program, in the caller's transaction; after its abort the
// block is back and a write's flags are kept under the first program again.
TEST_F(AlterationFlags, AWriteAfterItsBlockMovedKeepsItsFlagsUnderTheNewProgram) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const std::uint64_t cpu2 = tvtest::makeCpu(project_, "AS_2", CF_Y5);
  const std::uint64_t chart2 = tvtest::makeChart(cpu2, "FIC_201", 0, 1, "return line");
  ASSERT_NE(chart2, 0u);
  std::uint64_t program2 = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(dots_RepresentativeIdGet2(tx.h(), cpu2, TMS_REPRESENTATIVE_PROGRAM, &program2)), 0u);
    ASSERT_EQ(id(tms_AlterationFlagsResetAll(tx.h(), program2)), 0u);
    tx.commit();
  }
  ASSERT_NE(program2, program_);
  const std::uint64_t in1 = tvtest::paraOf(b_, "IN1");
  ASSERT_NE(in1, 0u);
  auto walked = [&](std::uint16_t t, std::uint64_t program) {
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_AlteredObjects(t, program, &ids), 0u);
    return ids;
  };
  auto write = [&](std::uint16_t t, std::uint64_t para) {
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, para, &record)), 0u);
  };
  {
    tvtest::Tx tx;
    ASSERT_NO_FATAL_FAILURE(write(tx.h(), in2_));
    ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), b_, chart2)), 0u);
    ASSERT_NO_FATAL_FAILURE(write(tx.h(), in1));
    EXPECT_EQ(walked(tx.h(), program2), std::vector<std::uint64_t>{in1}) << "moved: the other program";
    EXPECT_EQ(walked(tx.h(), program_), std::vector<std::uint64_t>{in2_}) << "written before the move";
    std::uint64_t flags = 0;
    ASSERT_EQ(id(tms_AlterationFlagsGet(tx.h(), in1, &flags)), 0u);
    EXPECT_EQ(flags, bit(24));
    tx.abort();
  }
  {
    tvtest::Tx tx;
    ASSERT_NO_FATAL_FAILURE(write(tx.h(), in1));
    EXPECT_EQ(walked(tx.h(), program_), std::vector<std::uint64_t>{in1}) << "back after the abort";
    EXPECT_EQ(walked(tx.h(), program2), std::vector<std::uint64_t>{});
    tx.commit();
  }
  close();
}

// A flag that cannot be written fails the store call, which then undoes its
// own change: the record keeps its bytes, the object is not made.
TEST_F(AlterationFlags, AFlagThatCannotBeWrittenFailsTheCallAndUndoesItsChange) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const Picture before = picture();
  tvtest::Tx tx;
  const std::uint64_t next = quassel_ctl_NextId();
  quassel_ctl_FailCall("quassel_AlterationMark", 1, RES_NO_MEMORY);
  std::uint64_t made = 0;
  EXPECT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, a_, &made)), RES_NO_MEMORY);
  EXPECT_EQ(tvtest::kindOf(next), 0u) << "the object was not made";
  quassel_ctl_FailCall("quassel_AlterationMark", 1, RES_NO_MEMORY);
  EXPECT_EQ(id(tms_PcLinkDelete(tx.h(), LK_CONTENT, in2_, nullptr)), RES_NO_MEMORY);
  std::uint64_t parent = 0;
  EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), LK_CONTENT, in2_, &parent)), 0u);
  EXPECT_EQ(parent, b_) << "the link stays";
  quassel_ctl_Reset();
  EXPECT_EQ(picture(tx.h()), before);
  tx.abort();
  close();
}

// Flags committed are read back from each place the folder keeps them: the
// log a writer left (it died after its commit), the image a close wrote,
// and the tables when the image is gone.
TEST_F(AlterationFlags, TheLogTheImageAndTheTablesEachBringTheFlagsBack) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  close();
  open();
  {
    tvtest::Tx tx;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), a_, &record)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), cpu_, &record)), 0u);  // the program's flag 29
    tx.commit();
  }
  // The folder as a writer that died after its commit leaves it: the
  // commit in the log only.
  const auto dead = tvproject::folderFiles(file_);
  ASSERT_EQ(dead.count("-wal"), 1u);
  close();
  tvproject::folderFilesRestore(file_, dead);
  open();
  const Picture fromLog = picture();
  EXPECT_EQ(fromLog.at(a_), bit(24));
  EXPECT_EQ(fromLog.at(program_), bit(29));
  close();  // the flags go into the image
  open();
  EXPECT_EQ(picture(), fromLog) << "from the image";
  close();
  const auto kept = tvproject::folderFiles(file_);
  std::remove((file_ + ".image").c_str());
  open();
  EXPECT_EQ(picture(), fromLog) << "from the tables";
  close();
  tvproject::folderFilesRestore(file_, kept);
}

// After a lazy open, a change of one object's flags reads that object's row
// of its program's flags, not the program's whole list: each object read so
// answers what the whole list holds (the other objects' rows untouched), a
// flag cleared after its row was read stays cleared when a walk then reads
// the whole list, and the commit, or the abort, stands at the walk and after
// the reopen. The stored flags are the store's own, left by changes: a
// parameter put in a_'s content (a_'s flag 2), b_'s record written (24), a
// connection made from in2_ (in2_'s flag 1).
TEST_F(AlterationFlags, OneObjectsChangeAfterALazyOpenReadsItsRowAndNotTheWholeList) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  {
    tvtest::Tx tx;
    std::uint64_t para = 0, connection = 0;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, a_, &para)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, para, 0, a_, 0)), 0u);
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), b_, &record)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CONNECTION, 64, chart_, &connection)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONNECTION, connection, 0, in2_, 0)), 0u);
    tx.commit();
  }
  const Picture stored = picture();
  ASSERT_EQ(stored.at(a_), bit(2));
  ASSERT_EQ(stored.at(b_), bit(24));
  ASSERT_EQ(stored.at(in2_), bit(1));
  close();  // the flags go into the image
  const auto base = tvproject::folderFiles(file_);
  struct Case {
    const char* name;
    bool commit;
  };
  for (const Case& c : {Case{"committed", true}, Case{"aborted", false}}) {
    SCOPED_TRACE(c.name);
    tvproject::folderFilesRestore(file_, base);  // each case from the stored flags
    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    const std::uint64_t wholeReads = quassel_ctl_LazyFlagListsRead();
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    // a_: its stored flag read with its row, a record write's flag set over
    // it; b_: its row read, then its only flag cleared (by hand: a single
    // object's flags are cleared only by the code generator, whose walk
    // reads the whole list); in2_: a record write's flag over its row.
    std::uint64_t flags = 0;
    ASSERT_EQ(id(tms_AlterationFlagsGet(t, a_, &flags)), 0u);
    EXPECT_EQ(flags, bit(2));
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, a_, &record)), 0u);
    ASSERT_EQ(id(tms_AlterationFlagsGet(t, b_, &flags)), 0u);
    EXPECT_EQ(flags, bit(24));
    ASSERT_EQ(id(tms_AlterationFlagSet(t, b_, 24, 0)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(t, in2_, &record)), 0u);
    Picture changed = stored;
    changed[a_] = bit(2) | bit(24);
    changed[b_] = 0;
    changed[in2_] = bit(1) | bit(24);
    for (const auto& [o, want] : changed) {
      ASSERT_EQ(id(tms_AlterationFlagsGet(t, o, &flags)), 0u);
      EXPECT_EQ(flags, want) << "object " << o << " in the transaction";
    }
    EXPECT_EQ(quassel_ctl_LazyFlagListsRead(), wholeReads) << "no whole list read for one object's flags";
    if (c.commit) {
      ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    } else {
      ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
    }
    EXPECT_EQ(quassel_ctl_LazyFlagListsRead(), wholeReads) << "nor by the commit or abort";
    const Picture after = c.commit ? changed : stored;
    // The walk reads the whole list: the rows read one by one, and what the
    // change made of them, stand over the list's.
    const Picture walked = picture();
    EXPECT_EQ(quassel_ctl_LazyFlagListsRead(), wholeReads + 1);
    EXPECT_EQ(walked, after);
    close();
    open();
    EXPECT_EQ(picture(), after) << "after the reopen";
    close();
  }
}

// A program with a few hundred altered objects (parameters made, each with
// the flag of its making), so that its flags' part of the image is many
// blocks long. After a lazy open, one object's flags read, one object's
// record written and committed, and one written and aborted read one block
// of the part each, and the walk then reads the whole part and
// shows the rows read one by one with their changes over it. An image of the
// layout before blocks has the whole part read by the first look-up, once:
// the change, the aborted change and the walk read nothing more, and answer
// alike. The reopened folder shows the same rows.
TEST_F(AlterationFlags, OneObjectsFlagsAfterALazyOpenReadOneBlockOfALargeList) {
  namespace ip = talvex::quassel::image_pages;
  struct Case {
    const char* name;
    int version;   // of the image the close writes
    bool blocked;  // its flag lists cut into blocks
  };
  constexpr int kParas = 400;
  const std::string first = folder_;
  for (const Case& c : {Case{"blocks", 0, true}, Case{"the layout before blocks", 2, false}}) {
    SCOPED_TRACE(c.name);
    folder_ = first + "_" + std::to_string(c.version);  // a folder of its own
    open();
    ASSERT_NO_FATAL_FAILURE(build());
    std::vector<std::uint64_t> paras;
    {
      tvtest::Tx tx;
      for (int n = 0; n < kParas; ++n) {
        std::uint64_t made = 0;
        ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, a_, &made)), 0u);
        ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, made, 0, a_, 0)), 0u);
        paras.push_back(made);
      }
      tx.commit();
    }
    Picture stored = picture();  // each parameter with the flag of its making
    ASSERT_GE(stored.size(), std::size_t{kParas});
    quassel_ctl_ImageVersionSet(c.version);
    close();
    quassel_ctl_ImageVersionSet(0);

    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    // At most one block, or the whole part, per look-up.
    const std::uint64_t bound = c.blocked ? ip::kBlockBytes + 128 : ~std::uint64_t{0};
    const std::uint64_t one = paras[kParas / 2], other = paras[kParas / 3], aborted = paras[kParas - 1];
    std::uint64_t before = quassel_ctl_ImageKeyBytesRead();
    {
      tvtest::Tx tx(TM_READ);
      std::uint64_t flags = 0;
      ASSERT_EQ(id(tms_AlterationFlagsGet(tx.h(), one, &flags)), 0u);
      EXPECT_EQ(flags, stored.at(one));
      tx.abort();
    }
    const std::uint64_t oneRead = quassel_ctl_ImageKeyBytesRead() - before;
    EXPECT_GT(oneRead, 0u) << "the row read from the image";
    EXPECT_LE(oneRead, bound);
    before = quassel_ctl_ImageKeyBytesRead();
    void* record = nullptr;
    {
      tvtest::Tx tx;
      ASSERT_EQ(id(tms_ObjectWrite(tx.h(), other, &record)), 0u);
      tx.commit();
    }
    ASSERT_EQ(stored.at(other) & bit(24), 0u);
    stored[other] |= bit(24);
    {
      tvtest::Tx tx;
      ASSERT_EQ(id(tms_ObjectWrite(tx.h(), aborted, &record)), 0u);
      std::uint64_t flags = 0;
      ASSERT_EQ(id(tms_AlterationFlagsGet(tx.h(), aborted, &flags)), 0u);
      EXPECT_EQ(flags, stored.at(aborted) | bit(24)) << "in the transaction";
      tx.abort();
    }
    if (c.blocked) {
      EXPECT_LE(quassel_ctl_ImageKeyBytesRead() - before, 2 * bound) << "a block each";
    } else {
      EXPECT_EQ(quassel_ctl_ImageKeyBytesRead() - before, 0u) << "the part, read whole once, is not read again";
    }
    before = quassel_ctl_ImageKeyBytesRead();
    EXPECT_EQ(picture(), stored) << "the walk, over the whole list";
    const std::uint64_t wholeRead = quassel_ctl_ImageKeyBytesRead() - before;
    if (c.blocked) {
      EXPECT_GE(wholeRead, std::uint64_t{kParas} * 30) << "the walk reads the whole part";
      EXPECT_LT(4 * ip::kBlockBytes, wholeRead) << "the part is many blocks long";
    } else {
      EXPECT_GE(oneRead, std::uint64_t{kParas} * 30) << "without blocks the row is read with the whole part";
      EXPECT_EQ(wholeRead, 0u) << "the walk finds the rows read with the first look-up";
    }
    close();
    open();
    EXPECT_EQ(picture(), stored) << "after the reopen";
    close();
  }
}

// A writer killed at any write of a commit that changes flags, or of the
// close after it, leaves the flags of the commit before or of this one,
// never a part.
TEST_F(AlterationFlags, AWriterKilledAtAnyWriteLeavesWholeFlags) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  close();
  open();
  const Picture old = picture();
  close();
  const auto base = tvproject::folderFiles(file_);
  Picture changed;
  tvproject::killAtEveryWrite(
      {[&] {
         tvproject::folderFilesRestore(file_, base);
         return id(gl_TaskConnect(folder_.c_str())) == 0;
       },
       [&] {
         tvtest::Tx tx;
         void* record = nullptr;
         if (id(tms_ObjectWrite(tx.h(), a_, &record)) || id(tms_ObjectDelete(tx.h(), in2_)) ||
             id(tms_ObjectWrite(tx.h(), cpu_, &record)))
           return false;
         tx.commit();
         return id(gl_TaskDisconnect()) == 0;
       },
       [&] {
         ASSERT_NO_FATAL_FAILURE(open());
         const Picture now = picture();
         if (changed.empty() && now != old) changed = now;  // the run without a kill
         EXPECT_TRUE(now == old || now == changed);
         ASSERT_NO_FATAL_FAILURE(close());
       },
       40});
  EXPECT_FALSE(changed.empty());
  EXPECT_EQ(changed.count(in2_), 0u);
  EXPECT_EQ(changed.at(a_), bit(24));
  EXPECT_EQ(changed.at(program_), bit(29));
}

}  // namespace
}  // namespace alteration_flags_test
