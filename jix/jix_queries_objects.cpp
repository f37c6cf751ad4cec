// Single chart objects as the editor reads them: one block, nested chart or
// SFC chart as an OutBlock, any chart object as an OutJixObject, and the
// assigned parameter the server reports for an object.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/jix_interface.h>
#include <records/property.h>
#include <records/sfc_body.h>
#include <records/text_block.h>

#include <morrin/control/assigned.h>
#include <morrin/core/varstring.h>

#include "gl_error.h"
#include "jix_block_steps.h"
#include "jix_readers.h"

namespace talvex::jix::queries_objects {
namespace {

using jix::isAnyOf;
using jix::kindOf;

// The record's documented offsets; the text buffer is a native pointer, so the
// union behind the head starts 4 bytes later and the text part's fields after
// the pointer move by 8.
static_assert(offsetof(OutJixObject, assigned) == 16);
// The union behind the head starts at 24 instead of the documented 20, so each object field sits
// at its documented offset plus 4: typeName is documented at 24 and lands on 28. A field added or
// resized in the middle of the record stops the build here instead of shifting what callers read.
static_assert(offsetof(OutJixObject, part.object.blockClass) == 20 + 4);
static_assert(offsetof(OutJixObject, part.object.typeName) == 24 + 4);
static_assert(offsetof(OutJixObject, part.object.typeFlagA) == 52 + 4);
static_assert(offsetof(OutJixObject, part.object.name) == 64 + 4);
static_assert(offsetof(OutJixObject, part.object.ioExtent1) == 88 + 4);
static_assert(offsetof(OutJixObject, part.object.typeFlagD) == 96 + 4);
static_assert(offsetof(OutJixObject, part.object.comment) == 108 + 4);
static_assert(offsetof(OutJixObject, part.object.graphicType) == 368 + 4);
static_assert(offsetof(OutJixObject, part.object.breakpointCount) == 372 + 4);
static_assert(offsetof(OutJixObject, part.object.runTaskName) == 376 + 4);
static_assert(offsetof(OutJixObject, part.object.runPos1) == 422 + 4);
static_assert(offsetof(OutJixObject, part.object.typeLinkPresent) == 432 + 4);
static_assert(offsetof(OutJixObject, part.object.blockGroup) == 468 + 4);
static_assert(offsetof(OutJixObject, part.object.mappingState) == 500 + 4);
static_assert(offsetof(OutJixObject, part.text.textBuffer) == 20 + 4);
// textBuffer occupies bytes 24 to 31, so textCapacity lands on 32; from here on the text fields
// carry the shift of 8 where the object fields carry 4.
static_assert(offsetof(OutJixObject, part.text.textCapacity) == 24 + 8);
static_assert(offsetof(OutJixObject, part.text.textValue1) == 26 + 8);
static_assert(offsetof(OutJixObject, part.text.textByte) == 30 + 8);
static_assert(offsetof(OutJixObject, part.text.textBytes) == 31 + 8);
static_assert(offsetof(OutJixObject, part.text.textValue3) == 82 + 8);
// The total size is part of the layout too: jixObjectGet clears sizeof *out bytes in the caller's
// record, so both sides must agree on 512.
static_assert(sizeof(OutJixObject) == 512);

// Each value is handed to Call by the function behind the matching entry point.
constexpr std::int32_t kBlockGet = 0x100CA;
constexpr std::int32_t kJixObjectGet = 0x101F4;
constexpr std::int32_t kAssignedParaGet = 0x10640;

// The run-sequence fields of OutBlock and OutJixObject.
template <class Out>
void copyRunSeq(const jix::RunSeq& rs, Out* out) {
  // The size comes from the destination array, so the whole fixed field is copied and the RunSeq
  // array must be at least as long. The generation state is not copied here because the two
  // records name it differently: blockGet stores it in generationState, objectBlock in
  // mappingState.
  std::memcpy(out->runTaskName, rs.taskName, sizeof out->runTaskName);
  std::memcpy(out->runGroupName, rs.groupName, sizeof out->runGroupName);
  out->runPos1 = rs.pos[0];
  out->runPos2 = rs.pos[1];
  out->runPos3 = rs.pos[2];
  out->runPos4 = rs.pos[3];
  out->runPos5 = rs.pos[4];
}

// Whether a control object or an assigned object is tied to the object: 0 and
// 166 say yes, 70 and 66189 no; other answers are failures.
std::uint64_t assignedCheck(std::uint16_t t, std::uint64_t object, std::int32_t* assigned) {
  *assigned = 0;
  // The cursor starts zeroed for MODE_FIRST and is not used for a second request: one hit is
  // enough to answer the question, so neither the cursor nor the id is read afterwards.
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  std::uint64_t r =
      srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, object, srv_SelectAssignedObjectsAndCtrlObjects, cursor, &id, 1);
  // A RES_LAST_ITEM answer still counts as a hit. The comparison uses errorId(r), but an
  // unexpected answer is returned as the full r so that the caller can report it unchanged.
  if (isAnyOf(errorId(r), {0, RES_LAST_ITEM})) *assigned = 1;
  else if (!isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) return r;
  return 0;
}

// The run sequence of a block with its generation state and (when assigned is
// given) whether an object is assigned to it, as the single-object readers
// report it. A failure's location goes to loc; a
// mapped data version without mapping results sets *inconsistent.
struct BlockRunLocs {
  // Locations for the steps inside the run sequence helpers. The three fields below serve the
  // calls that blockRun makes itself, which lets two entry points share the code and still report
  // their own numbers.
  jix::RunSeqLocs run;
  std::uint16_t relatedCpu, family, assigned;
};
std::uint64_t blockRun(std::uint16_t t, std::uint64_t block, const BlockRunLocs& locs, std::uint64_t* runGroup,
                       jix::RunSeq* rs, std::int32_t* assigned, bool* inconsistent, std::uint16_t* loc) {
  *inconsistent = false;
  std::uint64_t task = 0;
  std::uint64_t element = 0;
  std::uint64_t r = jix::runSequenceElement(t, block, &task, runGroup, &element, rs, locs.run, loc);
  // A block without a run sequence element is no failure: r is a success here, and the function
  // stops before the CPU and generation steps. *assigned is then left as the caller set it, which
  // is 0 in blockGet because the record was cleared.
  if (failed(r) || !element) return r;
  std::uint64_t cpu = 0;
  // The comma expression stores the location first and then returns r. The same form is used for
  // the family and assignment steps below.
  if (r = srv_RelatedCpuIdGet(t, block, &cpu); failed(r)) return *loc = locs.relatedCpu, r;
  std::int32_t family = 0;
  if (r = srv_CPUFamilyGet(t, cpu, &family); failed(r)) return *loc = locs.family, r;
  // The CPU family read above is an input of this step, so the order CPU, family, generation state
  // has to stay.
  if (r = jix::generationState(t, element, family, &rs->generationState, inconsistent, locs.run, loc); failed(r))
    return r;
  // An inconsistent state returns 0, not an error, so callers must test the flag after testing the
  // result. A null assigned skips the check; objectBlock passes null because jixObjectGet asks for
  // the assignment itself.
  if (*inconsistent || !assigned) return 0;
  if (r = assignedCheck(t, block, assigned); failed(r)) return *loc = locs.assigned, r;
  return 0;
}

// ---- jix_BlockGet -------------------------------------------------------------

constexpr jix::BlockLocs kBlockLocs{20, 20, 20, 24, 21, 22, 23, 30, 31, 32, 35, 36, 38, 40, 60, 115, 117, 119};
// The inner braces fill the run sequence locations, then come relatedCpu, family and assigned. A
// failing srv_CPUFamilyGet is therefore reported at 47 by jix_BlockGet, and at 23 by
// jix_JixObjectGet through kObjectRunLocs.
constexpr BlockRunLocs kBlockRunLocs{{52, 45, 48, 49, 50}, 46, 47, 51};
constexpr jix::ChartLocs kChartLocs{80, 81, 115, 82, 86, 120, 117, 119, 110};

// Fills the record for a chart whose body is an SFC body. It relies on blockGet having cleared out
// and *runGroup, and it ends the call itself, so blockGet returns its result directly. Name,
// interface and comment are reached through the body record, while the posUndefined flag comes
// from the chart record.
std::uint64_t sfcChart(Call& c, std::uint64_t chart, std::uint64_t body, std::uint64_t* runGroup, OutBlock* out) {
  namespace sb = rec::sfc_body;
  namespace bt = rec::block_type;
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), body, OK_SFC_BODY, sb::kSize, &b); failed(r)) return c.callee(r, 100);
  out->kind = 4;
  sb::name.get(b, out->name, sizeof out->name);
  out->isChart = 1;
  out->typeFlagD = 1;
  out->graphicType = 2;
  std::int32_t a[3] = {};
  std::int32_t g[3] = {};
  // Without an interface the arrays a and g stay zero and are still passed to geometry below; the
  // two parameter type lengths stay 0 as well.
  if (std::uint64_t interface = sb::interfaceId.get(b)) {
    const void* i = nullptr;
    if (std::uint64_t r = recordRead(c.t(), interface, 0, bt::kSize, &i); failed(r)) return c.callee(r, 102);
    a[0] = bt::visibleInputs.get(i);
    a[1] = bt::visibleOutputs.get(i);
    a[2] = bt::visibleInOuts.get(i);
    g[0] = bt::inputs.get(i);
    g[1] = bt::outputs.get(i);
    g[2] = bt::inOuts.get(i);
    // A nonzero first length means both lengths are taken from the record. Otherwise the server is
    // asked for them, which costs another call that can fail.
    if (bt::paraTypeLen1.get(i) != 0) {
      out->paraTypeLen1 = bt::paraTypeLen1.get(i);
      out->paraTypeLen2 = bt::paraTypeLen2.get(i);
    } else if (std::uint64_t r = srv_ParaTypeLenGet(c.t(), interface, &out->paraTypeLen1, &out->paraTypeLen2);
               failed(r)) {
      return c.callee(r, 106);
    }
  }
  std::uint64_t task = 0;
  std::uint64_t element = 0;
  jix::RunSeq rs;
  std::uint16_t loc = 0;
  // Only the run sequence is fetched for an SFC chart. Generation state and assignment are not
  // asked for, so those fields of out keep the zeros written by blockGet.
  if (std::uint64_t r = jix::runSequenceElement(c.t(), body, &task, runGroup, &element, &rs, {109, 108, 0, 0, 0}, &loc);
      failed(r))
    return c.callee(r, loc);
  copyRunSeq(rs, out);

  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, rec::chart::kSize, &cr); failed(r)) return c.callee(r, 110);
  out->posUndefined = rec::chart::posUndefined.get(cr);
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), body, &out->fBehaviour); failed(r)) return c.callee(r, 115);
  if (std::uint64_t r = srv_BlockInvisibleConnectionCheck(c.t(), body, &out->invisibleConnection); failed(r))
    return c.callee(r, 117);
  std::int16_t e[4] = {};
  if (std::uint64_t r = jix::geometry(c.t(), body, a, g, true, e); failed(r)) return c.callee(r, 119);
  out->ioExtent1 = e[0];
  out->ioExtent2 = e[1];
  out->ioExtent3 = e[2];
  out->ioExtent4 = e[3];
  if (std::uint64_t property = sb::propertyId.get(b)) {
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), property, 0, rec::property::kSize, &p); failed(r)) return c.callee(r, 120);
    // An empty property text is skipped, which leaves the cleared comment field as it is.
    if (rec::property::text.raw(p)[0] != '\0') rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  return c.end(RES_OK, 130);
}

