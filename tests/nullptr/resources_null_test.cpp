// The readers of controller resources (variable resources, online/offline
// state, mapping objects, SFC and test resources) refuse null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRows[] = {
    {"gl_Y5VarResrcGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0; return gl_Y5VarResrcGet(w.para, nullptr, &a, kOwn); }},
    {"gl_Y5VarResrcGet (additional)", RES_INVALID_VALUE, [](const W& w) { OutY5Resrc r; return gl_Y5VarResrcGet(w.para, &r, nullptr, kOwn); }},
    {"gl_Y5OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gl_OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gl_OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gld_OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gld_OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gl_Y5TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5TaskAttrGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gld_Y5TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gld_Y5TaskAttrGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
};

TEST(NullPointers, ResourceReaders) { tvtest::expectNullRows(kRows); }

}  // namespace
