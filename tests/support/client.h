// A fixture that gives each test a database of its own: a new unnamed
// in-memory database connected before the test and dropped after it.
#pragma once

#include "fixture.h"

namespace tvtest {

class FreshDatabase : public Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Whether the project of that name (its path) is there, read as a client does.
bool projectExists(const char* name, std::uint16_t t = TV_OWN_TRANSACTION);

// The kind of a live object (0 when it is not there: never made or deleted).
std::uint16_t kindOf(std::uint64_t id);

}  // namespace tvtest