// Chooses the path by the kind of the object. A chart is resolved to its body first and goes to
// sfcChart or chartSteps; a block goes through blockSteps and then blockRun, which adds the run
// sequence and the assignment. Other kinds are refused with RES_WRONG_KIND.
std::uint64_t blockGet(std::uint64_t object, std::uint64_t* runGroup, std::uint64_t* typeLink, OutBlock* out,
                       std::uint16_t t) {
  Call c(kBlockGet, t, TM_READ_LIGHT, Via::Server);
  // If the call could not begin, the outputs have not been touched, not even cleared. After this
  // point the steps use c.t() and no longer the t that was passed in.
  if (!c.begun()) return c.result();
  if (!runGroup || !typeLink || !out) return c.fail(RES_INVALID_VALUE, 3);
  // Clearing comes before the steps because many of them set a field only when there is something
  // to report, so 0 stands for absent. A later failure can leave the record partly filled.
  std::memset(out, 0, sizeof *out);
  *runGroup = 0;
  *typeLink = 0;

  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 10);
    std::uint16_t bodyKind = kindOf(body);
    if (bodyKind == OK_SFC_BODY) return sfcChart(c, object, body, runGroup, out);
    // A chart with some other kind of body is reported as success with the cleared record, so kind
    // 0 is what the caller sees for it.
    if (bodyKind != OK_JIX_BODY) return c.end(RES_OK, 130);
    bool hasAssignment = false;
    std::uint16_t loc = 0;
    if (std::uint64_t r = jix::chartSteps(c.t(), body, object, kChartLocs, &hasAssignment, out, &loc); failed(r))
      return c.callee(r, loc);
    return c.end(RES_OK, 130);
  }
  if (kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 12);

  bool hasAssignment = false;
  std::uint16_t loc = 0;
  std::uint32_t own = 0;
  // Two kinds of failure come back: own holds an error that is reported through c.fail, r the
  // result of a failed call that goes through c.callee. own is tested first, and both use the
  // location in loc.
  std::uint64_t r = jix::blockSteps(c.t(), object, kBlockLocs, typeLink, &hasAssignment, out, &loc, &own);
  if (own) return c.fail(own, loc);
  if (failed(r)) return c.callee(r, loc);
  const void* b = nullptr;
  if (r = recordRead(c.t(), object, OK_BLOCK, rec::block::kSize, &b); failed(r)) return c.callee(r, 20);
  // The stored flag is inverted: a stored 0 is reported as 1 and any other value as 0. objectBlock
  // does the same.
  out->blockFlagC = rec::block::flagC.get(b) == 0 ? 1 : 0;

  jix::RunSeq rs;
  bool inconsistent = false;
  if (r = blockRun(c.t(), object, kBlockRunLocs, runGroup, &rs, &out->assigned, &inconsistent, &loc); failed(r))
    return c.callee(r, loc);
  // blockRun returned success in this case, so the error has to be raised here; no run sequence
  // field has been copied to out yet.
  if (inconsistent) return c.fail(RES_DB_INCONSISTENT, loc);
  copyRunSeq(rs, out);
  out->generationState = rs.generationState;
  return c.end(RES_OK, 130);
}

