// A project folder's rows checked against the server's object model when they
// load: damage that keeps every row's own rules and every page's checksum (a
// list's first link row deleted or a row cut out with the list mended, a key
// row deleted or its text changed, a name changed in a record alone, a link
// holding a kind it never holds, a child moved under a parent of a kind it
// never hangs under) is refused at open and the file left as it was; folders
// the exports made open.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <records/as_task.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/cpu.h>
#include <records/ctrl_module.h>
#include <records/enum_type.h>
#include <records/equip_prop.h>
#include <records/equip_prop_type.h>
#include <records/equip_props_folder.h>
#include <records/proc_group.h>
#include <records/unit.h>

#include <morrin.h>
#include <morrin/core/versions.h>

#include "host/automation_control.h"
#include "quassel/model_checks.h"
#include "quassel/model_checks_load.h"
#include "quassel/store.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/folders.h"
#include "support/lst.h"
#include "support/paras.h"
#include "support/project_files.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_logic.h"
#include "support/tasks.h"

namespace model_checks_test {
namespace {

namespace fs = std::filesystem;
using tvtest::read;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// The library's own file system: a change made through it keeps the pages'
// checksums right, as a program that knows the format would.
constexpr const char* kOurFiles = "talvex-unix";

using tvtest::bytesOf;
using tvtest::writeFile;

void sqliteExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, kOurFiles), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// Writes name into the fixed-width name field of an object's stored record.
void renameInRecord(const std::string& path, std::uint64_t object, std::size_t off, std::size_t width,
                    const std::string& name) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, kOurFiles), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT record FROM objects WHERE id = ?1", -1, &s, nullptr), SQLITE_OK);
  sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(object));
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  std::string record(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
  sqlite3_finalize(s);
  ASSERT_GE(record.size(), off + width);
  record.replace(off, width, std::string(width, '\0'));
  record.replace(off, name.size(), name);
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE objects SET record = ?1 WHERE id = ?2", -1, &s, nullptr), SQLITE_OK);
  sqlite3_bind_blob(s, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(object));
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

std::string n(std::uint64_t v) { return std::to_string(v); }

// A plant object type of the host's choice.
constexpr std::int32_t kPlantType = 0x1101F00;

class ModelChecks : public tvtest::ProjectFilesFixture {
 protected:
  // A small plant built through the exports in the folder and closed: two
  // CPUs, charts at the top of each, a nested chart and an SFC chart.
  void buildAndClose() {
    ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
    project_ = tvtest::makeProject("PLANT");
    cpu1_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    cpu2_ = tvtest::makeCpu(project_, "AS_2", CF_Y5);
    chart_ = tvtest::makeChart(cpu1_, "FIC_101");
    second_ = tvtest::makeChart(cpu1_, "FIC_102");
    nested_ = tvtest::makeChart(cpu1_, "FIC_101_SUB", chart_);
    tvtest::makeChart(cpu1_, "SEQ_1", 0, 2);
    tvtest::makeChart(cpu2_, "FIC_201");
    ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
    // The rows are read from the tables, not from the image beside them.
    fs::remove(file_ + ".image");
    ASSERT_FALSE(fs::exists(file_ + "-wal") && fs::file_size(file_ + "-wal") > 0);
  }

  // The folder's file as good, spoiled by spoil, is refused as damaged at
  // open and left byte for byte as spoil left it.
  void expectRefused(const std::string& good, const std::function<void()>& spoil) {
    ASSERT_EQ(id(gl_TaskConnect("before")), 0u);
    for (const char* gone : {"-wal", "-shm", ".image"}) fs::remove(file_ + gone);
    writeFile(file_, good);
    spoil();
    fs::remove(file_ + "-shm");
    const std::string spoiled = bytesOf(file_);
    ASSERT_TRUE(spoiled != good) << "the spoiling changed the file";
    TvResult r = gl_TaskConnect(folder_.c_str());
    EXPECT_EQ(read(r).id, TMS_DB_DAMAGED);
    EXPECT_EQ(bytesOf(file_), spoiled) << "the file is left as it was";
    EXPECT_FALSE(fs::exists(file_ + "-wal") && fs::file_size(file_ + "-wal") > 0);
    EXPECT_FALSE(fs::exists(file_ + ".image"));
  }
  // The folder as the exports left it opens, and its store fits the model.
  void expectOpens(const std::string& good) {
    ASSERT_EQ(id(gl_TaskConnect("before")), 0u);
    for (const char* gone : {"-wal", "-shm", ".image"}) fs::remove(file_ + gone);
    writeFile(file_, good);
    ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
    EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
  }

  std::uint64_t project_ = 0, cpu1_ = 0, cpu2_ = 0, chart_ = 0, second_ = 0, nested_ = 0;
};

TEST_F(ModelChecks, DamageThatFitsTheRowsOwnRulesIsRefusedAndTheFileLeftAsItWas) {
  buildAndClose();
  const std::string good = bytesOf(file_);
  namespace ch = talvex::rec::chart;
  namespace cpu = talvex::rec::cpu;
  // The first child of a parent's list over a link kind: the row no other
  // row of that list names as next.
  auto deleteFirst = [&](std::uint16_t link, std::uint64_t parent) {
    const std::string list = "kind = " + n(link) + " AND parent = " + n(parent);
    sqliteExec(file_, "DELETE FROM links WHERE " + list + " AND child NOT IN (SELECT next FROM links WHERE " + list +
                          ")");
  };
  const std::string chartKeys = "DELETE FROM keys WHERE kind = " + n(KK_CHART) + " AND id = " + n(chart_);
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      // The list then begins at the second CPU; the first hangs nowhere.
      {"a CPU list's first link row deleted", [&] { deleteFirst(LK_PROJECT_CPU, project_); }},
      {"a CPU's first chart's hierarchy link row deleted", [&] { deleteFirst(LK_HIERARCHY, cpu1_); }},
      {"a nested chart's only hierarchy link row deleted",
       [&] {
         sqliteExec(file_, "DELETE FROM links WHERE kind = " + n(LK_HIERARCHY) + " AND child = " + n(nested_));
       }},
      {"a CPU's name key deleted",
       [&] { sqliteExec(file_, "DELETE FROM keys WHERE kind = " + n(KK_CPU_NAME) + " AND id = " + n(cpu2_)); }},
      {"a chart's key under its CPU deleted", [&] { sqliteExec(file_, chartKeys + " AND owner = " + n(cpu1_)); }},
      {"a chart's key under its project deleted",
       [&] { sqliteExec(file_, chartKeys + " AND owner = " + n(project_)); }},
      {"a chart's keys deleted both", [&] { sqliteExec(file_, chartKeys); }},
      {"a chart renamed in its record only",
       [&] { renameInRecord(file_, second_, ch::name.off, ch::name.width, "FIC_999"); }},
      {"a CPU renamed in its record only",
       [&] { renameInRecord(file_, cpu1_, cpu::name.off, cpu::name.width, "AS_9"); }},
      {"a chart key's text changed",
       [&] {
         sqliteExec(file_, "UPDATE keys SET key = CAST('FIC_999' AS BLOB) WHERE kind = " + n(KK_CHART) +
                               " AND id = " + n(second_) + " AND owner = " + n(cpu1_));
       }},
      {"a CPU key's text changed to another CPU's name",
       [&] {
         sqliteExec(file_, "UPDATE keys SET key = CAST('AS_2' AS BLOB) WHERE kind = " + n(KK_CPU_NAME) +
                               " AND id = " + n(cpu1_));
       }},
      {"a key entry added that names a chart by another text",
       [&] {
         sqliteExec(file_, "INSERT INTO keys SELECT owner, kind, CAST('OTHER' AS BLOB), id, data FROM keys WHERE kind = " +
                               n(KK_CHART) + " AND id = " + n(second_) + " AND owner = " + n(project_));
       }},
      // The chart keeps its own entries; the other CPU's list names it too.
      {"a chart's key copied under the project's other CPU",
       [&] {
         sqliteExec(file_, "INSERT INTO keys SELECT " + n(cpu2_) + ", kind, key, id, data FROM keys WHERE kind = " +
                               n(KK_CHART) + " AND id = " + n(chart_) + " AND owner = " + n(cpu1_));
       }},
      {"a CPU key naming a chart",
       [&] {
         sqliteExec(file_, "UPDATE keys SET id = " + n(chart_) + " WHERE kind = " + n(KK_CPU_NAME) +
                               " AND id = " + n(cpu2_));
       }},
      // The chart keeps its hierarchy link; the CPU list's last row now
      // names it as the next child.
      {"a chart linked as a CPU of the project",
       [&] {
         sqliteExec(file_, "UPDATE links SET next = " + n(chart_) + " WHERE kind = " + n(LK_PROJECT_CPU) +
                               " AND child = " + n(cpu2_) + "; INSERT INTO links VALUES(" + n(LK_PROJECT_CPU) +
                               ", " + n(chart_) + ", " + n(project_) + ", 0);");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefused(good, c.spoil);
  }
  expectOpens(good);
}

// The runtime side of a CPU: its tasks in the program's run sequence, a group
// and a block run in a task, block types of the program. Each kind's rows
// spoiled one way at a time, on the object of that kind the SQL finds.
TEST_F(ModelChecks, DamageToTasksGroupsAndBlockTypesIsRefused) {
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  project_ = tvtest::makeProject("PLANT");
  cpu1_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
  chart_ = tvtest::makeChart(cpu1_, "FIC_101");
  const std::uint64_t task = tvtest::taskOfCpu(cpu1_, "CYCLE");
  ASSERT_NE(task, 0u);
  tvtest::makeRunGroup(task, "GROUP_1");
  tvtest::makeRunGroup(task, "GROUP_2");
  tvtest::makeBlockType(cpu1_, "PID_A", {}, {});
  tvtest::makeBlockType(cpu1_, "PID_B", {}, {});
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  fs::remove(file_ + ".image");
  const std::string good = bytesOf(file_);
  namespace task_rec = talvex::rec::as_task;
  namespace group_rec = talvex::rec::proc_group;
  namespace type_rec = talvex::rec::block_type;
  const struct {
    const char* what;
    std::uint16_t kind, keyKind;
    std::size_t nameOff, nameWidth;
    std::uint16_t link;  // the list it must hang in (0: none)
  } kinds[] = {
      {"a task", OK_AS_TASK, KK_AS_TASK_NAME, task_rec::name.off, task_rec::name.width, LK_RUN_SEQ},
      {"a group", OK_PROC_GROUP, KK_PROC_GROUP, group_rec::name.off, group_rec::name.width, 0},
      {"a block type", OK_BLOCK_TYPE, KK_BLOCK_TYPE, type_rec::name.off, type_rec::name.width, 0},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    // The first object of the kind that its key names.
    const std::string object = "(SELECT min(k.id) FROM keys k JOIN objects o ON o.id = k.id WHERE k.kind = " +
                               n(k.keyKind) + " AND o.kind = " + n(k.kind) + ")";
    if (k.link) {
      SCOPED_TRACE("the head link row of its list deleted");
      // The row of that kind no row of its list names as next: the list then
      // begins at the second, the first hangs nowhere.
      expectRefused(good, [&] {
        sqliteExec(file_, "DELETE FROM links WHERE kind = " + n(k.link) + " AND child = (SELECT l.child FROM links l " +
                              "JOIN objects o ON o.id = l.child WHERE l.kind = " + n(k.link) + " AND o.kind = " +
                              n(k.kind) + " AND l.child NOT IN (SELECT next FROM links WHERE kind = " + n(k.link) +
                              " AND parent = l.parent) LIMIT 1)");
      });
    }
    {
      SCOPED_TRACE("its key row deleted");
      expectRefused(good,
                    [&] { sqliteExec(file_, "DELETE FROM keys WHERE kind = " + n(k.keyKind) + " AND id = " + object); });
    }
    {
      SCOPED_TRACE("renamed in its record only");
      expectRefused(good, [&] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT " + object).c_str(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const auto which = static_cast<std::uint64_t>(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        renameInRecord(file_, which, k.nameOff, k.nameWidth, "RENAMED");
      });
    }
    {
      SCOPED_TRACE("its key's text changed");
      expectRefused(good, [&] {
        sqliteExec(file_, "UPDATE keys SET key = CAST('RENAMED' AS BLOB) WHERE kind = " + n(k.keyKind) +
                              " AND id = " + object);
      });
    }
  }
  // A run sequence holds tasks, groups and run-sequence elements only: a
  // chart appended to a task's.
  expectRefused(good, [&] {
    const std::string list = "kind = " + n(LK_RUN_SEQ) + " AND parent = " + n(task);
    sqliteExec(file_, "UPDATE links SET next = " + n(chart_) + " WHERE " + list + " AND next = 0; INSERT INTO links VALUES(" +
                          n(LK_RUN_SEQ) + ", " + n(chart_) + ", " + n(task) + ", 0);");
  });
  expectOpens(good);
}

// The one number a query over the folder's file answers.
std::int64_t queryNumber(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t v = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return v;
}

// Takes a child's row out of its list over a link kind, the row before it
// then naming the one after it, and (when to is not 0) appends it to to's list.
void relink(const std::string& path, std::uint16_t link, std::uint64_t child, std::uint64_t to) {
  const std::string k = "kind = " + n(link);
  std::string sql = "UPDATE links SET next = (SELECT next FROM links WHERE " + k + " AND child = " + n(child) +
                    ") WHERE " + k + " AND next = " + n(child) + "; DELETE FROM links WHERE " + k +
                    " AND child = " + n(child) + ";";
  if (to)
    sql += "UPDATE links SET next = " + n(child) + " WHERE " + k + " AND parent = " + n(to) +
           " AND next = 0; INSERT INTO links VALUES(" + n(link) + ", " + n(child) + ", " + n(to) + ", 0);";
  sqliteExec(path, sql);
}

// The chart side of a CPU: blocks in a Jix chart's body and their
// parameters, steps and transitions of an SFC chart (in its main sequence
// and in the branches of a selective branch). Blocks and parameters are
// named by no key of a text of their record, nor steps and transitions
// (keyed by their numbers), so the damage is to their lists.
TEST_F(ModelChecks, DamageToBlocksParametersStepsAndTransitionsIsRefused) {
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  project_ = tvtest::makeProject("PLANT");
  cpu1_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
  chart_ = tvtest::makeChart(cpu1_, "FIC_101");
  const std::uint64_t type = tvtest::makeBlockType(cpu1_, "PID_A", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t block1 = tvtest::makeBlock(chart_, type, "B1");
  const std::uint64_t block2 = tvtest::makeBlock(chart_, type, "B2", 0, 5, 1);
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(cpu1_, "SEQ_1");
  tvtest::addSelective(sfc.sequence, sfc.start, 2);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  fs::remove(file_ + ".image");
  const std::string good = bytesOf(file_);
  const std::uint64_t body = static_cast<std::uint64_t>(
      queryNumber(file_, "SELECT parent FROM links WHERE kind = " + n(LK_CONTENT) + " AND child = " + n(block1)));
  ASSERT_GT(body, 0u);
  // Per kind, an object heading its list (the list then begins at the
  // second, the first hangs nowhere) and one named as next by another
  // (cut out with the list mended around it), found in the sound file.
  const struct {
    const char* what;
    std::uint16_t kind, link;
  } kinds[] = {
      {"a block", OK_BLOCK, LK_CONTENT},
      {"a parameter", OK_PARA, LK_CONTENT},
      {"a step", OK_STEP, LK_ELEMENT},
      {"a transition", OK_TRANSITION, LK_ELEMENT},
  };
  struct Victims {
    std::int64_t head, later;
  };
  std::vector<Victims> victims;
  for (const auto& k : kinds) {
    const std::string ofKind = "FROM links l JOIN objects o ON o.id = l.child WHERE l.kind = " + n(k.link) +
                               " AND o.kind = " + n(k.kind) + " AND l.child ";
    const std::string named = "IN (SELECT next FROM links WHERE kind = " + n(k.link) + " AND parent = l.parent)";
    victims.push_back({queryNumber(file_, "SELECT min(l.child) " + ofKind + "NOT " + named),
                       queryNumber(file_, "SELECT max(l.child) " + ofKind + named)});
  }
  const auto firstPara = static_cast<std::uint64_t>(queryNumber(
      file_, "SELECT min(child) FROM links WHERE kind = " + n(LK_CONTENT) + " AND parent = " + n(block1)));
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].what);
    const std::uint16_t link = kinds[i].link;
    const Victims v = victims[i];
    ASSERT_GT(v.head, 0);
    ASSERT_GT(v.later, 0);
    {
      SCOPED_TRACE("the head link row of its list deleted");
      expectRefused(good, [&] {
        sqliteExec(file_, "DELETE FROM links WHERE kind = " + n(link) + " AND child = " + n(v.head));
      });
    }
    {
      SCOPED_TRACE("a later link row cut out of its list");
      expectRefused(good, [&] { relink(file_, link, static_cast<std::uint64_t>(v.later), 0); });
    }
  }
  const struct {
    const char* what;
    std::uint16_t link;
    std::uint64_t child, to;
  } moves[] = {
      // Each keeps one row over the link kind, under a parent it never hangs under.
      {"a block moved into another block's content", LK_CONTENT, block2, block1},
      {"a block's parameter moved into the chart body's content", LK_CONTENT, firstPara, body},
      // A top sequence's step list holds steps, its transition list transitions.
      {"a transition put in the step list", LK_SEQ_STEP, sfc.transition, sfc.sequence},
      {"a step put in the transition list", LK_SEQ_TRANSITION, sfc.end, sfc.sequence},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    ASSERT_GT(m.child, 0u);
    expectRefused(good, [&] { relink(file_, m.link, m.child, m.to); });
  }
  expectOpens(good);
}

