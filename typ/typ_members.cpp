// Structure members of a type-interface list compared with the stored members,
// member comments and values written during an update, the removal of a type's
// user-defined attributes, and the change index of a running update.
#include <cstring>
#include <string>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>
#include <quassel.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "typ_lists.h"

namespace talvex::typ {

// Walks the stored members of a structure type in step with the entries of a type-interface list,
// either to compare the two or to write comments and values into the store. Both walks start on a
// structure-begin entry, call themselves for a nested structure and leave the caller's cursor on
// the entry where the walk stopped, so the caller steps past it. The transfer also records each
// changed value in the change index that g_currentChangeIndex points to, which must be set before
// a value changes. Apart from these walks, user-defined attributes can be removed from a block
// type or parameter type, except those on a keep list.
ChangeIndex* g_currentChangeIndex = nullptr;

// The record is copied byte for byte into the index payload, so both types must keep the same
// size. A key that already exists is refused, since a second record for one parameter type would
// mean it was reached twice.
std::uint32_t changeIndexInsert(std::uint64_t paraType, const TypeChangeRecord& record) {
  if (!g_currentChangeIndex) return RES_INVALID_VALUE;
  OrderedIndexPayload356 payload;
  static_assert(sizeof payload == sizeof record);
  std::memcpy(&payload, &record, sizeof record);
  std::int32_t existed = 0;
  int r = g_currentChangeIndex->index.Insert(paraType, payload, &existed);
  if (r == 1) return RES_NO_MEMORY;
  if (r != 0 || existed) return RES_INVALID_VALUE;
  return 0;
}

// The cursor is the caller's walk state: it must stay the same buffer from the MODE_FIRST call
// through the MODE_NEXT calls that follow.
std::uint64_t memberNext(std::uint16_t t, std::int32_t mode, std::uint64_t owner, void* cursor, std::uint64_t* member) {
  return tms_PcLinkNext(t, mode, LK_TYPE_MEMBER, owner, cursor, member);
}

}  // namespace talvex::typ

namespace talvex::typ::members {
namespace {

namespace pt = rec::para_type;

constexpr std::uint16_t kStructBegin = 43;
constexpr std::uint16_t kStructEnd = 44;

// One stored member as the comparers see it.
struct Member {
  // 24 characters and the terminating zero.
  char name[25];
  std::uint16_t dataType;
  std::uint16_t subType;
  // The id under which the members of a nested structure hang; the walks pass it on as the owner
  // when they descend.
  std::uint64_t owner;
};

// The record size is checked before a field is read, so a record too short for the layout gives
// RES_DB_INCONSISTENT instead of a read past its end. The sub-type is the stored length cut to 16
// bits.
std::uint64_t memberRead(std::uint16_t t, std::uint64_t id, Member* m) {
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, id, &r); failed(e)) return e;
  if (!recordHolds(id, pt::kSize)) return RES_DB_INCONSISTENT;
  pt::name.get(r, m->name, sizeof m->name);
  m->dataType = pt::dataType.get(r);
  m->subType = static_cast<std::uint16_t>(pt::length.get(r));
  m->owner = pt::structTypeId.get(r);
  return 0;
}

// Answers that blame the value text itself; the comparer turns them into
// RES_VALUE_NOT_CONVERTIBLE, while other failures are passed up as the callee's.
bool isConversionRefusal(std::uint32_t e) { return isAnyOf(e, {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG, 0x50064}); }

