// Memory functions and the enumeration readers.
//
// Memory: callers allocate and free in the server's memory, where every
// variable-length result is handed out.
//
// Enumeration readers: the element walks of an owner's enumeration values and
// the conversions between values and their texts. They run in the exception
// frame; the element walks keep their state in a block of their own that the
// server fills.
#include <talvex/gl.h>
#include <talvex/gl_declarations.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>

#include "DlVector.h"
#include "gl_alloc.h"
#include "gl_dh_error.h"
#include "gl_error.h"

extern "C" {

// Hands out server memory and gives access to the server's enumerations: walking their elements
// and converting between values and texts. Each reader export takes Serial and passes its
// transaction mode, and for walks its own thread-local state, to a shared body that runs in an
// ExceptionFrame. The bodies turn an optional type name into an id, adjust owner and element kind,
// call the server and record or throw its answer. Walks must start with MODE_FIRST and continue
// through the same export on the same thread.
TALVEX_API void* _gl_MemoryAllocate(size_t size) { const talvex::Serial serial; return srv_MemoryAllocate(size); }
TALVEX_API uint64_t _gl_MemoryDeallocate(void* block) { const talvex::Serial serial; return srv_MemoryDeallocate(block); }

}

namespace talvex::gl::declarations_readers {
namespace {

constexpr const char* kFile = "gl_18";

// The gl_ and gld_ forms of a reader share one function id; the V6_1 and V7_1 converters and the
// V7_1 element walk have ids of their own.
constexpr std::int32_t kEnumsGet = 0x30258;
constexpr std::int32_t kEnumElemsGet = 0x3025a;
constexpr std::int32_t kEnumElemsGetV71 = 0x3025b;
constexpr std::int32_t kTextToValueV61 = 0x3025c;
constexpr std::int32_t kTextToValueV71 = 0x3025d;
constexpr std::int32_t kValueToTextV61 = 0x3025e;
constexpr std::int32_t kValueToTextV71 = 0x3025f;
constexpr std::int32_t kTextToValue = 0x30262;
constexpr std::int32_t kValueToText = 0x30263;

constexpr std::int32_t kAnyElement = 35;  // with an owner it counts as 0
constexpr std::size_t kTypeNameMax = 16;

// The iteration block of one element reader: a vector of elements with room
// for 26 inline, grown by the server in its memory, then the bytes the server
// keeps its walk in. Built on the reader's first call, destroyed at unload,
// which frees a grown buffer.
struct EnumIterState {
  // The server reads and writes this block directly, so the vector has to stay first and use the
  // server's allocator: a buffer the server grew is freed by the vector's destructor.
  DlVector<OutEnumElem, SRV_ENUM_ITER_INLINE, gl_alloc> elements;
  std::uint8_t walk[SRV_ENUM_ITER_TAIL] = {};
};
// Changing the inline count, the element type or the size of walk without changing
// SrvEnumIterBlock stops the build here, before the server could write at wrong offsets.
static_assert(offsetof(EnumIterState, elements) == offsetof(SrvEnumIterBlock, data));
static_assert(sizeof(EnumIterState) == sizeof(SrvEnumIterBlock), "the server's view of the block");
static_assert(offsetof(EnumIterState, walk) == offsetof(SrvEnumIterBlock, tail));

// The enumeration type named by the caller (0 for the empty text). The name
// is looked up whatever its length; type names have at most 16 characters and
// the server compares only that many, so a longer name names no type even
// where the server found one by its first 16.
std::uint64_t typeByName(ApiResultContext& ctx, std::uint16_t h, const char* typeName, std::uint64_t owner) {
  // No name means no restriction by type; null and the empty text are treated alike and cost no
  // server call.
  if (!typeName || !typeName[0]) return 0;
  std::uint64_t type = 0;
  std::uint64_t r = srv_EnumTypeIdGet(h, typeName, owner, &type);
  // Counting stops at 17, which is enough to tell: a 16-character name gives 16 and passes, and
  // any longer one gives 17 and is reported as RES_NO_ENUM_TYPE even though the lookup succeeded.
  // Other lookup failures are thrown with the server's result below.
  if (errorId(r) == SRV_NOT_FOUND || (!failed(r) && strnlen(typeName, kTypeNameMax + 1) > kTypeNameMax))
    ctx.ThrowCode(kFile, __LINE__, RES_NO_ENUM_TYPE, 10, kActionDecide);
  if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 20, kActionDecide);
  return type;
}

// The two rules on the element kind: 35 with an owner counts as 0; an element
// kind with a type named drops the owner.
void elemKindRules(bool first, std::uint64_t* owner, std::int32_t* elemKind, std::uint64_t type) {
  // The order matters, because the first rule can switch off the second. With kind 35, an owner
  // and a type, the kind becomes 0 and the owner stays; with kind 3 the owner is cleared. When
  // first is false, kind 35 is not changed and so clears the owner as well.
  if (first && *elemKind == kAnyElement && *owner) *elemKind = 0;
  if (*elemKind != 0 && type) *owner = 0;
}

// One step of an element walk, shared by four exports. The server gets the block by address and
// continues from what it stored there, so the caller must not switch exports or threads in the
// middle of a walk.
std::uint64_t elemsGet(std::int32_t fid, std::int32_t transactionMode, EnumIterState& state, std::int32_t mode,
                       std::uint64_t owner, std::int32_t elemKind, const char* typeName, std::int32_t extra,
                       OutEnumElem* element, std::uint64_t* id, std::uint16_t t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(fid, t, transactionMode, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!element || !id) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    // The name is looked up only at the start; later steps send type 0 and ignore typeName, even a
    // null or unknown one.
    std::uint64_t type = mode == MODE_FIRST ? typeByName(ctx, h, typeName, owner) : 0;
    elemKindRules(true, &owner, &elemKind, type);
    std::uint64_t r = srv_EnumElemsGet(h, mode, owner, elemKind, type, &state, element, id, extra);
    std::uint32_t e = errorId(r);
    // RES_NO_ITEM is the normal end of a walk and goes back as a result; every other nonzero code
    // is thrown.
    if (e != 0 && e != RES_NO_ITEM) ctx.ThrowResult(kFile, __LINE__, r, 40, kActionDecide);
    std::uint64_t result = 0;
    ctx.Set(e, 30, &result);
  });
}