// ---- jix_JixObjectGet ---------------------------------------------------------

constexpr BlockRunLocs kObjectRunLocs{{25, 21, 24, 100, 101}, 22, 23, 0};

// A template because the type of the union's object part is deduced from the pointer the caller
// passes. The order of e is the order in which geometry delivers the four extents.
template <class Part>
void setExtents(const std::int16_t e[4], Part* p) {
  p->ioExtent1 = e[0];
  p->ioExtent2 = e[1];
  p->ioExtent3 = e[2];
  p->ioExtent4 = e[3];
}

// Fills the object part for a block. On success it returns 0 without ending the call, since
// jixObjectGet still has the assignment to ask for; on failure it returns the finished result of
// c.fail or c.callee. The block's own record is read first, then its type, and the run sequence
// and type link follow.
std::uint64_t objectBlock(Call& c, std::uint64_t block, std::uint64_t* runGroup, std::uint64_t* typeLink,
                          OutJixObject* out) {
  namespace bl = rec::block;
  namespace bt = rec::block_type;
  auto* p = &out->part.object;
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, bl::kSize, &b); failed(r)) return c.callee(r, 5);
  out->kind = 1;
  out->posUndefined = bl::posUndefined.get(b);
  out->posX = bl::posX.get(b);
  out->posY = bl::posY.get(b);
  out->overlapPosition = bl::overlapPos.get(b);
  // At most 17 bytes are taken from the record, then srv_Expand works on the field in place with
  // 22 as its last argument. The layout checks leave 24 bytes between name (68) and ioExtent1
  // (92). The comment is handled the same way with 81 and 256.
  bl::name.get(b, p->name, 17);
  if (std::uint64_t r = srv_Expand(p->name, 0, 22); failed(r)) return c.callee(r, 5);
  bl::comment.get(b, p->comment, 81);
  if (std::uint64_t r = srv_Expand(p->comment, 0, 256); failed(r)) return c.callee(r, 5);
  p->blockClass = bl::instanceClass.get(b);
  // The geometry inputs are copied into local arrays, so the geometry call further down no longer
  // depends on the record pointer b. Blocks supply only two values for g; the third is fixed at 0.
  const std::int32_t a[3] = {bl::geomA1.get(b), bl::geomA2.get(b), bl::geomA3.get(b)};
  const std::int32_t g[3] = {bl::geomB1.get(b), bl::geomB2.get(b), 0};
  p->graphicType = bl::graphicType.get(b);
  p->blockFlagA = bl::flagA.get(b);
  p->blockFlagB = bl::flagB.get(b);
  p->blockFlagC = bl::flagC.get(b) == 0 ? 1 : 0;
  std::uint8_t len1 = bl::paraTypeLen1.get(b);
  std::uint8_t len2 = bl::paraTypeLen2.get(b);

  if (std::uint64_t r = jix::attrNumber(c.t(), block, "Y5_m_c", &p->mc); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = jix::attrNumber(c.t(), block, "Y5_mes", &p->mes); failed(r)) return c.callee(r, 11);
  // Both lengths must be nonzero to be used. With 24 and 0, for example, neither is copied and the
  // server supplies the pair.
  if (len1 != 0 && len2 != 0) {
    p->paraTypeLen1 = len1;
    p->paraTypeLen2 = len2;
  } else if (std::uint64_t r = srv_ParaTypeLenGet(c.t(), block, &p->paraTypeLen1, &p->paraTypeLen2); failed(r)) {
    return c.callee(r, 12);
  }
  if (std::uint64_t r = jix::blockGroup(c.t(), block, p->blockGroup, sizeof p->blockGroup); failed(r))
    return c.callee(r, 13);
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, bl::kSize, &b); failed(r)) return c.callee(r, 14);
  const void* tr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), bl::blockTypeId.get(b), OK_BLOCK_TYPE, bt::kSize, &tr); failed(r))
    return c.callee(r, 15);
  // A block whose type has class 1 changes from kind 1, set above, to kind 6. It is still
  // described by the object part of the union.
  if (bt::typeClass.get(tr) == 1) {
    out->kind = 6;
    p->sfcTypeBlock = 1;
  }
  bt::name.get(tr, p->typeName, sizeof p->typeName);
  p->typeFlagA = bt::flagA.get(tr);
  p->typeFlagB = bt::flagB.get(tr);
  p->typeFlagC = bt::flagC.get(tr);
  p->typeFlagD = bt::flagD.get(tr);
  if (std::uint64_t r = jix::attrNumber(c.t(), bl::blockTypeId.get(b), "m_cBlock", &p->mcBlock); failed(r))
    return c.callee(r, 16);
  *typeLink = bt::linkedId.get(tr);
  // The block's own comment wins; the type's comment is used only when the first one is empty.
  // This must stay after the block comment has been read and expanded.
  if (p->comment[0] == '\0') bt::comment.get(tr, p->comment, 81);
  std::int16_t e[4] = {};
  if (std::uint64_t r = jix::geometry(c.t(), block, a, g, false, e); failed(r)) return c.callee(r, 17);
  setExtents(e, p);
  bool several = false;
  if (std::uint64_t r = jix::messageLink(c.t(), block, &p->messageLinked, &several); failed(r))
    return c.callee(r, 19);
  // The call itself succeeded, so more than one message link is raised as an error of this
  // function, with its own location 18 next to 19 for a failed call.
  if (several) return c.fail(RES_INVALID_VALUE, 18);
  if (std::uint64_t r = srv_BlockBreakPointsCount(c.t(), block, &p->breakpointCount); failed(r))
    return c.callee(r, 20);
  jix::RunSeq rs;
  bool inconsistent = false;
  std::uint16_t loc = 0;
  // With null for assigned, blockRun leaves the assignment out, which is why the last entry of
  // kObjectRunLocs can be 0.
  if (std::uint64_t r = blockRun(c.t(), block, kObjectRunLocs, runGroup, &rs, nullptr, &inconsistent, &loc); failed(r))
    return c.callee(r, loc);
  if (inconsistent) return c.fail(RES_DB_INCONSISTENT, loc);
  copyRunSeq(rs, p);
  p->mappingState = rs.generationState;
  // typeLinkPresent lets the caller tell a linked value of 0 from a type without a link: in the
  // latter case both fields stay 0.
  if (*typeLink) {
    if (std::uint64_t r = jix::linkedValue(c.t(), *typeLink, &p->typeLinkValue); failed(r)) return c.callee(r, 26);
    p->typeLinkPresent = 1;
  }
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), block, &p->fBehaviour); failed(r)) return c.callee(r, 30);
  if (std::uint64_t r = srv_BlockInvisibleConnectionCheck(c.t(), block, &p->invisibleConnection); failed(r))
    return c.callee(r, 31);
  return 0;
}

