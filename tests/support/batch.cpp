// Fixture builders for batch units.
#include "batch.h"

#include <string>

#include <gtest/gtest.h>

#include <morrin.h>

#include "charts.h"
#include "fixture.h"

namespace tvtest {
namespace {

// A block type with its pins: each name with its data type (inputs).
struct Pin {
  std::string name;
  std::uint16_t dataType;
};

// The type and its pins are made in one transaction, pins in the order of the vector, and
// committed once at the end. The checks are EXPECTs, so a refused pin is reported by type and pin
// name while the loop goes on to the next.
std::uint64_t typeWith(std::uint64_t cpu, const char* name, const std::vector<Pin>& pins) {
  Tx tx;
  std::uint64_t type = 0;
  BlockTypeSetRecord header = typeHeader(name);
  EXPECT_EQ(read(srv_BlockTypeCreate(tx.h(), cpu, &header, nullptr, &type)).id, 0u) << name;
  for (const Pin& p : pins) {
    std::uint64_t pt = 0;
    // Only STRING pins carry a length, 32; addParaType stores it in the record's subType field.
    std::uint16_t length = p.dataType == SRV_DT_STRING ? 32 : 0;
    EXPECT_EQ(read(addParaType(tx.h(), type, p.name.c_str(), 1, p.dataType, length, nullptr, &pt)).id, 0u)
        << name << "." << p.name;
  }
  tx.commit();
  return type;
}

// Three STRING pins first, then five pins per slot: afPins(6) gives 3 + 6 * 5 = 33.
std::vector<Pin> afPins(int slots) {
  std::vector<Pin> pins = {{"UNITNAME", SRV_DT_STRING}, {"AF_BLOCK", SRV_DT_STRING}, {"AF_NAME", SRV_DT_STRING}};
  for (int k = 1; k <= slots; ++k) {
    std::string n = std::to_string(k);
    pins.push_back({"RP_" + n + "_H", SRV_DT_REAL});
    pins.push_back({"RP_" + n + "_L", SRV_DT_REAL});
    // The STRING pins hang on the slot count alone: URP_8 is STRING for 16 slots but REAL for 24.
    pins.push_back({"URP_" + n, slots == 16 && k <= 8 ? std::uint16_t{SRV_DT_STRING} : std::uint16_t{SRV_DT_REAL}});
    pins.push_back({"VRP_" + n, SRV_DT_REAL});
    // Groups hold six slots and the second number restarts at 1 in each: slot 7 gives PV_2_1, slot
    // 16 PV_3_4, slot 19 PV_4_1 and slot 24 PV_4_6.
    int group = k <= 18 ? (k - 1) / 6 + 1 : 4;
    pins.push_back({"PV_" + std::to_string(group) + "_" + std::to_string(k - 6 * (group - 1)), SRV_DT_REAL});
  }
  return pins;
}

}  // namespace

BatchTypes makeBatchTypes(std::uint64_t cpu) {
  BatchTypes b;
  b.unit = typeWith(cpu, "UNIT", {{"UNITNAME", SRV_DT_STRING}});
  b.af6 = typeWith(cpu, "AF_6", afPins(6));
  b.af12 = typeWith(cpu, "AF_12", afPins(12));
  b.af16s = typeWith(cpu, "AF_16S", afPins(16));
  b.af24 = typeWith(cpu, "AF_24", afPins(24));
  std::vector<Pin> trans = {{"UNITNAME", SRV_DT_STRING}};
  for (int k = 1; k <= 20; ++k) trans.push_back({"TP_" + std::to_string(k), SRV_DT_REAL});
  b.trans = typeWith(cpu, "TRANS", trans);
  return b;
}

void setParaValue(std::uint64_t para, const char* text) {
  Tx tx;
  EXPECT_EQ(read(srv_ValueSet(tx.h(), 0, para, text, nullptr, 0, 1, nullptr)).id, 0u) << text;
  tx.commit();
}

// The text is passed on unchanged, so the caller supplies the quotes.
void setStringShown(std::uint64_t para, const char* shown) {
  setParaValue(para, shown);
}

// Two transactions: makeBlock commits the block before paraOf looks up its UNITNAME. The type
// therefore needs a pin of that name unless unitName is null.
std::uint64_t makeBatchBlock(std::uint64_t chart, std::uint64_t type, const char* name, const char* unitName) {
  std::uint64_t block = makeBlock(chart, type, name);
  if (unitName) setStringShown(paraOf(block, "UNITNAME"), unitName);
  return block;
}

}  // namespace tvtest
