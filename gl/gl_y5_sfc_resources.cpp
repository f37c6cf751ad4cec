// SFC resources of a Y5 program: where an operation parameter of an SFC
// element (chart, sequence, step, transition, trigger, boolean expression,
// comparison) lives in the SFC's data block. The address is computed from the
// operation-parameter tables of the data version with the counts and indexes
// the server reports, or, for part of the rows of the newer table, asked of
// the server.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <array>
#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_numbers.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <quassel/versions.h>
#include <records/block_type.h>
#include <records/sfc_body.h>
#include <records/y5_db.h>

#include "y5_resources.h"
#include "gl_error.h"

namespace talvex::gl::y5_sfc_resources {
namespace {

// The two exports record results under different function ids. The older computation serves both,
// so its location numbers are passed in as a table instead of being fixed in the code.
constexpr std::int32_t kSfcResrc = 0x31b60, kSfcResrcV6 = 0x31b62;
constexpr std::uint16_t kNullAt = 90;
// The server's SFC kind of a block whose type is an SFC type (srv_SfcTypeGet).
constexpr std::int32_t kSfcInstance = 4;
// The object library's answer for "no parent".
constexpr std::uint32_t kNoParent = TMS_NO_PARENT;

// One row of an operation-parameter table. The older table has no mode: its
// rows are all computed (mode 1).
struct Row {
  std::int32_t row;       // the row number; -1: never chosen
  std::int32_t mode;      // 0 the server computes the address, 1 computed from the row
  std::int32_t dataType;
  std::uint8_t length;
  // The place of the field inside its record. It is added once, after the start and all terms.
  std::uint16_t addend;
  std::uint8_t bit;
  // The offset at which the element records begin in the data block. It is 0 for rows whose addend
  // is already the full offset.
  std::uint16_t start;
  // Bytes per unit for the four terms. Unless the flag says otherwise, term 0 counts steps, term 1
  // transitions and term 2 steps again. Term 3 has no count and can only take the index.
  std::uint8_t mult[4];
  // Nonzero for the term that is multiplied by the element's own index instead of a count. The
  // helper that builds element rows sets exactly one of them.
  std::int32_t flag[4];
};

// With all multipliers and flags at 0, the offset is the addend alone, and neither a count nor an
// index is fetched.
constexpr Row plain(std::int32_t row, std::int32_t mode, std::int32_t dataType, std::uint8_t length,
                    std::uint16_t addend, std::uint8_t bit) {
  return Row{row, mode, dataType, length, addend, bit, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
}
// A row of the element records: start, multipliers and the one term that takes
// the element's index.
constexpr Row element(std::int32_t row, std::int32_t dataType, std::uint8_t length, std::uint16_t addend,
                      std::uint8_t bit, std::uint16_t start, std::array<std::uint8_t, 4> m, int indexTerm) {
  Row r{row, 1, dataType, length, addend, bit, start, {m[0], m[1], m[2], m[3]}, {0, 0, 0, 0}};
  r.flag[indexTerm] = 1;
  return r;
}
// The number -1 can never equal a requested row, so the comparison after each table lookup turns
// such an entry into an invalid value.
constexpr Row never() { return Row{-1, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}; }

// Rows 30 to 51, the records per step, per transition and per condition:
// the same in both tables but for their start.
constexpr Row elementRow(std::int32_t row, std::uint16_t start) {
  // The multipliers describe consecutive areas: 6 bytes per step, 2 per transition, 9 per step and
  // 13 per condition. Each area starts after the complete areas before it, so a row lists their
  // sizes as full terms and its own size with the index.
  constexpr std::array<std::uint8_t, 4> steps{6, 0, 0, 0}, stepRecords{6, 2, 9, 0}, transitions{6, 2, 0, 0},
      conditions{6, 2, 9, 13};
  switch (row) {
    case 30: return element(row, 0, 6, 0, 0, start, steps, 0);
    case 31: return element(row, 1, 0, 0, 0, start, steps, 0);
    case 32: return element(row, 1, 0, 0, 1, start, steps, 0);
    case 33: return element(row, 2, 1, 1, 0, start, steps, 0);
    case 34: return element(row, 6, 4, 2, 0, start, steps, 0);
    case 35: return element(row, 0, 9, 0, 0, start, stepRecords, 2);
    case 36: return element(row, 6, 4, 0, 0, start, stepRecords, 2);
    case 37: return element(row, 6, 4, 4, 0, start, stepRecords, 2);
    case 38: return element(row, 1, 0, 8, 3, start, stepRecords, 2);
    case 40: return element(row, 0, 2, 0, 0, start, transitions, 1);
    case 41: return element(row, 1, 0, 0, 0, start, transitions, 1);
    case 42: return element(row, 1, 0, 0, 1, start, transitions, 1);
    case 43: return element(row, 1, 0, 0, 3, start, transitions, 1);
    case 44: return element(row, 2, 1, 1, 0, start, transitions, 1);
    case 45: return element(row, 0, 12, 0, 0, start, conditions, 3);
    case 46: return element(row, 1, 0, 0, 0, start, conditions, 3);
    case 47: return element(row, 1, 0, 3, 0, start, conditions, 3);
    case 48: return element(row, 1, 0, 4, 0, start, conditions, 3);
    case 49: return element(row, 1, 0, 7, 0, start, conditions, 3);
    case 50: return element(row, 1, 0, 8, 0, start, conditions, 3);
    case 51: return element(row, 1, 0, 11, 0, start, conditions, 3);
    // Row 39 ends up here, the one gap between 30 and 51.
    default: return never();
  }
}

// Rows first..last: single bits from bit 0 on, after the addend.
template <std::size_t N>
constexpr void bitRows(std::array<Row, N>& t, std::int32_t first, std::int32_t last, std::int32_t mode,
                       std::uint16_t addend) {
  // Rows 9 to 12 with addend 35 become bits 0 to 3 of byte 35. A range may hold at most eight
  // rows, because the bit would otherwise pass 7 while the byte stays the same.
  for (std::int32_t r = first; r <= last; ++r)
    t[static_cast<std::size_t>(r)] = plain(r, mode, 1, 0, addend, static_cast<std::uint8_t>(r - first));
}

// The table of data versions below 6 (52 rows).
constexpr std::array<Row, 52> makeTableV5() {
  // A row left out below would keep the number 0 and fail the comparison with its index. The
  // assignments cover all 52 rows, with row 39 as a deliberate gap.
  std::array<Row, 52> t{};
  t[0] = plain(0, 1, 0, 14, 27, 0);
  bitRows(t, 1, 6, 1, 27);
  t[7] = plain(7, 1, 2, 1, 28, 0);
  t[8] = plain(8, 1, 2, 1, 33, 0);
  bitRows(t, 9, 12, 1, 35);
  bitRows(t, 13, 17, 1, 37);
  bitRows(t, 18, 22, 1, 38);
  bitRows(t, 23, 28, 1, 40);
  t[29] = plain(29, 1, 0, 54, 18, 0);
  // The start follows from row 29, which spans 54 bytes from offset 18: 18 + 54 = 72 is the first
  // byte after it.
  for (std::int32_t r = 30; r <= 51; ++r) t[static_cast<std::size_t>(r)] = elementRow(r, 72);
  return t;
}

// The table of data version 6 and above (110 rows). Rows not named have mode
// 0, data type 1 and length 0.
constexpr std::array<Row, 110> makeTable() {
  std::array<Row, 110> t{};
  // Sets every row to mode 0 first, so the order matters: the assignments below overwrite single
  // rows and must come after this loop.
  for (std::int32_t r = 0; r < 110; ++r) t[static_cast<std::size_t>(r)] = plain(r, 0, 1, 0, 0, 0);
  t[0] = plain(0, 0, 0, 9, 0, 0);
  t[7] = plain(7, 0, 2, 1, 0, 0);
  t[8] = plain(8, 0, 2, 1, 0, 0);
  t[22] = plain(22, 1, 1, 0, 34, 4);
  t[29] = plain(29, 0, 0, 9, 0, 0);
  // The start is 35 here because the fixed part ends earlier: row 89 covers 8 bytes from 27, that
  // is 27 to 34. The multipliers are shared with the older table.
  for (std::int32_t r = 30; r <= 51; ++r) t[static_cast<std::size_t>(r)] = elementRow(r, 35);
  t[52] = plain(52, 1, 1, 0, 32, 7);
  t[53] = plain(53, 1, 0, 4, 29, 0);
  t[54] = plain(54, 1, 1, 0, 29, 0);
  t[55] = plain(55, 1, 1, 0, 32, 0);
  // These four rows are taken out again after the default above gave them mode 0. Without this
  // they would look like rows the server computes.
  for (std::int32_t r = 56; r <= 59; ++r) t[static_cast<std::size_t>(r)] = never();
  t[88] = plain(88, 1, 0, 2, 27, 0);
  t[89] = plain(89, 1, 0, 8, 27, 0);
  t[90] = plain(90, 1, 1, 0, 27, 0);
  t[91] = plain(91, 1, 1, 0, 27, 2);
  t[92] = plain(92, 1, 2, 1, 28, 0);
  t[93] = plain(93, 1, 1, 0, 27, 1);
  t[94] = plain(94, 1, 1, 0, 27, 3);
  t[95] = plain(95, 0, 2, 1, 0, 0);
  t[104] = plain(104, 0, 2, 1, 0, 0);
  t[105] = plain(105, 0, 2, 1, 0, 0);
  // Bits 0 to 3 of byte 34. Row 22 is bit 4 of the same byte, so a change of the addend has to be
  // made in both places.
  bitRows(t, 100, 103, 1, 34);
  t[106] = plain(106, 0, 64, 32, 0, 0);
  t[107] = plain(107, 0, 6, 4, 0, 0);
  t[108] = plain(108, 0, 6, 4, 0, 0);
  t[109] = plain(109, 0, 0, 42, 0, 0);
  return t;
}

constexpr std::array<Row, 52> Y5SfcOperationParaTableV5 = makeTableV5();
constexpr std::array<Row, 110> Y5SfcOperationParaTable = makeTable();
// Compile-time checks that the gaps and the starts survive a change of the builder functions. Both
// tables take the rows from 30 to 51 from one function, so an edit there affects both.
static_assert(Y5SfcOperationParaTableV5[39].row == -1 && Y5SfcOperationParaTableV5[45].start == 72);
static_assert(Y5SfcOperationParaTable[39].row == -1 && Y5SfcOperationParaTable[57].row == -1);
static_assert(Y5SfcOperationParaTable[45].start == 35 && Y5SfcOperationParaTable[45].mult[3] == 13);

// The step and transition counts of a sequence, per transaction handle, kept
// while the owner's time stamp stays.
struct SeqCounts {
  // Compared byte by byte with the stamp of the sequence's owner. A difference makes the entry
  // worthless even when the sequence is the same.
  std::uint8_t stamp[6];
  // Zero marks an entry without usable counts, which is the state at program start and after a
  // failed recount.
  std::uint64_t sequence;
  std::uint16_t steps;
  std::uint16_t transitions;
};
// The transaction handle is the index, so handles 0 to 69 have an entry each. Calls under
// different handles never use the same entry.
constexpr std::size_t kCacheEntries = 70;
SeqCounts SfcSeqCountCache[kCacheEntries] = {};

bool isRow(std::int32_t row, std::initializer_list<std::int32_t> rows) {
  for (std::int32_t r : rows)
    if (r == row) return true;
  return false;
}
bool within(std::int32_t row, std::int32_t first, std::int32_t last) { return row >= first && row <= last; }
// Rows whose bit depends on the comparison's line number. Each has a partner in the next function
// with the same addend, where the bit comes from the expression index: 46 and 47 at byte 0 and 3
// of a condition are the exception.
bool lineRow(std::int32_t row) { return isRow(row, {46, 48, 50, 54}); }
bool expressionRow(std::int32_t row) { return isRow(row, {47, 49, 51, 55}); }

// The locations of the older computation in each export.
struct OlderAt {
  std::uint16_t chartBody, notSfc, stepSeqParent, chartRow, stepRow, transitionRow, comparisonRow, expressionRow,
      kind, family, notY5, noTopo, topo, topoKind, parentMissing2, parentRead2, parentMissing, parentRead,
      parentKind, mapping, transitionIndex, stepIndex, indexKind, stepCount, transitionCount, term3, term3b, line,
      expression, notBody;
};
// The values are assigned by position, so they must stay in the order of the fields above. The
// third is 0 because the older export refuses the OK_S_SEQ kind before that location could be
// used.
constexpr OlderAt kOlderOwn{2,  3,  0,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                            16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr OlderAt kOlderV6{4,  5,  3,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                           18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// An offset past the 16-bit field: the counts do not fit the data block.
constexpr std::uint16_t kOffsetTooLargeAt = 91;

// Adds the row's terms and addend to the start. index: the element's own index
// (-1: it has none); count(term, out) fetches a count.
template <typename CountFn>
std::uint64_t computeOffset(Call& c, const Row& row, std::int32_t index, std::uint16_t indexKindAt,
                            std::uint16_t term3At, CountFn count, std::uint32_t* offset) {
  // For row 49 of the newer table with 5 steps, 4 transitions and index 2, the sum is 35 + 6*5 +
  // 2*4 + 9*5 + 13*2 = 144, and the addend 7 makes 151. The sum is kept in 32 bits, which is wide
  // enough for 16-bit counts; the callers check that it fits the output field.
  std::uint32_t sum = row.start;
  std::uint32_t term0 = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t value = 0;
    if (row.flag[i] != 0) {
      // The row needs an index but the element has none, as for the logic of a step. Going on with
      // -1 would give a huge offset through the unsigned conversion.
      if (index < 0) return c.fail(RES_INVALID_VALUE, indexKindAt);
      value = static_cast<std::uint32_t>(index);
    } else if (row.mult[i] != 0) {
      if (i == 0 || i == 1) {
        std::uint16_t n = 0;
        if (std::uint64_t w = count(i, &n)) return w;
        value = n;
        if (i == 0) term0 = n;
      } else if (i == 2) {
        // Term 2 also counts steps, so the value from term 0 is used again instead of asking
        // twice. This requires term 0 to be a count in such a row, as it is in the condition rows.
        value = term0;
      } else {
        // No count is defined for term 3, so a row that has a multiplier there but no index flag
        // is refused.
        return c.fail(RES_INVALID_VALUE, term3At);
      }
    }
    sum += row.mult[i] * value;
  }
  *offset = sum + row.addend;
  return 0;
}

// The bit of a row, and the byte a comparison's line moves the offset by. A
// comparison's lines count from 1; line 0 would give bit 255.
std::uint64_t bitOf(Call& c, const Row& row, std::uint64_t element, bool withLine,
                    bool withExpression, std::uint16_t lineAt, std::uint16_t expressionAt, std::uint32_t* offset,
                    std::uint8_t* bit) {
  if (withLine) {
    std::uint8_t line = 0;
    if (std::uint64_t r = srv_ComparisonLineNumberGet(c.t(), element, &line); failed(r)) return c.callee(r, lineAt);
    if (line == 0) return c.fail(RES_INVALID_VALUE, lineAt);
    *offset += static_cast<std::uint32_t>((line - 1) / 8);
    *bit = static_cast<std::uint8_t>((line - 1) % 8);
    return 0;
  }
  // The expression index is taken as the bit number directly and the offset stays as computed.
  if (withExpression) {
    std::uint8_t index = 0;
    if (std::uint64_t r = srv_ExpressionIndexGet(c.t(), element, &index); failed(r)) return c.callee(r, expressionAt);
    *bit = index;
    return 0;
  }
  *bit = row.bit;
  return 0;
}

// The parent of an element over a link: 0 in *missing when it has one.
std::uint64_t parentOver(Call& c, std::uint16_t link, std::uint64_t element, std::uint64_t* parent,
                         std::uint16_t missingAt, std::uint16_t readAt) {
  // The answer for no parent is tested before the general failure check, as it would otherwise be
  // reported as a failed call. A successful read that yields id 0 counts as a missing parent too.
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, element, parent);
  if (errorId(r) == kNoParent || (!failed(r) && *parent == 0)) return c.fail(RES_DB_INCONSISTENT, missingAt);
  if (failed(r)) return c.callee(r, readAt);
  return 0;
}

// Steps and transitions hang on links of their own. Triggers and sequences, like all other kinds,
// use the general element link.
std::uint16_t sequenceLink(std::uint16_t kind) {
  return kind == OK_STEP ? LK_SEQ_STEP : kind == OK_TRANSITION ? LK_SEQ_TRANSITION : LK_ELEMENT;
}

// ---- the older computation --------------------------------------------------------------

std::uint64_t older(Call& c, const OlderAt& at, bool v6, std::uint64_t object, std::int32_t rowNumber,
                    OutY5Resrc* out) {
  // Checks the kind and the row, finds the SFC body around the element, takes the data block
  // number from the body's mapping and computes the offset with counts over the whole body. The
  // output is written only after the last check.
  std::uint16_t kind = kindOf(object);
  std::uint64_t body = 0;
  bool rowOk = false;
  switch (kind) {
    case OK_CHART:
    case OK_S_SEQ: {
      // Accepted only when called from the newer export. From here on it is treated like a chart,
      // except that its body is its parent instead of its replication.
      if (kind == OK_S_SEQ && !v6) return c.fail(RES_WRONG_KIND, at.kind);
      std::uint64_t r = kind == OK_CHART ? srv_ReplicationIdGet(c.t(), object, &body)
                                         : tms_PcLinkParentGet(c.t(), LK_ELEMENT, object, &body);
      if (failed(r)) return c.callee(r, kind == OK_CHART ? at.chartBody : at.stepSeqParent);
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, at.notSfc);
      if (!within(rowNumber, 0, 29)) return c.fail(RES_INVALID_VALUE, at.chartRow);
      rowOk = true;
      break;
    }
    case OK_STEP:
      // Row 22 is a chart row that the newer export also allows for a step. It has no index term,
      // so its address is the same for every step of the body.
      if (!within(rowNumber, 30, 38) && !(v6 && rowNumber == 22)) return c.fail(RES_INVALID_VALUE, at.stepRow);
      rowOk = true;
      break;
    case OK_TRANSITION:
      if (!within(rowNumber, 40, 45)) return c.fail(RES_INVALID_VALUE, at.transitionRow);
      rowOk = true;
      break;
    case OK_COMPARISON:
      // Row 54 has to be kept out although it is a comparison row as well, because the older table
      // ends at row 51. The same applies to row 55 in the next case.
      if (!isRow(rowNumber, {46, 48, 50})) return c.fail(RES_INVALID_VALUE, at.comparisonRow);
      rowOk = true;
      break;
    case OK_BOOLEAN_EXPRESSION:
      if (!isRow(rowNumber, {47, 49, 51})) return c.fail(RES_INVALID_VALUE, at.expressionRow);
      rowOk = true;
      break;
    default:
      return c.fail(RES_WRONG_KIND, at.kind);
  }
  // The subscript is not checked here. It is in range because every case above limits the row
  // number to 0 to 51.
  const Row& row = Y5SfcOperationParaTableV5[static_cast<std::size_t>(rowNumber)];
  if (!rowOk || row.row != rowNumber) return c.fail(RES_INVALID_VALUE, at.chartRow);

  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, at.family);
  if (!y5res::isY5Family(family)) return c.fail(RES_WRONG_CPU_FAMILY, at.notY5);

