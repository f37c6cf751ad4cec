// Values read back from the controller written into parameters (the upload
// with its load bookkeeping), the resources of a task's or runtime group's
// first run, and whether the parameters of an object changed.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include <morrin.h>
#include <morrin/core/names.h>
#include <morrin/params/para_info.h>
#include <morrin/params/parawrite.h>
#include <morrin/params/values.h>
#include <morrin/generation/writeback.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/block.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/y5_fc.h>

#include "dots_representative.h"
#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gen::upload {
namespace {

using gen::isChild;

// Writes values read back from the controller into parameters, and answers two questions about
// first runs and parameter changes. Both uploads first resolve the parameter to its root, the
// passed-on root and that one's type, then compare the padded current and new values, set the
// value, load the mapping, count the upload and update the time stamp. A value is set before its
// mapping is loaded, and the program's mapping object is opened last. The two differ in what they
// refuse: V5_3 reports a parameter that cannot be set as a failure, the other mostly ends quietly
// with success.
constexpr std::int32_t kParaUpload = 0x2044c, kParaUploadV53 = 0x2044d, kFirstRunResources = 0x20a35,
                       kParaChanges = 0x20a34;

constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::size_t kValueSize = 256;  // the caller's value text

constexpr std::uint32_t kNotSettable = SRV_VALUE_NOT_SETTABLE, kUnchanged = SRV_VALUE_UNCHANGED;

// Both uploads apply this list to whole parameters only; an element of a structure is not tested
// against it.
bool noUpload(std::uint16_t dataType) {
  for (std::uint16_t code : {82, 35, 34, 42, 43, 58})
    if (dataType == code) return true;
  return false;
}

// Locations of a value conversion's answers: the named codes, then any other
// failure.
struct ConvertAt {
  // A 0 in noNotation or tooLong means that answer has no location of its own here; it is then
  // passed on as a failure of the called function at other.
  std::uint16_t badValue, outOfRange, noNotation, tooLong, other;  // 0x100CE, 0x10258, 0x1000D, 0x10259
};

// Returns 0 to go on. With {12, 13, 14, 0, 15}, RES_OUT_OF_RANGE is recorded at 14, while 0x10259
// finds a 0 and is passed on at 15. An answer that is no failure also lets the caller go on.
std::uint64_t converted(Call& c, std::uint64_t r, const ConvertAt& at) {
  switch (errorId(r)) {
    case 0: return 0;
    case RES_VALUE_SYNTAX: return c.fail(RES_VALUE_SYNTAX, at.badValue);
    case RES_TEXT_TOO_LONG: return c.fail(RES_TEXT_TOO_LONG, at.outOfRange);
    case RES_OUT_OF_RANGE: return at.noNotation ? c.fail(RES_OUT_OF_RANGE, at.noNotation) : c.callee(r, at.other);
    case 0x10259: return at.tooLong ? c.fail(0x10259, at.tooLong) : c.callee(r, at.other);
    default: return failed(r) ? c.callee(r, at.other) : 0;
  }
}

// The caller's value: at most 256 bytes up to its terminator, in a copy that
// is converted to the stored notation and padded to its full width.
struct Value {
  // One byte more than the longest value, zero-filled, so the text stays terminated even when all
  // 256 bytes are used.
  char text[kValueSize + 1] = {};
};
std::uint64_t callerValue(Call& c, std::uint64_t object, const char* value, Value* out, const ConvertAt& at) {
  // A longer value is cut, not refused: of 300 bytes the first 256 are kept.
  std::memcpy(out->text, value, strnlen(value, kValueSize));
  if (std::uint64_t w = converted(c, srv_ValueToIecConvert(c.t(), object, 4, out->text, nullptr), at)) return w;
  // Later comparisons cover all 256 bytes. Without the same padding on both sides, equal values
  // could differ in what follows their text.
  srv_Expand(out->text, 0, kValueSize);
  return 0;
}

// The current value padded the same way.
void pad(char* text) { srv_Expand(text, 0, kValueSize); }

// The CPU's mapping object is opened for change: the upload touched the
// program's generation state.
std::uint64_t touchProgramMapping(Call& c, std::uint64_t root, std::uint16_t noneAt, std::uint16_t lookupAt,
                                  std::uint16_t mappingAt, std::uint16_t openAt) {
  std::uint64_t program = 0, cpu = 0;
  // The way leads from the root parameter to its program, then to the program's CPU and to the
  // mapping object of that CPU. A parameter outside any program is reported as a wrong kind.
  std::uint64_t r = dots_RepresentativeIdGet(c.t(), root, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, noneAt);
  if (failed(r)) return c.callee(r, lookupAt);
  if (std::uint64_t w = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(w)) return c.callee(w, lookupAt);
  SrvMappingResults m;
  if (std::uint64_t w = srv_MappingResultsGet(c.t(), cpu, &m, 0); failed(w)) return c.callee(w, mappingAt);
  // Nothing is written through p; opening the object for writing is the whole step.
  void* p = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), m.mappedObjectId, &p); failed(w)) return c.callee(w, openAt);
  return 0;
}

