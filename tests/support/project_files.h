// Project folders on disk for the tests that open, damage and reopen them: a
// fresh folder per test, and the files' bytes read and written whole.
#pragma once

#include <string>

#include "support/fixture.h"

namespace tvtest {

// The whole content of a file ("" when it cannot be read).
std::string bytesOf(const std::string& path);
// Replaces a file's content with bytes.
void writeFile(const std::string& path, const std::string& bytes);

// A test with a project folder of its own under a new temporary directory:
// folder_ (not made: the first open makes it) and its database file_. Every
// test ends disconnected; the directory goes with the test.
class ProjectFilesFixture : public Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string base_, folder_, file_;
};

}  // namespace tvtest