  // The element that owns the address: a logic element's step or transition.
  std::uint64_t element = object;
  // A comparison or expression has no place of its own in the sequence. Its address is found
  // through the step, transition or trigger that it belongs to.
  if (kind == OK_COMPARISON || kind == OK_BOOLEAN_EXPRESSION) {
    std::int32_t topoKind = 0;
    std::uint64_t r = srv_LEleTopoEleGet(c.t(), object, &element, &topoKind);
    if (errorId(r) == SRV_NO_TOPO_ELEMENT) return c.fail(RES_INVALID_VALUE, at.noTopo);
    if (failed(r)) return c.callee(r, at.topo);
  }
  const std::uint16_t elementKind = kindOf(element);
  // Still 0 unless the object was a chart or sequence, whose body the switch has already found.
  if (!body) {
    if (!isAnyOf(elementKind, {OK_STEP, OK_TRANSITION, OK_SEQ_TRIGGER, OK_SEQ}))
      return c.fail(RES_INVALID_VALUE, at.topoKind);
    std::uint64_t parent = 0;
    if (std::uint64_t w = parentOver(c, sequenceLink(elementKind), element, &parent, at.parentMissing, at.parentRead))
      return w;
    // The way up is either element, sequence, body or element, body. One more link is followed
    // only when the first parent is a sequence, and the result must be an SFC body in both cases.
    if (kindOf(parent) == OK_SEQ) {
      std::uint64_t outer = 0;
      if (std::uint64_t w = parentOver(c, LK_ELEMENT, parent, &outer, at.parentMissing2, at.parentRead2)) return w;
      parent = outer;
    } else if (kindOf(parent) != OK_SFC_BODY) {
      return c.fail(RES_INVALID_VALUE, at.parentKind);
    }
    if (kindOf(parent) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, at.notBody);
    body = parent;
  }

  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), body, &m, 0); failed(r)) return c.callee(r, at.mapping);
  // An unmapped body is no failure. The export has cleared the output, so the caller sees success
  // with kind 0.
  if (!m.mapped) return 0;  // no resource: kind 0

  // The element's own index: a transition's (also for the logic of one), a
  // step's; none for a trigger or sequence.
  std::int32_t index = -1;
  // The index is asked of the server only when some term uses it, so plain rows need no further
  // calls.
  const bool needsIndex = row.flag[0] || row.flag[1] || row.flag[2] || row.flag[3];
  if (needsIndex) {
    std::uint16_t n = 0;
    if (kind == OK_CHART || kind == OK_S_SEQ) {
      index = 0;
    } else if (elementKind == OK_TRANSITION) {
      if (std::uint64_t r = srv_TransitionIndexGet(c.t(), element, &n); failed(r)) return c.callee(r, at.transitionIndex);
      // This also serves the conditions of a transition, which are addressed by the transition's
      // index. For the conditions of a step the index stays at -1, and computeOffset refuses them.
      index = n;
    } else if (elementKind == OK_STEP && kind == OK_STEP) {
      if (std::uint64_t r = srv_StepIndexGet(c.t(), element, &n); failed(r)) return c.callee(r, at.stepIndex);
      index = n;
    } else if (elementKind == OK_SEQ_TRIGGER) {
      index = 0;
    }
  }
  // The counts cover the whole SFC body, as one data block holds the records here. The newer
  // computation counts per sequence instead.
  auto count = [&](int term, std::uint16_t* n) -> std::uint64_t {
    std::uint64_t r = term == 0 ? srv_StepsCount(c.t(), body, n) : srv_TransitionsCount(c.t(), body, n);
    if (failed(r)) return c.callee(r, term == 0 ? at.stepCount : at.transitionCount);
    return 0;
  };
  std::uint32_t offset = 0;
  if (std::uint64_t w = computeOffset(c, row, index, at.indexKind, at.term3, count, &offset)) return w;
  std::uint8_t bit = 0;
  // The object is passed, not the step or transition above it, because the line number and the
  // expression index belong to the logic element itself.
  if (std::uint64_t w = bitOf(c, row, object, lineRow(rowNumber) && kind == OK_COMPARISON,
                              expressionRow(rowNumber) && kind == OK_BOOLEAN_EXPRESSION, at.line, at.expression,
                              &offset, &bit))
    return w;
  // Without this check the conversion below would cut the offset to 16 bits and point to a wrong
  // place in the data block.
  if (offset > 0xFFFF) return c.fail(RES_INVALID_VALUE, kOffsetTooLargeAt);
  out->kind = 4;
  out->number = m.part.common.resourceNumber;
  out->dataType = row.dataType;
  out->length = row.length;
  out->offset = static_cast<std::uint16_t>(offset);
  out->bit = bit;
  return 0;
}