// Counts an upload in a parameter's stored record (wrapping at 256).
std::uint64_t countUpload(Call& c, std::uint64_t para, std::uint16_t at) {
  void* p = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), para, &p); failed(w)) return c.callee(w, at);
  // The kind and the length of the record are checked before the field is touched, so a record too
  // short for the counter is reported instead of being overrun.
  if (kindOf(para) != OK_PARA || !recordHolds(para, rec::para::changeCount.end())) return c.fail(RES_DB_INCONSISTENT, at);
  rec::para::changeCount.set(p, static_cast<std::uint8_t>(rec::para::changeCount.get(p) + 1));
  return 0;
}

// Filled in three steps: prepare sets para, root and owner, passedOn sets passed and its record,
// passedType sets the type. passedType reads passedRecord, so the order is fixed. For a whole
// parameter the value is read and set at passed, while the mapping, the upload count and the time
// stamp belong to root.
struct Upload {
  std::uint64_t para = 0, root = 0, owner = 0, passed = 0;
  const void* passedRecord = nullptr;
  const void* type = nullptr;
};

// The steps both uploads share up to the parameter type of the passed-on
// root: the parameter, its root, the passed-on root and that one's type.
struct SharedAt {
  std::uint16_t root, passed, readPassed, readType;
};
std::uint64_t prepare(Call& c, std::uint64_t para, Upload* u, const SharedAt& at) {
  const std::uint16_t t = c.t();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  u->para = para;
  // The root is the parameter that a structure element belongs to. Both uploads compare it with
  // para: equal means a whole parameter, different means a single element.
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(t, para, &u->root, &u->owner); failed(r))
    return c.callee(r, at.root);
  return 0;
}
std::uint64_t passedOn(Call& c, Upload* u, const SharedAt& at) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, u->root, &u->passed); failed(r))
    return c.callee(r, at.passed);
  if (std::uint64_t r = recordRead(t, u->passed, OK_PARA, rec::para::paraTypeId.end(), &u->passedRecord); failed(r))
    return c.callee(r, at.readPassed);
  return 0;
}
std::uint64_t passedType(Call& c, Upload* u, const SharedAt& at) {
  // The length asked for has to cover every field of the type read later: direction, data type and
  // the parameter flag.
  if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(u->passedRecord), OK_PARA_TYPE,
                                   rec::para_type::dataType.end() + 1, &u->type);
      failed(r))
    return c.callee(r, at.readType);
  return 0;
}

// The current value of a root: the passed-on root's own value when it holds
// one, else its type's default.
std::uint64_t currentRootValue(Call& c, const Upload& u, char* text, std::uint16_t ownAt, std::uint16_t typeAt) {
  // Bit 0x02 tells that the passed-on root holds a value of its own. It also selects the failure
  // location, so a failed read shows which of the two objects was asked.
  const bool own = rec::para::flags.get(u.passedRecord) & 0x02;
  std::uint64_t object = own ? u.passed : rec::para::paraTypeId.get(u.passedRecord);
  if (std::uint64_t r = srv_ValueGet(c.t(), object, text, 0, 0); failed(r)) return c.callee(r, own ? ownAt : typeAt);
  // The buffer must hold 256 bytes and a terminator, because the padding fills the full width.
  pad(text);
  return 0;
}