// The first object of a kind (the lowest id) that the query's rows name.
std::uint64_t firstOf(const std::string& path, const std::string& select) {
  const std::int64_t v = queryNumber(path, select);
  return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

// Declarations of a project's pool (enumeration types and values, units,
// equipment property types) and a plant object's equipment properties, the interface of a Jix chart, the logic of an
// SFC step and transition (actions, statements, a condition, expressions,
// comparisons, operands) and a function invocation (its subroutine, the copy
// of the function type and the copy's pins, each pin with its operand).
// Each kind's rows spoiled one way at a time, on the first object of the
// kind and owner kind in its list, then each link kind given a child it
// never holds.
TEST_F(ModelChecks, DamageToDeclarationsInterfacesSfcLogicAndControlObjectsIsRefused) {
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  project_ = tvtest::makeProject("PLANT");
  cpu1_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
  chart_ = tvtest::makeChart(cpu1_, "FIC_101");
  std::uint64_t pool = 0, second = 0, third = 0, enums = 0, units = 0, propTypes = 0;
  ASSERT_EQ(id(gl_GlobalDeclCreate("PLANT", &pool, &second, &third, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_EnumTypesCreate(pool, &enums, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_UnitsCreate(pool, &units, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_EquipPropTypesCreate(pool, &propTypes, TV_OWN_TRANSACTION)), 0u);
  for (const char* name : {"MODE_A", "MODE_B"}) {
    std::uint64_t type = 0, value = 0;
    ASSERT_EQ(id(gl_EnumTypeCreate(enums, name, &type, TV_OWN_TRANSACTION)), 0u);
    for (const auto& [v, number] : {std::pair{"ON", "1"}, std::pair{"OFF", "0"}}) {
      char valueName[17] = {}, text[257] = {};
      std::strncpy(valueName, v, 16);
      std::strncpy(text, number, 256);
      ASSERT_EQ(id(gl_EnumValueCreate(type, valueName, text, &value, TV_OWN_TRANSACTION)), 0u);
    }
  }
  for (const char* name : {"kg", "bar"}) {
    std::uint64_t unit = 0;
    ASSERT_EQ(id(gl_UnitCreate(units, name, &unit, TV_OWN_TRANSACTION)), 0u);
  }
  for (const char* name : {"Flow", "Level"}) {
    std::uint64_t type = 0;
    ASSERT_EQ(id(gl_EquipPropTypeCreate(propTypes, &type, TV_OWN_TRANSACTION)), 0u);
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ObjectCompleteRename(tx.h(), name, type, 0, 0)), 0u);
    tx.commit();
  }
  // A plant object of the host with its properties folder, holding two
  // properties of type Flow.
  struct HostReset {
    ~HostReset() { host_ctl_Reset(); }
  } hostReset;
  const OD plant{kPlantType, 77, 0, 0, SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(project_)};
  ASSERT_EQ(host_ctl_ObjectPut(1, &plant.objectType, "Reactor"), 0);
  std::uint64_t props = 0;
  ASSERT_EQ(id(gl_EquipPropsCreate(&plant, &props, TV_OWN_TRANSACTION)), 0u);
  for (const char* name : {"P1", "P2"}) {
    std::uint64_t property = 0;
    ASSERT_EQ(id(gl_EquipPropCreate(props, &property, TV_OWN_TRANSACTION)), 0u);
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ObjectCompleteRename(tx.h(), name, property, 0, 0)), 0u);
    tx.commit();
    ASSERT_EQ(id(gl_EquipPropToEquipPropTypeAssign(property, "Flow", TV_OWN_TRANSACTION)), 0u);
  }
  tvtest::makeInterfaceItem(chart_, "IN1", 1, SRV_DT_INT);
  tvtest::makeInterfaceItem(chart_, "IN2", 1, SRV_DT_INT);
  const tvtest::FunctionLibrary library = tvtest::makeFunctionLibrary(project_, cpu1_);
  const tvtest::SfcStep sfc = tvtest::makeSfcStep(cpu1_, "SEQ_1");
  const std::uint64_t statement = tvtest::addStatement(sfc.action, 1);
  tvtest::addStatement(sfc.action, 1);
  tvtest::addConstant(sfc.body, statement, SRV_DT_INT, "5");
  tvtest::addConstant(sfc.body, statement, SRV_DT_INT, "6");
  const std::uint64_t transition = tvtest::addTransition(sfc.sequence, sfc.step);
  const std::uint64_t expression = tvtest::addExpression(tvtest::addCondition(transition), 1, 0);
  tvtest::addComparison(expression, 1, 0);
  const std::uint64_t comparison = tvtest::addComparison(expression, 1, 0);
  tvtest::addConstant(sfc.body, comparison, SRV_DT_INT, "7");
  tvtest::addInvocation(sfc.body, sfc.sequence, comparison, "SR1", library.modules.at("ADD"));
  tvtest::addInvocation(sfc.body, sfc.sequence, comparison, "SR2", library.modules.at("ADD"));
  // A selective branch after the step; the trigger parameter of the named
  // sequence, its structure's element types below the body's; a control
  // module of the CPU with a message and an assignment below it.
  tvtest::addSelective(sfc.sequence, sfc.step, 2);
  std::uint64_t module = 0;
  {
    tvtest::Tx tx;
    std::uint64_t made = 0;
    ASSERT_EQ(id(srv_SeqTriggerParaCreate(tx.h(), sfc.sequence, &made)), 0u);
    char name[SRV_CTRL_NAME_BUFFER] = "UNIT_1";
    ASSERT_EQ(id(srv_CtrlModuleCreateV802(tx.h(), 0, cpu1_, name, &module, 0, 0)), 0u);
    for (const char* text : {"MSG_A", "MSG_B"}) {
      char message[SRV_CTRL_NAME_BUFFER] = {};
      std::strcpy(message, text);
      ASSERT_EQ(id(srv_MessageCreate(tx.h(), module, message, &made)), 0u);
      ASSERT_EQ(id(srv_CtrlModuleAssignmentCreate(tx.h(), module, &made, 0)), 0u);
    }
    tx.commit();
  }
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  fs::remove(file_ + ".image");
  const std::string good = bytesOf(file_);
  namespace et = talvex::rec::enum_type;
  namespace un = talvex::rec::unit;
  namespace ept = talvex::rec::equip_prop_type;
  namespace ep = talvex::rec::equip_prop;
  namespace cm = talvex::rec::ctrl_module;
  const struct {
    const char* what;
    std::uint16_t kind, ownerKind, link;  // the list it hangs in
    std::uint16_t keyKind;                // the key that names it (0: none)
    std::size_t nameOff, nameWidth;
  } kinds[] = {
      {"an enumeration types folder", OK_ENUM_TYPES_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, 0, 0, 0},
      {"a units folder", OK_UNITS_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, 0, 0, 0},
      {"an enumeration type", OK_ENUM_TYPE, OK_GLOBAL_DECL_POOL, LK_CONTENT, KK_ENUM_TYPE, et::name.off,
       et::name.width},
      {"an enumeration value", OK_ENUM_VALUE, OK_ENUM_TYPE, LK_ENUM_VALUE, 0, 0, 0},
      {"a unit", OK_UNIT, OK_GLOBAL_DECL_POOL, LK_CONTENT, KK_UNIT, un::name.off, un::name.width},
      {"an equipment property type", OK_EQUIP_PROP_TYPE, OK_GLOBAL_DECL_POOL, LK_CONTENT, KK_EQUIP_PROP_TYPE,
       ept::name.off, ept::name.width},
      {"an equipment property types folder", OK_EQUIP_PROP_TYPES_FOLDER, OK_GLOBAL_DECL_POOL, LK_DECL_FOLDER, 0, 0,
       0},
      {"an equipment property", OK_EQUIP_PROP, OK_EQUIP_PROPS_FOLDER, LK_EQUIP_PROPS, KK_EQUIP_PROP, ep::name.off,
       ep::name.width},
      {"a chart's interface parameter", OK_PARA, OK_JIX_BODY, LK_CONTENT, 0, 0, 0},
      {"an action", OK_ACTION, OK_STEP, LK_ELEMENT, 0, 0, 0},
      {"an assignment statement", OK_ASSIGNMENT_STATEMENT, OK_ACTION, LK_ELEMENT, 0, 0, 0},
      {"a statement's operand", OK_PRIM_EXPR, OK_ASSIGNMENT_STATEMENT, LK_ELEMENT, 0, 0, 0},
      {"a condition", OK_CONDITION, OK_TRANSITION, LK_ELEMENT, 0, 0, 0},
      {"a boolean expression", OK_BOOLEAN_EXPRESSION, OK_CONDITION, LK_ELEMENT, 0, 0, 0},
      {"a comparison", OK_COMPARISON, OK_BOOLEAN_EXPRESSION, LK_ELEMENT, 0, 0, 0},
      {"a comparison's operand", OK_PRIM_EXPR, OK_COMPARISON, LK_ELEMENT, 0, 0, 0},
      {"a subroutine", OK_CTRL_MODULE, OK_SEQ, LK_CTRL_HIERARCHY, KK_SUBROUTINE_NAME, cm::name.off,
       cm::name.width},
      {"a selective branch", OK_SELECTION_SEQ, OK_SEQ, LK_ELEMENT, 0, 0, 0},
      {"a selective branch's transition sequence", OK_T_SEQ, OK_SELECTION_SEQ, LK_ELEMENT, 0, 0, 0},
      {"an element type of a trigger's structure", OK_PARA_TYPE, OK_PARA_TYPE, LK_CONTENT, 0, 0, 0},
      {"a message", OK_MESSAGE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, 0, 0, 0},
      {"an assignment", OK_CTRL_MODULE_ASSIGNMENT, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, 0, 0, 0},
      {"a copy of a function type", OK_CTRL_MODULE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, 0, 0, 0},
      {"a pin of the copy", OK_CTRL_VARIABLE, OK_CTRL_MODULE, LK_CTRL_HIERARCHY, 0, 0, 0},
      {"a pin's operand", OK_PRIM_EXPR, OK_CTRL_VARIABLE, LK_CTRL_TIE, 0, 0, 0},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    // The first object of the kind and owner kind in its list, taken out of
    // it (the list mended around it, or beginning at the second when it was
    // the head): it then hangs nowhere.
    const std::uint64_t victim =
        firstOf(file_, "SELECT min(l.child) FROM links l JOIN objects o ON o.id = l.child JOIN objects w ON w.id = "
                       "o.owner WHERE l.kind = " + n(k.link) + " AND o.kind = " + n(k.kind) +
                           " AND w.kind = " + n(k.ownerKind));
    ASSERT_GT(victim, 0u);
    {
      SCOPED_TRACE("its link row cut out of its list");
      expectRefused(good, [&] { relink(file_, k.link, victim, 0); });
    }
    if (!k.keyKind) continue;
    {
      SCOPED_TRACE("its key row deleted");
      expectRefused(good, [&] {
        sqliteExec(file_, "DELETE FROM keys WHERE kind = " + n(k.keyKind) + " AND id = " + n(victim));
      });
    }
    {
      SCOPED_TRACE("renamed in its record only");
      expectRefused(good, [&] { renameInRecord(file_, victim, k.nameOff, k.nameWidth, "RENAMED"); });
    }
    {
      SCOPED_TRACE("its key's text changed");
      expectRefused(good, [&] {
        sqliteExec(file_, "UPDATE keys SET key = CAST('RENAMED' AS BLOB) WHERE kind = " + n(k.keyKind) +
                              " AND id = " + n(victim));
      });
    }
  }
  // The properties folder is found under its project by two descriptors
  // its record keeps: each key row deleted, its text changed, the record's
  // descriptor changed alone.
  namespace ef = talvex::rec::equip_props_folder;
  for (const auto& [what, keyKind, off] : {std::tuple{"its host object's descriptor", KK_EQUIP_PROPS_FOLDER_OD, ef::kOwnOd},
                                           std::tuple{"its plant object's descriptor", KK_EQUIP_PROPS_OF_PLANT, ef::kPlantOd}}) {
    SCOPED_TRACE(what);
    const std::string keyRow = "kind = " + n(keyKind) + " AND id = " + n(props);
    ASSERT_EQ(queryNumber(file_, "SELECT count(*) FROM keys WHERE owner = " + n(project_) + " AND " + keyRow), 1);
    {
      SCOPED_TRACE("its key row deleted");
      expectRefused(good, [&] { sqliteExec(file_, "DELETE FROM keys WHERE " + keyRow); });
    }
    {
      SCOPED_TRACE("its key's text changed");
      expectRefused(good, [&] {
        sqliteExec(file_, "UPDATE keys SET key = CAST('FFFFFFFE' || substr(CAST(key AS TEXT), 9) AS BLOB) WHERE " +
                              keyRow);
      });
    }
    {
      SCOPED_TRACE("the descriptor changed in its record only");
      const std::size_t at = off;  // not every compiler lets a lambda capture a structured binding
      expectRefused(good, [&] { renameInRecord(file_, props, at, 4, "\x7F"); });
    }
  }
  // Each link kind given a child it never holds, the child taken out of its
  // own list over that kind (or holding no row of it before).
  const auto firstKind = [&](std::uint16_t kind) {
    return firstOf(file_, "SELECT min(id) FROM objects WHERE kind = " + n(kind));
  };
  const std::uint64_t enumType = firstKind(OK_ENUM_TYPE), unit = firstKind(OK_UNIT);
  const std::uint64_t value = firstKind(OK_ENUM_VALUE), action = firstKind(OK_ACTION);
  const std::uint64_t para = firstOf(file_, "SELECT min(l.child) FROM links l JOIN objects o ON o.id = l.parent "
                                            "WHERE l.kind = " + n(LK_CONTENT) + " AND o.kind = " + n(OK_JIX_BODY));
  const struct {
    const char* what;
    std::uint16_t link;
    std::uint64_t child, to;
  } moves[] = {
      {"a unit put in the enumeration types folder", LK_CONTENT, unit, enums},
      {"an enumeration type put in a unit's content", LK_CONTENT, enumType, unit},
      {"a chart's interface parameter put in an enumeration type", LK_CONTENT, para, enumType},
      {"an enumeration value put among the pool's folders", LK_DECL_FOLDER, value, pool},
      {"a unit put among an enumeration type's values", LK_ENUM_VALUE, unit, enumType},
      {"an action put in a chart body's content", LK_CONTENT, action, firstKind(OK_JIX_BODY)},
      {"a unit put in a properties folder", LK_EQUIP_PROPS, unit, props},
      // A condition holds boolean expressions, which hold the comparisons.
      {"a comparison put directly under a condition", LK_ELEMENT, firstKind(OK_COMPARISON), firstKind(OK_CONDITION)},
      {"a unit put among a step's actions", LK_ELEMENT, unit, firstKind(OK_STEP)},
      {"an enumeration value put among a property type's properties", LK_EQUIP_PROP_TYPE, value,
       firstKind(OK_EQUIP_PROP_TYPE)},
      // A control module or variable holds control objects, a sequence its
      // subroutines.
      {"a unit put in a module's control hierarchy", LK_CTRL_HIERARCHY, unit, module},
      {"a message put among a sequence's subroutines", LK_CTRL_HIERARCHY, firstKind(OK_MESSAGE), sfc.sequence},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    ASSERT_GT(m.child, 0u);
    ASSERT_GT(m.to, 0u);
    expectRefused(good, [&] { relink(file_, m.link, m.child, m.to); });
  }
  expectOpens(good);
}