// ---- the newer computation ---------------------------------------------------------------

class Newer {
 public:
  // An instance of 0 means that none was given. The address then refers to the object's own SFC or
  // sequence.
  Newer(Call& c, std::uint64_t object, std::uint64_t instance, std::int32_t rowNumber, OutY5Resrc* out)
      : c_(c), object_(object), instance_(instance), rowNumber_(rowNumber), out_(out) {}

  // Validates the instance, the row and the CPU family, in that order, before the mode of the row
  // decides which way the address is found. A nonzero word means failure, 0 means that the output
  // is filled.
  std::uint64_t run() {
    if (instance_ != 0) {
      if (kindOf(instance_) != OK_BLOCK) return c_.fail(RES_INVALID_VALUE, 35);
      std::int32_t sfcKind = 0;
      if (std::uint64_t r = srv_SfcTypeGet(c_.t(), instance_, &sfcKind); failed(r)) return c_.callee(r, 33);
      if (sfcKind != kSfcInstance) return c_.fail(RES_INVALID_VALUE, 34);
    }
    kind_ = kindOf(object_);
    // Must come before the table lookup: it limits the row number to at most 109, the last entry
    // of the table.
    if (std::uint64_t w = checkRow()) return w;
    row_ = &Y5SfcOperationParaTable[static_cast<std::size_t>(rowNumber_)];
    if (row_->row != rowNumber_) return c_.fail(RES_INVALID_VALUE, 36);
    std::int32_t family = 0;
    if (std::uint64_t r = srv_CPUFamilyGet(c_.t(), object_, &family); failed(r)) return c_.callee(r, 43);
    if (!y5res::isY5Family(family)) return c_.fail(RES_WRONG_CPU_FAMILY, 44);
    if (row_->mode == 0) return serverMode();
    if (row_->mode == 1) return computedMode();
    return c_.fail(RES_INVALID_VALUE, 79);
  }