// An upload can go through only when the parameter is mapped, the mapping object exists and the
// number at byte 24 is not 1. The number is copied out bytewise, so its alignment does not matter.
bool usable(const SrvMappingResults& m) {
  std::int32_t at24 = 0;
  std::memcpy(&at24, reinterpret_cast<const std::uint8_t*>(&m) + 24, 4);
  return m.mapped != 0 && m.mappedObjectId != 0 && at24 != 1;
}
std::int32_t at24(const SrvMappingResults& m) {
  std::int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&m) + 24, 4);
  return v;
}

// Keeps two facts apart: written, the stored value changed, and loaded, the mapping was loaded.
// Either one updates the time stamp and opens the program's mapping object, but the caller gets
// changed = 1 only for a written value.
std::uint64_t uploadV53(Call& c, std::uint64_t para, const char* value, std::int32_t* changed,
                        std::uint64_t* passedRoot) {
  const std::uint16_t t = c.t();
  *changed = 0;
  bool written = false, loaded = false;
  Upload u;
  const SharedAt shared{3, 4, 5, 6};
  if (std::uint64_t w = prepare(c, para, &u, shared)) return w;
  if (std::uint64_t w = passedOn(c, &u, shared)) return w;
  *passedRoot = u.passed;
  // By now passedRoot is set, so the caller has it even with this failure.
  if (rec::para::flags.get(u.passedRecord) & 0x04) return c.fail(kNotSettable, 43);
  if (std::uint64_t w = passedType(c, &u, shared)) return w;
  const std::uint8_t io = rec::para_type::direction.get(u.type);
  std::uint64_t target = 0;  // the parameter whose time stamp follows a change
  // Parameters of any other direction pass through to the end: success, nothing changed.
  if (io == 1 || io == 3) {
    std::int32_t access = 0;
    if (std::uint64_t r = srv_VarSfcAccessCheck(t, para, &access); failed(r)) return c.callee(r, 7);
    if (access == 2 || access == 3) return c.fail(kNotSettable, 8);
    if (u.root == para) {
      std::int32_t family = 0;
      if (std::uint64_t r = srv_CPUFamilyGet(t, para, &family); failed(r)) return c.callee(r, 100);
      const bool family3 = family == CF_Y5_B;
      const std::uint16_t code = rec::para_type::dataType.get(u.type);
      // The CF_Y5_B family also takes parameters whose flag is 0. The excluded data types stay
      // excluded for every family.
      const bool takes = (rec::para_type::paraFlag.get(u.type) != 0 || family3) && !noUpload(code);
      if (takes) {
        char current[kValueSize + 1] = {};
        if (std::uint64_t w = currentRootValue(c, u, current, 10, 11)) return w;
        Value v;
        if (std::uint64_t w = callerValue(c, u.passed, value, &v, {12, 13, 14, 0, 15})) return w;
        SrvMappingResults m;
        if (std::uint64_t r = srv_MappingResultsGet(t, u.root, &m, 0); failed(r)) return c.callee(r, 16);
        if (usable(m)) {
          if (std::memcmp(current, v.text, kValueSize) != 0) {
            std::uint64_t source = 0;
            std::int32_t type = 0;
            // A parameter fed by another source takes its value from there, so the uploaded one is
            // not set. Its mapping can still be loaded below.
            std::uint64_t r = srv_ConnectingSourceGet(t, u.root, &source, &type);
            if (errorId(r) == SRV_NO_CONNECTION) source = 0;
            else if (failed(r)) return c.callee(r, 17);
            if (source == 0 || source == u.root) {
              // The value goes to the passed-on root, where the current one was read. For the
              // CF_Y5_B family the service gets a 1 as its last but one argument.
              r = srv_ValueSet(t, 0, u.passed, v.text, nullptr, 0, family3 ? 1 : 0, nullptr);
              if (errorId(r) == kNotSettable || errorId(r) == kUnchanged)
                return c.fail(RES_INVALID_VALUE, 24);
              if (failed(r)) return c.callee(r, 25);
              // The conversion back serves as a check: the text is not read again, but a failure
              // ends the upload before it is counted.
              if (std::uint64_t w = converted(c, srv_ValueFromIecConvert(t, u.passed, 4, v.text), {18, 19, 21, 20, 22}))
                return w;
              if (std::uint64_t w = countUpload(c, u.root, 23)) return w;
              written = true;
            }
          }
          // With 2 at byte 24 and an unchanged value nothing needs loading. A written value always
          // does, and so does any other state even when the value stayed the same.
          if (at24(m) != 2 || written) {
            if (std::uint64_t r = srv_MappingLoad(t, m.mappedObjectId, 0, 0); failed(r)) return c.callee(r, 26);
            loaded = true;
          }
          target = u.root;
        }
      }
      // Both flags can be set only in the branch that also sets target, so the time stamp never
      // goes to id 0.
      if (written || loaded) {
        *changed = 1;
        if (std::uint64_t r = srv_TimestampUpdate(t, target, 0, 0); failed(r)) return c.callee(r, 27);
      }
    } else {
      // An element of a structure is read, set, mapped and counted on the parameter itself, not on
      // the passed-on root.
      char current[kValueSize + 1] = {};
      if (std::uint64_t r = srv_ParaValueGet(t, para, current); failed(r)) return c.callee(r, 28);
      pad(current);
      Value v;
      if (std::uint64_t w = callerValue(c, para, value, &v, {29, 30, 31, 0, 32})) return w;
      SrvMappingResults m;
      if (std::uint64_t r = srv_MappingResultsGet(t, para, &m, 0); failed(r)) return c.callee(r, 33);
      if (usable(m)) {
        if (std::memcmp(current, v.text, kValueSize) != 0) {
          std::uint64_t r = srv_ParaValueSet(t, para, v.text);
          // An element that refuses the value or already holds it is no failure, unlike the whole
          // parameter above: it simply stays unwritten and may still be loaded.
          if (errorId(r) != kNotSettable && errorId(r) != kUnchanged) {
            if (failed(r)) return c.callee(r, 40);
            if (std::uint64_t w = converted(c, srv_ValueFromIecConvert(t, para, 4, v.text), {34, 35, 37, 36, 38}))
              return w;
            if (std::uint64_t w = countUpload(c, para, 39)) return w;
            written = true;
          }
        }
        if (at24(m) != 2 || written) {
          if (std::uint64_t r = srv_MappingLoad(t, m.mappedObjectId, 0, 0); failed(r)) return c.callee(r, 41);
          loaded = true;
        }
      }
      if (written || loaded) {
        *changed = 1;
        if (std::uint64_t r = srv_TimestampUpdate(t, para, 0, 0); failed(r)) return c.callee(r, 42);
      }
    }
  }
  // At this point changed also covers a load without a new value. An equal value whose mapping is
  // loaded still opens the mapping object, and only then is changed set back to 0 for the caller.
  if (*changed == 1)
    if (std::uint64_t w = touchProgramMapping(c, u.root, 46, 47, 44, 45)) return w;
  *changed = written ? 1 : 0;
  return c.end(RES_OK, 48);
}

