// The block and chart steps shared by the readers of one chart object.
#include "jix_block_steps.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include <morrin.h>
#include <morrin/params/attr_texts.h>
#include <morrin/params/attr_texts_keys.h>
#include <morrin/blocks/invisible_links.h>
#include <morrin/blocks/walk_checks.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/jix_interface.h>
#include <records/property.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex::jix {

std::uint64_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  if (errorId(r) == SRV_ATTR_ABSENT) return 0;
  return r;
}

}  // namespace talvex::jix

namespace talvex::jix::block_steps {
namespace {
// An attribute's text read as a number, as srv_AttrGet reads it (strtol in
// base 10, cut to 32 bits); an absent attribute reads 0 (the callers test
// that before they call). A plain number (a sign and up to 18 digits, which
// cannot overflow) is read here; any other text, with its spaces, overflow
// and trailing characters, goes to strtol.
std::int32_t attrValue(const char* text) {
  const bool negative = text[0] == '-';
  const char* digits = text + (negative ? 1 : 0);
  std::int64_t value = 0;
  int n = 0;
  for (; n < 18 && digits[n] >= '0' && digits[n] <= '9'; ++n) value = value * 10 + (digits[n] - '0');
  if (n == 0 || digits[n] != '\0') return static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return static_cast<std::int32_t>(negative ? -value : value);
}

// A stored text into a field of an out record that is still cleared: its
// characters up to the first NUL (the whole width when there is none), the
// NUL and the padding being already there. The texts read here fill whole
// eight-byte words, and the field has room for the width and a NUL: the text
// is read a word at a time, its first NUL found with the usual bit trick
// (the lowest byte it marks is always a real zero) and the word cut there.
template <rec::Text T, std::size_t N>
void putText(const void* record, char (&field)[N]) {
  static_assert(T.width % 8 == 0 && T.width < N, "a whole number of words that fits with its NUL");
  static_assert(std::endian::native == std::endian::little, "the first character is the low byte");
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const char* text = T.raw(record);
  for (std::size_t i = 0; i < T.width; i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, text + i, 8);
    if (const std::uint64_t zeros = (w - kOnes) & ~w & kHighs) {
      // The bits below the first marked byte's own: the characters before it.
      w &= (zeros ^ (zeros - 1)) >> 8;
      std::memcpy(field + i, &w, 8);
      return;
    }
    std::memcpy(field + i, &w, 8);
  }
}

// A walk's step asks the server the forms of its checks that gather what
// they look at in one store call; the single-object readers ask the others.
// Both answer alike.
using InvisibleCheck = std::uint64_t (*)(std::uint16_t, std::uint64_t, std::int32_t*);
InvisibleCheck invisibleCheck(bool walk) {
  return walk ? srv_BlockInvisibleConnectionGet : srv_BlockInvisibleConnectionCheck;
}
using AttrTexts = std::uint64_t (*)(std::uint16_t, std::uint64_t, const char* const*, std::uint32_t,
                                    char (*)[SRV_ATTR_TEXT_SIZE], std::uint32_t*);
AttrTexts attrTexts(bool walk) { return walk ? srv_AttrTextsWalkGet : srv_AttrTextsGet; }
}  // namespace

namespace {
// The four geometry values of geometry(), kept inline for the block steps:
// the record's values serve where they all lie in 0..160, which most do.
[[gnu::always_inline]] inline std::uint64_t extent(std::uint16_t t, std::uint64_t object, const std::int32_t a[3],
                                                   const std::int32_t b[3], bool addC6, std::int16_t out[4]) {
  std::int32_t e[4] = {b[0] + b[2], b[1], a[0] + a[2], a[1]};
  bool outside = false;
  for (std::int32_t v : e) outside = outside || static_cast<std::int16_t>(v) < 0 || static_cast<std::int16_t>(v) > 160;
  if (outside) {
    std::uint16_t c[7] = {};
    if (std::uint64_t r = srv_BlockIoCount(t, object, c); failed(r)) return r;
    e[2] = c[1] + c[3];
    e[3] = c[2];
    e[0] = c[4] + (addC6 ? c[6] : 0);
    e[1] = c[5];
  }
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::int16_t>(e[i]);
  return 0;
}
}  // namespace
}  // namespace talvex::jix::block_steps

