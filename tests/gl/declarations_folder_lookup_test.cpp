// The look-up of a declaration folder by any object of a project, shared by
// the enumeration types folder, the units folder and the equipment property
// types folder: each export finds the folder of its own kind among the others,
// and reports a missing folder, a null output and the failures of the pool
// look-up and of the folder walk with its own function id and code.
#include <morrin/declarations/declarations.h>
#include <talvex/gl_declarations.h>
#include <talvex/gl_equipment.h>

#include "support/client.h"
#include "support/projects.h"

namespace declarations_folder_lookup_test {
namespace {

using tvtest::read;

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

using LookUp = TvResult (*)(TvObjectId object, TvObjectId* folder, TvTransaction t);
using Create = TvResult (*)(TvObjectId pool, TvObjectId* folder, TvTransaction t);

struct Row {
  const char* name;
  LookUp lookUp;
  Create create;
  std::uint16_t kind;
  std::uint32_t missing;
  std::int32_t function;
};

const Row kRows[] = {
    {"gl_EnumTypesIdGet", gl_EnumTypesIdGet, gl_EnumTypesCreate, OK_ENUM_TYPES_FOLDER, RES_NO_DECL_FOLDER, 0x30270},
    {"gl_UnitsIdGet", gl_UnitsIdGet, gl_UnitsCreate, OK_UNITS_FOLDER, RES_NO_DECL_FOLDER, 0x30296},
    {"gl_EquipPropTypesIdGet", gl_EquipPropTypesIdGet, gl_EquipPropTypesCreate, OK_EQUIP_PROP_TYPES_FOLDER,
     RES_NO_EQUIP_PROP_TYPES_FOLDER, 0x30d16},
};

class FolderLookup : public tvtest::FreshDatabase {
 protected:
  // A project with its pool; the folders of every row but `except` made in it
  // (each row's folder kept in folders[]).
  std::uint64_t projectWithFolders(const char* name, const Row* except = nullptr) {
    std::uint64_t project = tvtest::makeProject(name);
    std::uint64_t pool = 0, second = 0, third = 0;
    EXPECT_EQ(read(gl_GlobalDeclCreate(name, &pool, &second, &third, kOwn)).id, 0u);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
      if (&kRows[i] == except) continue;
      EXPECT_EQ(read(kRows[i].create(pool, &folders[i], kOwn)).id, 0u) << kRows[i].name;
    }
    return project;
  }
  TvObjectId folders[std::size(kRows)] = {};
};

TEST_F(FolderLookup, EachFindsTheFolderOfItsOwnKindAmongTheOthers) {
  std::uint64_t project = projectWithFolders("P1");
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].name);
    TvObjectId found = 0;
    ASSERT_EQ(read(kRows[i].lookUp(project, &found, kOwn)).id, 0u);
    EXPECT_EQ(found, folders[i]);
    EXPECT_EQ(tvtest::kindOf(found), kRows[i].kind);
  }
}

TEST_F(FolderLookup, AMissingFolderOrPoolIsTheExportsOwnCodeAtFiveWithTheOutputCleared) {
  std::uint64_t bare = tvtest::makeProject("Bare");  // no pool at all
  const char* names[] = {"P1", "P2", "P3"};
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].name);
    std::uint64_t others = projectWithFolders(names[i], &kRows[i]);
    for (std::uint64_t project : {others, bare}) {
      TvObjectId found = 7;
      auto w = read(kRows[i].lookUp(project, &found, kOwn));
      EXPECT_EQ(w.id, kRows[i].missing);
      EXPECT_EQ(w.location, 5);
      EXPECT_EQ(w.function, kRows[i].function);
      EXPECT_EQ(found, 0u);
    }
  }
}

TEST_F(FolderLookup, ANullOutputAndTheFailuresOfThePoolLookupAndTheWalkStopIt) {
  std::uint64_t project = projectWithFolders("P1");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    auto w = read(row.lookUp(project, nullptr, kOwn));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(w.function, row.function);

    TvObjectId found = 7;
    morrin_ctl_FailCall("srv_RepresentativeIdOfGlobalDeclPoolGet", 1, RES_NO_MEMORY);
    w = read(row.lookUp(project, &found, kOwn));
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(w.location, 3);
    EXPECT_EQ(w.function, row.function);
    EXPECT_EQ(found, 0u);

    quassel_ctl_FailCall("tms_PcLinkNext", 1, RES_NO_MEMORY);
    w = read(row.lookUp(project, &found, kOwn));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(w.location, 4);
    EXPECT_EQ(w.function, row.function);
  }
}

}  // namespace
}  // namespace declarations_folder_lookup_test
