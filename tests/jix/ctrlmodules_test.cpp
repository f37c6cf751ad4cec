// Control modules of the project library as the host's automation model holds
// them, with the records of the modules in the database.
#include <cstring>
#include <string>

#include <bostrel.h>
#include <clemmit.h>
#include <dorvaun.h>
#include <morrin/control/library.h>
#include <morrin/client/ods.h>
#include <morrin/charts/projects.h>
#include <quassel.h>
#include <records/ctrl_module.h>
#include <records/ctrl_module_parent.h>
#include <talvex/jix_tools.h>

#include "host/automation_control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace ctrlmodules_test {
namespace {

using tvtest::read;
namespace cm = talvex::rec::ctrl_module;

// Checks the lists of control modules that jix_CtrlModulesInLibraryGet and
// jix_CtrlModulesInLibraryCheck deliver for a project library. The fixture builds two sides that
// must match: folders and modules in the host's automation model, and the module records in the
// database. Od is the key between them, six numbers for the type and id of the object, its unit
// and its environment. Tests grow the folder tree, start from a library, folder or module, and
// compare the vector. TearDown then compares the host's live handles and arrays with the counts
// taken at the start.
struct Od {
  std::int32_t v[6];
};

class CtrlModules : public tvtest::Fixture {
 protected:
  // The counts are taken after the reset and before the first host object, so that TearDown
  // measures what this test left open. The tree is then linked from the top: the plant to its
  // environments, the library to its root CPU.
  void SetUp() override {
    Fixture::SetUp();
    host_ctl_Reset();
    handles = host_ctl_LiveHandles();
    arrays = host_ctl_LiveArrays();
    plant = tvtest::makePlant();
    libraryCpu = tvtest::makeCpu(plant.project, tvtest::uniqueName("L").c_str(), 0);
    // The CPU, its project's environment and the plant that holds both.
    Od cpu = odOf(plant.cpu);
    put(cpu, "Cpu");
    // The project is the environment of the CPU, so its type and id are taken from the last two
    // numbers of the CPU's descriptor. They appear twice, because the project is its own
    // environment.
    Od project{{cpu.v[4], cpu.v[5], 0, 0, cpu.v[4], cpu.v[5]}};
    put(project, "Project");
    Od plantOd{{AUT_TYPE_PLANT, next++, 0, 0, 0, 0}};
    put(plantOd, "Plant");
    link(plantOd, AUT_LINK_PLANT_ENVIRONMENT, project);
    // A library environment that is not the project's, then the project's.
    Od other{{AUT_TYPE_LIBRARY, next, 0, 0, AUT_TYPE_LIBRARY, next}};
    ++next;
    // Linked ahead of the right library and marked 0. A reader that took the first library it met,
    // without looking at the mark, would end up here.
    put(other, "Other", 0);
    link(plantOd, AUT_LINK_PLANT_ENVIRONMENT, other);
    library = {{AUT_TYPE_LIBRARY, next, 0, 0, AUT_TYPE_LIBRARY, next}};
    ++next;
    put(library, "Library", 1);
    link(plantOd, AUT_LINK_PLANT_ENVIRONMENT, library);
    Od root = odOf(libraryCpu);
    put(root, "Root");
    // Ties the library of the host model to a CPU in the database, under which the module records
    // are created.
    link(library, AUT_LINK_LIBRARY_ROOT, root);
  }
  void TearDown() override {
    // The comparison must come before the reset.
    EXPECT_EQ(host_ctl_LiveHandles(), handles) << "handles left";
    EXPECT_EQ(host_ctl_LiveArrays(), arrays) << "arrays left";
    host_ctl_Reset();
    Fixture::TearDown();
  }