TEST_F(ModelChecks, RenamesAndDeletionsThroughTheExportsKeepTheFolderOpening) {
  buildAndClose();
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  ASSERT_EQ(id(gl_CpuRename(cpu1_, "AS_7", TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ChartRename(second_, "FIC_202", TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ChartRename(nested_, "FIC_203", TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ChartDelete(2, chart_, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  // Read once from the tables and once from the image.
  fs::remove(file_ + ".image");
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  ASSERT_TRUE(fs::exists(file_ + ".image"));
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
}

// The richest plants the suites build fit the model in memory, and their
// folder opens again.
TEST_F(ModelChecks, TheSuitesRichestPlantsFitTheModelAndReopen) {
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  tvtest::ResourceProgram rich = tvtest::makeResourceProgram();
  tvtest::makeSfcChart(rich.y5.plant.cpu, "SEQ_2");
  tvtest::makeChart(rich.y5.plant.cpu, "NESTED", rich.c1);
  tvtest::makeFolder(rich.y5.plant.project, "AREA_1");
  tvtest::Plant library = tvtest::makePlant(CF_Y5);
  tvtest::makeFunctionLibrary(library.project, library.cpu);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
  const std::string before = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  fs::remove(file_ + ".image");
  ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The control's check finds what the open would refuse, in the current store.
TEST_F(ModelChecks, TheControlNamesWhatDoesNotFit) {
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_1");
  ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
  tvtest::Tx tx;
  ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_HIERARCHY, chart, nullptr)), 0u);
  EXPECT_NE(std::string(quassel_ctl_ModelFaults()).find("hangs under no parent"), std::string::npos)
      << quassel_ctl_ModelFaults();
  tx.abort();
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
}

// Each part checked alone: on a sound store every object and key list fits;
// each spoiling makes exactly the parts it damages answer TMS_DB_DAMAGED. A
// key entry the chart's own check cannot see (one in another CPU's list) is
// found by that list's check; a record too short for its name is judged by
// the number of entries naming it, not their text.
TEST_F(ModelChecks, EachPartAnswersForItselfAlone) {
  namespace ch = talvex::rec::chart;
  using talvex::quassel::KeyList;
  using talvex::quassel::Object;
  namespace mc = talvex::quassel::model_checks;
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  const std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_1");
  tvtest::makeChart(plant.cpu, "FIC_2");
  const std::uint64_t cpu2 = tvtest::makeCpu(plant.project, "AS_2", CF_Y5);
  tvtest::makeChart(cpu2, "FIC_3");
  ASSERT_FALSE(HasFailure());
  using ListId = std::pair<std::uint64_t, std::uint16_t>;  // owner, kind
  struct Damaged {
    std::set<std::uint64_t> objects;
    std::set<ListId> lists;
    std::size_t objectsSeen = 0, listsSeen = 0;
  };
  const auto damaged = [] {
    const talvex::quassel::Store& s = talvex::quassel::store();
    Damaged d;
    s.forEachObject([&](const Object& o) {
      ++d.objectsSeen;
      const std::uint32_t e = mc::objectPartCheck(s, o);
      EXPECT_TRUE(e == 0 || e == TMS_DB_DAMAGED) << e;
      if (e) d.objects.insert(o.id);
    });
    s.forEachKeyListUnordered([&](std::uint64_t owner, std::uint16_t kind, const KeyList& l) {
      ++d.listsSeen;
      const std::uint32_t e = mc::keyListPartCheck(s, l);
      EXPECT_TRUE(e == 0 || e == TMS_DB_DAMAGED) << e;
      if (e) d.lists.insert({owner, kind});
    });
    return d;
  };
  const Damaged sound = damaged();
  EXPECT_TRUE(sound.objects.empty());
  EXPECT_TRUE(sound.lists.empty());
  // The charts' lists under both CPUs and the project, the CPUs' names.
  EXPECT_GE(sound.listsSeen, 4u);
  EXPECT_GT(sound.objectsSeen, 10u);

  const auto rename = [&](std::uint16_t t, std::uint64_t object, const char* name) {
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, object, &record)), 0u);
    std::memset(static_cast<char*>(record) + ch::name.off, 0, ch::name.width);
    std::memcpy(static_cast<char*>(record) + ch::name.off, name, std::strlen(name));
  };
  std::uint64_t program = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectOwnerGet(tx.h(), chart, &program)), 0u);
  }
  // A chart of a record too short for its name, hung and keyed as the chart
  // FIC_1 beside it.
  std::uint64_t shortChart = 0;
  const auto makeShort = [&](std::uint16_t t) {
    ASSERT_EQ(id(tms_ObjectCreate(t, OK_CHART, 8, program, &shortChart)), 0u);
    std::uint64_t parent = 0;
    ASSERT_EQ(id(tms_PcLinkParentGet(t, LK_HIERARCHY, chart, &parent)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(t, LK_HIERARCHY, shortChart, 0, parent, 0)), 0u);
    ASSERT_EQ(id(tms_KeySet(t, plant.cpu, KK_CHART, "OLD", shortChart)), 0u);
    ASSERT_EQ(id(tms_KeySet(t, plant.project, KK_CHART, "OLD", shortChart)), 0u);
  };
  struct Case {
    const char* what;
    std::function<void(std::uint16_t)> spoil;
    std::set<std::uint64_t> objects;  // the parts that answer damaged (0: the short chart)
    std::set<ListId> lists;
  };
  const ListId cpuCharts{plant.cpu, KK_CHART}, projectCharts{plant.project, KK_CHART}, cpu2Charts{cpu2, KK_CHART};
  const Case cases[] = {
      {"the chart's key under its CPU removed",
       [&](std::uint16_t t) { EXPECT_EQ(id(tms_KeyDelete(t, plant.cpu, KK_CHART, "FIC_1", chart)), 0u); },
       {chart},
       {}},
      {"the chart's key also under the other CPU",
       [&](std::uint16_t t) { EXPECT_EQ(id(tms_KeySet(t, cpu2, KK_CHART, "FIC_1", chart)), 0u); },
       {},
       {cpu2Charts}},
      {"the chart's key under its CPU renamed",
       [&](std::uint16_t t) {
         EXPECT_EQ(id(tms_KeyDelete(t, plant.cpu, KK_CHART, "FIC_1", chart)), 0u);
         EXPECT_EQ(id(tms_KeySet(t, plant.cpu, KK_CHART, "FIC_9", chart)), 0u);
       },
       {chart},
       {cpuCharts}},
      {"a second key of the chart under its CPU",
       [&](std::uint16_t t) { EXPECT_EQ(id(tms_KeySet(t, plant.cpu, KK_CHART, "FIC_9", chart)), 0u); },
       {},
       {cpuCharts}},
      {"the chart renamed in its record, its keys left", [&](std::uint16_t t) { rename(t, chart, "FIC_9"); },
       {chart},
       {cpuCharts, projectCharts}},
      {"the chart out of its hierarchy",
       [&](std::uint16_t t) { EXPECT_EQ(id(tms_PcLinkDelete(t, LK_HIERARCHY, chart, nullptr)), 0u); },
       {chart},
       {}},
      {"a chart too short for its name, keyed once under each owner", makeShort, {}, {}},
      {"a chart too short for its name, keyed twice under its CPU",
       [&](std::uint16_t t) {
         makeShort(t);
         EXPECT_EQ(id(tms_KeySet(t, plant.cpu, KK_CHART, "OTHER", shortChart)), 0u);
       },
       {0},
       {}},
      {"a chart too short for its name, not keyed under its project",
       [&](std::uint16_t t) {
         makeShort(t);
         EXPECT_EQ(id(tms_KeyDelete(t, plant.project, KK_CHART, "OLD", shortChart)), 0u);
       },
       {0},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx;
    const bool failedBefore = HasFailure();
    c.spoil(tx.h());
    ASSERT_TRUE(failedBefore || !HasFailure()) << "the spoiling failed";
    std::set<std::uint64_t> objects;
    for (std::uint64_t o : c.objects) objects.insert(o ? o : shortChart);
    const Damaged d = damaged();
    EXPECT_EQ(d.objects, objects);
    EXPECT_EQ(d.lists, c.lists);
    // The open's check of every part agrees.
    EXPECT_EQ(mc::loadedRowsCheck(talvex::quassel::store()), objects.empty() && c.lists.empty() ? 0u : std::uint32_t{TMS_DB_DAMAGED});
    tx.abort();
  }
  const Damaged after = damaged();
  EXPECT_TRUE(after.objects.empty() && after.lists.empty());
}