// The simpler walk, over an owner's values without element kind or type name. It uses the same
// server call with zeros for both and drops the element id into scratch.
std::uint64_t enumsGet(EnumIterState& state, std::int32_t transactionMode, std::int32_t mode, std::uint64_t owner,
                       OutEnumElem* element, std::uint16_t t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(kEnumsGet, t, transactionMode, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!element) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    std::uint64_t scratch = 0;
    std::uint64_t r = srv_EnumElemsGet(h, mode, owner, 0, 0, &state, element, &scratch, 0);
    std::uint32_t e = errorId(r);
    if (e != 0 && e != RES_NO_ITEM) ctx.ThrowResult(kFile, __LINE__, r, 20, kActionDecide);
    std::uint64_t result = 0;
    ctx.Set(e, 10, &result);
  });
}

// Accepts a converter's answer (0, or no such element) at a location, or
// raises it at another.
void converterAnswer(ApiResultContext& ctx, std::uint64_t r, std::uint16_t accepted, std::uint16_t raised) {
  // SRV_UDA_NOT_FOUND is the converters' answer for a text or value without an element. It is
  // recorded, not thrown, so callers must look at the result before using the output. The two
  // location numbers tell apart which converter branch answered and whether it failed.
  std::uint32_t e = errorId(r);
  if (e != 0 && e != SRV_UDA_NOT_FOUND) ctx.ThrowResult(kFile, __LINE__, r, raised, kActionDecide);
  std::uint64_t result = 0;
  ctx.Set(e, accepted, &result);
}

// Shared body of the V6_1 and V7_1 text converters. The owner's kind picks the server call, and
// v71 decides whether control variables are treated specially and whether extra is used.
std::uint64_t textToValue(std::int32_t fid, std::int32_t transactionMode, bool v71, std::uint64_t owner,
                          std::int32_t elemKind, const char* typeName, std::int32_t extra, const char* text,
                          std::int32_t* value, std::uint16_t t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(fid, t, transactionMode, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!text || !value) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    std::uint64_t type = typeByName(ctx, h, typeName, owner);
    elemKindRules(true, &owner, &elemKind, type);
    // Taken after the rules, so it describes the owner as adjusted. An OK_EM_PARA_TYPE owner with
    // kind 3 and a valid type name has been cleared by now and goes to the general branch; with
    // kind 35 it is kept and goes to the first one.
    std::uint16_t kind = kindOf(owner);
    std::uint64_t scratch = 0;
    if (kind == OK_EM_PARA_TYPE) {
      converterAnswer(ctx, srv_emEnumTextToValue(h, owner, text, value), 50, 60);
    } else if (v71 && kind == OK_CTRL_VARIABLE) {
      // A control variable is not passed on as owner: the lookup runs with owner 0 and rests on
      // element kind and type alone, and extra is not used.
      converterAnswer(ctx, srv_EnumTextToValue(h, 0, elemKind, type, text, value, &scratch, 0), 55, 80);
    } else {
      converterAnswer(ctx, srv_EnumTextToValue(h, owner, elemKind, type, text, value, &scratch, v71 ? extra : 0), 70,
                      80);
    }
  });
}