 private:
  // Says which rows a kind may ask for and gives each kind its own failure location. Rows 30 to 59
  // belong to steps, transitions, triggers and logic elements, so charts, blocks and sequences
  // cannot use them.
  std::uint64_t checkRow() {
    bool ok = false;
    std::uint16_t at = 42;
    switch (kind_) {
      case OK_CHART:
      case OK_BLOCK:
      case OK_SEQ: ok = within(rowNumber_, 0, 29) || within(rowNumber_, 60, 109); at = 36; break;
      // Row 22 is shared with the chart rows. The other step rows start at 30, and 39 is left out
      // because it is a gap in the table.
      case OK_STEP: ok = rowNumber_ == 22 || within(rowNumber_, 30, 38); at = 37; break;
      case OK_TRANSITION: ok = within(rowNumber_, 40, 45); at = 38; break;
      case OK_SEQ_TRIGGER: ok = isRow(rowNumber_, {52, 53}); at = 39; break;
      case OK_COMPARISON: ok = lineRow(rowNumber_); at = 40; break;
      case OK_BOOLEAN_EXPRESSION: ok = expressionRow(rowNumber_); at = 41; break;
      default: return c_.fail(RES_WRONG_KIND, 42);
    }
    return ok ? 0 : c_.fail(RES_INVALID_VALUE, at);
  }