// A model the store cannot check by is refused, and the one it had stays.
TEST_F(ModelChecks, AModelThatCannotBeCheckedIsRefusedAndTheServersStays) {
  namespace cpu = talvex::rec::cpu;
  const auto key = [&](std::uint16_t levels, std::uint16_t form, std::uint32_t width) {
    return TmsModelKey{OK_CPU, OK_PROJECT, KK_CPU_NAME, OK_PROJECT, levels, form,
                       static_cast<std::uint32_t>(cpu::name.off), width};
  };
  const TmsModelKey otherForm = key(1, 7, 24), noLevel = key(0, TMS_MODEL_TEXT_PADDED, 24),
                    noWidth = key(1, TMS_MODEL_TEXT_PADDED, 0), brokenWord = key(1, TMS_MODEL_TEXT_HEX_WORDS, 22);
  const struct {
    const char* what;
    TmsModel model;
  } cases[] = {
      {"links missing", {nullptr, 1, nullptr, 0, nullptr, 0}},
      {"hangs missing", {nullptr, 0, nullptr, 1, nullptr, 0}},
      {"keys missing", {nullptr, 0, nullptr, 0, nullptr, 1}},
      {"a text form it does not know", {nullptr, 0, nullptr, 0, &otherForm, 1}},
      {"a key under the object itself", {nullptr, 0, nullptr, 0, &noLevel, 1}},
      {"a key of no width", {nullptr, 0, nullptr, 0, &noWidth, 1}},
      {"a key of words with a word cut short", {nullptr, 0, nullptr, 0, &brokenWord, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(tms_ModelSet(&c.model)).id, TMS_BAD_ARGUMENT);
  }
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_1");
  tvtest::Tx tx;
  ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_HIERARCHY, chart, nullptr)), 0u);
  EXPECT_NE(std::string(quassel_ctl_ModelFaults()), std::string()) << "the server's model still checks";
  tx.abort();
}

}  // namespace
}  // namespace model_checks_test
