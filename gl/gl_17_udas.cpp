// User-defined attributes: add or change, read one, walk all, remove one,
// remove all. These exports run in the exception frame.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>

#include "dl_string.h"
#include "gl_dh_error.h"
#include "gl_error.h"

namespace talvex::gl::udas {
namespace {

// Adds, changes, reads, walks and removes named text attributes of an object on the server. Each
// operation runs as a lambda in an ExceptionFrame: errors are thrown through ctx, while ordinary
// outcomes such as a missing attribute are recorded with ctx.Set. A chart is first replaced by its
// body, and names and values pass through fixed local buffers. Update and single removal work in
// an inner transaction that a check run aborts. The walk exports keep their position in
// thread-local state, so a walk must be continued by the export and on the thread that started it.
constexpr std::int32_t kUpdate = 0x301f4;
constexpr std::int32_t kGet = 0x301f5;
constexpr std::int32_t kRemove = 0x301f6;
// Shared by gl_UdasGet and gld_UdasGet, which still keep separate walk states.
constexpr std::int32_t kWalk = 0x301ff;
constexpr std::int32_t kWalkV71 = 0x30200;
constexpr std::int32_t kRemoveAll = 0x30201;
constexpr const char* kFile = "gl_17";

// Both sizes include the terminator, so a name has at most 24 characters and a value at most 254.
constexpr std::size_t kName = 25;
constexpr std::size_t kValue = 255;

// One walk state per reader.
alignas(8) thread_local std::uint8_t g_walk[SRV_UDA_ITER_STATE];
// Kept apart from g_walk so that a light walk can run between the steps of a normal one on the
// same thread without moving its position.
alignas(8) thread_local std::uint8_t g_walkLight[SRV_UDA_ITER_STATE];
alignas(8) thread_local std::uint8_t g_walkV71[SRV_UDA_ITER_STATE];

// A text of at most max characters terminated inside its field of size bytes,
// copied into a padded local: the caller's buffer is never padded in place.
bool paddedCopy(const char* text, std::size_t size, char* out) {
  std::memset(out, 0, size);
  // strnlen returns size when no terminator lies within the field: a 24-character name gives 24
  // and passes, while 25 bytes without a terminator give 25 and are refused. Nothing past the
  // field is read.
  std::size_t n = strnlen(text, size);
  if (n >= size) return false;
  std::memcpy(out, text, n);
  return true;
}

// The object the attributes belong to: a chart's body, any other object itself.
std::uint64_t target(ApiResultContext& ctx, std::uint16_t t, std::uint64_t object, std::uint16_t loc) {
  // Only charts are redirected, so for other kinds this costs one kind lookup and cannot throw.
  if (kindOf(object) != OK_CHART) return object;
  std::uint64_t body = 0;
  std::uint64_t r = srv_ReplicationIdGet(t, object, &body);
  if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, loc, kActionDecide);
  // The replication id must lead to one of the two body kinds; anything else is raised as
  // RES_NOT_CHART instead of having attributes attached to it.
  if (!isAnyOf(kindOf(body), {OK_JIX_BODY, OK_SFC_BODY})) ctx.ThrowCode(kFile, __LINE__, RES_NOT_CHART, loc, kActionDecide);
  return body;
}

// A change made in a transaction of its own inside the call's, so that a check
// run or a refusal leaves nothing behind even in a caller's transaction.
class Inner {
 public:
  // If the begin fails, the constructor throws and the destructor never runs, so no abort is tried
  // on a transaction that was not opened.
  Inner(ApiResultContext& ctx, std::uint16_t outer, std::uint16_t loc) : ctx_(ctx) {
    std::uint64_t r = srv_TransactionBegin(outer, TM_WRITE, &h_);
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, loc, kActionDecide);
    open_ = true;
  }
  // Covers the exits by exception: a throw between construction and commit or abort unwinds
  // through here and undoes the inner changes. The abort's status is dropped because a destructor
  // must not throw during unwinding.
  ~Inner() {
    if (open_) srv_TransactionAbort(h_);
  }
  std::uint16_t h() const { return h_; }
  void commit(std::uint16_t loc) {
    // Cleared before the commit, so that a failed commit, which throws, does not make the
    // destructor abort the same handle again. abort() follows the same order.
    open_ = false;
    std::uint64_t r = srv_TransactionCommit(h_, 0);
    if (failed(r)) ctx_.ThrowResult(kFile, __LINE__, r, loc, kActionDecide);
  }
  void abort(std::uint16_t loc) {
    open_ = false;
    std::uint64_t r = srv_TransactionAbort(h_);
    if (failed(r)) ctx_.ThrowResult(kFile, __LINE__, r, loc, kActionDecide);
  }

