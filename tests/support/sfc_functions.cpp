// Fixture builder for the function types of SFC logic.
#include "sfc_functions.h"

#include <gtest/gtest.h>

#include <morrin/control/library.h>
#include <morrin/client/ods.h>
#include <quassel.h>
#include <records/cpu.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>

#include "charts.h"
#include "fixture.h"
#include "host/automation_control.h"
#include "projects.h"

namespace tvtest {
namespace {

namespace cm = talvex::rec::ctrl_module;
namespace cv = talvex::rec::ctrl_variable;

// An object address as six numbers: type and id of the object, then of its unit, then of its
// environment. AUTGetObject and host_ctl_ObjectPut take them in this order.
struct Od {
  std::int32_t v[6];
};

Od odOf(std::uint64_t id) {
  Tx tx(TM_READ);
  tagTOD od{};
  EXPECT_EQ(rms_ErrorIdGet(srv_ObjectId_2_OD(tx.h(), id, &od)), 0u);
  return {{od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId}};
}

// The handle must be given back with AUTReleaseObject, as put and link do.
AUTOBJECT get(const Od& od) { return AUTGetObject(od.v[0], od.v[1], od.v[2], od.v[3], od.v[4], od.v[5]); }

// Enters an object in the host model. A negative mark leaves the project-library attribute
// untouched. The ASSERT macros leave only this function, so the calling builder carries on after a
// failure.
void put(const Od& od, const char* name, int mark = -1) {
  ASSERT_EQ(host_ctl_ObjectPut(1, od.v, name), 0);
  if (mark < 0) return;
  AUTOBJECT o = get(od);
  ASSERT_NE(o, nullptr);
  AUTSetLongAttribute(o, AUT_ATTR_PROJECT_LIBRARY, mark);
  AUTReleaseObject(o);
}

// Both ends must have been put into the host model before, since they are looked up by address
// here.
void link(const Od& from, std::int32_t type, const Od& to) {
  AUTOBJECT f = get(from), t = get(to);
  EXPECT_EQ(AUTAddLink(f, type, t), 0);
  AUTReleaseObject(f);
  AUTReleaseObject(t);
}

// Host-model ids of the plants and libraries made here, apart from others.
std::int32_t g_next = 0x5A000;

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid for callers
// that hold it.
const std::vector<std::string>& standardFunctionNames() {
  static const std::vector<std::string> names = {"MUL", "DIV", "ADD", "SUB", "ABS", "SQRT", "NEG",
                                                 "AND", "NAND", "OR", "NOR", "XOR", "NOT", "GT",
                                                 "GE", "LT", "LE", "EQ", "NE"};
  return names;
}

// Creates the record, fills it and keys it by name under the resource in one transaction. The type
// text is derived from the name: "MUL" gives "T_MUL".
std::uint64_t addCtrlModule(std::uint64_t resource, const char* name, std::uint8_t subKind, bool standard,
                            const char* functionName) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_CTRL_MODULE, cm::kSize, resource, &id)), 0u);
  void* w = nullptr;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  cm::subKind.set(w, subKind);
  cm::standardFunction.set(w, standard ? 1 : 0);
  cm::functionName.set(w, functionName);
  cm::name.set(w, name);
  cm::typeText.set(w, (std::string("T_") + name).c_str());
  EXPECT_EQ(rms_ErrorIdGet(tms_KeySet(tx.h(), resource, KK_CTRL_MODULE, name, id)), 0u);
  tx.commit();
  return id;
}

