/*
 * Builds a world of objects and checks each row's call against it in a forked copy of the process,
 * so what the call does to memory stays in the child. The world has to exist before the first
 * fork, which is why expectNullRows asks for it ahead of its loop. The child sends a small record
 * back through a pipe, and the parent judges that record only if the child ended normally.
 */
#include "null_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <morrin.h>
#include <quassel.h>
#include <records/block_type.h>
#include <talvex/talvex.h>

#include "charts.h"
#include "fixture.h"
#include "quassel/control.h"

namespace tvtest {

namespace {

NullWorld build() {
  NullWorld w;
  Plant plant = makePlant();
  w.project = plant.project;
  w.cpu = plant.cpu;
  EXPECT_EQ(gl_HierCreate(w.project, "Area", w.project, 0, TV_OWN_TRANSACTION), 0u);
  OutObject child{};
  HierCursor cursor{};
  // gl_HierCreate is given nowhere to put an id, so the folder is read back as the project's first
  // entry. RES_LAST_ITEM is as good as RES_OK here: it comes when the first entry is also the
  // last.
  std::uint32_t found = rms_ErrorIdGet(gl_HiersGet(MODE_FIRST, w.project, 4, &cursor, &w.folder, &child, TV_OWN_TRANSACTION));
  EXPECT_TRUE(found == RES_OK || found == RES_LAST_ITEM) << found;
  OutHierElement e{};
  std::strcpy(e.name, "Element");
  EXPECT_EQ(gl_HierElementCreate(w.folder, &e, &w.element, TV_OWN_TRANSACTION), 0u);
  w.chart = makeChart(w.cpu, "Chart");
  w.sfc = makeChart(w.cpu, "Steps", 0, 2);
  EXPECT_EQ(gl_ObjectHierAssign(w.chart, w.folder, TV_OWN_TRANSACTION), 0u);
  {
    Tx tx(TM_READ);
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), w.chart, &w.body)), 0u);
  }
  w.blockType = makeBlockType(w.cpu, "Adder", {{"IN1", SRV_DT_INT}, {"IN2", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  w.sfcType = makeBlockType(w.cpu, "Sequence", {}, {});
  {
    Tx tx;
    void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), w.sfcType, &r)), 0u);
    if (r) talvex::rec::block_type::typeClass.set(r, 1);
    tx.commit();
  }
  w.block = makeBlock(w.chart, w.blockType, "Add1");
  w.para = paraOf(w.block, "IN1");
  w.outPara = paraOf(w.block, "OUT");
  EXPECT_EQ(gl_AsTaskIdGet(w.cpu, "CYCLE", &w.task, TV_OWN_TRANSACTION), 0u);
  // The create call hands back no id either; the CPU's last watch list is taken as the one just
  // made.
  EXPECT_EQ(jix_WatchListCreate(w.chart, "Watch", 0, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(jix_WatchListLastGet(w.cpu, &w.list, TV_OWN_TRANSACTION), 0u);
  InValue value{SRV_DT_INT, 1, ""};
  InParaAttrAll attributes{};
  EXPECT_EQ(jix_InterfaceItemInsert(0, w.chart, 1, "Pin", SRV_DT_INT, 0, &value, &attributes, 0, 0, &w.item,
                                    TV_OWN_TRANSACTION),
            0u);
  return w;
}

// What the child reports: the result word and whether the store changed.
struct Outcome {
  std::uint64_t result;
  std::uint8_t changed;
};

// Turns a waitpid status into text: a child stopped by the alarm shows as killed by a signal, one
// that could not write its whole record as "exited with status 3".
std::string describe(int status) {
  if (WIFSIGNALED(status)) return std::string("crashed: killed by signal ") + strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "crashed: exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended abnormally";
}

}  // namespace

const NullWorld& nullWorld() {
  static const NullWorld world = build();
  return world;
}

std::string inChild(const std::function<void(void* out)>& work, void* out, std::size_t size) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return "no fork";
  }
  if (pid == 0) {
    close(fds[0]);
    alarm(120);  // a guard against a hang only: a busy machine (CI, sanitizers) must not trip it
    work(out);
    ssize_t n = write(fds[1], out, size);
    // _exit skips the exit handlers and static destructors the child inherited from the parent.
    _exit(n == static_cast<ssize_t>(size) ? 0 : 3);
  }
  // While the parent held this end open, read would never see end of file after a child died
  // without writing.
  close(fds[1]);
  std::size_t got = 0;
  // A pipe may deliver the record in pieces. Reading comes before waitpid so that a child with a
  // large record cannot block on a full pipe.
  while (got < size) {
    ssize_t n = ::read(fds[0], static_cast<char*>(out) + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != size || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return describe(status);
  return "";
}

void expectNullRows(std::span<const NullRow> rows) {
  const NullWorld& w = nullWorld();
  // The list id is still 0 if its creation failed; without it no row is run.
  ASSERT_NE(w.list, 0u) << "the world could not be built";
  for (const NullRow& row : rows) {
    Outcome o{};
    std::string fault = inChild(
        [&](void* out) {
          Outcome* mine = static_cast<Outcome*>(out);
          std::string before = quassel_ctl_Dump();
          mine->result = row.call(w);
          mine->changed = quassel_ctl_Dump() != before;
        },
        &o, sizeof o);
    if (!fault.empty()) {
      ADD_FAILURE() << row.name << ": " << fault;
      continue;
    }
    EXPECT_EQ(rms_ErrorIdGet(o.result), row.expected)
        << row.name << std::hex << ": result 0x" << o.result << " (id 0x" << rms_ErrorIdGet(o.result)
        << std::dec << " at " << rms_ErrorLocationGet(o.result) << ")";
    // The result is checked for every row that came back, the store only for rows that must leave
    // it alone.
    if (!row.changes) {
      EXPECT_FALSE(o.changed) << row.name << ": the store changed";
    }
  }
}

}  // namespace tvtest