namespace talvex::jix {

std::uint64_t geometry(std::uint16_t t, std::uint64_t object, const std::int32_t a[3], const std::int32_t b[3],
                       bool addC6, std::int16_t out[4]) {
  using namespace block_steps;
  return extent(t, object, a, b, addC6, out);
}

std::uint64_t runSequenceElement(std::uint16_t t, std::uint64_t object, std::uint64_t* task, std::uint64_t* runGroup,
                                 std::uint64_t* element, RunSeq* out, const RunSeqLocs& locs, std::uint16_t* loc) {
  std::memset(out, 0, sizeof *out);
  *element = 0;
  std::uint8_t cursor[16] = {};
  std::uint64_t found = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_PROC_SEQ_ELEM, object, cursor, &found);
  if (errorId(r) == TMS_LINK_NONE) return 0;
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return *loc = locs.link, r;
  std::uint8_t record[SRV_TASK_ASSIGN_SIZE] = {};
  std::uint64_t other = 0;
  if (r = srv_ProcSeqElemTaskAssignGet(t, found, &other, runGroup, task, record); failed(r))
    return *loc = locs.assign, r;
  copyText(out->taskName, sizeof out->taskName, reinterpret_cast<const char*>(record), 22);
  copyText(out->groupName, sizeof out->groupName, reinterpret_cast<const char*>(record + 23), 22);
  std::memcpy(out->pos, record + 46, sizeof out->pos);
  *element = found;
  return 0;
}

std::uint64_t generationState(std::uint16_t t, std::uint64_t element, std::int32_t cpuFamily, std::int32_t* state,
                              bool* inconsistent, const RunSeqLocs& locs, std::uint16_t* loc) {
  *inconsistent = false;
  *state = 2;
  if (cpuFamily != CF_Y5) return 0;
  std::uint8_t mapping[SRV_MAPPING_RESULTS_SIZE] = {};
  std::uint64_t r = srv_MappingResultsGet(t, element, mapping, 0);
  if (failed(r)) return *loc = locs.mapping, r;
  std::int32_t first = 0;
  std::memcpy(&first, mapping, 4);
  if (first != 0) {
    std::memcpy(state, mapping + 16, 4);
    return 0;
  }
  std::uint16_t version = 0;
  char versionText[16] = {};
  if (r = srv_DataVersionGet(t, element, &version, versionText); failed(r)) return *loc = locs.version, r;
  if (version >= kDataVersionMapped) {
    *state = 0;
    *inconsistent = true;
    *loc = locs.inconsistent;
  }
  return 0;
}

std::uint64_t messageLink(std::uint16_t t, std::uint64_t block, std::int32_t* linked, bool* inconsistent) {
  *linked = 0;
  *inconsistent = false;
  std::uint8_t cursor[16] = {};
  std::uint64_t message = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_BLOCK_MESSAGE, block, cursor, &message);
  if (errorId(r) == TMS_LINK_LAST) *linked = 1;
  else if (errorId(r) == TMS_LINK_CHILD) *inconsistent = true;
  else if (errorId(r) != TMS_LINK_NONE) return r;
  return 0;
}

std::uint64_t blockGroup(std::uint16_t t, std::uint64_t block, char* field, std::size_t size) {
  char group[257] = {};
  std::uint64_t r = srv_AttrTextGet(t, block, "Y5_block_group", group, sizeof group);
  if (errorId(r) == 0) copyText(field, size, group, 24);
  else if (errorId(r) != SRV_ATTR_ABSENT) return r;
  return 0;
}

std::uint64_t linkedValue(std::uint16_t t, std::uint64_t linked, std::int32_t* value) {
  const void* record = nullptr;
  if (std::uint64_t r = recordRead(t, linked, 0, 8, &record); failed(r)) return r;
  std::memcpy(value, static_cast<const std::uint8_t*>(record) + 4, 4);
  return 0;
}