// Takes uploads more narrowly than V5_3 and ends with plain success for most parameters it does
// not take, so RES_OK does not prove that a value was written. Once it accepts a parameter it
// loads the mapping and counts the upload even if the value is unchanged.
std::uint64_t upload(Call& c, std::uint64_t para, const char* value) {
  const std::uint16_t t = c.t();
  bool changedFlag = false;
  Upload u;
  const SharedAt shared{3, 5, 6, 7};
  if (std::uint64_t w = prepare(c, para, &u, shared)) return w;
  // Only the parameters of function-block instances take uploads.
  if (kindOf(u.owner) != OK_BLOCK) return c.end(RES_OK, 47);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, u.owner, OK_BLOCK, rec::block::instanceClass.end(), &b); failed(r))
    return c.callee(r, 4);
  if (rec::block::instanceClass.get(b) != 1) return c.end(RES_OK, 47);
  if (std::uint64_t w = passedOn(c, &u, shared)) return w;
  // The same flag that makes V5_3 fail with a "not settable" answer ends this upload without one.
  if (rec::para::flags.get(u.passedRecord) & 0x04) return c.end(RES_OK, 47);
  if (std::uint64_t w = passedType(c, &u, shared)) return w;
  const std::uint8_t io = rec::para_type::direction.get(u.type);
  if (io != 1 && io != 3) return c.end(RES_OK, 47);
  if (u.root == para) {
    const std::uint16_t code = rec::para_type::dataType.get(u.type);
    if (rec::para_type::paraFlag.get(u.type) == 0 || noUpload(code)) return c.end(RES_OK, 47);
    char current[kValueSize + 1] = {};
    if (std::uint64_t w = currentRootValue(c, u, current, 8, 9)) return w;
    Value v;
    if (std::uint64_t w = callerValue(c, u.passed, value, &v, {10, 11, 12, 0, 13})) return w;
    SrvMappingResults m;
    if (std::uint64_t r = srv_MappingResultsGet(t, u.root, &m, 0); failed(r)) return c.callee(r, 14);
    // The value is set only if it differs and the mapping can be used. An unusable mapping is
    // judged after this, so nothing has been written when the failure below is returned.
    if (std::memcmp(current, v.text, kValueSize) != 0 && usable(m)) {
      std::uint64_t r = srv_ValueSet(t, 0, u.passed, v.text, nullptr, 0, 0, nullptr);
      if (errorId(r) == kNotSettable || errorId(r) == kUnchanged)
        return c.fail(RES_INVALID_VALUE, 19);
      if (failed(r)) return c.callee(r, 20);
      if (std::uint64_t w = converted(c, srv_ValueFromIecConvert(t, u.passed, 4, v.text), {15, 16, 0, 17, 18}))
        return w;
    }
    if (m.mapped == 0 || at24(m) == 1) return c.fail(RES_INVALID_VALUE, 24);
    // Reached with an equal value too: uploading "5" twice sets it once but loads and counts it
    // twice.
    if (std::uint64_t r = srv_MappingLoad(t, m.mappedObjectId, 0, 0); failed(r)) return c.callee(r, 21);
    if (std::uint64_t w = countUpload(c, u.root, 22)) return w;
    changedFlag = true;
    if (std::uint64_t r = srv_TimestampUpdate(t, u.root, 0, 0); failed(r)) return c.callee(r, 23);
  } else {
    char current[kValueSize + 1] = {};
    if (std::uint64_t r = srv_ParaValueGet(t, para, current); failed(r)) return c.callee(r, 25);
    pad(current);
    Value v;
    if (std::uint64_t w = callerValue(c, para, value, &v, {26, 27, 28, 0, 29})) return w;
    SrvMappingResults m;
    if (std::uint64_t r = srv_MappingResultsGet(t, para, &m, 0); failed(r)) return c.callee(r, 30);
    // An element without a mapping is a failure, while 1 at byte 24 ends quietly. For a whole
    // parameter both the missing mapping and that state are failures.
    if (m.mapped == 0 || m.mappedObjectId == 0) return c.fail(RES_INVALID_VALUE, 42);
    if (at24(m) == 1) return c.end(RES_OK, 47);
    bool wrote = false;
    if (std::memcmp(current, v.text, kValueSize) != 0) {
      std::uint64_t r = srv_ParaValueSet(t, para, v.text);
      // Leaves before the load and the count, so a refused or unchanged element has no effect on
      // the store's upload bookkeeping.
      if (errorId(r) == kNotSettable || errorId(r) == kUnchanged) return c.end(RES_OK, 47);
      if (failed(r)) return c.callee(r, 38);
      if (std::uint64_t w = converted(c, srv_ValueFromIecConvert(t, para, 4, v.text), {31, 32, 0, 33, 34}))
        return w;
      wrote = true;
    }
    // The location tells whether the value had been written when the step failed: 35 after a
    // write, 39 without one. The next two steps do the same.
    if (std::uint64_t r = srv_MappingLoad(t, m.mappedObjectId, 0, 0); failed(r)) return c.callee(r, wrote ? 35 : 39);
    if (std::uint64_t w = countUpload(c, para, wrote ? 36 : 40)) return w;
    changedFlag = true;
    if (std::uint64_t r = srv_TimestampUpdate(t, para, 0, 0); failed(r)) return c.callee(r, wrote ? 37 : 41);
  }
  if (changedFlag)
    if (std::uint64_t w = touchProgramMapping(c, u.root, 45, 46, 43, 44)) return w;
  return c.end(RES_OK, 47);
}