// The Y5 comparers of both layouts and the Q2 comparer share this walk.
template <typename Entry, bool kQ2, bool kV81>
std::uint64_t compareMembers(std::int32_t fid, std::uint16_t t, std::int32_t mode, std::uint64_t owner, Entry** cursor,
                             std::int32_t* state) {
  // Mode 1 compares names, data types and nesting; mode 0 also compares values and comments. For
  // the list begin, a, begin s, b, end, end the outer walk matches a and s, the nested call
  // matches b and stops on the first end, and the outer walk steps over it and succeeds on the
  // second end.
  Call c(fid, t, TM_READ, Via::Server);
  if (mode != 0 && mode != 1) return c.fail(RES_NOT_SUPPORTED, 2);
  if (!cursor || !*cursor || (*cursor)->dataType != kStructBegin) return c.fail(RES_INVALID_VALUE, 3);
  *cursor = (*cursor)->next;
  std::uint8_t walk[16] = {};
  std::int32_t linkMode = MODE_FIRST;
  // Attribute entries that come before the first member are checked against the structure's owner.
  std::uint64_t previousMember = owner;
  std::int32_t pending = 0, severity = 0;
  for (;;) {
    Entry* e = *cursor;
    // The list ran out before its structure-end entry.
    if (!e) return c.fail(RES_INVALID_VALUE, 4);
    if constexpr (kV81) {
      // Member attributes: an attribute entry is compared with the previous
      // member's attributes; other kinds than parameters are skipped.
      if (e->kind == TEK_UDA) {
        if (std::uint64_t r = srv_Y5BlockParaTypeUdasIdentityCheckV6_0(t, owner, previousMember,
                                                                        cursor, state);
            failed(r))
          return c.callee(r, 5);
        // The attributes expected for the previous member have now been met by entries. The cursor
        // was handed to the check and is not stepped here, so the loop relies on that call to move
        // it on.
        pending = 0;
        if (!*cursor) return c.fail(RES_INVALID_VALUE, 4);
        continue;
      }
      if (!isAnyOf(static_cast<std::uint32_t>(e->kind), {TEK_INPUT, TEK_OUTPUT, TEK_INOUT, TEK_SAME_PARA})) {
        *cursor = e->next;
        continue;
      }
      // Judges the previous member once the next parameter entry arrives: pending still 1 means no
      // attribute entry came in between. This runs before the next member is fetched, so the last
      // member is judged too, when the end entry is reached. State only rises here: 1 replaces 0,
      // and 2 replaces either.
      if (state) {
        if (pending == 1 && *state == 0) *state = 1;
        if (severity == 2) *state = 2;
      }
    }
    std::uint64_t member = 0;
    std::uint64_t r = memberNext(t, linkMode, owner, walk, &member);
    std::uint32_t answer = errorId(r);
    // 35 means no further member, which matches only if the list is at its structure end too; a
    // list entry left over is a difference. 165 below still delivers a member and is handled like
    // 0.
    if (answer == 35) {
      if (e->dataType == kStructEnd) return c.ok();
      return c.fail(RES_MEMBERS_DIFFER, 6);
    }
    if (answer != 0 && answer != 165) return c.callee(r, 7);
    if (e->dataType == kStructEnd) return c.fail(RES_MEMBERS_DIFFER, 8);
    if (!kQ2 && e->dataType == kStructBegin && !e->name[0]) return c.fail(RES_STRUCT_WITHOUT_NAME, 9);
    if constexpr (kV81) {
      if (std::uint64_t u = srv_Y5BlockParaTypeUdaExistCheck(t, owner, member, e, &pending, &severity); failed(u))
        return c.callee(u, 10);
    }
    Member m;
    if (std::uint64_t x = memberRead(t, member, &m); failed(x)) return c.callee(x, 11);
    if (std::strncmp(m.name, e->name, 24) != 0) return c.fail(RES_MEMBERS_DIFFER, 12);
    if constexpr (kQ2) {
      if (m.dataType != e->dataType) return c.fail(RES_MEMBERS_DIFFER, 13);
    } else {
      const char* value = e->u.para.value;
      std::uint16_t expected = static_cast<std::uint16_t>(e->dataType);
      // The first value byte of a STRING is its length. With 254 the stored type must be
      // SRV_DT_STRING_254 and no length is compared; with 20 it must be SRV_DT_STRING with
      // sub-type 20.
      if (e->dataType == SRV_DT_STRING && static_cast<std::uint8_t>(value[0]) == 254) expected = SRV_DT_STRING_254;
      if (m.dataType != expected) return c.fail(RES_MEMBERS_DIFFER, 13);
      if (m.dataType == SRV_DT_STRING && m.subType != static_cast<std::uint8_t>(value[0]))
        return c.fail(RES_MEMBERS_DIFFER, 13);
    }
    if (mode == 0) {
      bool valued = kQ2 ? e->dataType != kStructBegin : !isAnyOf(static_cast<std::uint32_t>(e->dataType), {34, 35, 43});
      if (valued) {
        char buffer[257] = {};
        const char* value = e->u.para.value;
        if (!kQ2 && e->dataType == SRV_DT_STRING) ++value;  // the first byte is the sub-type
        // A STRING has already given up its first byte, so 255 characters remain of the 256; the
        // buffer's last byte stays zero either way.
        fixedCopy(buffer, sizeof buffer, value, kQ2 || e->dataType != SRV_DT_STRING ? 256 : 255);
        // The text is converted in place, because the stored value is compared in the converted
        // notation.
        std::uint64_t cv = kQ2 ? srv_Q2CToIecConvert(t, static_cast<std::uint16_t>(e->dataType), buffer)
                               : srv_ValueToIecConvert(t, member, 4, buffer, nullptr);
        if (failed(cv)) {
          if (isConversionRefusal(errorId(cv))) return c.fail(RES_VALUE_NOT_CONVERTIBLE, 14);
          return c.callee(cv, 14);
        }
        char stored[257] = {};
        if (std::uint64_t g = srv_ValueGet(t, member, stored, 0, 0); failed(g)) return c.callee(g, 15);
        if (std::strncmp(buffer, stored, 256) != 0) return c.fail(RES_MEMBERS_DIFFER, 16);
      }
      char comment[81] = {};
      if (std::uint64_t g = srv_ParaCommGet(t, member, comment); failed(g)) return c.callee(g, 17);
      // A differing comment makes a Q2 structure different, but for Y5 it only raises state from 0
      // to 1 and the walk goes on.
      if (std::strncmp(comment, e->comment, 80) != 0) {
        if (kQ2) return c.fail(RES_MEMBERS_DIFFER, 18);
        if (state && *state == 0) *state = 1;
      }
    }
    // The cursor must still stand on the begin entry here, as the nested call checks for it. On
    // success it comes back on the matching end entry, which the step below passes.
    if (e->dataType == kStructBegin) {
      std::uint64_t nested = 0;
      if constexpr (kQ2)
        nested = q2ParaTypesCompare(t, mode, m.owner, cursor);
      else if constexpr (kV81)
        nested = y5ParaTypesCompareV81(t, mode, m.owner, cursor, state);
      else
        nested = y5ParaTypesCompare(t, mode, m.owner, cursor, state);
      if (errorId(nested) == RES_MEMBERS_DIFFER) return c.fail(RES_MEMBERS_DIFFER, 19);
      if (failed(nested)) return c.callee(nested, 19);
    }
    previousMember = member;
    *cursor = (*cursor)->next;
    if constexpr (kQ2)
      if (!*cursor) return c.fail(RES_INVALID_VALUE, 20);
    linkMode = MODE_NEXT;
  }
}

