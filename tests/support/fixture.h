// Fixture builder for the tests: a fresh view of the store per test, helpers to
// read result words, and builders that later tests extend (projects, CPUs,
// charts, block types, blocks, connections, tasks).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <morrin.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "quassel/control.h"

namespace tvtest {

// What a client reads off a result word.
struct Word {
  std::uint32_t id;
  std::uint16_t location;
  std::int32_t function;
};
Word read(std::uint64_t result);
// The error id alone (0: success).
inline std::uint32_t idOf(std::uint64_t result) { return rms_ErrorIdGet(result); }

// A write transaction of the test itself, aborted when still open at the end.
class Tx {
 public:
  explicit Tx(std::int32_t mode = TM_WRITE);
  ~Tx();
  std::uint16_t h() const { return h_; }
  void commit();
  void abort();

 private:
  std::uint16_t h_ = 0;
  bool open_ = false;
};

// Base fixture: disarms injected failures before and after each test and
// checks that no transaction was left open.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a bare object of a kind with a record of the given size, owned by owner.
  std::uint64_t object(std::uint16_t kind, std::uint32_t size = 64, std::uint64_t owner = 0);
};

}  // namespace tvtest