 private:
  ApiResultContext& ctx_;
  std::uint16_t h_ = 0;
  bool open_ = false;
};

// Tries to add the attribute and falls back to setting its value when the name already exists.
// With addOnly an existing attribute keeps its value and SRV_UDA_EXISTS is recorded as the result.
// All changes, the timestamp included, are made on the inner handle and last only if its commit is
// reached.
std::uint64_t update(std::int32_t checkOnly, std::uint64_t object, std::int32_t addOnly, const OutUda* attribute,
                     std::uint16_t t) {
  return ExceptionFrame(kUpdate, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t result = 0;
    if (!attribute) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    char name[kName], value[kValue];
    // Both texts must be terminated inside their fields, and the name must not be empty. The ||
    // chain also guarantees that name has been filled before name[0] is read.
    if (!paddedCopy(attribute->name, kName, name) || !paddedCopy(attribute->value, kValue, value) || !name[0])
      ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    // Resolved on the outer handle, before the inner transaction opens; the changes below then go
    // to a chart's body and not to the chart.
    std::uint64_t obj = target(ctx, h, object, 2);
    Inner inner(ctx, h, 3);
    // The flag is 1 only for a block whose attribute is called Y5_block_group in any letter case;
    // the same name on another kind of object gives 0.
    std::int32_t blockGroup = kindOf(obj) == OK_BLOCK && dl_StringCompareNoCase(name, "Y5_block_group") == 0 ? 1 : 0;
    // A change to Y5_dynamic leaves the object's timestamp alone; every other name updates it
    // before the attribute is written.
    if (dl_StringCompareNoCase(name, "Y5_dynamic") != 0) {
      std::uint64_t r = srv_TimestampUpdate(inner.h(), obj, 0, blockGroup);
      if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 4, kActionDecide);
    }
    std::uint64_t id = 0;
    // The id is needed in both outcomes: the value setter uses it when the attribute exists, and
    // the modify check uses it after either branch.
    std::uint64_t r = srv_UdaAdd(inner.h(), obj, name, value, &id, 1, checkOnly);
    std::uint32_t e = errorId(r);
    if (e == 0) {
      ctx.Set(RES_UDA_ADDED, 5, &result);
    } else if (e == SRV_UDA_EXISTS) {
      if (addOnly) {
        // Recorded and not thrown, so control still goes on to the modify check and the commit.
        ctx.Set(SRV_UDA_EXISTS, 6, &result);
      } else {
        std::uint64_t vr = srv_UdaValueSet(inner.h(), obj, id, value, 1, checkOnly);
        std::uint32_t ve = errorId(vr);
        if (ve == 0) ctx.Set(RES_OK, 7, &result);
        else if (isAnyOf(ve, {SRV_UDA_NOT_FOUND, 0x10290}))
          ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 7, kActionDecide);
        else if (isAnyOf(ve, {RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, 0x10096, 0x100D3, 0x100D8, 0x100D9, RES_TEXT_TOO_LONG, 0x10291, 0x1029D}))
          ctx.ThrowCode(kFile, __LINE__, ve, 7, kActionDecide);
        else
          ctx.ThrowResult(kFile, __LINE__, vr, 7, kActionDecide);
      }
    } else if (isAnyOf(e, {SRV_NAME_TOO_LONG, 0x100D3, 0x10290, 0x10291, 0x10292, 0x10293, 0x1029B, 0x1029D})) {
      // These codes reach the caller as they are, raised by code; the branch below raises the
      // server's whole result word instead.
      ctx.ThrowCode(kFile, __LINE__, e, 5, kActionDecide);
    } else {
      ctx.ThrowResult(kFile, __LINE__, r, 5, kActionDecide);
    }
    // The check runs after the change, on the state the inner transaction now holds. A refusal
    // throws, and the destructor of inner takes the change back.
    std::uint64_t cr = srv_glUdaModifyCheck(inner.h(), obj, id);
    if (failed(cr)) ctx.ThrowResult(kFile, __LINE__, cr, 8, kActionDecide);
    // Only the value 1 ends in an abort. The outcome recorded above is then thrown with
    // kActionAbort, so the caller learns what the change would have given, for example
    // RES_UDA_ADDED, while nothing is kept.
    if (checkOnly == 1) {
      inner.abort(9);
      ctx.ThrowResult(kFile, __LINE__, ctx.Result(), 9, kActionAbort);
    }
    inner.commit(10);
  });
}