// A nested Jix chart; *body gets its body (the object the assignment is asked
// for). Any other chart is no chart object: RES_WRONG_KIND.
std::uint64_t objectChart(Call& c, std::uint64_t chart, std::uint64_t* body, OutJixObject* out) {
  namespace jb = rec::jix_body;
  namespace ji = rec::jix_interface;
  auto* p = &out->part.object;
  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, rec::chart::kSize, &cr); failed(r)) return c.callee(r, 40);
  // The position is put together from two records: this flag comes from the chart, the coordinates
  // and the overlap position from the body read below.
  out->posUndefined = rec::chart::posUndefined.get(cr);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return c.callee(r, 42);
  // An SFC chart ends here too, although blockGet accepts one. The location 81 is the same that
  // jixObjectGet uses for an unsupported object kind, so the two cases look alike to the caller.
  if (kindOf(*body) != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, 81);
  out->kind = 3;
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), *body, OK_JIX_BODY, jb::kSize, &b); failed(r)) return c.callee(r, 43);
  out->posX = jb::posX.get(b);
  out->posY = jb::posY.get(b);
  out->overlapPosition = jb::overlapPos.get(b);
  jb::name.get(b, p->name, sizeof p->name);
  if (std::uint64_t r = srv_Expand(p->name, 0, 22); failed(r)) return c.callee(r, 43);
  p->graphicType = 2;
  std::int32_t a[3] = {};
  std::int32_t g[3] = {};
  // As with SFC charts, a missing interface leaves a, g and the parameter type lengths at zero,
  // and the extents are still computed from them.
  if (std::uint64_t interface = jb::interfaceId.get(b)) {
    const void* i = nullptr;
    if (std::uint64_t r = recordRead(c.t(), interface, 0, ji::kSize, &i); failed(r)) return c.callee(r, 44);
    a[0] = ji::geomA1.get(i);
    a[1] = ji::geomA2.get(i);
    a[2] = ji::geomA3.get(i);
    g[0] = ji::geomB1.get(i);
    g[1] = ji::geomB2.get(i);
    g[2] = ji::geomB3.get(i);
    if (ji::paraTypeLen1.get(i) != 0 && ji::paraTypeLen2.get(i) != 0) {
      p->paraTypeLen1 = ji::paraTypeLen1.get(i);
      p->paraTypeLen2 = ji::paraTypeLen2.get(i);
    } else if (std::uint64_t r = srv_ParaTypeLenGet(c.t(), interface, &p->paraTypeLen1, &p->paraTypeLen2);
               failed(r)) {
      return c.callee(r, 50);
    }
  }
  if (std::uint64_t property = jb::propertyId.get(b)) {
    const void* pr = nullptr;
    if (std::uint64_t r = recordRead(c.t(), property, 0, rec::property::kSize, &pr); failed(r)) return c.callee(r, 52);
    rec::property::text.get(pr, p->comment, sizeof p->comment);
  }
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), *body, &p->fBehaviour); failed(r)) return c.callee(r, 59);
  if (std::uint64_t r = srv_BlockInvisibleConnectionCheck(c.t(), *body, &p->invisibleConnection); failed(r))
    return c.callee(r, 60);
  std::int16_t e[4] = {};
  if (std::uint64_t r = jix::geometry(c.t(), *body, a, g, false, e); failed(r)) return c.callee(r, 61);
  setExtents(e, p);
  return 0;
}

