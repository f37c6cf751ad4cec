// Project folders on disk for the tests (project_files.h).
#include "project_files.h"
#include "temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <talvex/talvex.h>

namespace tvtest {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void ProjectFilesFixture::SetUp() {
  Fixture::SetUp();
  base_ = makeTempFolder("talvex-project-test");
  ASSERT_FALSE(base_.empty());
  folder_ = base_ + "/plant";
  file_ = folder_ + "/charts.db";
}

void ProjectFilesFixture::TearDown() {
  EXPECT_EQ(rms_ErrorIdGet(gl_TaskDisconnect()), 0u);
  Fixture::TearDown();
  // A test may have taken the folder's rights away; give them back so it goes.
  std::error_code ec;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(base_, ec);
}

}  // namespace tvtest
