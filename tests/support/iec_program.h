// Records for the IEC view's program-side writers built from tables (chart
// variables with nested structure elements), and read-backs of what they
// made: the items under a chart body or structure, a record field.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include <talvex/iec.h>

#include "fixture.h"
#include "iec.h"

namespace tvtest {

// One chart variable or structure element: name, type code, and for a
// structure ('+') the index of its element list in the builder (-1: none).
struct ChartVarRow {
  const char* name;
  std::int32_t code;
  int elements = -1;
  const char* value = "";
  std::uint16_t length = 0;
  const char* comment = "";
};

class ChartVars {
 public:
  // An element list; its index for ChartVarRow::elements.
  int elements(std::initializer_list<ChartVarRow> rows);
  IecChartInVarRecord* inputs(std::initializer_list<ChartVarRow> rows);
  IecChartOutVarRecord* outputs(std::initializer_list<ChartVarRow> rows);
  IecVarElementRecord* list(int index) { return lists_[static_cast<std::size_t>(index)]; }

 private:
  std::deque<IecVarElementRecord> elements_;
  std::deque<IecVarElementRecord*> lists_;
  std::deque<IecChartInVarRecord> ins_;
  std::deque<IecChartOutVarRecord> outs_;
};

// A chart record with a name and, for a nested chart, position and number.
IecJixRecord jixRecord(const char* name, std::uint16_t x = 0, std::uint16_t y = 0, std::uint16_t number = 0);

// The names of the parameters under a chart body or a structure parameter, in
// their order; a structure's elements follow it in braces ("b{e1,e2}").
std::string itemTree(std::uint64_t parent);
// The parameters directly under a chart body or structure parameter.
std::vector<std::uint64_t> itemsUnder(std::uint64_t parent);
// The body of a chart.
std::uint64_t bodyOfChart(std::uint64_t chart);

// What a task or runtime group runs, in order: blocks and SFC bodies (for
// their elements) and runtime groups.
std::vector<std::uint64_t> runEntries(std::uint64_t container);

// The IEC world (iec.h) with a function-block type GEN whose input IN is a
// generic parameter of two pins at the least (output Q), and the task T (with
// group G running B1 and B2, then the SFC chart S) made by the server, and a
// second task T2.
class IecProgramWorld : public IecWorld {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::uint64_t genType = 0, task2 = 0;
};

// A field of an object's stored record, read in a transaction of its own.
template <typename Field>
auto storedField(std::uint64_t id, const Field& f) {
  Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
  return r ? f.get(r) : decltype(f.get(r)){};
}

}  // namespace tvtest