// The value arrives as text here and not as a number, and there is no branch on the owner's kind:
// all owners go to the same server call.
std::uint64_t valueToTextIec(std::int32_t fid, std::int32_t transactionMode, bool v71, std::uint64_t owner,
                             std::int32_t elemKind, const char* typeName, std::int32_t extra, const char* iecValue,
                             char* text, std::uint16_t t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(fid, t, transactionMode, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!iecValue || !text) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    std::uint64_t type = typeByName(ctx, h, typeName, owner);
    // Only the V6_1 form turns kind 35 into 0. With kind 35, an owner and a type, V6_1 sends kind
    // 0 and keeps the owner, while V7_1 sends kind 35 and owner 0.
    elemKindRules(!v71, &owner, &elemKind, type);
    std::uint64_t r = srv_EnumIecValueToText(h, owner, elemKind, type, iecValue, text, v71 ? extra : 0);
    std::uint32_t e = errorId(r);
    // Faults in the value text itself are raised by code at a location of their own; this must
    // come before converterAnswer, which would throw them as general failures.
    if (isAnyOf(e, {SRV_VALUE_SYNTAX, SRV_VALUE_TOO_LONG, SRV_VALUE_RANGE}))
      ctx.ThrowCode(kFile, __LINE__, e, 70, kActionDecide);
    converterAnswer(ctx, r, 30, 40);
  });
}

// The owner kinds the first generation of the converters takes.
bool converterOwner(std::uint16_t kind) {
  return isAnyOf(kind, {OK_PARA_TYPE, OK_PARA, OK_PRIM_EXPR, OK_EQUIP_PROP_TYPE});
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_EnumsGet(int32_t mode, TvObjectId owner, OutEnumElem* element, TvTransaction t) {
  const Serial serial;
  // One state per thread for this export alone, so walks through other exports do not move its
  // position. Being thread_local, it is built when the thread first gets here and destroyed when
  // that thread ends.
  alignas(8) static thread_local EnumIterState state;
  return enumsGet(state, TM_READ, mode, owner, element, t);
}

TALVEX_API TvResult gld_EnumsGet(int32_t mode, TvObjectId owner, OutEnumElem* element, TvTransaction t) {
  const Serial serial;
  alignas(8) static thread_local EnumIterState state;
  return enumsGet(state, TM_READ_LIGHT, mode, owner, element, t);
}

TALVEX_API TvResult gl_EnumElemsGet(int32_t mode, TvObjectId owner, int32_t elemKind, const char* typeName,
                                    OutEnumElem* element, TvObjectId* id, TvTransaction t) {
  const Serial serial;
  alignas(8) static thread_local EnumIterState state;
  // The plain form sends extra as 0; the V7_1 forms below pass the caller's value on.
  return elemsGet(kEnumElemsGet, TM_READ, state, mode, owner, elemKind, typeName, 0, element, id, t);
}

TALVEX_API TvResult gld_EnumElemsGet(int32_t mode, TvObjectId owner, int32_t elemKind, const char* typeName,
                                     OutEnumElem* element, TvObjectId* id, TvTransaction t) {
  const Serial serial;
  alignas(8) static thread_local EnumIterState state;
  return elemsGet(kEnumElemsGet, TM_READ_LIGHT, state, mode, owner, elemKind, typeName, 0, element, id, t);
}

TALVEX_API TvResult gl_EnumElemsGetV7_1(int32_t mode, TvObjectId owner, int32_t elemKind, const char* typeName,
                                        int32_t extra, OutEnumElem* element, TvObjectId* id, TvTransaction t) {
  const Serial serial;
  alignas(8) static thread_local EnumIterState state;
  return elemsGet(kEnumElemsGetV71, TM_READ, state, mode, owner, elemKind, typeName, extra, element, id, t);
}

TALVEX_API TvResult gld_EnumElemsGetV7_1(int32_t mode, TvObjectId owner, int32_t elemKind, const char* typeName,
                                         int32_t extra, OutEnumElem* element, TvObjectId* id, TvTransaction t) {
  const Serial serial;
  alignas(8) static thread_local EnumIterState state;
  return elemsGet(kEnumElemsGetV71, TM_READ_LIGHT, state, mode, owner, elemKind, typeName, extra, element, id, t);
}

// The oldest text converter takes neither element kind nor type name, so the owner alone must
// identify the enumeration. That is why an owner of any other kind is refused with RES_WRONG_KIND,
// where the later forms would go on to the general call.
static TvResult textToValueFirst(int32_t mode, TvObjectId owner, const char* text, int32_t* value, TvTransaction t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(kTextToValue, t, mode, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!text || !value) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    std::uint16_t kind = kindOf(owner);
    std::uint64_t scratch = 0;
    if (converterOwner(kind))
      converterAnswer(ctx, srv_EnumTextToValue(h, owner, 0, 0, text, value, &scratch, 0), 10, 20);
    else if (kind == OK_EM_PARA_TYPE)
      converterAnswer(ctx, srv_emEnumTextToValue(h, owner, text, value), 30, 40);
    else
      ctx.ThrowCode(kFile, __LINE__, RES_WRONG_KIND, 50, kActionDecide);
  });
}