  Od odOf(std::uint64_t id) {
    tvtest::Tx tx(TM_READ);
    tagTOD od{};
    EXPECT_EQ(rms_ErrorIdGet(srv_ObjectId_2_OD(tx.h(), id, &od)), 0u);
    // The order of the six numbers is the one that get() and host_ctl_ObjectPut take, and the one
    // startOf() copies.
    return {{od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId}};
  }
  // Returns a handle that the caller has to release. A missing release shows up in TearDown as
  // handles left.
  AUTOBJECT get(const Od& od) { return AUTGetObject(od.v[0], od.v[1], od.v[2], od.v[3], od.v[4], od.v[5]); }
  // An object of the host model with its name, text attribute and, for an
  // environment, its project-library mark.
  void put(const Od& od, const char* name, int mark = -1) {
    // With mark at its default of -1 the library attribute is not set at all, which differs from
    // 0, the explicit mark of a foreign library.
    ASSERT_EQ(host_ctl_ObjectPut(1, od.v, name), 0);
    AUTOBJECT o = get(od);
    ASSERT_NE(o, nullptr);
    AUTSetStringAttribute(o, AUT_ATTR_LIBRARY_TEXT, (std::string("text of ") + name).c_str());
    if (mark >= 0) AUTSetLongAttribute(o, AUT_ATTR_PROJECT_LIBRARY, mark);
    AUTReleaseObject(o);
  }
  void link(const Od& from, std::int32_t type, const Od& to) {
    AUTOBJECT f = get(from), t = get(to);
    EXPECT_EQ(AUTAddLink(f, type, t), 0);
    AUTReleaseObject(f);
    AUTReleaseObject(t);
  }
  Od folder(const Od& parent, std::int32_t linkType, const char* name) {
    // The folder belongs to the library's environment whatever its depth. linkType depends on the
    // parent: AUT_LINK_LIBRARY_FOLDERS below the library, AUT_LINK_SUB_FOLDERS below another
    // folder.
    Od od{{AUT_TYPE_LIBRARY_FOLDER, next++, 0, 0, library.v[0], library.v[1]}};
    put(od, name);
    link(parent, linkType, od);
    return od;
  }
  // A control module in the database under the library CPU and in the host
  // model below a folder.
  std::uint64_t module(const Od& in, const char* name, std::uint8_t subKind) {
    // The record is written and committed first, since odOf() then reads the object in a
    // transaction of its own. The values 1, 2 and 3 differ so that mixed-up bytes are noticed;
    // they come back as moduleByteA, moduleByteB and moduleByteC.
    std::uint64_t id = object(OK_CTRL_MODULE, cm::kSize, libraryCpu);
    {
      tvtest::Tx tx;
      void* w = nullptr;
      EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &w)), 0u);
      cm::subKind.set(w, subKind);
      cm::standardFunction.set(w, 1);
      cm::byteB.set(w, 2);
      cm::byteC.set(w, 3);
      cm::functionName.set(w, "Fn");
      cm::name.set(w, name);
      tx.commit();
    }
    Od od = odOf(id);
    put(od, name);
    link(in, AUT_LINK_FOLDER_MODULES, od);
    return id;
  }
  // Gives a module an owner whose text the list shows as parentText. A module without this link
  // shows an empty one.
  void nameOwner(std::uint64_t module, const char* text) {
    std::uint64_t owner = object(OK_HIER_NODE, talvex::rec::ctrl_module_parent::kSize, plant.project);
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), owner, &w)), 0u);
    talvex::rec::ctrl_module_parent::text.set(w, text);
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_CTRL_NAME_OWNER, module, 0, owner, 0)), 0u);
    tx.commit();
  }
  // kind says what the walk starts from: 0 for the library, 1 for a folder, 2 for a module. The
  // copy relies on the od member starting with the same six 32-bit numbers in the same order as
  // Od.
  CtrlModuleInfo startOf(const Od& od, std::int32_t kind) {
    CtrlModuleInfo s;
    std::memset(&s, 0, sizeof s);
    s.kind = kind;
    std::memcpy(&s.od, od.v, sizeof od.v);
    return s;
  }

  tvtest::Plant plant;
  std::uint64_t libraryCpu = 0;
  Od library{};
  // The host model outlives a test: every test takes descriptors of its own.
  static inline std::int32_t next = 0x7000;
  std::uint64_t handles = 0, arrays = 0;
};

