// The readers of SFC logic and of function types refuse null pointers without
// crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRows[] = {
    {"sfc_FunctionTypesGetV8_2", RES_INVALID_VALUE,
     [](const W& w) { return sfc_FunctionTypesGetV8_2(w.cpu, nullptr, kOwn); }},
    {"sfc_FunctionTypeInterfaceGetV8_2 out", RES_INVALID_VALUE,
     [](const W& w) {
       SfcFunctionNameVector related;
       SfcFunctionTypeParaVector pins;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, nullptr, &related, &pins, kOwn);
     }},
    {"sfc_FunctionTypeInterfaceGetV8_2 related", RES_INVALID_VALUE,
     [](const W& w) {
       OutSfcFunctionType out{};
       SfcFunctionTypeParaVector pins;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, &out, nullptr, &pins, kOwn);
     }},
    {"sfc_FunctionTypeInterfaceGetV8_2 pins", RES_INVALID_VALUE,
     [](const W& w) {
       OutSfcFunctionType out{};
       SfcFunctionNameVector related;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, &out, &related, nullptr, kOwn);
     }},
    {"sfc_FunctionTypeParameterAttributesGetV8_2", RES_INVALID_VALUE,
     [](const W& w) { return sfc_FunctionTypeParameterAttributesGetV8_2(w.cpu, nullptr, kOwn); }},
};

TEST(NullPointers, SfcLogicFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