  bool logic() const { return kind_ == OK_COMPARISON || kind_ == OK_BOOLEAN_EXPRESSION; }

  // A logic element's step, transition or trigger (or sequence).
  std::uint64_t topoOf(std::uint64_t* topo, std::uint16_t noneAt, std::uint16_t failAt) {
    // The answer for no such element is turned into an invalid value, and other failures are
    // passed on. The callers give their own locations, so both modes can be told apart in the
    // result.
    std::int32_t topoKind = 0;
    std::uint64_t r = srv_LEleTopoEleGet(c_.t(), object_, topo, &topoKind);
    if (errorId(r) == SRV_NO_TOPO_ELEMENT) return c_.fail(RES_INVALID_VALUE, noneAt);
    if (failed(r)) return c_.callee(r, failAt);
    return 0;
  }

  // Finds the SFC body or block that the server needs as its base and leaves the offset to the
  // server. An instance takes precedence over anything derived from the object.
  std::uint64_t serverMode() {
    std::uint64_t base = instance_;
    if (!base) {
      if (kind_ == OK_CHART) {
        if (std::uint64_t r = srv_ReplicationIdGet(c_.t(), object_, &base); failed(r)) return c_.callee(r, 45);
        if (kindOf(base) != OK_SFC_BODY) return c_.fail(RES_INVALID_VALUE, 46);
      } else if (kind_ == OK_BLOCK) {
        base = object_;
      } else {
        // A step, transition, trigger or sequence leads to its SFC directly; a logic element first
        // goes to the element it belongs to. The flag is kept because the two ways report
        // different locations.
        std::uint64_t topo = object_;
        const bool viaLogic = logic();
        if (viaLogic)
          if (std::uint64_t w = topoOf(&topo, 49, 50)) return w;
        std::uint64_t r = srv_TopoEleSfcGet(c_.t(), topo, &base);
        if (errorId(r) == SRV_NO_SFC_CONTAINER) return c_.fail(RES_INVALID_VALUE, viaLogic ? 51 : 47);
        if (failed(r)) return c_.callee(r, viaLogic ? 52 : 48);
      }
      // A given instance skips this check, since run has already made sure that it is a block.
      if (kindOf(base) != OK_SFC_BODY && kindOf(base) != OK_BLOCK) return c_.fail(RES_WRONG_KIND, 53);
    }
    std::uint16_t number = 0, offset = 0;
    std::int32_t dataType = 0;
    std::uint8_t length = 0, bit = 0;
    if (std::uint64_t r = srv_Y5SfcOperationParaOffsetGet(c_.t(), base, rowNumber_, &number, &dataType, &length,
                                                          &offset, &bit);
        failed(r))
      return c_.callee(r, 55);
    out_->kind = 4;
    out_->number = number;
    out_->dataType = dataType;
    out_->length = row_->length;
    out_->offset = offset;
    out_->bit = bit;
    return 0;
  }

