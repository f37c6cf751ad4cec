// The fixture of the control-object tests: a project with two CPUs, chart C1
// on the second CPU with a plant-hierarchy folder, chart C2 without one, and
// a block type with a BOOL input, an INT output and a DINT input on a block of
// C1; helpers that create control objects and read them back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <talvex/isa.h>
#include <talvex/talvex.h>

#include <morrin/control/ctrl_connect.h>
#include <morrin/control/ctrl_paths.h>

#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>

#include "host/automation_control.h"
#include "host/thc_control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace isatest {

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
constexpr std::int32_t kFolderThc = 0x7A01;
constexpr std::int32_t kHostLink = 17830039;

inline CtrlEle ele(std::int32_t kind, const char* name = "") {
  CtrlEle e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  std::strncpy(e.name, name, 64);
  return e;
}

class IsaFixture : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    cpu1 = tvtest::makeCpu(project, "CPU1", 0);
    cpu2 = tvtest::makeCpu(project, "CPU2", 0);
    bt = tvtest::makeBlockType(cpu2, tvtest::uniqueName("BT").c_str(),
                               {{"EN", SRV_DT_BOOL}, {"WIDE", SRV_DT_DINT}}, {{"OUT", SRV_DT_INT}});
    c1 = tvtest::makeChart(cpu2, "C1");
    c2 = tvtest::makeChart(cpu2, "C2");
    block = tvtest::makeBlock(c1, bt, "B1");
    const std::int32_t folder[6] = {TOD_TYPE_THC, kFolderThc, 0, 0, 0, 0};
    host_ctl_ObjectPut(1, folder, "Area");
    host_ctl_ThcRelate(kFolderThc, c1);
  }
  void TearDown() override {
    host_ctl_ThcReset();
    Fixture::TearDown();
  }

  // Creates a control object; fails the test when refused.
  std::uint64_t make(std::uint64_t parent, std::uint64_t chartObject, std::int32_t kind, const char* name = "") {
    CtrlEle e = ele(kind, name);
    TvObjectId id = 0;
    std::uint64_t r = isa_CtrlObjectCreate(parent, chartObject, &e, &id, kOwn);
    EXPECT_EQ(gl_ErrorIdGet(r), 0) << name << " loc " << tvtest::read(r).location;
    return id;
  }

  // The ids and names isa_CtrlEleGet delivers for a parent or chart, and its
  // last answer.
  struct Walk {
    std::vector<std::uint64_t> ids;
    std::vector<std::string> names;
    std::uint32_t last = 0;
  };
  Walk walk(std::uint64_t parent, std::uint64_t chart) {
    Walk w;
    for (std::int32_t mode = MODE_FIRST; w.ids.size() < 100; mode = MODE_NEXT) {
      CtrlEle e{};
      TvObjectId id = 0;
      std::uint64_t r = isa_CtrlEleGet(mode, parent, chart, &e, &id, kOwn);
      w.last = gl_ErrorIdGet(r);
      if (w.last != 0 && w.last != RES_LAST_ITEM) break;
      w.ids.push_back(id);
      w.names.push_back(e.name);
      if (w.last == RES_LAST_ITEM) break;
    }
    return w;
  }

  // A byte of a stored control-object record.
  template <typename F>
  auto stored(std::uint64_t id, F field) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    return r ? field.get(r) : decltype(field.get(r)){};
  }
  // Writes bytes of a stored control-module record.
  template <typename F, typename V>
  void store(std::uint64_t id, F field, V value) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &r)), 0u);
    field.set(r, value);
    tx.commit();
  }

  std::uint64_t project = 0, cpu1 = 0, cpu2 = 0, bt = 0, c1 = 0, c2 = 0, block = 0;
};

}  // namespace isatest