// The attribute serves both ways: its name field is the input and its value field the output. The
// value is written only on success, so a missing attribute leaves the caller's old value in place
// and is reported as SRV_UDA_NOT_FOUND without a throw.
std::uint64_t get(std::uint64_t object, OutUda* attribute, std::uint16_t t, std::int32_t mode) {
  return ExceptionFrame(kGet, t, mode, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t result = 0;
    if (!attribute) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    char name[kName];
    if (!paddedCopy(attribute->name, kName, name)) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    std::uint64_t obj = target(ctx, h, object, 2);
    std::uint64_t id = 0;
    char value[kValue] = {};
    std::uint64_t r = srv_UdaIdAndValueGet(h, obj, name, &id, kValue, value, 0);
    std::uint32_t e = errorId(r);
    if (e == 0) {
      // The whole field is copied, so the bytes behind the text are overwritten too.
      std::memcpy(attribute->value, value, kValue);
      ctx.Set(RES_OK, 3, &result);
    } else if (e == SRV_UDA_NOT_FOUND) {
      ctx.Set(SRV_UDA_NOT_FOUND, 3, &result);
    } else if (e == 0x10296) {
      ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 3, kActionDecide);
    } else {
      ctx.ThrowResult(kFile, __LINE__, r, 3, kActionDecide);
    }
  });
}

// Finds the attribute by name, asks whether it may be removed and removes it, all on the inner
// handle. A name that is not found is an ordinary result: no removal is tried, and the inner
// transaction is still closed by the steps at the end.
std::uint64_t remove(std::int32_t checkOnly, std::uint64_t object, const char* nameIn, std::uint16_t t) {
  return ExceptionFrame(kRemove, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t result = 0;
    char name[kName];
    if (!nameIn || !paddedCopy(nameIn, kName, name)) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    std::uint64_t obj = target(ctx, h, object, 2);
    Inner inner(ctx, h, 3);
    std::uint64_t id = 0;
    std::uint64_t r = srv_UdaFind(inner.h(), obj, name, &id, 0);
    if (errorId(r) == SRV_UDA_NOT_FOUND) {
      ctx.Set(SRV_UDA_NOT_FOUND, 4, &result);
    } else if (failed(r)) {
      ctx.ThrowResult(kFile, __LINE__, r, 4, kActionDecide);
    } else {
      // Unlike in update, the check comes before the change, while the id still names an existing
      // attribute.
      std::uint64_t cr = srv_glUdaRemoveCheck(inner.h(), obj, id);
      if (failed(cr)) ctx.ThrowResult(kFile, __LINE__, cr, 5, kActionDecide);
      std::uint64_t rr = srv_UdaRemove(inner.h(), obj, id, 1);
      std::uint32_t e = errorId(rr);
      if (e == 0) ctx.Set(RES_OK, 6, &result);
      else if (isAnyOf(e, {RES_VALUE_NOT_SETTABLE, 0x100D3, 0x100D9, SRV_UDA_NOT_FOUND, 0x1029D}))
        ctx.ThrowCode(kFile, __LINE__, e, 6, kActionDecide);
      else
        ctx.ThrowResult(kFile, __LINE__, rr, 6, kActionDecide);
    }
    if (checkOnly == 1) {
      // As in update, the inner transaction is undone first and the recorded result is then
      // thrown.
      inner.abort(7);
      ctx.ThrowResult(kFile, __LINE__, ctx.Result(), 7, kActionAbort);
    }
    inner.commit(8);
  });
}