  // Needs the sequence for three things: the counts, the data block number and the owner whose
  // stamp guards the cache. A chart or block names no single sequence and is therefore refused.
  std::uint64_t computedMode() {
    if (kind_ == OK_CHART || kind_ == OK_BLOCK) return c_.fail(RES_INVALID_VALUE, 61);
    // The sequence the element lies in.
    std::uint64_t element = object_;
    if (logic())
      if (std::uint64_t w = topoOf(&element, 56, 57)) return w;
    elementKind_ = kindOf(element);
    std::uint64_t sequence = element;
    // A sequence is used as it is. The other kinds are followed one link up, and the result must
    // be a sequence, whereas the older computation also accepts an SFC body there.
    if (elementKind_ != OK_SEQ) {
      if (!isAnyOf(elementKind_, {OK_STEP, OK_TRANSITION, OK_SEQ_TRIGGER})) return c_.fail(RES_INVALID_VALUE, 58);
      if (std::uint64_t w = parentOver(c_, sequenceLink(elementKind_), element, &sequence, 59, 60)) return w;
    }
    if (kindOf(sequence) != OK_SEQ) return c_.fail(RES_INVALID_VALUE, 78);

    // Its owner's time stamp decides whether cached counts still hold.
    std::uint64_t owner = 0;
    std::uint64_t r = tms_PcLinkParentGet(c_.t(), LK_ELEMENT, sequence, &owner);
    if (errorId(r) == kNoParent) return c_.fail(RES_INVALID_VALUE, 102);
    if (failed(r)) return c_.callee(r, 100);
    // The sequence may belong to an SFC type or to a chart's body. Both records carry a stamp but
    // at different offsets, so the owner's kind decides where it is read.
    const std::uint16_t ownerKind = kindOf(owner);
    if (ownerKind != OK_BLOCK_TYPE && ownerKind != OK_SFC_BODY) return c_.fail(RES_INVALID_VALUE, 102);
    const void* rec = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c_.t(), owner, &rec); failed(w)) return c_.callee(w, 101);
    const std::size_t stampAt = ownerKind == OK_BLOCK_TYPE ? rec::block_type::stamp.off : rec::sfc_body::stamp.off;
    // The stamp is six bytes long, and the record must reach to its end before it is copied.
    if (!recordHolds(owner, stampAt + 6)) return c_.fail(RES_DB_INCONSISTENT, 101);
    std::uint8_t stamp[6];
    std::memcpy(stamp, static_cast<const std::uint8_t*>(rec) + stampAt, sizeof stamp);
    SeqCounts counts{};
    if (std::uint64_t w = countsOf(sequence, stamp, &counts)) return w;

    std::uint16_t number = 0;
    if (std::uint64_t w = numberOf(sequence, &number)) return w;

    // Stays at -1 when the element has no index. That only matters if the row asks for one, in
    // which case computeOffset reports the failure.
    std::int32_t index = -1;
    const Row& row = *row_;
    if (row.flag[0] || row.flag[1] || row.flag[2] || row.flag[3]) {
      std::uint16_t n = 0;
      if (elementKind_ == OK_TRANSITION) {
        if (std::uint64_t x = srv_TransitionIndexGet(c_.t(), element, &n); failed(x)) return c_.callee(x, 69);
        index = n;
      } else if (elementKind_ == OK_STEP && !logic()) {
        if (std::uint64_t x = srv_StepIndexGet(c_.t(), element, &n); failed(x)) return c_.callee(x, 70);
        index = n;
      } else if (elementKind_ == OK_SEQ_TRIGGER) {
        // A trigger has no index of its own. For rows with an index term its conditions use
        // position 0.
        index = 0;
      }
    }
    // The counts were fetched before, from the cache or the server, so this cannot fail. The
    // return value is there to match what computeOffset expects.
    auto count = [&](int term, std::uint16_t* n) -> std::uint64_t {
      *n = term == 0 ? counts.steps : counts.transitions;
      return 0;
    };
    std::uint32_t offset = 0;
    // Row 43 with 5 steps and transition index 3 gives 35 + 6*5 + 2*3 = 71. The transition count
    // is not part of it, since that term takes the index.
    if (std::uint64_t w = computeOffset(c_, row, index, 71, 74, count, &offset)) return w;
    std::uint8_t bit = 0;
    if (std::uint64_t w = bitOf(c_, row, object_, lineRow(rowNumber_) && kind_ == OK_COMPARISON,
                                expressionRow(rowNumber_) && kind_ == OK_BOOLEAN_EXPRESSION, 76, 77, &offset, &bit))
      return w;
    if (offset > 0xFFFF) return c_.fail(RES_INVALID_VALUE, kOffsetTooLargeAt);
    out_->kind = 4;
    out_->number = number;
    out_->dataType = row.dataType;
    out_->length = row.length;
    out_->offset = static_cast<std::uint16_t>(offset);
    out_->bit = bit;
    return 0;
  }

  // The step and transition counts of a sequence: from the cache entry of the
  // transaction handle while it holds this sequence and stamp, else counted
  // and kept. A handle past the cache counts every time.
  std::uint64_t countsOf(std::uint64_t sequence, const std::uint8_t* stamp, SeqCounts* counts) {
    // The handle is compared with the cache size before it is used as a subscript. A null entry
    // means that nothing is looked up or stored.
    SeqCounts* entry = c_.t() < kCacheEntries ? &SfcSeqCountCache[c_.t()] : nullptr;
    // Both the sequence and the stamp must match. A transaction may ask for several sequences in
    // turn, and each new one replaces the entry.
    if (entry && entry->sequence == sequence && std::memcmp(entry->stamp, stamp, 6) == 0) {
      *counts = *entry;
      return 0;
    }
    if (entry) entry->sequence = 0;  // no stale counts after a failure below
    SeqCounts fresh{};
    if (std::uint64_t r = srv_StepsCount(c_.t(), sequence, &fresh.steps); failed(r)) return c_.callee(r, 103);
    if (std::uint64_t r = srv_TransitionsCount(c_.t(), sequence, &fresh.transitions); failed(r))
      return c_.callee(r, 104);
    // The entry is written only after both counts have succeeded, so it never holds one fresh and
    // one old count.
    std::memcpy(fresh.stamp, stamp, 6);
    fresh.sequence = sequence;
    if (entry) *entry = fresh;
    *counts = fresh;
    return 0;
  }

  // The data block of the sequence: its own, or, for an instance, the one
  // the instance holds for it.
  std::uint64_t numberOf(std::uint64_t sequence, std::uint16_t* number) {
    SrvMappingResults m{};
    if (!instance_) {
      // Without an instance the sequence must be mapped itself. Unlike in the older computation, a
      // missing mapping is a failure here.
      if (std::uint64_t r = srv_MappingResultsGet(c_.t(), sequence, &m, 0); failed(r)) return c_.callee(r, 62);
      if (!m.mapped) return c_.fail(RES_INVALID_VALUE, 63);
      *number = m.part.seq.dbNumber;
      return 0;
    }
    if (std::uint64_t r = srv_MappingResultsGet(c_.t(), instance_, &m, 0); failed(r)) return c_.callee(r, 64);
    if (!m.mapped) return c_.fail(RES_INVALID_VALUE, 67);
    const std::uint16_t count = m.part.instance.count;
    // With an empty list the number keeps the 0 that the caller set, and the computation goes on.
    if (count == 0) return 0;
    // The server lists at most SRV_MAPPING_LIST_MAX: a longer count cannot be
    // walked in full.
    if (count > SRV_MAPPING_LIST_MAX) return c_.fail(RES_DB_INCONSISTENT, 68);
    // The ids and the numbers are parallel lists: the block whose record names the sequence at
    // position j has its number at the same position. The first match ends the search.
    for (std::uint16_t j = 0; j < count; ++j) {
      const std::uint64_t db = m.part.instance.dbIds[j];
      const void* rec = nullptr;
      if (std::uint64_t r = tms_ObjectRead(c_.t(), db, &rec); failed(r)) return c_.callee(r, 65);
      if (!recordHolds(db, rec::y5_db::seqId.end())) return c_.fail(RES_DB_INCONSISTENT, 65);
      if (rec::y5_db::seqId.get(rec) == sequence) {
        *number = m.part.instance.dbNumbers[j];
        return 0;
      }
    }
    // The instance has data blocks, but none of them belongs to the sequence, so no address can be
    // given.
    return c_.fail(RES_INVALID_VALUE, 66);
  }

  Call& c_;
  std::uint64_t object_, instance_;
  std::int32_t rowNumber_;
  OutY5Resrc* out_;
  // The first is set in run before the row check needs it. The second is set only in the computed
  // mode, to the kind of the step, transition, trigger or sequence.
  std::uint16_t kind_ = 0, elementKind_ = 0;
  // Points into the static table and is valid only after checkRow has accepted the row number.
  const Row* row_ = nullptr;
};

