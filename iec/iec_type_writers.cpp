// Whole function-block and function types written in one call (the type, its
// task list, attributes and variables, all or nothing), and a type deleted.
#include <cstring>

#include <records/block_type.h>
#include <records/para_type.h>

#include "iec_types.h"

namespace talvex::iec::type_writers {
namespace {

constexpr std::int32_t kFbTypeWrite = 0x50385;
constexpr std::int32_t kFunctionTypeWrite = 0x5044D;
constexpr std::int32_t kBlockTypeDelete = 0x5012D;

namespace bt = rec::block_type;
namespace pt = rec::para_type;

// Where the two writers record their failures.
struct TypeAt {
  // The step numbers that the results carry. The two tables below fill these fields by position,
  // so a field added, dropped or moved here has to be followed in both. A type name already in
  // use, for instance, ends at step 51 for a function block and at 15 for a function. mcRead and
  // mcBlock are 0 in the function's table because those steps are reached only with fb set.
  std::uint16_t notCpu, familyRead, notIec, name66065, namePassed, nameOther, grafType, program, exists, lookup,
      create, recordOpen, taskList, udaPassed, udaOther, tooMany, vName66065, vNamePassed, vNameOther, dtRefused,
      dtOther, memberExists, memberOther, length, mcRead, lengths, countersOpen, mcBlock, stamp, success;
  VarAt var;
  std::uint16_t badInput;
};
constexpr TypeAt kFbAt{2,   11,  12,  16,  21,  22,  31,  41,  51,  52,  61,  62,  71,  81,  82,
                       91,  100, 101, 102, 111, 112, 121, 122, 125, 266, 201, 202, 203, 211, 221,
                       {131, 142, 143, 151, 152, 155, 156, 161, 162, 171, 172, 181, 182, 186, 191},
                       90};
// The function type's record-open failure takes 54 (56 is the STRUCT's).
constexpr TypeAt kFcAt{2,  5,  6,  416, 7,  8,  10, 13, 15, 16, 20, 21, 25, 26, 27,
                       28, 31, 32, 33,  35, 36, 38, 39, 40, 0,  58, 59, 0,  60, 61,
                       {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 56, 57, 54},
                       90};

// The common fields of the two descriptions.
struct TypeDesc {
  // The pointers are the caller's own and nothing is copied here, so the description has to stay
  // in place until typeWrite returns.
  const char* name;
  const char* comment;
  std::int32_t grafType, singleInput, optionFlag, mcFlag;
  const std::uint8_t* stamp;
  const IecTaskName* taskList;
  const IecInVarType* inVars;
  const IecOutVarType* outVars;
  const IecInOutVarType* inOutVars;
  const IecUda* udas;
};

// Counters kept while the variables are created.
struct Counts {
  // The vis counters decide in TypeWriter::variable whether a further variable may still be
  // visible; at the end all seven go into the type's record.
  std::uint16_t total = 0, in = 0, inOut = 0, out = 0, visIn = 0, visInOut = 0, visOut = 0;
};

// Covers every list the write will follow, each variable's own attributes included, so a list that
// is refused is refused before the type is created. structElements is looked at only with code 43.
bool inputsBounded(const TypeDesc& d) {
  if (!listBounded(d.taskList) || !listBounded(d.udas) || !listBounded(d.inVars) || !listBounded(d.outVars) ||
      !listBounded(d.inOutVars))
    return false;
  for (const IecInVarType* v = d.inVars; v; v = v->next)
    if (!listBounded(v->udas) || (v->dataTypeCode == 43 && !structBounded(v->structElements))) return false;
  for (const IecInOutVarType* v = d.inOutVars; v; v = v->next)
    if (!listBounded(v->udas) || (v->dataTypeCode == 43 && !structBounded(v->structElements))) return false;
  for (const IecOutVarType* v = d.outVars; v; v = v->next)
    if (!listBounded(v->udas) || (v->dataTypeCode == 43 && !structBounded(v->structElements))) return false;
  return true;
}

// The variable's flag bytes in ParaTypeSetRecord form (direction 1 input,
// 3 in-out, 2 output).
void flagsOf(const IecInVarType& v, std::int32_t direction, VarSpec* s) {
  s->set.paraClass = direction;
  s->set.flag170 = static_cast<std::uint8_t>(v.paramFlag);
  s->set.flag171 = static_cast<std::uint8_t>(v.linkFlag);
  s->set.flag176 = static_cast<std::uint8_t>(v.visibleFlag);
  s->set.dynamic = static_cast<std::uint8_t>(v.dynamicFlag);
  s->set.mc = static_cast<std::uint8_t>(v.mcFlag);
  s->udas = v.udas;
}
// Outputs are always class 2 and get flag170 and flag171 as 1, whatever the caller describes. The
// unused direction parameter lets TypeWriter::variable call either overload the same way.
void flagsOf(const IecOutVarType& v, std::int32_t, VarSpec* s) {
  s->set.paraClass = 2;
  s->set.flag170 = 1;
  s->set.flag171 = 1;
  s->set.flag176 = static_cast<std::uint8_t>(v.visibleFlag);
  s->set.dynamic = static_cast<std::uint8_t>(v.dynamicFlag);
  s->set.mc = static_cast<std::uint8_t>(v.mcFlag);
  s->udas = v.udas;
}

// Creates the variables one at a time for typeWrite and keeps what has to outlast a single one:
// the counters, and whether any variable came back marked "Y5_m_c". The description and the step
// table are held by reference, so both must outlive the writer. counts() and mcBlock() are final
// only after the last variable.
class TypeWriter {
 public:
  TypeWriter(Call& c, const TypeDesc& d, bool fb, const TypeAt& at, std::uint64_t cpu, std::uint64_t program)
      : c_(c), d_(d), fb_(fb), at_(at), cpu_(cpu), program_(program) {}