// Mode 0 starts from a database object, here the CPU, and yields one entry: the library marked as
// the project's, not the other one. hasChildren turns to 1 as soon as a folder is linked below it.
TEST_F(CtrlModules, ModeZeroDeliversTheProjectLibrary) {
  CtrlModuleVector out;
  CtrlModuleInfo start;
  std::memset(&start, 0, sizeof start);
  start.objectId = plant.cpu;
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(start, 0, &out, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_EQ(out[0].kind, 0);
  EXPECT_STREQ(out[0].name, "Library");
  EXPECT_STREQ(out[0].attribute, "text of Library");
  EXPECT_EQ(out[0].od.objectType, AUT_TYPE_LIBRARY);
  EXPECT_EQ(out[0].od.objectId, library.v[1]);
  EXPECT_EQ(out[0].od.extra, 0);
  EXPECT_EQ(out[0].objectId, 0u);
  EXPECT_EQ(out[0].hasChildren, 0);
  folder(library, AUT_LINK_LIBRARY_FOLDERS, "F1");
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(start, 0, &out, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(out.Size(), 1);  // the vector is refilled, not appended to
  EXPECT_EQ(out[0].hasChildren, 1);
}

// The tree is library, F1 with F2 inside, and a folder without content. Sub-kinds 1 to 4 are
// spread over both folders, so leaving them out is tested on both levels, for mode 1 as for mode
// 2.
TEST_F(CtrlModules, ChildrenAndSubtreesLeaveOutTheSubKinds) {
  Od f1 = folder(library, AUT_LINK_LIBRARY_FOLDERS, "F1");
  Od f2 = folder(f1, AUT_LINK_SUB_FOLDERS, "F2");
  folder(library, AUT_LINK_LIBRARY_FOLDERS, "Empty");
  std::uint64_t m1 = module(f1, "M1", 0);
  module(f1, "Equipment", 1);
  module(f2, "Command", 2);
  module(f2, "Status", 3);
  module(f2, "Phase", 4);
  std::uint64_t m2 = module(f2, "M2", 0);
  nameOwner(m2, "Owner of M2");

  // One level below the library: its folders.
  CtrlModuleVector out;
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(library, 0), 1, &out, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(out.Size(), 2);
  EXPECT_STREQ(out[0].name, "F1");
  EXPECT_EQ(out[0].kind, 1);
  EXPECT_EQ(out[0].hasChildren, 1);
  EXPECT_STREQ(out[1].name, "Empty");
  EXPECT_EQ(out[1].hasChildren, 0);

  // One level below F1: its sub-folder, then its control module.
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(f1, 1), 1, &out, TV_OWN_TRANSACTION)).id, 0u);
  // Three objects lie directly below F1, but "Equipment" has sub-kind 1 and is dropped, which
  // leaves the sub-folder and M1.
  ASSERT_EQ(out.Size(), 2);
  EXPECT_STREQ(out[0].name, "F2");
  EXPECT_EQ(out[1].kind, 2);
  EXPECT_EQ(out[1].objectId, m1);
  EXPECT_EQ(out[1].moduleByteA, 1);
  EXPECT_EQ(out[1].moduleByteB, 2);
  EXPECT_EQ(out[1].moduleByteC, 3);
  EXPECT_STREQ(out[1].moduleText, "Fn");
  EXPECT_STREQ(out[1].parentText, "");

  // Everything below the library: the modules of sub-kind 0 only, in tree
  // order (a folder's sub-folders before its own modules).
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(library, 0), 2, &out, TV_OWN_TRANSACTION)).id, 0u);
  // m2 comes first although it lies deeper, because the walk enters F2 before it lists the modules
  // of F1. Folders themselves are not listed in this mode.
  ASSERT_EQ(out.Size(), 2);
  EXPECT_EQ(out[0].objectId, m2);
  EXPECT_EQ(out[1].objectId, m1);
  EXPECT_STREQ(out[0].name, "M2");
  EXPECT_STREQ(out[0].parentText, "Owner of M2");
  EXPECT_EQ(out[0].hasChildren, 0);
  // Looks at the raw bytes of the entry at fixed offsets, all of which must be 0. A change to the
  // layout of CtrlModuleInfo moves these offsets, so the list has to be adapted with it.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&out[0]);
  for (int i : {362, 363, 432, 433, 434, 435, 508, 509, 510, 511, 516, 517, 518, 519}) EXPECT_EQ(bytes[i], 0) << i;

  // From a folder: its own subtree.
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(f2, 1), 2, &out, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_EQ(out[0].objectId, m2);
}

