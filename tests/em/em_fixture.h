// The fixture of the EM tests: a block type BT ("VALVE", one input) on a
// CPU's chart with a block of it, and builders of the callers' records.
#pragma once

#include <cstring>
#include <string>

#include <talvex/em.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"

namespace emtest {

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The last byte stays zero, so a longer name is cut short but still terminated.
inline EmName name(const char* text) {
  EmName n;
  std::memset(&n, 0, sizeof n);
  std::strncpy(n.name, text, sizeof n.name - 1);
  return n;
}

// T must be a plain record. Clearing it also sets each "Given" flag to 0, so a builder marks only
// the fields it fills.
template <typename T>
T zeroed() {
  T r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// An empty value1 still counts as given. A test that wants text24 absent clears text24Given
// afterwards.
inline EmSetpointRecordV6_2 setpoint(int dataType, const char* text24, const char* value1 = "") {
  auto r = zeroed<EmSetpointRecordV6_2>();
  r.dataType = dataType;
  r.dataTypeGiven = 1;
  std::strncpy(r.text24, text24, 24);
  r.text24Given = 1;
  std::strncpy(r.values[0].text, value1, 256);
  r.values[0].given = 1;
  return r;
}

inline EmControlStrategyRecordV6_2 strategy(const char* display = nullptr) {
  auto r = zeroed<EmControlStrategyRecordV6_2>();
  if (display) {
    std::strncpy(r.displayText, display, 24);
    r.displayTextGiven = 1;
  }
  return r;
}

inline EmTextRecord text(int number) {
  auto r = zeroed<EmTextRecord>();
  r.number = number;
  r.numberGiven = 1;
  return r;
}

// The raw bytes are kept with their length, zeros included, so stamps can be compared for equality
// but not printed.
inline std::string stampOf(std::uint64_t object) {
  TimeStamp s{};
  EXPECT_EQ(gl_ErrorIdGet(gl_TimeStampGet(object, &s, kOwn)), 0);
  return std::string(reinterpret_cast<const char*>(s.bytes), sizeof s.bytes);
}

class EmFixture : public tvtest::Fixture {
 protected:
  // The order matters: the block type and chart need the CPU, and the block needs both. No EM type
  // exists until the first real insert.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    bt = tvtest::makeBlockType(plant.cpu, "VALVE", {{"EN", SRV_DT_BOOL}}, {});
    chart = tvtest::makeChart(plant.cpu, "C1");
    block = tvtest::makeBlock(chart, bt, "V1");
  }
  void version(std::uint16_t v) { quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(plant.cpu), v); }
  // Inserts control strategies at the end; their ids.
  std::uint64_t cs(const char* n) {
    TvObjectId id = 0;
    std::uint64_t r = em_ControlStrategyInsertV6_2(0, bt, name(n), strategy(), 0, &id, kOwn);
    EXPECT_EQ(gl_ErrorIdGet(r), 0) << n;
    return id;
  }
  // Call cs() first for each strategy the setpoint should be valid for: after three strategies its
  // mask is 7, and a later one is not added.
  std::uint64_t sp(const char* n, int dataType, const char* text24, const char* value1 = "") {
    TvObjectId id = 0;
    std::uint64_t r = em_SetpointInsertV6_2(0, bt, name(n), setpoint(dataType, text24, value1), 0, &id, kOwn);
    EXPECT_EQ(gl_ErrorIdGet(r), 0) << n << " " << std::hex << gl_ErrorIdGet(r);
    return id;
  }
  // The result is not checked; before the first real insert this returns 0.
  std::uint64_t emType() {
    TvObjectId em = 0;
    em_EMTypeGet(bt, &em, kOwn);
    return em;
  }
  // The parameter types of the block type in order, by filter.
  std::string list(std::int32_t filter) {
    // Any failure ends the walk, so a refused filter also gives an empty string. With CS1, SPA and
    // CS2 inserted, filter 256 gives "CS1,SPA,CS2" and filter 2 gives "SPA".
    std::string out;
    TvObjectId id = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = em_ParaTypesGet(mode, filter, bt, &id, kOwn);
      if (gl_ErrorIdGet(r) != 0) break;
      OutEmParaTypeV6_2 t;
      OutEmParaValuesV6_2 v;
      EXPECT_EQ(gl_ErrorIdGet(em_ParaTypeGetV6_2(0, id, &t, &v, kOwn)), 0);
      out += std::string(out.empty() ? "" : ",") + t.name;
    }
    return out;
  }

  tvtest::Plant plant;
  std::uint64_t bt = 0, chart = 0, block = 0;
};

}  // namespace emtest
