/*
 * Creates projects and CPUs, each call in a transaction of its own; a refusal is recorded as a
 * test failure, but the function still returns, with id 0 if none was set.
 */
#include "projects.h"

#include <gtest/gtest.h>

#include <talvex/talvex.h>

namespace tvtest {

std::uint64_t makeProject(const char* name) {
  TvResult r = gl_ProjectCreate(0, name, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << "gl_ProjectCreate " << name;
  TvObjectId project = 0;
  // The create call returns no id, so the project is looked up by its name.
  r = gl_ProjectIdGet(name, project, TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << "gl_ProjectIdGet " << name;
  return project;
}

std::uint64_t makeCpu(std::uint64_t project, const char* name, int family) {
  CpuCreateInfo info{family, 0};
  TvObjectId cpu = 0;
  TvResult r = gl_CpuCreate(project, 0, name, &info, &cpu, TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << "gl_CpuCreate " << name;
  return cpu;
}

}  // namespace tvtest