using ResourceVector = GenResourceVector;

// The record of one task or runtime group: the descriptor its mapped FC
// chooses.
std::uint64_t firstRunRecord(Call& c, std::uint64_t runner, ResourceVector* records) {
  const std::uint16_t t = c.t();
  SrvMappingResults m;
  if (std::uint64_t r = srv_MappingResultsGet(t, runner, &m, 0); failed(r)) return c.callee(r, 25);
  // A runner without a mapping adds no record and is no failure, so there can be fewer records
  // than runners.
  if (m.mapped == 0) return 0;
  const std::uint16_t kind = kindOf(runner);
  SrvResourceDescriptor chosen{};
  const void* fc = nullptr;
  if (kind == OK_AS_TASK) {
    // 69 bytes are asked for because the choice depends on bytes 67 and 68, the last two of them.
    if (std::uint64_t r = recordRead(t, m.part.task.fcId, 0, 69, &fc); failed(r)) return c.callee(r, 30);
    const auto* b = static_cast<const std::uint8_t*>(fc);
    // Byte 67 is tested first, so resource A is taken when both bytes are 1. With neither set
    // there is nothing to choose, and the call fails.
    if (b[67] == 1) chosen = m.part.task.resourceA;
    else if (b[68] == 1) chosen = m.part.task.resourceB;
    else return c.fail(RES_INVALID_VALUE, 35);
  } else if (kind == OK_PROC_GROUP) {
    // A runtime group's FC is the mapped object itself, whereas a task names its FC in its part of
    // the mapping results.
    if (std::uint64_t r = recordRead(t, m.mappedObjectId, 0, 69, &fc); failed(r)) return c.callee(r, 40);
    const auto* b = static_cast<const std::uint8_t*>(fc);
    if (b[67] == 1) chosen = m.part.group.resourceA;
    else if (b[68] == 1) chosen = m.part.group.resourceB;
    else return c.fail(RES_INVALID_VALUE, 45);
  } else {
    return c.fail(RES_INVALID_VALUE, 50);
  }
  OutY5Resource out;
  // The whole record is cleared first, so every byte not filled below goes out as 0.
  std::memset(&out, 0, sizeof out);
  out.form = 2;
  std::memcpy(&out.dataType, &chosen.length, 4);
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&out);
  std::memcpy(bytes + 272, &chosen.number, 2);
  std::memcpy(bytes + 274, &chosen.offset, 2);
  records->Add(out);
  return 0;
}