// Entries are paired with stored members by position alone; names and data types are not checked
// again, so the list must already have the same shape as the stored structure.
template <typename Entry, bool kQ2>
std::uint64_t transferMembers(std::int32_t fid, std::uint16_t t, std::uint64_t owner, Entry** cursor) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!cursor || !*cursor) return c.fail(RES_INVALID_VALUE, 2);
  // Y5 needs a structure-begin entry. Q2 refuses another data type only when the entry's kind is
  // TEK_SAME_PARA.
  if (kQ2 ? ((*cursor)->dataType != kStructBegin && (*cursor)->kind == TEK_SAME_PARA)
          : (*cursor)->dataType != kStructBegin)
    return c.fail(RES_INVALID_VALUE, 2);
  *cursor = (*cursor)->next;
  bool changed = false;
  std::uint8_t walk[16] = {};
  for (std::int32_t linkMode = MODE_FIRST;; linkMode = MODE_NEXT) {
    std::uint64_t member = 0;
    std::uint64_t r = memberNext(t, linkMode, owner, walk, &member);
    if (errorId(r) == 35) break;
    if (failed(r) && errorId(r) != 165) return c.callee(r, 3);
    Entry* e = *cursor;
    if (!e) return c.fail(RES_INVALID_VALUE, 4);
    // The comment.
    std::uint8_t attrs[SRV_PARA_ATTR_SET_SIZE] = {};
    std::int32_t one = 1;
    // Only two parts of the zeroed attribute set are filled: the number at offset 160 and the
    // comment text from 164, 80 characters and a zero.
    std::memcpy(attrs + 160, &one, 4);
    fixedCopy(reinterpret_cast<char*>(attrs + 164), 81, e->comment, 80);
    std::uint64_t a = srv_ParaAttributesSet(t, member, attrs, 0);
    if (failed(a) && errorId(a) != SRV_ATTR_NOTHING_SET) {
      if (isAnyOf(errorId(a), {0x10014, RES_OUT_OF_RANGE, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 5);
      return c.callee(a, 5);
    }
    // The value.
    Member m;
    if (std::uint64_t x = memberRead(t, member, &m); failed(x)) return c.callee(x, 6);
    // Read before the value is written, so that the change can be detected and the old value
    // recorded.
    char before[257] = {};
    if (std::uint64_t g = srv_ValueGet(t, member, before, 0, 0); failed(g)) return c.callee(g, 6);
    bool valued = kQ2 ? e->dataType != kStructBegin : !isAnyOf(static_cast<std::uint32_t>(e->dataType), {34, 35, 43});
    if (valued) {
      char buffer[257] = {};
      const char* value = e->u.para.value;
      if (!kQ2 && e->dataType == SRV_DT_STRING) ++value;
      fixedCopy(buffer, sizeof buffer, value, 255);
      std::uint64_t cv = srv_ValueToIecConvert(t, member, kQ2 ? 6 : 4, buffer, nullptr);
      // A text with a syntax error is not an error of the transfer: the emptied buffer skips the
      // write below and the stored value stays.
      if (errorId(cv) == SRV_VALUE_SYNTAX) {
        std::memset(buffer, 0, sizeof buffer);
      } else if (isAnyOf(errorId(cv), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) {
        return c.fail(errorId(cv), 7);
      } else if (failed(cv)) {
        return c.callee(cv, 7);
      }
      if (buffer[0]) {
        std::uint64_t s = srv_ValueSet(t, 0, member, buffer, nullptr, 0, 0, nullptr);
        if (isAnyOf(errorId(s), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return c.fail(RES_INVALID_VALUE, 8);
        if (failed(s)) return c.callee(s, 8);
      }
    }
    if (e->dataType == kStructBegin) {
      // Both branches are compiled for either entry type, hence the casts; only the one matching
      // kQ2 runs.
      std::uint64_t nested = kQ2 ? q2ParaAttributesTransfer(t, m.owner, reinterpret_cast<Q2TypeInterfaceEntry**>(cursor))
                                 : y5ParaAttributesTransfer(t, m.owner, reinterpret_cast<TypeInterfaceEntry**>(cursor));
      if (isAnyOf(errorId(nested), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c.fail(errorId(nested), 9);
      // Tested before failed(), since this answer reports a change further down and must reach the
      // top through changed.
      if (errorId(nested) == RES_VALUE_CHANGED) changed = true;
      else if (failed(nested)) return c.callee(nested, 9);
    }
    char after[257] = {};
    if (std::uint64_t g = srv_ValueGet(t, member, after, 0, 0); failed(g)) return c.callee(g, 10);
    // Compares what the store holds before and after, not the text supplied, so writing an equal
    // value leaves no record. The key is the member's own id; nested members have already inserted
    // theirs.
    if (std::strncmp(before, after, 256) != 0) {
      TypeChangeRecord change;
      std::memset(&change, 0, sizeof change);
      change.valueChanged = 1;
      std::memcpy(change.oldValue, before, 256);
      if (std::uint32_t i = changeIndexInsert(member, change)) return c.fail(i, 11);
      changed = true;
    }
    *cursor = (*cursor)->next;
  }
  // A changed value is reported as its own result code, so callers must tell RES_VALUE_CHANGED
  // apart from a failure.
  if (changed) return c.end(RES_VALUE_CHANGED, 12);
  return c.ok();
}

}  // namespace
}  // namespace talvex::typ::members

// The member services declared in typ_lists.h.
namespace talvex::typ {

std::uint64_t y5ParaTypesCompare(std::uint16_t t, std::int32_t mode, std::uint64_t owner, TypeInterfaceEntry** cursor,
                                 std::int32_t* state) {
  return members::compareMembers<TypeInterfaceEntry, false, false>(kY5ParaTypesCompare, t, mode, owner, cursor, state);
}
std::uint64_t y5ParaTypesCompareV81(std::uint16_t t, std::int32_t mode, std::uint64_t owner,
                                    TypeInterfaceEntryV8_1** cursor, std::int32_t* state) {
  return members::compareMembers<TypeInterfaceEntryV8_1, false, true>(kY5ParaTypesCompareV81, t, mode, owner, cursor, state);
}
std::uint64_t q2ParaTypesCompare(std::uint16_t t, std::int32_t mode, std::uint64_t owner,
                                 Q2TypeInterfaceEntry** cursor) {
  // Q2 has no state to report through, so its differences show only in the result.
  return members::compareMembers<Q2TypeInterfaceEntry, true, false>(kQ2ParaTypesCompare, t, mode, owner, cursor, nullptr);
}
std::uint64_t y5ParaAttributesTransfer(std::uint16_t t, std::uint64_t owner, TypeInterfaceEntry** cursor) {
  return members::transferMembers<TypeInterfaceEntry, false>(kY5ParaAttributesTransfer, t, owner, cursor);
}
std::uint64_t q2ParaAttributesTransfer(std::uint16_t t, std::uint64_t owner, Q2TypeInterfaceEntry** cursor) {
  return members::transferMembers<Q2TypeInterfaceEntry, true>(kQ2ParaAttributesTransfer, t, owner, cursor);
}

std::uint64_t typeUdasRemove(std::uint16_t t, std::uint64_t object, std::int32_t direction) {
  Call c(kTypeUdasRemove, t, TM_WRITE, Via::Server);
  static const char kType[3][25] = {"Y5_blockview", "Y5_m_c", "Y5_tasklist"};
  static const char kPara[6][25] = {"Y5_param", "Y5_link", "Y5_visible", "Y5_dynamic", "Y5_m_c", "Y5_a_type"};
  // With no names set, the keep list is empty; this is what a parameter type gets for a direction
  // other than 0, 1 or 3.
  SrvUdaKeepList keep{4, nullptr, 0};
  std::uint16_t kind = kindOf(object);
  if (kind == OK_BLOCK_TYPE) {
    keep.names = kType;
    keep.count = 3;
  } else if (kind == OK_PARA_TYPE) {
    if (direction == 0 || direction == 3) {
      keep.names = kPara;
      keep.count = 6;
    } else if (direction == 1) {
      // The same table cut to its first five names, so Y5_a_type is not kept in this direction.
      keep.names = kPara;
      keep.count = 5;
    }
  } else {
    return c.fail(RES_NOT_SUPPORTED, 2);
  }
  std::uint8_t state[SRV_UDA_ITER_STATE] = {};
  for (;;) {
    std::uint64_t attribute = 0;
    // Asks for the first attribute each time, because the one delivered before has been removed.
    // 36 ends the loop with nothing delivered; 166 delivers one more, which is removed before the
    // loop ends.
    std::uint64_t r = srv_UdaAttributeIDsGet(t, MODE_FIRST, object, &keep, state, &attribute);
    std::uint32_t e = errorId(r);
    if (e == 36) break;
    if (e == 0x100D2) return c.fail(RES_INVALID_VALUE, 3);
    if (e != 0 && e != 166) return c.callee(r, 3);
    std::uint64_t x = srv_UdaRemove(t, object, attribute, 1);
    if (errorId(x) == SRV_UDA_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 4);
    if (failed(x) && errorId(x) != 0x1029D) return c.callee(x, 4);
    if (e == 166) break;
  }
  return c.ok();
}

}  // namespace talvex::typ