  // Step 11 for one variable; false with the call ended in *w.
  template <typename Var>
  bool variable(const Var& v, std::int32_t direction, std::uint64_t type, std::uint64_t* previous,
                std::uint64_t* w) {
    // The test comes before the creation, so 8192 variables pass and the next one is refused.
    if (n_.total >= 8192) return stop(c_.fail(RES_TOO_MANY_PARA_TYPES, at_.tooMany), w);
    VarSpec s;
    if (!specFrom(v, &s)) return stop(c_.fail(RES_INVALID_VALUE, at_.badInput), w);
    flagsOf(v, direction, &s);
    if (!fb_) s.set.mc = 0;
    if (direction == 1) s.set.flag173 = static_cast<std::uint8_t>(d_.singleInput);
    // Outputs have a limit of their own, while inputs and in-outs share one. Past 160 visible ones
    // a variable is still created, but hidden: with 150 visible inputs and 10 visible in-outs the
    // next in-out loses flag176, whereas the outputs start counting from 0.
    std::uint16_t visibleSide = direction == 2 ? n_.visOut : static_cast<std::uint16_t>(n_.visIn + n_.visInOut);
    if (visibleSide >= 160) s.set.flag176 = 0;
    if (Fail f = nameChecked(c_.t(), s.set.name, OK_PARA_TYPE, at_.vName66065, at_.vNamePassed, at_.vNameOther);
        f.any())
      return stop(endWith(c_, f), w);
    if (Fail f = dataTypeChecked(c_.t(), program_, s.code, at_.dtRefused, at_.dtOther); f.any())
      return stop(endWith(c_, f), w);
    std::uint64_t checked = 0;
    // Success means the name is still free in this type. As all variables are created under the
    // same type, an input and an output of the same name clash as well.
    std::uint64_t r = srv_ParaTypeNameCheck(c_.t(), s.set.name, type, &checked);
    if (errorId(r) == RES_EXISTS) return stop(c_.fail(RES_NAME_IN_USE, at_.memberExists), w);
    if (failed(r)) return stop(c_.callee(r, at_.memberOther), w);
    std::uint16_t length = 0;
    if (!lengthOf(s.code, v.length, &length)) return stop(c_.fail(RES_STRING_LENGTH_REFUSED, at_.length), w);
    s.set.subType = static_cast<std::int16_t>(length);
    std::uint64_t para = 0;
    VarScope scope{cpu_, program_, true};
    VarAt at = at_.var;
    std::int32_t mc = 0;
    if (fb_) {
      // The function-block writer reads the variable's "Y5_m_c" back.
      if (Fail f = paraTypeMake(c_.t(), type, *previous, s, scope, at, &para); f.any()) return stop(endWith(c_, f), w);
      // The mark is read from the created variable instead of being taken from s.set.mc, so the
      // type's "m_cBlock" follows what was stored. A variable without the attribute counts as
      // unmarked.
      r = srv_AttrGet(c_.t(), para, "Y5_m_c", &mc);
      if (failed(r) && errorId(r) != SRV_ATTR_ABSENT) return stop(c_.callee(r, at_.mcRead), w);
      if (failed(r)) mc = 0;
    } else if (Fail f = paraTypeMake(c_.t(), type, *previous, s, scope, at, &para); f.any()) {
      return stop(endWith(c_, f), w);
    }
    const void* rec = nullptr;
    if (failed(r = tms_ObjectRead(c_.t(), para, &rec))) return stop(c_.callee(r, at.recordOpen), w);
    // Visibility is counted from the stored record, not from the request, so the totals agree with
    // what paraTypeMake created.
    bool visible = pt::visible.get(rec) != 0;
    ++n_.total;
    if (direction == 1) n_.in++, n_.visIn += visible;
    if (direction == 3) n_.inOut++, n_.visInOut += visible;
    if (direction == 2) n_.out++, n_.visOut += visible;
    if (mc) mcBlock_ = 1;
    *previous = para;
    return true;
  }