TEST_F(CtrlModules, AModuleStartOrAnUnknownModeDeliversNothing) {
  Od f1 = folder(library, AUT_LINK_LIBRARY_FOLDERS, "F1");
  module(f1, "M1", 0);
  Od m = odOf(module(f1, "M2", 0));
  CtrlModuleVector out;
  // The vector starts with an entry, so a size of 0 shows that the call emptied it and did not
  // merely add nothing.
  out.Add(startOf(f1, 1));
  for (std::int32_t mode : {1, 2}) {
    ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(m, 2), mode, &out, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(out.Size(), 0);
  }
  // A start with children and a mode other than 0, 1 or 2: the call still succeeds and delivers an
  // empty vector.
  ASSERT_EQ(read(jix_CtrlModulesInLibraryGet(startOf(library, 0), 7, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(out.Size(), 0);
}

TEST_F(CtrlModules, FailuresOfTheWalk) {
  folder(library, AUT_LINK_LIBRARY_FOLDERS, "F1");
  CtrlModuleVector out;
  // A descriptor of no host object.
  Od gone{{AUT_TYPE_LIBRARY_FOLDER, 0x6FFF, 0, 0, 0, 0}};
  // The id 0x6FFF lies below 0x7000, where next begins, so no folder of these tests has it and the
  // host finds no object.
  auto w = read(jix_CtrlModulesInLibraryGet(startOf(gone, 1), 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.location, 250);
  EXPECT_EQ(w.function, 0x113EC);
  // The array cannot be made; the delete fails at the end.
  host_ctl_FailCall("AUTObjectArrayCreate", 1);
  w = read(jix_CtrlModulesInLibraryGet(startOf(library, 0), 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_AUT_ARRAY_CREATE);
  EXPECT_EQ(w.location, 230);
  // The second delete is that of the collecting array (the first: the
  // folder's look for children); the array it refused stays.
  host_ctl_FailCall("AUTObjectArrayDelete", 2);
  w = read(jix_CtrlModulesInLibraryGet(startOf(library, 0), 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_AUT_ARRAY_DELETE);
  EXPECT_EQ(w.location, 280);
  EXPECT_EQ(out.Size(), 1);  // the walk itself succeeded
  EXPECT_STREQ(out[0].name, "F1");
  // The refused delete leaves one array alive in the host. The expected count is raised by one so
  // that TearDown accepts just this one.
  ++arrays;
}

// The check looks at the library's records in the database, not at the folders of the host model:
// the module is entered there by key alone and is found although no folder links to it.
TEST_F(CtrlModules, CheckFindsAModuleInTheLibrarysGlobalResource) {
  std::int32_t found = -1;
  auto w = read(jix_CtrlModulesInLibraryCheck(plant.cpu, &found, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(found, 0);
  std::uint64_t program = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), libraryCpu, &program)), 0u);
    std::uint64_t m = 0;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_CTRL_MODULE, cm::kSize, libraryCpu, &m)), 0u);
    // Without this key the module would just be an object below the CPU. It is entered under the
    // id that srv_ReplicationIdGet gives for the library's CPU.
    ASSERT_EQ(rms_ErrorIdGet(tms_KeySet(tx.h(), program, KK_CTRL_MODULE, "M", m)), 0u);
    tx.commit();
  }
  w = read(jix_CtrlModulesInLibraryCheck(plant.cpu, &found, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(found, 1);
}

TEST_F(CtrlModules, CheckWithoutAProjectLibraryFindsNothing) {
  AUTOBJECT lib = get(library);
  ASSERT_NE(lib, nullptr);
  // Takes the mark away, so that neither of the two libraries is the project's any more.
  AUTSetLongAttribute(lib, AUT_ATTR_PROJECT_LIBRARY, 0);
  AUTReleaseObject(lib);
  std::int32_t found = -1;
  auto w = read(jix_CtrlModulesInLibraryCheck(plant.cpu, &found, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(found, 0);
  // Nor does the server find one for the library list.
  CtrlModuleInfo start;
  std::memset(&start, 0, sizeof start);
  start.objectId = plant.cpu;
  CtrlModuleVector out;
  w = read(jix_CtrlModulesInLibraryGet(start, 0, &out, TV_OWN_TRANSACTION));
  // The two calls differ here: the check treats a project without a library as success with found
  // 0, while the list reports an error at location 250, the same as for a start the host does not
  // know.
  EXPECT_EQ(w.location, 250);
  EXPECT_EQ(out.Size(), 0);
}

TEST(CountedStrings, CopiesAreBoundedAndTerminated) {
  CBstr s("abcdef");
  EXPECT_EQ(s.Length(), 6u);
  char out[5];
  std::memset(out, 'x', sizeof out);
  // The limit of 4 counts the characters without the terminator, so the buffer needs a fifth byte.
  // The fill with 'x' shows that the terminator is really written.
  EXPECT_EQ(s.CopyTo(out, 4), 4u);
  EXPECT_STREQ(out, "abcd");
  CBstr copy = s;
  s.Assign("z", 1);
  // The copy keeps its text when the source is assigned anew, and an empty string gives "" and not
  // a null pointer.
  EXPECT_STREQ(copy.Text(), "abcdef");
  EXPECT_STREQ(s.Text(), "z");
  CBstr empty;
  EXPECT_STREQ(empty.Text(), "");
}

}  // namespace
}  // namespace ctrlmodules_test
