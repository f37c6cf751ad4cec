// Null-pointer refusal, table-tested: each row calls one export with null
// pointer arguments in a child process. A row passes when the child returns
// normally with the expected error id and the store is exactly as before. A
// crash, a sanitizer report, a hang or any change of the store fails the row
// without ending the run.
//
// To cover a family, add a test file beside the existing ones in
// tests/nullptr/ holding a table of rows and one test that runs it:
//
//   const tvtest::NullRow kRows[] = {
//       {"xyz_ThingGet", RES_INVALID_VALUE,
//        [](const tvtest::NullWorld& w) { return xyz_ThingGet(w.cpu, nullptr, TV_OWN_TRANSACTION); }},
//   };
//   TEST(NullPointers, XyzFamily) { tvtest::expectNullRows(kRows); }
//
// The world holds one object of each common kind; a row passes the objects its
// export expects so that only the null pointer can stop the call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tvtest {

struct NullWorld {
  std::uint64_t project = 0;
  std::uint64_t cpu = 0;
  std::uint64_t folder = 0;   // a hierarchy folder under the project
  std::uint64_t element = 0;  // a hierarchy element in the folder
  std::uint64_t chart = 0;    // a Jix chart under the CPU, assigned to the folder
  std::uint64_t sfc = 0;      // an SFC chart under the CPU
  std::uint64_t body = 0;     // the chart's body
  std::uint64_t blockType = 0;
  std::uint64_t sfcType = 0;  // a block type of the SFC-type class
  std::uint64_t block = 0;    // a block of blockType on the chart
  std::uint64_t para = 0;     // its first input parameter
  std::uint64_t outPara = 0;  // its output parameter
  std::uint64_t task = 0;     // a runtime task of the CPU
  std::uint64_t list = 0;     // a watch list of the CPU
  std::uint64_t item = 0;     // an interface item (input) of the chart
};

struct NullRow {
  const char* name;         // the export (a suffix tells apart rows of one export)
  std::uint32_t expected;   // the error id it must answer
  std::function<std::uint64_t(const NullWorld&)> call;
  // Set where a null is a value the export documents (an output it skips, a
  // default it takes): the call may then change the store.
  bool changes = false;
};

// The world, built once per process through the exports (committed).
const NullWorld& nullWorld();

// Runs every row, each in its own child process; one test failure per failing row.
void expectNullRows(std::span<const NullRow> rows);

// Runs work in a child process (a copy of this one, the world included) and
// copies the size bytes it writes to out back into out. Answers "" when the
// child returned normally, else what became of it (a crash, a sanitizer
// report's exit, a hang stopped by an alarm).
std::string inChild(const std::function<void(void* out)>& work, void* out, std::size_t size);

}  // namespace tvtest