// Does one step of a walk. The caller passes MODE_FIRST once and MODE_NEXT afterwards, with the
// same object, since the target is worked out anew at each step while the position lives in state.
std::uint64_t walk(std::int32_t fid, std::uint8_t* state, std::int32_t mode, std::uint64_t object,
                   std::int32_t option, std::int32_t option2, OutUda* attribute, std::uint16_t t, std::int32_t tm) {
  return ExceptionFrame(fid, t, tm, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t result = 0;
    if (!attribute || (mode != MODE_FIRST && mode != MODE_NEXT))
      ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
    std::uint64_t obj = target(ctx, h, object, 2);
    std::uint64_t id = 0;
    char name[kName] = {}, value[kValue] = {};
    std::uint64_t r = srv_UdasGet(h, mode, obj, option, option2, state, &id, kName, name, kValue, value);
    std::uint32_t e = errorId(r);
    // RES_LAST_ITEM still carries an attribute, so it is copied out like a plain success and the
    // code tells the caller to stop. RES_NO_ITEM carries none and leaves the caller's structure
    // untouched.
    if (e == 0 || e == RES_LAST_ITEM) {
      std::memcpy(attribute->name, name, kName);
      std::memcpy(attribute->value, value, kValue);
      ctx.Set(e, 3, &result);
    } else if (e == RES_NO_ITEM) {
      ctx.Set(RES_NO_ITEM, 3, &result);
    } else if (e == 0x100D2) {
      ctx.ThrowCode(kFile, __LINE__, e, 3, kActionDecide);
    } else if (isAnyOf(e, {0x10295, 0x10296})) {
      ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 3, kActionDecide);
    } else {
      ctx.ThrowResult(kFile, __LINE__, r, 3, kActionDecide);
    }
  });
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_UdaUpdate(TvObjectId object, int32_t addOnly, const OutUda* attribute, TvTransaction t) {
  // The function called next takes Serial again, so Serial must allow nested use on one thread.
  const talvex::Serial serial;
  return gl_UdaUpdateV6_1(0, object, addOnly, attribute, t);
}
TALVEX_API TvResult gl_UdaUpdateV6_1(int32_t checkOnly, TvObjectId object, int32_t addOnly, const OutUda* attribute,
                                     TvTransaction t) {
  const talvex::Serial serial;
  return update(checkOnly, object, addOnly, attribute, t);
}
TALVEX_API TvResult gl_UdaGet(TvObjectId object, OutUda* attribute, TvTransaction t) {
  const talvex::Serial serial;
  return get(object, attribute, t, TM_READ);
}
TALVEX_API TvResult gld_UdaGet(TvObjectId object, OutUda* attribute, TvTransaction t) {
  const talvex::Serial serial;
  return get(object, attribute, t, TM_READ_LIGHT);
}
TALVEX_API TvResult gl_UdaRemove(TvObjectId object, const char* name, TvTransaction t) {
  const talvex::Serial serial;
  return gl_UdaRemoveV6_1(0, object, name, t);
}
TALVEX_API TvResult gl_UdaRemoveV6_1(int32_t checkOnly, TvObjectId object, const char* name, TvTransaction t) {
  const talvex::Serial serial;
  return remove(checkOnly, object, name, t);
}
TALVEX_API TvResult gl_UdasGet(int32_t mode, TvObjectId object, int32_t option, OutUda* attribute, TvTransaction t) {
  const talvex::Serial serial;
  return walk(kWalk, g_walk, mode, object, option, 0, attribute, t, TM_READ);
}
TALVEX_API TvResult gld_UdasGet(int32_t mode, TvObjectId object, int32_t option, OutUda* attribute, TvTransaction t) {
  const talvex::Serial serial;
  return walk(kWalk, g_walkLight, mode, object, option, 0, attribute, t, TM_READ_LIGHT);
}
TALVEX_API TvResult gl_UdasGetV7_1(int32_t mode, TvObjectId object, int32_t option, int32_t option2,
                                   OutUda* attribute, TvTransaction t) {
  // Has its own function id and state, and is the one walk export that passes option2 on; the
  // others send 0.
  const talvex::Serial serial;
  return walk(kWalkV71, g_walkV71, mode, object, option, option2, attribute, t, TM_READ);
}

// Works directly on the frame's transaction, without an Inner, because nothing is changed until
// every check has passed.
TALVEX_API TvResult gl_UdasRemoveAll(TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return ExceptionFrame(kRemoveAll, t, TM_WRITE, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t result = 0;
    std::uint64_t obj = target(ctx, h, object, 2);
    // Every attribute passes the removal check first; one refusal removes none.
    alignas(8) std::uint8_t state[SRV_UDA_ITER_STATE] = {};
    // SRV_UDA_LAST comes with a valid id, so that attribute is checked before the loop ends, while
    // SRV_UDA_NONE comes without one and ends it at once. Three attributes answering 0, 0 and
    // SRV_UDA_LAST thus get three checks. The state is local, so walks running in the readers are
    // not disturbed.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t id = 0;
      std::uint64_t r = srv_UdaAttributeIDsGet(h, mode, obj, nullptr, state, &id);
      std::uint32_t e = errorId(r);
      if (e == SRV_UDA_NONE) break;
      if (e != 0 && e != SRV_UDA_LAST) ctx.ThrowResult(kFile, __LINE__, r, 3, kActionDecide);
      std::uint64_t cr = srv_glUdaRemoveCheck(h, obj, id);
      if (failed(cr)) ctx.ThrowResult(kFile, __LINE__, cr, 4, kActionDecide);
      if (e == SRV_UDA_LAST) break;
    }
    // Also reached when the object has no attributes, so the server's answer decides the result in
    // that case too.
    std::uint64_t r = srv_UdasRemoveAll(h, obj);
    std::uint32_t e = errorId(r);
    if (isAnyOf(e, {RES_VALUE_NOT_SETTABLE, 0x100D9})) ctx.ThrowCode(kFile, __LINE__, e, 5, kActionDecide);
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 5, kActionDecide);
    ctx.Set(RES_OK, 6, &result);
  });
}

}  // extern "C"

}  // namespace talvex::gl::udas