TALVEX_API TvResult gl_EnumTextToValue(TvObjectId owner, const char* text, int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  return textToValueFirst(TM_READ, owner, text, value, t);
}
TALVEX_API TvResult gld_EnumTextToValue(TvObjectId owner, const char* text, int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  return textToValueFirst(TM_READ_LIGHT, owner, text, value, t);
}

TALVEX_API TvResult gl_EnumTextToValueV6_1(TvObjectId owner, int32_t elemKind, const char* typeName, const char* text,
                                           int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  // The false selects the V6_1 behaviour in the shared body: control variables are treated like
  // other owners and extra is sent as 0.
  return textToValue(kTextToValueV61, TM_READ, false, owner, elemKind, typeName, 0, text, value, t);
}
TALVEX_API TvResult gld_EnumTextToValueV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                            const char* text, int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  return textToValue(kTextToValueV61, TM_READ_LIGHT, false, owner, elemKind, typeName, 0, text, value, t);
}
TALVEX_API TvResult gl_EnumTextToValueV7_1(TvObjectId owner, int32_t elemKind, const char* typeName, int32_t extra,
                                           const char* text, int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  return textToValue(kTextToValueV71, TM_READ, true, owner, elemKind, typeName, extra, text, value, t);
}
TALVEX_API TvResult gld_EnumTextToValueV7_1(TvObjectId owner, int32_t elemKind, const char* typeName, int32_t extra,
                                            const char* text, int32_t* value, TvTransaction t) {
  const talvex::Serial serial;
  return textToValue(kTextToValueV71, TM_READ_LIGHT, true, owner, elemKind, typeName, extra, text, value, t);
}

// The counterpart of textToValueFirst, with the same owner kinds and locations, but for numeric
// values and with the read mode fixed. The array size in the signature is not enforced by the
// language, since the parameter is a plain pointer; the caller has to supply that many bytes.
TALVEX_API TvResult gl_EnumValueToText(TvObjectId owner, int32_t value, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const Serial serial;  // one caller at a time
  return ExceptionFrame(kValueToText, t, TM_READ, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!text) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 5, kActionDecide);
    std::uint16_t kind = kindOf(owner);
    std::uint64_t scratch = 0;
    if (converterOwner(kind))
      converterAnswer(ctx, srv_EnumValueToText(h, owner, 0, 0, value, text, &scratch, 0), 10, 20);
    else if (kind == OK_EM_PARA_TYPE)
      converterAnswer(ctx, srv_emEnumValueToText(h, owner, value, text), 30, 40);
    else
      ctx.ThrowCode(kFile, __LINE__, RES_WRONG_KIND, 50, kActionDecide);
  });
}

TALVEX_API TvResult gl_EnumValueToTextV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                           const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  // The false keeps the rule for element kind 35 in force and sends extra as 0.
  return valueToTextIec(kValueToTextV61, TM_READ, false, owner, elemKind, typeName, 0, iecValue, text, t);
}
TALVEX_API TvResult gld_EnumValueToTextV6_1(TvObjectId owner, int32_t elemKind, const char* typeName,
                                            const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return valueToTextIec(kValueToTextV61, TM_READ_LIGHT, false, owner, elemKind, typeName, 0, iecValue, text, t);
}
TALVEX_API TvResult gl_EnumValueToTextV7_1(TvObjectId owner, int32_t elemKind, const char* typeName, int32_t extra,
                                           const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  // The true forwards extra and switches the kind 35 rule off, so moving a caller here from V6_1
  // can change which owner and kind the server sees.
  return valueToTextIec(kValueToTextV71, TM_READ, true, owner, elemKind, typeName, extra, iecValue, text, t);
}
TALVEX_API TvResult gld_EnumValueToTextV7_1(TvObjectId owner, int32_t elemKind, const char* typeName, int32_t extra,
                                            const char* iecValue, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return valueToTextIec(kValueToTextV71, TM_READ_LIGHT, true, owner, elemKind, typeName, extra, iecValue, text, t);
}

}  // extern "C"

}  // namespace talvex::gl::declarations_readers
