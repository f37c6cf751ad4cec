// Fixture builders for batch units: the block types UNIT, AF_6, AF_12, AF_16S,
// AF_24 and TRANS with their named pins, and blocks of them that name their
// unit. Each fails the running test when the server refuses.
#pragma once

#include <cstdint>

namespace tvtest {

struct BatchTypes {
  std::uint64_t unit = 0, af6 = 0, af12 = 0, af16s = 0, af24 = 0, trans = 0;
};
// The six types in the program of a CPU. UNIT: UNITNAME (STRING). AF_n: UNITNAME,
// AF_BLOCK, AF_NAME (STRING) and per slot k RP_k_H, RP_k_L, URP_k, VRP_k
// (REAL; URP_1 to URP_8 of AF_16S STRING) and the slot's PV parameter PV_g_m
// (six slots to a group). TRANS: UNITNAME and TP_1 to TP_20 (REAL).
BatchTypes makeBatchTypes(std::uint64_t cpu);

// A block of a type on a chart whose UNITNAME gets the value unitName as a
// user writes it in the chart ("'U1'": the string U1; null: left as the type
// gives it).
std::uint64_t makeBatchBlock(std::uint64_t chart, std::uint64_t type, const char* name, const char* unitName);

// Sets a parameter's value (chart notation), committed.
void setParaValue(std::uint64_t para, const char* text);
// Sets a STRING parameter to a value as a user writes it in the chart
// ("'DOSE'": the string DOSE), committed.
void setStringShown(std::uint64_t para, const char* shown);

}  // namespace tvtest