// Creates the variable as an object of the module and then links it into the hierarchy as the last
// pin, so pins stand in the order of the calls.
std::uint64_t addCtrlVariable(std::uint64_t module, const char* name, std::uint8_t pinKind) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_CTRL_VARIABLE, cv::kSize, module, &id)), 0u);
  void* w = nullptr;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  cv::name.set(w, name);
  cv::pinKind.set(w, pinKind);
  // These values and the texts below are the same for every pin; text4 is exactly 16 characters
  // long.
  cv::attrByte538.set(w, 5);
  cv::attrByte996.set(w, 6);
  cv::text1.set(w, "first");
  cv::text4.set(w, "sixteen-chars-xx");
  cv::moduleId.set(w, module);
  // After the last pin of the module.
  std::uint64_t last = 0;
  unsigned char cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint32_t e = rms_ErrorIdGet(tms_PcLinkNext(tx.h(), mode, LK_CTRL_HIERARCHY, module, cursor, &child));
    // Results 0 and 165 both deliver a child, and 165 also ends the walk. Anything else leaves
    // last as it was, which is 0 for a module without pins.
    if (e != 0 && e != 165) break;
    last = child;
    if (e == 165) break;
  }
  // For pins added as IN1, IN2, OUT the predecessor is 0, then IN1, then IN2.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_CTRL_HIERARCHY, id, last, module, 0)), 0u);
  tx.commit();
  return id;
}

// Works in three stages: the library CPU and its program, the host model that ties the library to
// the given CPU, and the modules. The later stages use the ids found in the first.
FunctionLibrary makeFunctionLibrary(std::uint64_t project, std::uint64_t cpu, const std::vector<std::string>& functions) {
  FunctionLibrary lib;
  lib.libraryCpu = makeCpu(project, uniqueName("LIB").c_str(), 0);
  {
    Tx tx;
    void* w = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), lib.libraryCpu, &w)), 0u);
    talvex::rec::cpu::library.set(w, 1);
    // The program found here is the resource under which the modules are created and keyed.
    EXPECT_EQ(rms_ErrorIdGet(dots_RepresentativeIdGet2(tx.h(), lib.libraryCpu, TMS_REPRESENTATIVE_PROGRAM,
                                                        &lib.resource)),
              0u);
    tx.commit();
  }
  // The host model: the CPU's environment in a plant that also holds the
  // project library, whose root is the library CPU.
  Od own = odOf(cpu);
  put(own, "Cpu");
  // The environment is addressed by the last pair of the CPU's address, used both as object and as
  // environment: {a, b, c, d, e, f} gives {e, f, 0, 0, e, f}.
  Od environment{{own.v[4], own.v[5], 0, 0, own.v[4], own.v[5]}};
  put(environment, "Project");
  Od plant{{AUT_TYPE_PLANT, g_next++, 0, 0, 0, 0}};
  put(plant, "Plant");
  link(plant, AUT_LINK_PLANT_ENVIRONMENT, environment);
  // The id is used twice in this address, so the counter moves on only afterwards. The first call
  // gives the plant 0x5A000 and the library 0x5A001, the next call 0x5A002 and 0x5A003.
  Od library{{AUT_TYPE_LIBRARY, g_next, 0, 0, AUT_TYPE_LIBRARY, g_next}};
  ++g_next;
  // The mark is set on the library alone; the other objects are put without it.
  put(library, "Library", 1);
  link(plant, AUT_LINK_PLANT_ENVIRONMENT, library);
  Od root = odOf(lib.libraryCpu);
  put(root, "Root");
  link(library, AUT_LINK_LIBRARY_ROOT, root);

  const std::vector<std::string>& names = functions.empty() ? standardFunctionNames() : functions;
  for (const std::string& name : names) {
    std::uint64_t m = addCtrlModule(lib.resource, name.c_str(), 0, true, name.c_str());
    lib.modules[name] = m;
    // A braced list is evaluated from left to right, so the pins are created, and therefore
    // linked, as IN1, IN2, OUT.
    lib.pins[name] = {addCtrlVariable(m, "IN1", 1), addCtrlVariable(m, "IN2", 1), addCtrlVariable(m, "OUT", 2)};
  }
  // The command and the status differ from the functions in sub-kind and carry no function name.
  // The ids of the command's pins aren't kept; they are reached through the module's hierarchy
  // links.
  lib.command = addCtrlModule(lib.resource, "CMD1", 2, false, "");
  addCtrlVariable(lib.command, "EXEC", 1);
  addCtrlVariable(lib.command, "DONE", 2);
  lib.status = addCtrlModule(lib.resource, "STAT1", 3, false, "");
  return lib;
}

}  // namespace tvtest