  const Counts& counts() const { return n_; }
  std::int32_t mcBlock() const { return mcBlock_; }

 private:
  // Stores the result and answers false, so that each failure in variable() can end it in a single
  // return.
  static bool stop(std::uint64_t word, std::uint64_t* w) {
    *w = word;
    return false;
  }
  Call& c_;
  const TypeDesc& d_;
  bool fb_;
  const TypeAt& at_;
  std::uint64_t cpu_, program_;
  Counts n_;
  std::int32_t mcBlock_ = 0;
};

// Does the work for both writers, which differ by fb and their step table. The type is created
// before its task list, attributes and variables because these need its id; the counters come late
// because they are known only once the variables exist. *newType is filled on the way, so it
// counts only when the call succeeds: after a later failure it names a type that the abort has
// undone.
std::uint64_t typeWrite(std::int32_t fid, bool fb, const TypeAt& at, std::uint64_t resource, const TypeDesc* d,
                        std::uint64_t* newType, std::uint16_t transaction) {
  // 2. A write transaction of the call's own, inside the caller's (a
  // top-level one for TV_OWN_TRANSACTION); every failure below aborts it.
  Call c(fid, transaction, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!d || !newType) return c.fail(RES_INVALID_VALUE, at.badInput);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!inputsBounded(*d)) return c.fail(RES_INVALID_VALUE, at.badInput);
  // 3. A resource of the IEC family.
  if (kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, at.notCpu);
  std::int32_t family = 0;
  std::uint64_t r = srv_CPUFamilyGet(c.t(), resource, &family);
  if (failed(r)) return c.callee(r, at.familyRead);
  if (family != CF_IEC) return c.fail(RES_NOT_SUPPORTED, at.notIec);
  // 4. Name and comment, padded copies; the name check.
  char name[54], comment[81];
  if (!padCopy(d->name, 25, name, sizeof name, 24) || !padCopy(d->comment, 81, comment, sizeof comment, 80))
    return c.fail(RES_INVALID_VALUE, at.badInput);
  if (Fail f = nameChecked(c.t(), name, OK_BLOCK_TYPE, at.name66065, at.namePassed, at.nameOther); f.any())
    return endWith(c, f);
  // 5. The graphic type.
  if (d->grafType != 1 && d->grafType != 2) return c.fail(66236, at.grafType);
  // 6. The program, and no type of that name in it.
  std::uint64_t program = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), resource, &program))) return c.callee(r, at.program);
  r = srv_BlockTypeIdGet(c.t(), program, name, newType);
  // The lookup is meant to fail: finding a type is the error, and SRV_NOT_FOUND is the one failure
  // that lets the write go on.
  if (!failed(r)) return c.fail(RES_EXISTS, at.exists);
  if (errorId(r) != SRV_NOT_FOUND) return c.callee(r, at.lookup);
  // 7. The type.
  BlockTypeSetRecord header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.name, name, 24);
  header.typeClass = fb ? 1 : 2;
  header.typeMc = fb ? static_cast<std::uint8_t>(d->mcFlag) : 0;
  header.flag446 = static_cast<std::uint8_t>(d->singleInput);
  header.flag444 = static_cast<std::uint8_t>(d->optionFlag);
  header.dataType = 1;
  std::memcpy(header.comment, comment, 80);
  header.flag465 = d->grafType;
  char text[80] = {};
  if (failed(r = srv_BlockTypeCreate(c.t(), program, &header, text, newType))) return c.callee(r, at.create);
  std::uint64_t type = *newType;
  // 8. Its interface time stamp.
  void* w = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), type, &w))) return c.callee(r, at.recordOpen);
  if (!recordHolds(type, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, at.recordOpen);
  bt::interfaceStamp.set(w, d->stamp);
  // 9, 10. Task list and attributes.
  if (failed(r = iec_PrivBlockTypeTaskListSet(c.t(), type, d->taskList))) return c.callee(r, at.taskList);
  if (failed(r = iec_PrivUdasApply(c.t(), type, d->udas, 1)))
    return endWith(c, passOn(r, {66192, 66193}, at.udaPassed, at.udaOther));
  // 11. The variables: inputs, then in-outs, then outputs, each after the one
  // created before.
  TypeWriter writer(c, *d, fb, at, resource, program);
  // The first variable is placed after the type itself; from then on previous is the variable just
  // created. It is carried through all three loops, so the variables form one sequence: with
  // inputs a, b and output q, b follows a and q follows b.
  std::uint64_t previous = type;
  std::uint64_t end = 0;
  for (const IecInVarType* v = d->inVars; v; v = v->next) {
    if (!writer.variable(*v, 1, type, &previous, &end)) return end;
    if (d->singleInput) break;  // only the first input of a single-input type
  }
  for (const IecInOutVarType* v = d->inOutVars; v; v = v->next)
    if (!writer.variable(*v, 3, type, &previous, &end)) return end;
  for (const IecOutVarType* v = d->outVars; v; v = v->next)
    if (!writer.variable(*v, 2, type, &previous, &end)) return end;
  // 12. Counters and length bytes.
  std::uint8_t len1 = 0, len2 = 0;
  if (failed(r = srv_ParaTypeLenGet(c.t(), type, &len1, &len2))) return c.callee(r, at.lengths);
  // The pointer from step 8 predates the variables, so the record is opened afresh for the
  // counters.
  if (failed(r = tms_ObjectWrite(c.t(), type, &w))) return c.callee(r, at.countersOpen);
  const Counts& n = writer.counts();
  bt::paraCount.set(w, n.total);
  bt::inputs.set(w, n.in);
  bt::outputs.set(w, n.out);
  bt::inOuts.set(w, n.inOut);
  bt::visibleInputs.set(w, n.visIn);
  bt::visibleOutputs.set(w, n.visOut);
  bt::visibleInOuts.set(w, n.visInOut);
  bt::paraTypeLen1.set(w, len1);
  bt::paraTypeLen2.set(w, len2);
  // 13. "m_cBlock": whether any variable is marked "Y5_m_c".
  if (fb && failed(r = srv_AttrSet(c.t(), type, "m_cBlock", writer.mcBlock() ? "1" : "0")))
    return c.callee(r, at.mcBlock);
  // 14, 15.
  if (failed(r = srv_TimestampUpdate(c.t(), type, 0, 0))) return c.callee(r, at.stamp);
  return c.end(RES_OK, at.success);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_FunctionBlockTypeWrite(TvObjectId resource, IecFbTypeDesc* desc, TvObjectId* newType,
                                               TvTransaction t) {
  TypeDesc d{};
  // Without a description a null pointer goes on, so the refusal comes from typeWrite with the
  // badInput step, like other bad input. The initialiser goes by the field order of TypeDesc,
  // where outVars stands before inOutVars.
  if (desc)
    d = {desc->name,       desc->comment,          desc->grafType, desc->singleInput, desc->optionFlag,
         desc->mcFlag,     desc->interfaceTimeStamp, desc->taskList, desc->inVars,      desc->outVars,
         desc->inOutVars,  desc->udas};
  return typeWrite(kFbTypeWrite, true, kFbAt, resource, desc ? &d : nullptr, newType, t);
}

TALVEX_API TvResult iec_FunctionTypeWrite(TvObjectId resource, IecFunctionTypeDesc* desc, TvObjectId* newType,
                                          TvTransaction t) {
  // mcFlag is fixed at 0 for a function, and with fb false typeWrite also leaves out reading
  // "Y5_m_c" and setting "m_cBlock".
  TypeDesc d{};
  if (desc)
    d = {desc->name,      desc->comment,  desc->grafType, desc->singleInput, desc->optionFlag,
         0,               desc->interfaceTimeStamp, desc->taskList, desc->inVars, desc->outVars,
         desc->inOutVars, desc->udas};
  return typeWrite(kFunctionTypeWrite, false, kFcAt, resource, desc ? &d : nullptr, newType, t);
}

TALVEX_API TvResult iec_BlockTypeDelete(TvObjectId blockType, TvTransaction t) {
  Call c(kBlockTypeDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 3);
  // The stamp comes first because after the deletion there is no type left to stamp. Both run in
  // the same transaction.
  std::uint64_t r = srv_TimestampUpdate(c.t(), blockType, 0, 0);
  if (failed(r)) return c.callee(r, 11);
  r = srv_BlockTypeDeepDelete(c.t(), blockType, 0);
  if (!failed(r)) return c.end(RES_OK, 50);
  // The server refuses a type with blocks as "in use".
  if (errorId(r) == SRV_TYPE_IN_USE) return c.fail(65548, 40);
  // Two server answers are folded into one: the caller sees 65560 for 65561 as well.
  if (isAnyOf(errorId(r), {65560, 65561})) return c.fail(65560, 41);
  return c.callee(r, 42);
}

}  // extern "C"

}  // namespace talvex::iec::type_writers