// Fills the text part of the union. The fixed fields are always set, while the full text goes to
// the caller's buffer only if one was given; like the other two helpers it returns 0 and leaves
// ending the call to jixObjectGet.
std::uint64_t objectText(Call& c, std::uint64_t textBlock, OutJixObject* out) {
  namespace tb = rec::text_block;
  auto* p = &out->part.text;
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), textBlock, OK_TEXT_BLOCK, tb::kSize, &b); failed(r)) return c.callee(r, 70);
  out->kind = 2;
  out->posUndefined = tb::posUndefined.get(b);
  out->posX = tb::posX.get(b);
  out->posY = tb::posY.get(b);
  out->overlapPosition = tb::overlapPos.get(b);
  p->textValue1 = tb::value1.get(b);
  p->textValue2 = tb::value2.get(b);
  p->textByte = tb::textByte.get(b);
  p->textValue3 = tb::value3.get(b);
  // Copied as raw bytes over the full width of the field, without looking for a terminator. By the
  // layout checks the field can span at most 51 bytes, from 39 up to textValue3 at 90.
  std::memcpy(p->textBytes, tb::text.raw(b), sizeof p->textBytes);
  std::uint16_t length = tb::textLength.get(b);
  // A null buffer, a capacity of 0 or an empty text skips the read and is not an error.
  if (length != 0 && p->textBuffer && p->textCapacity != 0) {
    // The smaller of the two limits the read: a text of 300 with a capacity of 128 asks for 128, a
    // text of 40 asks for 40. The shortening is not signalled by the result.
    std::uint32_t count = length < p->textCapacity ? length : p->textCapacity;
    if (std::uint64_t r = srv_VarStringGet(c.t(), textBlock, count, p->textBuffer); failed(r)) return c.callee(r, 72);
  }
  return 0;
}