// Collects the tasks and groups in which the object runs and adds one record for each that is
// mapped. The given runner is used only when no run of the object was found or no object was
// given.
std::uint64_t firstRunResources(Call& c, std::uint64_t runner, std::uint64_t object, ResourceVector* records,
                                std::int32_t* paraChanged) {
  const std::uint16_t t = c.t();
  std::vector<std::uint64_t> runners;
  const std::uint16_t runnerKind = kindOf(runner);
  // The runner's kind is tested even when the object's own runs will replace it.
  if (runnerKind != OK_AS_TASK && runnerKind != OK_PROC_GROUP) return c.fail(RES_INVALID_VALUE, 5);
  std::uint64_t holder = object;
  if (object) {
    const std::uint16_t k = kindOf(object);
    if (k == OK_CHART) {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, object, &body); failed(r)) return c.callee(r, 10);
      // A chart with an SFC body is run through that body, so the body is searched for elements.
      // Any other chart stays the holder, is not walked, and leaves the given runner in use.
      if (kindOf(body) == OK_SFC_BODY) holder = body;
    } else if (k != OK_BLOCK) {
      return c.fail(RES_INVALID_VALUE, 15);
    }
    // The question goes to the object as given, not to the body found for it. Without an object
    // paraChanged is not written.
    if (std::uint64_t r = srv_Y5ParaChangedGet(t, object, paraChanged); failed(r)) return c.callee(r, 20);
  }
  const std::uint16_t holderKind = kindOf(holder);
  if (object && (holderKind == OK_BLOCK || holderKind == OK_SFC_BODY)) {
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t element = 0;
      std::uint64_t r = tms_PcLinkNext(t, mode, LK_PROC_SEQ_ELEM, holder, cursor, &element);
      const std::uint32_t e = errorId(r);
      if (e == TMS_LINK_NONE) break;
      if (!isChild(e)) return c.callee(r, 15);
      std::uint64_t parent = 0;
      std::uint64_t p = tms_PcLinkParentGet(t, LK_RUN_SEQ, element, &parent);
      // Each run element has to stand in a task or group. One without a parent means the store
      // contradicts itself.
      if (errorId(p) == 27) return c.fail(RES_DB_INCONSISTENT, 1);
      if (failed(p)) return c.callee(p, 2);
      if (kindOf(parent) != OK_AS_TASK && kindOf(parent) != OK_PROC_GROUP) return c.fail(RES_INVALID_VALUE, 66);
      // One entry per element, duplicates included: a block running twice in one task and once in
      // a group gives three runners.
      runners.push_back(parent);
      if (e == TMS_LINK_LAST) break;
    }
  }
  if (runners.empty()) runners.push_back(runner);
  for (std::uint64_t r : runners)
    if (std::uint64_t w = firstRunRecord(c, r, records)) return w;
  return c.end(RES_OK, 100);
}

