/*
 * Reaches the control functions of a controller module, builds runtime tasks that run something
 * and writes a settings file. The functions are looked up by symbol name in the module dlopen
 * hands back, and a missing one fails the test through ok(). Both task builders share usedTask,
 * which works in the caller's open transaction, so that one task or many are committed together by
 * the function that began it.
 */
#include "tolvane.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <morrin.h>
#include <morrin/runtime/task_create.h>
#include <morrin/runtime/tasks.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "fixture.h"
#include "os/control.h"
#include "sarnet/control.h"

namespace tvtest {

TolvaneControl tolvaneControl(const std::string& path) {
  TolvaneControl c;
  // The module is not closed again: the pointers handed out lead into it and are good only while
  // it stays loaded.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
    return c;
  }
  c.reset = reinterpret_cast<decltype(c.reset)>(dlsym(module, "tolvane_ctl_Reset"));
  c.answerSet = reinterpret_cast<decltype(c.answerSet)>(dlsym(module, "tolvane_ctl_AnswerSet"));
  c.taskResourcesSet = reinterpret_cast<decltype(c.taskResourcesSet)>(dlsym(module, "tolvane_ctl_TaskResourcesSet"));
  c.blockRefSet = reinterpret_cast<decltype(c.blockRefSet)>(dlsym(module, "tolvane_ctl_BlockRefSet"));
  c.openHandles = reinterpret_cast<decltype(c.openHandles)>(dlsym(module, "tolvane_ctl_OpenHandles"));
  c.callLog = reinterpret_cast<decltype(c.callLog)>(dlsym(module, "tolvane_ctl_CallLog"));
  EXPECT_TRUE(c.ok()) << path;
  return c;
}

std::string callsWithoutResult(const char* log) {
  // From the lines X, y5off_Result and Y the result is X and Y, each with its newline; a null log
  // gives an empty text.
  std::istringstream in(log ? log : "");
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("y5off_Result", 0) != 0) out += line + "\n";
  return out;
}

namespace {

std::uint64_t usedTask(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint16_t ob) {
  std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
  std::strncpy(reinterpret_cast<char*>(record + SRV_TASK_RECORD_NAME), name.c_str(), 21);
  std::uint8_t attributes[SRV_TASK_ATTRIBUTES_SIZE] = {};
  std::memcpy(attributes, &ob, 2);
  std::uint64_t task = 0;
  EXPECT_EQ(read(srv_AsTaskCreate(t, program, record, attributes, &task)).id, 0u) << name;
  std::uint8_t group[SRV_PROC_GROUP_CREATE_SIZE] = {};
  std::string groupName = "G_" + name;
  // At most 21 bytes go into the zeroed record, so behind the prefix G_ there is room for 19
  // characters of the task's name.
  std::strncpy(reinterpret_cast<char*>(group + SRV_PGC_NAME), groupName.c_str(), 21);
  std::uint16_t reduction = 1;
  std::memcpy(group + SRV_PGC_REDUCTION, &reduction, 2);
  std::uint64_t g = 0;
  EXPECT_EQ(read(srv_ProcGroupCreate(t, task, group, &g)).id, 0u) << groupName;
  EXPECT_EQ(read(srv_ObjectAsTaskAssign(t, g, task, task, 0)).id, 0u) << groupName;
  return task;
}

}  // namespace

std::uint64_t makeUsedTask(std::uint64_t program, const char* name, std::uint16_t ob) {
  Tx tx;
  std::uint64_t task = usedTask(tx.h(), program, name, ob);
  tx.commit();
  return task;
}

void makeUsedTasks(std::uint64_t program, const char* prefix, int count) {
  Tx tx;
  for (int i = 0; i < count; ++i) usedTask(tx.h(), program, prefix + std::to_string(i), 0);
  tx.commit();
}

void useSettings(const std::string& file, const std::string& eventLog, const std::string& language) {
  std::ofstream out(file);
  out << "[machine\\" << SARNET_SETTINGS_KEY << "]\n" << SARNET_SETTINGS_LOG_FILE << "=" << eventLog << "\n";
  if (!language.empty())
    out << "[machine\\Software\\Vendrel\\Tervik\\2.0\\General\\Languages]\nCurrent=" << language << "\n";
  EXPECT_TRUE(out.good()) << file;
  setenv(OS_SETTINGS_FILE_VARIABLE, file.c_str(), 1);
}

}  // namespace tvtest