// Serves blocks, nested Jix charts and text blocks with one record. The record is input as well as
// output: for a text block the caller sets textBuffer and textCapacity before the call.
std::uint64_t jixObjectGet(std::uint64_t object, std::uint64_t* runGroup, std::uint64_t* typeLink, OutJixObject* out,
                           std::uint16_t t) {
  Call c(kJixObjectGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!runGroup || !typeLink || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(object);
  // Both values must be saved before the memset below, which would otherwise wipe the caller's
  // buffer pointer and capacity.
  char* textBuffer = out->part.text.textBuffer;
  std::uint16_t textCapacity = out->part.text.textCapacity;
  std::memset(out, 0, sizeof *out);
  // Restored for text blocks only, because the union shares these bytes with the object part. For
  // a block the pointer at 24 to 31 would show up in blockClass (24) and the start of typeName
  // (28).
  if (kind == OK_TEXT_BLOCK) {
    out->part.text.textBuffer = textBuffer;
    out->part.text.textCapacity = textCapacity;
  }
  *runGroup = 0;
  *typeLink = 0;

  // The assignment is asked for the object itself, except for a chart, where objectChart replaces
  // this id with that of the chart's body.
  std::uint64_t asked = object;
  std::uint64_t r = 0;
  switch (kind) {
    case OK_BLOCK:
      r = objectBlock(c, object, runGroup, typeLink, out);
      break;
    case OK_CHART:
      r = objectChart(c, object, &asked, out);
      break;
    case OK_TEXT_BLOCK:
      r = objectText(c, object, out);
      break;
    default:
      return c.fail(RES_WRONG_KIND, 81);
  }
  // The helpers have already passed their failure through c.fail or c.callee with a location, so r
  // is returned as it is and not wrapped again.
  if (failed(r)) return r;
  if (r = assignedCheck(c.t(), asked, &out->assigned); failed(r)) return c.callee(r, 91);
  return c.end(RES_OK, 101);
}

// ---- jix_AssignedParaGet ------------------------------------------------------

std::uint64_t assignedParaGet(std::uint64_t object, std::uint64_t* assigned, std::uint16_t t) {
  Call c(kAssignedParaGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!assigned) return c.fail(RES_INVALID_VALUE, 3);
  std::uint64_t r = srv_AssignedParaGet(c.t(), object, assigned);
  // Having nothing assigned is a regular answer: the call is ended normally, but SRV_ASSIGNED_NONE
  // is still returned as the result. Callers must check for it before using *assigned, which this
  // function does not clear itself.
  if (isAnyOf(errorId(r), {0, SRV_ASSIGNED_NONE})) return c.end(errorId(r), 10);
  return c.callee(r, 11);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_BlockGet(TvObjectId object, TvObjectId* runGroup, TvObjectId* typeLink, OutBlock* block,
                                 TvTransaction t) {
  // The Serial object lives until the function returns, so the whole of blockGet, including the
  // end of its Call, runs within its lifetime. The other two entry points follow the same pattern,
  // and new ones should create it before calling in.
  const talvex::Serial serial;
  return blockGet(object, runGroup, typeLink, block, t);
}

TALVEX_API TvResult jix_JixObjectGet(TvObjectId object, TvObjectId* runGroup, TvObjectId* typeLink,
                                     OutJixObject* record, TvTransaction t) {
  const talvex::Serial serial;
  return jixObjectGet(object, runGroup, typeLink, record, t);
}

TALVEX_API TvResult jix_AssignedParaGet(TvObjectId object, TvObjectId* assigned, TvTransaction t) {
  const talvex::Serial serial;
  return assignedParaGet(object, assigned, t);
}

}  // extern "C"

}  // namespace talvex::jix::queries_objects