// Answers for a parameter directly and for a DB element through the object it was made from.
// Objects of other kinds are answered with 0 and success.
std::uint64_t paraChanges(Call& c, std::uint64_t object, std::int32_t* changed) {
  *changed = 0;
  // A stale id names no object: refused, not answered as "no changes".
  if (std::uint64_t w = refuseStale(c, object, RES_INVALID_VALUE, 3)) return w;
  std::uint64_t asked = 0;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA) {
    asked = object;
  } else if (kind == OK_Y5_DB_ELEMENT) {
    std::uint64_t r = srv_ConfigObjectIdGet(c.t(), object, &asked);
    // Answer 21 means the element has no object behind it, so there is nothing that could have
    // changed.
    if (errorId(r) == 21) asked = 0;
    else if (failed(r)) return c.callee(r, 5);
  }
  const std::uint16_t askedKind = kindOf(asked);
  // A DB element can lead to a block as well as to a parameter, which is why both kinds are
  // accepted here.
  if (asked && (askedKind == OK_PARA || askedKind == OK_BLOCK))
    if (std::uint64_t r = srv_Y5ParaChangedGet(c.t(), asked, changed); failed(r)) return c.callee(r, 15);
  return c.end(RES_OK, 100);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ParaUpload(uint64_t para, const char* value, uint16_t t) {
  Call c(kParaUpload, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!value) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return upload(c, para, value);
}

TALVEX_API uint64_t gen_Y5ParaUploadV5_3(uint64_t para, const char* value, int32_t* changed, uint64_t* passedRoot,
                                         uint16_t t) {
  Call c(kParaUploadV53, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  // All three pointers are needed up front, because the worker writes to both outputs before it
  // knows whether the parameter can be set.
  if (!value || !changed || !passedRoot) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return uploadV53(c, para, value, changed, passedRoot);
}

TALVEX_API uint64_t gen_Y5FirstRunRessourceGet(uint64_t runner, uint64_t object, GenResourceVector* records,
                                               int32_t* paraChanged, uint16_t t) {
  Call c(kFirstRunResources, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // paraChanged may be null only when no object is given, the one case in which it is not written.
  if (!records || (object && !paraChanged)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  records->EnsureInit();
  // Earlier contents are dropped, so the vector holds the records of this call alone, and after a
  // failure possibly only some of them.
  records->Clear();
  return firstRunResources(c, runner, object, records, paraChanged);
}

TALVEX_API uint64_t gen_Y5ParaChangesGet(uint64_t object, int32_t* changed, uint16_t t) {
  Call c(kParaChanges, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!changed) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return paraChanges(c, object, changed);
}

}  // extern "C"

}  // namespace talvex::gen::upload