// The major version digit of the object's data: the second character of its
// data-version text.
std::uint64_t majorVersion(Call& c, std::uint64_t object, char* major) {
  // The buffer is filled with zeros first, so the character taken from it is defined even if the
  // server writes a shorter text.
  char text[TMS_VERSION_TEXT] = {};
  if (std::uint64_t r = tms_DataVersionStringGet(c.t(), object, text); failed(r)) return c.callee(r, 2);
  *major = text[1];
  return 0;
}

// Common frame of the two SFC exports. The output is cleared before the call begins and again when
// the body fails, so a failed call never leaves part of an address behind.
template <typename Body>
std::uint64_t sfcExport(std::int32_t fid, OutY5Resrc* out, std::uint16_t t, Body body) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  // The body returns 0 for success and otherwise a word that is already recorded in the call,
  // which is handed back unchanged.
  if (std::uint64_t w = body(c)) {
    std::memset(out, 0, sizeof *out);
    return w;
  }
  return c.end(RES_OK, fid == kSfcResrc ? 31 : 80);
}

}  // namespace

extern "C" {

// Always uses the older table, whatever the data version of the object. It does not accept
// OK_S_SEQ or row 22 for a step.
TALVEX_API TvResult gl_Y5SfcResrcGet(TvObjectId object, int32_t row, OutY5Resrc* resource, TvTransaction t) {
  return sfcExport(kSfcResrc, resource, t,
                   [&](Call& c) -> std::uint64_t { return older(c, kOlderOwn, false, object, row, resource); });
}

// Chooses the computation by the object's data version. The instance matters only from version 6
// on, because the older computation does not take it.
TALVEX_API TvResult gl_Y5SfcResrcGetV6_0(TvObjectId object, TvObjectId instance, int32_t row, OutY5Resrc* resource,
                                         TvTransaction t) {
  return sfcExport(kSfcResrcV6, resource, t, [&](Call& c) -> std::uint64_t {
    char major = 0;
    if (std::uint64_t w = majorVersion(c, object, &major)) return w;
    // Characters are compared, so '5' goes to the older computation and '6' to '9' go to the
    // newer. The cast makes the comparison signed on every platform, and a character above 127
    // therefore counts as older.
    if (static_cast<signed char>(major) < '6') return older(c, kOlderV6, true, object, row, resource);
    return Newer(c, object, instance, row, resource).run();
  });
}

}  // extern "C"

}  // namespace talvex::gl::y5_sfc_resources
