// The IEC view's record readers on the program side: the interface variables
// of Jix and SFC charts, block instances with the chart that holds them, and
// the input, output, in-out and static variables of instances and the
// elements of structured variables, each into the caller's records.
#include <talvex/iec_reads.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/params/generic_para.h>
#include <morrin/params/para_info.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/block.h>

#include "gl_error.h"
#include "iec_readers.h"
#include "iec_steps.h"

namespace talvex::iec::program_readers {
namespace {

// Copies one stored variable or block instance into a plain record supplied by the caller. The
// exported functions are thin: they hand varRead a constant Plan, or blockRead a call id, and for
// variables the record type selects the fields at compile time. Both workers empty the caller's
// record first, open a Call, check the object's kind, copy fixed-offset fields and then fetch what
// other server calls supply, such as names found by climbing content links. Returns go through the
// Call. A failure part way leaves the fields already copied in place, so only the returned word
// tells whether a record is complete.
constexpr std::int32_t kJixInVarRead = 0x50230;
constexpr std::int32_t kJixOutVarRead = 0x50244;
constexpr std::int32_t kJixInOutVarRead = 0x5023A;
constexpr std::int32_t kFbRead = 0x50320;
constexpr std::int32_t kFunctionRead = 0x503E8;
constexpr std::int32_t kInVarRead = 0x50514;
constexpr std::int32_t kInVarRead2 = 0x50515;
constexpr std::int32_t kOutVarRead = 0x50528;
constexpr std::int32_t kInOutVarRead = 0x5051E;
constexpr std::int32_t kInOutVarRead2 = 0x5051F;
constexpr std::int32_t kStaticVarRead = 0x50532;
constexpr std::int32_t kVarElementRead = 0x50A8C;
constexpr std::int32_t kSfcInVarRead = 0x507E4;
constexpr std::int32_t kSfcOutVarRead = 0x507F8;
constexpr std::int32_t kSfcInOutVarRead = 0x507EE;
constexpr std::int32_t kSfcStaticVarRead = 0x50802;

namespace pa = rec::para_attributes;

// The server's parameter record as these readers use it.
constexpr rec::I32 kDynamic{64};
// These offsets address the buffer that srv_ParaGet fills, so SRV_PARA_ATTRIBUTES_SIZE has to
// cover the furthest one: kInfo3 starts at 884 and ends at 888.
constexpr rec::I32 kVisible{68};
constexpr rec::I32 kParamFlag{36};
constexpr rec::I32 kLinkFlag{40};
constexpr rec::I32 kMcFlag{44};
// Offset first, then width: the text covers bytes 220 to 475, and the comment starts at 477, one
// byte after the gap at 476.
constexpr rec::Text kParaText{220, 256};
constexpr rec::Text kComment{477, 80};
constexpr rec::Text kStoredValue{582, 256};
constexpr rec::I32 kInfo1{868};
constexpr rec::I32 kInfo2{872};
constexpr rec::I32 kInfo3{884};

// What a variable reader fills, by record.
struct Plan {
  // Besides identifying the call, this value is compared with kOutVarRead in varRead to move the
  // path locations.
  std::int32_t fid;
  std::int32_t iecKind;
  bool serverValue;  // valueText from srv_ParaValueGet (else the record's +582, or none)
  bool instance;     // the IecVar readers: their path record and other locations
  // Kept above the failure locations of the same reader: 40 where the path step ends at 36, 50
  // where it ends at 46.
  std::uint16_t okAt;
};

// The start every chart, SFC, static and element record shares.
template <typename Rec>
void startFields(const void* a, Rec* out, bool alwaysLength) {
  pa::name.get(a, out->name, sizeof out->name);
  kComment.get(a, out->comment, sizeof out->comment);
  out->dataTypeCode = pa::dataType.get(a);
  // This server keeps the STRING length in its first attribute word; the
  // parameter's position is at +8.
  std::int32_t length = pa::attrWord1.get(a);
  // For other type codes the length stays as the emptying in varRead left it. The cast keeps the
  // low 16 bits: a stored 254 stays 254, while 65546 (0x1000A) would become 10.
  if (alwaysLength || out->dataTypeCode == 64 || out->dataTypeCode == 42)
    out->length = static_cast<std::uint16_t>(length);
}

// Each record's own fields from the parameter record.
template <typename Rec>
void ownFields(const void* a, Rec* out) {
  // Each test asks at compile time whether the record type has a member of that name. A record
  // without it skips the copy, so one function serves all layouts, but a member spelled
  // differently would stay empty without any compile error.
  if constexpr (requires(Rec& x) { x.paramFlag; }) out->paramFlag = kParamFlag.get(a);
  if constexpr (requires(Rec& x) { x.linkFlag; }) out->linkFlag = kLinkFlag.get(a);
  if constexpr (requires(Rec& x) { x.visibleFlag; }) out->visibleFlag = kVisible.get(a);
  if constexpr (requires(Rec& x) { x.dynamicFlag; }) out->dynamicFlag = kDynamic.get(a);
  if constexpr (requires(Rec& x) { x.mcFlag; }) out->mcFlag = kMcFlag.get(a);
  if constexpr (requires(Rec& x) { x.paraText; }) kParaText.get(a, out->paraText, sizeof out->paraText);
  // paraInfo1 stands for the group: a record type that has it must also have paraInfo2 and
  // paraInfo3, or the template does not compile.
  if constexpr (requires(Rec& x) { x.paraInfo1; }) {
    out->paraInfo1 = kInfo1.get(a);
    out->paraInfo2 = kInfo2.get(a);
    out->paraInfo3 = kInfo3.get(a);
  }
}

// The name of an object into a field of width characters.
template <std::size_t N>
std::uint64_t nameInto(std::uint16_t t, std::uint64_t id, char (&field)[N]) {
  char name[SRV_OBJECT_NAME_SIZE] = {};
  // The field is written only after this succeeds, so on failure the caller's record keeps its
  // emptied name.
  if (std::uint64_t e = srv_ObjectNameGet(t, id, name); failed(e)) return e;
  rec::Text{0, N - 1}.get(name, field, N);
  return 0;
}

// Shared worker of the variable readers: the Plan carries what differs at run time, Rec what
// differs in layout. Failure locations rise with the steps (3 and 4 for the kind, 10 for the
// parameter record, 20 for the value, 30 or 40 onwards for the path), so a new step needs a number
// that fits this order.
template <typename Rec>
std::uint64_t varRead(const Plan& plan, std::uint64_t var, Rec* out, IecVarPath* path, std::uint16_t t) {
  Call c(plan.fid, t, TM_READ, Via::Store);
  // Emptied before the begun check, so a call that cannot start does not leave values from an
  // earlier read in the caller's records.
  if (out) *out = Rec{};
  if (path) *path = IecVarPath{};
  if (!c.begun()) return c.result();
  // Read once: only the IecVar readers pass a path record, and the path is
  // written below only for them.
  const bool instance = plan.instance;
  // Readers without a path pass nullptr for it, so a null path is refused only when the plan is
  // for an instance variable. This check is what allows step 4 to write through path untested.
  if (!out || (instance && !path)) return c.fail(RES_INVALID_VALUE, kNullAt);
  // 1. The IEC kind.
  std::int32_t kind = -1;
  // The calls below get c.t() and not t, because the Call may be working in a transaction of its
  // own.
  if (std::uint64_t e = srv_IecObjectTypeGet(c.t(), var, &kind); failed(e)) return c.callee(e, 3);
  if (kind != plan.iecKind) return c.fail(RES_WRONG_KIND, 4);
  // 2. The parameter record.
  alignas(8) unsigned char a[SRV_PARA_ATTRIBUTES_SIZE] = {};
  if (std::uint64_t e = srv_ParaGet(c.t(), var, a); failed(e)) return c.callee(e, 10);
  // The last argument is true for IecStaticVar alone, which therefore reports a length for every
  // type code. IecSfcStaticVar is a different type and follows the 64 and 42 rule. A record
  // without a name member gets just the comment here, with neither type code nor length.
  if constexpr (requires(Rec& x) { x.name; }) startFields(a, out, std::is_same_v<Rec, IecStaticVar>);
  else kComment.get(a, out->comment, sizeof out->comment);
  ownFields(a, out);
  // 3. The value text.
  if constexpr (requires(Rec& x) { x.valueText; }) {
    // The choice matters only for records that have valueText; for the others this whole step is
    // compiled out and serverValue has no effect.
    if (plan.serverValue) {
      char value[257] = {};
      if (std::uint64_t e = srv_ParaValueGet(c.t(), var, value); failed(e)) return c.callee(e, 20);
      rec::Text{0, 256}.get(value, out->valueText, sizeof out->valueText);
    } else {
      kStoredValue.get(a, out->valueText, sizeof out->valueText);
    }
  }
  // 4. Where an instance variable lies.
  if (instance) {
    // Moves the path failures of the output reader up by ten: 30, 31, 35 and 36 become 40, 41, 45
    // and 46, which is why its plan ends at 50.
    std::uint16_t shift = plan.fid == kOutVarRead ? 10 : 0;
    pa::name.get(a, path->varName, sizeof path->varName);
    std::uint64_t block = 0, body = 0;
    // Two steps up the content links: the variable's parent is the block, the block's parent is
    // the body whose name is reported as the chart. A missing parent at either step fails the
    // read.
    if (std::uint64_t e = tms_PcLinkParentGet(c.t(), LK_CONTENT, var, &block); failed(e))
      return c.callee(e, 30 + shift);
    if (std::uint64_t e = nameInto(c.t(), block, path->blockName); failed(e)) return c.callee(e, 31 + shift);
    if (std::uint64_t e = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &body); failed(e))
      return c.callee(e, 35 + shift);
    if (std::uint64_t e = nameInto(c.t(), body, path->chartName); failed(e)) return c.callee(e, 36 + shift);
  }
  return c.end(RES_OK, plan.okAt);
}

constexpr Plan kJixIn{kJixInVarRead, IOT_CHART_IN_VAR, true, false, 40};
// With serverValue false, a valueText member would be filled from the parameter record already
// read, without a further server call.
constexpr Plan kJixOut{kJixOutVarRead, IOT_CHART_OUT_VAR, false, false, 40};
constexpr Plan kJixInOut{kJixInOutVarRead, IOT_CHART_IN_OUT_VAR, true, false, 40};
constexpr Plan kIn{kInVarRead, IOT_IN_VAR, true, true, 40};
// Differs from kIn only in the call id; the additional fields of IecVar2 come from the member
// tests in ownFields.
constexpr Plan kIn2{kInVarRead2, IOT_IN_VAR, true, true, 40};
constexpr Plan kOut{kOutVarRead, IOT_OUT_VAR, true, true, 50};
constexpr Plan kInOut{kInOutVarRead, IOT_IN_OUT_VAR, true, true, 40};
constexpr Plan kInOut2{kInOutVarRead2, IOT_IN_OUT_VAR, true, true, 40};
constexpr Plan kStatic{kStaticVarRead, IOT_STATIC_VAR, false, false, 40};
constexpr Plan kElement{kVarElementRead, IOT_VAR_ELEMENT, true, false, 40};
constexpr Plan kSfcIn{kSfcInVarRead, IOT_SFC_IN_VAR, true, false, 40};
constexpr Plan kSfcOut{kSfcOutVarRead, IOT_SFC_OUT_VAR, false, false, 40};
constexpr Plan kSfcInOut{kSfcInOutVarRead, IOT_SFC_IN_OUT_VAR, true, false, 40};
constexpr Plan kSfcStatic{kSfcStaticVarRead, IOT_SFC_STATIC_VAR, false, false, 40};

// Serves function blocks and functions alike. The id decides how much of the record is emptied,
// whether mcFlag is read, and whether a failed record read is located at 5 or 10.
std::uint64_t blockRead(std::int32_t fid, std::uint64_t block, IecBlockDesc* out, IecChartName* chart,
                        std::uint16_t t) {
  bool fb = fid == kFbRead;
  Call c(fid, t, TM_READ, Via::Store);
  // The function reader keeps the caller's last four bytes (mcFlag).
  if (out) std::memset(out, 0, fb ? sizeof *out : offsetof(IecBlockDesc, mcFlag));
  if (chart) *chart = IecChartName{};
  if (!c.begun()) return c.result();
  if (!out || !chart) return c.fail(RES_INVALID_VALUE, kNullAt);
  // 1. The block's record.
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 3);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), block, &r); failed(e)) return c.callee(e, fb ? 5 : 10);
  // Must precede the field reads, which work on the raw record pointer. It vouches for the record
  // only up to the end of graphicType, so a field added below has to lie within that extent or the
  // bound must grow.
  if (!recordHolds(block, rec::block::graphicType.end())) return c.fail(RES_DB_INCONSISTENT, fb ? 5 : 10);
  rec::block::name.get(r, out->name, sizeof out->name);
  out->grafType = rec::block::graphicType.get(r);
  out->posX = rec::block::posX.get(r);
  out->posY = rec::block::posY.get(r);
  out->chartNumber = rec::block::chartNumber.get(r);
  // 2. Its "Y5_m_c".
  if (fb)
    if (std::uint64_t e = attrFlag(c.t(), block, "Y5_m_c", &out->mcFlag); failed(e)) return c.callee(e, 21);
  // 3. The comment.
  char comment[SRV_COMMENT_SIZE] = {};
  if (std::uint64_t e = srv_ObjectCommentGet(c.t(), block, comment); failed(e)) return c.callee(e, 10);
  rec::Text{0, 80}.get(comment, out->comment, sizeof out->comment);
  // 4. The pins of its generic parameter.
  std::uint64_t generic = 0;
  std::uint64_t e = srv_GenericParaIdGet(c.t(), block, &generic);
  if (!failed(e)) {
    unsigned char scratch[SRV_GENERIC_PARA_SCRATCH] = {};
    // Only the pin value is kept; scratch merely gives the server call its working room.
    if (e = srv_GenericParaGet(c.t(), generic, scratch, &out->genericParaValue); failed(e)) return c.callee(e, 15);
  } else if (errorId(e) != SRV_GENERIC_PARA_NONE) {
    // A block without a generic parameter is normal: SRV_GENERIC_PARA_NONE skips this branch and
    // genericParaValue stays 0 from the emptying. Any other failure ends the read.
    return c.callee(e, 16);
  }
  // 5. The chart that holds it.
  std::uint64_t body = 0;
  // Every block is expected to lie in a chart, so having no parent is a failure here, unlike the
  // lookup above.
  if (e = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &body); failed(e)) return c.callee(e, 20);
  if (e = nameInto(c.t(), body, chart->name); failed(e)) return c.callee(e, 21);
  return c.end(RES_OK, 30);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_JixInVarRead(TvObjectId var, IecJixVar* rec, TvTransaction t) {
  // The null path is accepted because the plan's instance member is false; switching that on
  // without passing a path would make every call fail.
  return varRead(kJixIn, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_JixOutVarRead(TvObjectId var, IecJixOutVar* rec, TvTransaction t) {
  return varRead(kJixOut, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_JixInOutVarRead(TvObjectId var, IecJixVar* rec, TvTransaction t) {
  return varRead(kJixInOut, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_FunctionBlockRead(TvObjectId block, IecBlockDesc* rec, IecChartName* chart, TvTransaction t) {
  // The id selects the branch inside blockRead, so these two wrappers must not swap their
  // constants even though their signatures match.
  return blockRead(kFbRead, block, rec, chart, t);
}
TALVEX_API TvResult iec_FunctionRead(TvObjectId block, IecBlockDesc* rec, IecChartName* chart, TvTransaction t) {
  return blockRead(kFunctionRead, block, rec, chart, t);
}
TALVEX_API TvResult iec_InVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t) {
  return varRead(kIn, var, rec, path, t);
}
TALVEX_API TvResult iec_InVarRead2(TvObjectId var, IecVar2* rec, IecVarPath* path, TvTransaction t) {
  return varRead(kIn2, var, rec, path, t);
}
TALVEX_API TvResult iec_OutVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t) {
  return varRead(kOut, var, rec, path, t);
}
TALVEX_API TvResult iec_InOutVarRead(TvObjectId var, IecVar* rec, IecVarPath* path, TvTransaction t) {
  return varRead(kInOut, var, rec, path, t);
}
TALVEX_API TvResult iec_InOutVarRead2(TvObjectId var, IecVar2* rec, IecVarPath* path, TvTransaction t) {
  return varRead(kInOut2, var, rec, path, t);
}
TALVEX_API TvResult iec_StaticVarRead(TvObjectId var, IecStaticVar* rec, TvTransaction t) {
  return varRead(kStatic, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_VarElementRead(TvObjectId var, IecVarElement* rec, TvTransaction t) {
  return varRead(kElement, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_SfcInVarRead(TvObjectId var, IecSfcVar* rec, TvTransaction t) {
  return varRead(kSfcIn, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_SfcOutVarRead(TvObjectId var, IecSfcOutVar* rec, TvTransaction t) {
  return varRead(kSfcOut, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_SfcInOutVarRead(TvObjectId var, IecSfcVar* rec, TvTransaction t) {
  return varRead(kSfcInOut, var, rec, nullptr, t);
}
TALVEX_API TvResult iec_SfcStaticVarRead(TvObjectId var, IecSfcStaticVar* rec, TvTransaction t) {
  return varRead(kSfcStatic, var, rec, nullptr, t);
}

}  // extern "C"

}  // namespace talvex::iec::program_readers