std::uint64_t blockSteps(std::uint16_t t, std::uint64_t block, const BlockLocs& locs, std::uint64_t* typeLink,
                         bool* hasAssignment, OutBlock* out, std::uint16_t* loc, std::uint32_t* ownCode,
                         const void* record, bool* runElements, std::uint64_t walkBody, TmsChildFacts* facts) {
  using namespace block_steps;
  const bool walk = walkBody != 0;
  namespace bl = rec::block;
  namespace bt = rec::block_type;
  const void* b = record;
  std::uint64_t r = 0;
  if (!b && (r = recordRead(t, block, OK_BLOCK, bl::kSize, &b), failed(r))) return *loc = locs.record, r;

  // The server pads a text with its fill character; with fill 0 over a
  // zeroed buffer that leaves it as it is, which a walk's step passes over
  // (its out is still cleared: the texts go there directly).
  if (walk) {
    putText<bl::name>(b, out->name);
  } else {
    char name[23] = {};
    bl::name.get(b, name, 17);
    if (r = srv_Expand(name, 0, 23), failed(r)) return *loc = locs.name, r;
    std::memcpy(out->name, name, sizeof out->name);
  }
  *hasAssignment = bl::assignment.raw(b)[0] != '\0';
  if (walk) {
    putText<bl::comment>(b, out->comment);
  } else {
    char comment[257] = {};
    bl::comment.get(b, comment, 81);
    if (r = srv_Expand(comment, 0, 257), failed(r)) return *loc = locs.comment, r;
    std::memcpy(out->comment, comment, sizeof out->comment);
  }
  out->kind = 1;
  out->posUndefined = bl::posUndefined.get(b);
  out->posX = static_cast<std::int16_t>(bl::posX.get(b));
  out->posY = static_cast<std::int16_t>(bl::posY.get(b));
  out->chartNumber = static_cast<std::int16_t>(bl::chartNumber.get(b));
  out->blockClass = bl::instanceClass.get(b);
  out->graphicType = bl::graphicType.get(b);
  out->blockFlagA = bl::flagA.get(b);
  out->blockFlagB = bl::flagB.get(b);
  out->bodyWord = bl::overlapPos.get(b);
  out->isChart = 0;

  if (bl::paraTypeLen1.get(b) != 0) {
    out->paraTypeLen1 = bl::paraTypeLen1.get(b);
    out->paraTypeLen2 = bl::paraTypeLen2.get(b);
  } else if (r = srv_ParaTypeLenGet(t, block, &out->paraTypeLen1, &out->paraTypeLen2); failed(r)) {
    return *loc = locs.paraLen, r;
  }

  // The block's attributes in one server call: three numbers (an absent one
  // reads 0) and the group text (an absent one leaves the field empty).
  static const char* const kBlockAttrs[] = {"Y5_m_c", "Y5_mes", "Y5_read_back", "Y5_block_group"};
  char texts[4][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  // The walk's store step counted the block's attribute keys and, with the
  // block type's record, the type's: the server takes those answers.
  const bool keyFacts = facts && facts->kind == OK_BLOCK;
  r = keyFacts ? srv_AttrTextsWalkKeysGet(t, block, kBlockAttrs, 4, texts, &present, facts->keysWord, facts->keys)
               : attrTexts(walk)(t, block, kBlockAttrs, 4, texts, &present);
  if (failed(r)) return *loc = locs.mc, r;
  out->mc = present & 1 ? attrValue(texts[0]) : 0;
  out->mes = present & 2 ? attrValue(texts[1]) : 0;
  out->readBackValue = present & 4 ? attrValue(texts[2]) : 0;

  bool several = false;
  if (facts) {
    if (failed(facts->countWord)) return *loc = locs.message, facts->countWord;
    out->messageLinked = facts->count == 1;
    several = facts->count > 1;
  } else if (walk) {
    // The count of the message list tells none, one or several at once.
    std::uint32_t messages = 0;
    if (r = tms_PcLinkCount(t, LK_BLOCK_MESSAGE, block, &messages); failed(r)) return *loc = locs.message, r;
    out->messageLinked = messages == 1;
    several = messages > 1;
  } else if (r = messageLink(t, block, &out->messageLinked, &several); failed(r)) {
    return *loc = locs.message, r;
  }
  if (several) return *ownCode = RES_INVALID_VALUE, *loc = locs.messageMany, 0;
  if (present & 8) std::memcpy(out->blockGroup, texts[3], strnlen(texts[3], 24));

  std::uint64_t type = bl::blockTypeId.get(b);
  const void* tr = nullptr;
  const bool typeFacts = facts && facts->refWord == 0 && facts->refRecord && facts->ref == type;
  if (typeFacts) tr = facts->refRecord;
  else if (r = recordRead(t, type, OK_BLOCK_TYPE, bt::kSize, &tr); failed(r)) return *loc = locs.typeRecord, r;
  putText<bt::name>(tr, out->typeName);
  if (bt::typeClass.get(tr) == 1) out->kind = 6;
  out->typeFlagA = bt::flagA.get(tr);
  out->typeFlagB = bt::flagB.get(tr);
  out->typeFlagC = bt::flagC.get(tr);
  out->typeFlagD = bt::flagD.get(tr);
  static const char* const kTypeAttrs[] = {"m_cBlock", "Y5_read_back"};
  // The type's key count is taken here, where the server would count them;
  // its word goes to the server with the count.
  if (keyFacts && typeFacts && (facts->late & TMS_FACT_LATE_REF_KEYS))
    tms_ChildFactTake(facts, TMS_FACT_LATE_REF_KEYS);
  r = keyFacts && typeFacts
          ? srv_AttrTextsWalkKeysGet(t, type, kTypeAttrs, 2, texts, &present, facts->refKeysWord, facts->refKeys)
          : attrTexts(walk)(t, type, kTypeAttrs, 2, texts, &present);
  if (failed(r)) return *loc = locs.mcBlock, r;
  out->mcBlock = present & 1 ? attrValue(texts[0]) : 0;
  if ((present & 2) && (std::strcmp(texts[1], "false") == 0 || std::strcmp(texts[1], "FALSE") == 0)) {
    out->readBack = 0;
    out->readBackValue = 0;
  } else {
    out->readBack = 1;
  }
  *typeLink = bt::linkedId.get(tr);
  if (out->comment[0] == '\0') putText<bt::comment>(tr, out->comment);

  // Breakpoints hang at the block's run-sequence elements: for a caller that
  // asks whether there are any (a walk, which then passes over the block's
  // run-sequence step too), a block without any has none, which one look at
  // its element list tells.
  bool elements = true;
  if (runElements) {
    // The walk's facts hold the look's answer: 0 for elements, else its word
    // (a look left to this step is taken here).
    if (facts && (facts->late & TMS_FACT_LATE_CHECK)) r = tms_ChildFactTake(facts, TMS_FACT_LATE_CHECK);
    else r = facts ? (facts->checkWord ? facts->checkWord : facts->hasChildren ? 0 : TMS_LINK_NONE)
                   : tms_PcLinkChildCheck(t, LK_PROC_SEQ_ELEM, block);
    // The take and the facts answer "none" as TMS_LINK_NONE itself, whose id
    // needs no asking.
    elements = r != TMS_LINK_NONE && errorId(r) != TMS_LINK_NONE;
    if (elements && failed(r)) return *loc = locs.breakpoints, r;
    *runElements = elements;
  }
  if (!elements) out->breakpointCount = 0;
  else if (r = srv_BlockBreakPointsCount(t, block, &out->breakpointCount); failed(r))
    return *loc = locs.breakpoints, r;
  if (*typeLink) {
    if (r = linkedValue(t, *typeLink, &out->typeLinkValue); failed(r)) return *loc = locs.linked, r;
    out->typeLinkPresent = 1;
  }
  if (walk) {
    // The fail-safe behaviour of a block is its body's: a walk knows the body
    // (the block's parent) and reads its byte as the server would.
    const void* body = facts && facts->parentWord == 0 ? facts->parentRecord : nullptr;
    if (!body && (r = recordRead(t, walkBody, OK_JIX_BODY, rec::jix_body::kSize, &body), failed(r)))
      return *loc = locs.fBehaviour, r;
    out->fBehaviour = rec::jix_body::behaviour.get(body);
  } else if (r = srv_FBehaviourCheck(t, block, &out->fBehaviour); failed(r)) {
    return *loc = locs.fBehaviour, r;
  }
  // The walk's store step gathered what the block's parameters are linked
  // to (where it all fit): the server reads only the connections' records.
  if (facts && (facts->late & TMS_FACT_LATE_LINKS)) {
    tms_ChildFactTake(facts, TMS_FACT_LATE_LINKS);
    r = srv_BlockInvisibleConnectionLinksGet(t, facts->kind, &out->invisibleConnection, facts->linksWord, facts->links,
                                             facts->linkCount);
  } else {
    r = invisibleCheck(walk)(t, block, &out->invisibleConnection);
  }
  if (failed(r)) return *loc = locs.invisible, r;
  const std::int32_t a[3] = {bl::geomA1.get(b), bl::geomA2.get(b), bl::geomA3.get(b)};
  const std::int32_t g[3] = {bl::geomB1.get(b), bl::geomB2.get(b), 0};
  std::int16_t e[4] = {};
  if (r = extent(t, block, a, g, true, e); failed(r)) return *loc = locs.geometry, r;
  out->ioExtent1 = e[0];
  out->ioExtent2 = e[1];
  out->ioExtent3 = e[2];
  out->ioExtent4 = e[3];
  return 0;
}

std::uint64_t chartSteps(std::uint16_t t, std::uint64_t body, std::uint64_t chart, const ChartLocs& locs,
                         bool* hasAssignment, OutBlock* out, std::uint16_t* loc, const void* record, bool walk) {
  using namespace block_steps;
  namespace jb = rec::jix_body;
  namespace ji = rec::jix_interface;
  const void* b = record;
  std::uint64_t r = 0;
  if (!b && (r = recordRead(t, body, OK_JIX_BODY, jb::kSize, &b), failed(r))) return *loc = locs.record, r;
  jb::name.get(b, out->name, sizeof out->name);
  *hasAssignment = jb::assignment.raw(b)[0] != '\0';
  out->kind = 3;
  out->posX = static_cast<std::int16_t>(jb::posX.get(b));
  out->posY = static_cast<std::int16_t>(jb::posY.get(b));
  out->chartNumber = static_cast<std::int16_t>(jb::chartNumber.get(b));
  out->blockClass = 0;
  out->graphicType = jb::graphicType.get(b) ? jb::graphicType.get(b) : 2;
  out->isChart = 1;
  out->bodyWord = jb::overlapPos.get(b);
  if (r = attrNumber(t, body, "Y5_m_c", &out->mc); failed(r)) return *loc = locs.mc, r;
  // A body's fail-safe behaviour is its own byte: a walk has its record.
  if (walk) out->fBehaviour = jb::behaviour.get(b);
  else if (r = srv_FBehaviourCheck(t, body, &out->fBehaviour); failed(r)) return *loc = locs.fBehaviour, r;

  std::int32_t a[3] = {};
  std::int32_t g[3] = {};
  if (std::uint64_t interface = jb::interfaceId.get(b)) {
    const void* i = nullptr;
    if (r = recordRead(t, interface, 0, ji::kSize, &i); failed(r)) return *loc = locs.interface, r;
    a[0] = ji::geomA1.get(i);
    a[1] = ji::geomA2.get(i);
    a[2] = ji::geomA3.get(i);
    g[0] = ji::geomB1.get(i);
    g[1] = ji::geomB2.get(i);
    g[2] = ji::geomB3.get(i);
    if (ji::paraTypeLen1.get(i) != 0) {
      out->paraTypeLen1 = ji::paraTypeLen1.get(i);
      out->paraTypeLen2 = ji::paraTypeLen2.get(i);
    } else if (r = srv_ParaTypeLenGet(t, interface, &out->paraTypeLen1, &out->paraTypeLen2); failed(r)) {
      return *loc = locs.paraLen, r;
    }
  }
  if (std::uint64_t property = jb::propertyId.get(b)) {
    const void* p = nullptr;
    if (r = recordRead(t, property, 0, rec::property::kSize, &p); failed(r)) return *loc = locs.property, r;
    if (rec::property::text.raw(p)[0] != '\0') rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  if (r = invisibleCheck(walk)(t, body, &out->invisibleConnection); failed(r))
    return *loc = locs.invisible, r;
  std::int16_t e[4] = {};
  if (r = geometry(t, body, a, g, true, e); failed(r)) return *loc = locs.geometry, r;
  out->ioExtent1 = e[0];
  out->ioExtent2 = e[1];
  out->ioExtent3 = e[2];
  out->ioExtent4 = e[3];

  const void* c = nullptr;
  if (r = recordRead(t, chart, OK_CHART, rec::chart::kSize, &c); failed(r)) return *loc = locs.chartRecord, r;
  out->posUndefined = rec::chart::posUndefined.get(c);
  return 0;
}

}  // namespace talvex::jix
