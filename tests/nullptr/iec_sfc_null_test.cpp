// The SFC import and reading exports of the IEC view refuse null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <morrin.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace iec_sfc_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of the import and of the reading calls alike. Being a namespace-scope constant, it
// can be named in lambdas that capture nothing.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// Expected by each row, whether the null is an input, such as the chart id of iec_SfcRead, or an
// output. Success and any other error code both fail the row.
constexpr std::uint32_t kBad = RES_INVALID_VALUE;

// iec_SfcRead and its relatives take the id itself by pointer, so it can be null as well: the
// "chart" and "element" rows pass a null id with a real record, the "record" rows pass &w.sfc with
// a null record. The stepping calls have three pointers and so three rows: with MODE_FIRST,
// iec_SfcTopographyGet is called without a cursor, then with cursor 0 but no element id, then with
// both but no record. In the import row the zeroed record gets name[0] = 'S', which makes the name
// "S", so an empty name is not in play.
const tvtest::NullRow kRows[] = {
    {"iec_SfcWriteAllV6_0 record", kBad,
     [](const W& w) { TvObjectId id = 0; return iec_SfcWriteAllV6_0(w.cpu, 0, 0, nullptr, &id, kOwn); }},
    {"iec_SfcWriteAllV6_0 chart", kBad,
     [](const W& w) { IecSfcRecord r{}; r.name[0] = 'S'; return iec_SfcWriteAllV6_0(w.cpu, 0, 0, &r, nullptr, kOwn); }},
    {"iec_SfcRead chart", kBad, [](const W&) { IecSfcRecordV5 r; return iec_SfcRead(nullptr, &r, kOwn); }},
    {"iec_SfcRead record", kBad, [](const W& w) { return iec_SfcRead(&w.sfc, nullptr, kOwn); }},
    {"iec_SfcReadV6_0 chart", kBad, [](const W&) { IecSfcRecord r; return iec_SfcReadV6_0(nullptr, &r, kOwn); }},
    {"iec_SfcReadV6_0 record", kBad, [](const W& w) { return iec_SfcReadV6_0(&w.sfc, nullptr, kOwn); }},
    {"iec_SfcTopoElemRead element", kBad, [](const W&) { OutSfcTopoElement o; return iec_SfcTopoElemRead(nullptr, &o, kOwn); }},
    {"iec_SfcTopoElemRead record", kBad, [](const W& w) { return iec_SfcTopoElemRead(&w.sfc, nullptr, kOwn); }},
    {"iec_SfcTopoElemReadV6_0 element", kBad,
     [](const W&) { OutSfcTopoElementV6_0 o; return iec_SfcTopoElemReadV6_0(nullptr, &o, kOwn); }},
    {"iec_SfcTopoElemReadV6_0 record", kBad, [](const W& w) { return iec_SfcTopoElemReadV6_0(&w.sfc, nullptr, kOwn); }},
    {"iec_SfcTopographyGet cursor", kBad,
     [](const W& w) { TvObjectId id = 0; OutSfcTopoElement o; return iec_SfcTopographyGet(MODE_FIRST, w.sfc, nullptr, &id, &o, kOwn); }},
    {"iec_SfcTopographyGet element", kBad,
     [](const W& w) { uint64_t c = 0; OutSfcTopoElement o; return iec_SfcTopographyGet(MODE_FIRST, w.sfc, &c, nullptr, &o, kOwn); }},
    {"iec_SfcTopographyGet record", kBad,
     [](const W& w) { uint64_t c = 0; TvObjectId id = 0; return iec_SfcTopographyGet(MODE_FIRST, w.sfc, &c, &id, nullptr, kOwn); }},
    {"iec_SfcTopographyGetV6_0 cursor", kBad,
     [](const W& w) { TvObjectId id = 0; OutSfcTopoElementV6_0 o; return iec_SfcTopographyGetV6_0(MODE_FIRST, w.sfc, nullptr, &id, &o, kOwn); }},
    {"iec_SfcTopographyGetV6_0 element", kBad,
     [](const W& w) { uint64_t c = 0; OutSfcTopoElementV6_0 o; return iec_SfcTopographyGetV6_0(MODE_FIRST, w.sfc, &c, nullptr, &o, kOwn); }},
    {"iec_SfcTopographyGetV6_0 record", kBad,
     [](const W& w) { uint64_t c = 0; TvObjectId id = 0; return iec_SfcTopographyGetV6_0(MODE_FIRST, w.sfc, &c, &id, nullptr, kOwn); }},
    {"iec_SfcLanguageElemRead element", kBad,
     [](const W&) { OutSfcLanguageElement o; return iec_SfcLanguageElemRead(nullptr, &o, kOwn); }},
    {"iec_SfcLanguageElemRead record", kBad, [](const W& w) { return iec_SfcLanguageElemRead(&w.sfc, nullptr, kOwn); }},
    {"iec_SfcLanguageEleGet cursor", kBad,
     [](const W& w) { TvObjectId id = 0; OutSfcLanguageElement o; return iec_SfcLanguageEleGet(MODE_FIRST, w.sfc, nullptr, &id, &o, kOwn); }},
    {"iec_SfcLanguageEleGet element", kBad,
     [](const W& w) { uint64_t c = 0; OutSfcLanguageElement o; return iec_SfcLanguageEleGet(MODE_FIRST, w.sfc, &c, nullptr, &o, kOwn); }},
    {"iec_SfcLanguageEleGet record", kBad,
     [](const W& w) { uint64_t c = 0; TvObjectId id = 0; return iec_SfcLanguageEleGet(MODE_FIRST, w.sfc, &c, &id, nullptr, kOwn); }},
    {"iec_SfcTopoEleSfcIdGet", kBad, [](const W& w) { return iec_SfcTopoEleSfcIdGet(w.sfc, nullptr, kOwn); }},
    {"iec_SfcTopoEleSequenceIdGet", kBad, [](const W& w) { return iec_SfcTopoEleSequenceIdGet(w.sfc, nullptr, kOwn); }},
    {"iec_SfcLanguageEleTopoEleIdGet", kBad, [](const W& w) { return iec_SfcLanguageEleTopoEleIdGet(w.sfc, nullptr, kOwn); }},
    {"iec_SfcOsInfoRead", kBad, [](const W& w) { return iec_SfcOsInfoRead(w.sfc, 0, nullptr, kOwn); }},
};

// Each row runs on a fresh copy of the world, so a row of iec_SfcWriteAllV6_0 that did store a
// chart would fail by itself and would not disturb the reading rows that follow it.
TEST(NullPointers, IecSfcFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace iec_sfc_null_test
