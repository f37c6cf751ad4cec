// Look-up of a global variable by its symbol within a CPU's program: it finds
// the variable kept under the program's global-variable keys, answers
// RES_NOT_FOUND for a symbol no variable bears and for one the server's name
// check refuses, and leaves the caller's text as it was.
#include <cstring>
#include <string>

#include <records/global_var.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace lookup_globalvar_test {
namespace {

using tvtest::read;

class GlobalVarLookup : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    other = tvtest::makePlant();
  }
  std::uint64_t programOf(std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), cpu, &p)).id, 0u);
    return p;
  }
  // A global variable of a CPU's program, keyed by its symbol as the server
  // keeps it.
  std::uint64_t makeGlobalVar(std::uint64_t cpu, const char* symbol) {
    std::uint64_t program = programOf(cpu);
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_GLOBAL_VAR, talvex::rec::global_var::kSize, program, &id)).id, 0u);
    EXPECT_EQ(read(tms_KeySet(tx.h(), program, KK_GLOBAL_VAR, symbol, id)).id, 0u);
    tx.commit();
    return id;
  }
  tvtest::Plant plant, other;
};

TEST_F(GlobalVarLookup, FindsTheVariableOfItsOwnProgram) {
  std::uint64_t speed = makeGlobalVar(plant.cpu, "Speed");
  std::uint64_t level = makeGlobalVar(plant.cpu, "Level");
  std::uint64_t elsewhere = makeGlobalVar(other.cpu, "Speed");

  char name[64] = "Speed";
  TvObjectId id = 0;
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, name, &id, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(id, speed);
  EXPECT_STREQ(name, "Speed");  // the caller's text is not padded
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, "Level", &id, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(id, level);
  ASSERT_EQ(read(gl_GlobalVarIdGet(other.cpu, "Speed", &id, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(id, elsewhere);

  // Inside a caller's transaction.
  tvtest::Tx tx(TM_READ);
  id = 0;
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, "Speed", &id, tx.h())).id, RES_OK);
  EXPECT_EQ(id, speed);
}

TEST_F(GlobalVarLookup, NotFoundAndRefusedSymbols) {
  makeGlobalVar(plant.cpu, "Speed");
  const std::string tooLong(52, 'A');
  struct Case {
    const char* what;
    std::uint64_t owner;
    const char* name;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"no variable of that name", plant.cpu, "Pressure", RES_NOT_FOUND, 11},
      {"a name the check refuses", plant.cpu, "", RES_NOT_FOUND, 5},
      {"longer than the server's width", plant.cpu, tooLong.c_str(), RES_INVALID_VALUE, 10},
      {"no name at all", plant.cpu, nullptr, RES_INVALID_VALUE, 10},
  };
  for (const Case& c : cases) {
    TvObjectId id = 77;
    auto w = read(gl_GlobalVarIdGet(c.owner, c.name, &id, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    EXPECT_EQ(w.function, 0x31068) << c.what;
    if (c.location == 11) {
      EXPECT_EQ(id, 0u) << c.what;
    }
  }
}

TEST_F(GlobalVarLookup, ServerFailures) {
  makeGlobalVar(plant.cpu, "Speed");
  struct Case {
    const char* inject;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"srv_ReplicationIdGet", RES_NO_MEMORY, 3},
      {"srv_GlobalVarNameCheck", RES_NOT_FOUND, 5},  // any refusal of the check is not-found
      {"srv_GlobalVarIdGet", RES_NO_MEMORY, 12},
  };
  for (const Case& c : cases) {
    morrin_ctl_FailCall(c.inject, 1, RES_NO_MEMORY);
    TvObjectId id = 77;
    auto w = read(gl_GlobalVarIdGet(plant.cpu, "Speed", &id, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.id) << c.inject;
    EXPECT_EQ(w.location, c.location) << c.inject;
    if (c.location == 12) {
      EXPECT_EQ(id, 0u) << c.inject;
    }
    morrin_ctl_Reset();
  }
  // A CPU that is no CPU has no program.
  TvObjectId id = 0;
  EXPECT_EQ(read(gl_GlobalVarIdGet(0xDEAD0000u, "Speed", &id, TV_OWN_TRANSACTION)).location, 3);
}

}  // namespace
}  // namespace lookup_globalvar_test
