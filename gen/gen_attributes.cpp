// The descriptions of generated Y5 blocks (kind, number, stamp, the name of
// what they were made for and their block code), the FC number of an
// object's configuration object, and the server's external-resource records
// of the parameters of a block or SFC chart.
#include <talvex/gen_population.h>
#include <talvex/gen_sfc_attrs.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/generation/gen_calls.h>
#include <morrin/runtime/ik_behaviour.h>
#include <morrin/charts/projects.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/y5.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/proc_group.h>
#include <records/sfc_body.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>
#include <records/y5_ob.h>
#include <records/y5_sfb.h>
#include <records/y5_sfc.h>

#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::attributes {
namespace {

// Each entry point below opens its Call with its own one of these numbers, so the results of the
// five are told apart even where they share a step number.
constexpr std::int32_t kResrcAttrGet = 0x20654, kSfcResrcAttrGet = 0x20776, kBlockAttrGet = 0x203FC, kTaskFcNumberGet = 0x20411,
                       kExtResrcsGet = 0x20A28, kExtResrcsGetV7_1 = 0x20A29;

// Step recorded for a null output pointer, for a mode other than MODE_FIRST and MODE_NEXT, and for
// a MODE_NEXT with no walk started on the thread.
constexpr std::uint16_t kBadArgumentAt = 90;
// Written as ownerNumber for a DB whose configuration object is an SFC body. A DB of a block gets
// its type's resource number there instead.
constexpr std::uint16_t kSfcChartGroup = 300;

// Where the two attribute readers record the steps they share.
struct AttrAt {
  bool byNumber;  // gen_Y5BlockAttrGet: DB kinds 0 to 15, FCs of a block type without asking
  // One step number for each place where the shared code can end. The tables below fill these by
  // position, so adding or moving a field here means changing all three in the same way.
  std::uint16_t read, badDbKind, badRecord, config, configRead, obRunSeq, obNotTask, notType, typeMapping, fcRunSeq,
      bodyMapping, noParent, parent, parentRead, blockTypeMapping, ok;
  // gen_Y5SfcResrcAttrGet: DB kinds 0 to 15, and a task that runs nothing
  // counts as empty only when the OB is not listed for communication.
  bool sfc;
};
// Read by position: a failed read of the block's own record is step 3, a refused DB kind step 4,
// an unknown block kind step 5, and so on up to 19 for success.
constexpr AttrAt kById{false, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, false};
// The 0 stands at typeMapping, a step this reader cannot reach: functionByConfig answers code 21
// for byNumber before it asks for the mapping.
constexpr AttrAt kByNumber{true, 13, 14, 15, 16, 17, 18, 20, 30, 0, 31, 32, 33, 34, 35, 36, 28, false};
// Same steps as kById; only the sfc flag differs, which admits DB kinds above 2 and turns on the
// communication question for tasks that run nothing.
constexpr AttrAt kSfcById{false, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, true};
// Handed to emptyTask only when the sfc flag is set. The other readers hand over 0, which skips
// the server question altogether.
constexpr std::uint16_t kObBehaviourAt = 501, kFunctionBehaviourAt = 502;

// Answers 0 when *m is filled. Any other value is the failure already recorded at step at, so
// callers return it unchanged and must not record it again.
std::uint64_t mappingOf(Call& c, std::uint64_t object, SrvMappingResults* m, std::uint16_t at) {
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, m, 0); failed(r)) return c.callee(r, at);
  return 0;
}

// The configuration object of a generated block (0 when the server names
// none).
std::uint64_t configObjectOf(std::uint16_t t, std::uint64_t block, std::uint64_t* object) {
  *object = 0;
  std::uint64_t r = srv_ConfigObjectIdGet(t, block, object);
  // A block without a configuration object is a normal case: the answer becomes success with
  // *object 0, and attributes then stops with the fields of the block's own record. Other failures
  // go back unrecorded, and the caller gives them its own step.
  if (errorId(r) == SRV_NOT_FOUND) {
    *object = 0;
    return 0;
  }
  return r;
}

// Whether a task runs nothing: its first run-sequence item. behaviourAt (not
// 0): a task that runs nothing counts as empty only when the resource's OB is
// not listed for inter-controller communication; the server's answer is asked
// for the resource and a failure recorded there.
std::uint64_t emptyTask(Call& c, std::uint64_t task, OutY5ResrcAttr* out, std::uint16_t at, std::uint64_t resource = 0,
                        std::uint16_t behaviourAt = 0) {
  // The cursor is local because only the first item matters; the walk is never continued.
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, task, cursor, &child);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    if (behaviourAt) {
      std::uint16_t number = 0, sample = 0;
      std::uint32_t listed = 0, v[6] = {};
      // The call fills ten outputs, but only listed decides anything here; the rest are there to
      // satisfy the signature.
      if (std::uint64_t w = srv_Y5ObIKBehaviorGet(c.t(), resource, &number, &sample, &listed, &v[0], &v[1], &v[2],
                                                  &v[3], &v[4], &v[5]);
          failed(w))
        return c.callee(w, behaviourAt);
      // emptyTask keeps the 0 the entry point cleared it to, although the run sequence has no
      // item.
      if (listed) return 0;
    }
    out->emptyTask = 1;
  } else if (!gen::isChild(e)) {
    return c.callee(r, at);
  }
  return 0;
}

// The fields a block's own record gives. complete: nothing more to look up.
std::uint64_t ownFields(Call& c, std::uint64_t block, const AttrAt& at, OutY5ResrcAttr* out,
                                     bool* complete) {
  const std::uint16_t t = c.t();
  *complete = false;
  const void* r = nullptr;
  // The block's kind selects both the record layout and the fixed codes. Fields that a kind does
  // not set keep the zeros written by the entry point.
  switch (kindOf(block)) {
    case OK_Y5_OB:
      if (std::uint64_t w = recordRead(t, block, OK_Y5_OB, rec::y5_ob::kSize, &r); failed(w))
        return c.callee(w, at.read);
      out->obMode = rec::y5_ob::obMode.get(r);
      rec::y5_ob::stamp.get(r, out->stamp);
      out->number = rec::y5_ob::number.get(r);
      out->code = Y5_BLOCK_OB;
      out->origin = rec::y5_ob::origin.get(r);
      // Final for an OB: its configuration object later adds only the name and emptyTask.
      out->blockCode = 30;
      break;
    case OK_Y5_FC:
      if (std::uint64_t w = recordRead(t, block, OK_Y5_FC, rec::y5_fc::kSize, &r); failed(w))
        return c.callee(w, at.read);
      rec::y5_fc::stamp.get(r, out->stamp);
      out->number = rec::y5_fc::number.get(r);
      out->code = Y5_BLOCK_FC;
      out->origin = rec::y5_fc::origin.get(r);
      // Provisional: functionByConfig replaces it with a code from 21 to 25 when the FC was made
      // for a task, group, block type or SFC body. Without such an object the record's own code
      // stands.
      out->blockCode = rec::y5_fc::blockCode.get(r);
      break;
    case OK_Y5_FB:
      if (std::uint64_t w = recordRead(t, block, OK_Y5_FB, rec::y5_fb::kSize, &r); failed(w))
        return c.callee(w, at.read);
      rec::y5_fb::stamp.get(r, out->stamp);
      out->number = rec::y5_fb::number.get(r);
      out->code = Y5_BLOCK_FB;
      out->origin = rec::y5_fb::origin.get(r);
      out->blockCode = 11;
      break;
    case OK_Y5_SFC:
      if (std::uint64_t w = recordRead(t, block, OK_Y5_SFC, rec::y5_sfc::kSize, &r); failed(w))
        return c.callee(w, at.read);
      out->number = rec::y5_sfc::number.get(r);
      out->code = Y5_BLOCK_SFC;
      // For SFCs and SFBs neither origin nor stamp is taken from the record: origin is fixed at 2
      // and both stamps stay zero.
      out->origin = 2;
      out->blockCode = 20;
      break;
    case OK_Y5_SFB:
      if (std::uint64_t w = recordRead(t, block, OK_Y5_SFB, rec::y5_sfb::kSize, &r); failed(w))
        return c.callee(w, at.read);
      out->number = rec::y5_sfb::number.get(r);
      out->code = Y5_BLOCK_SFB;
      out->origin = 2;
      out->blockCode = 10;
      break;
    case OK_Y5_DB: {
      if (std::uint64_t w = recordRead(t, block, OK_Y5_DB, rec::y5_db::kSize, &r); failed(w))
        return c.callee(w, at.read);
      rec::y5_db::stamp.get(r, out->stamp);
      out->number = rec::y5_db::number.get(r);
      out->code = Y5_BLOCK_DB;
      out->origin = rec::y5_db::origin.get(r);
      const std::uint8_t dbKind = rec::y5_db::dbKind.get(r);
      // Kinds 0 and 1 go on to their configuration object for a name. Kind 2 and above set
      // complete, so they end with an empty name and without a lookup.
      switch (dbKind) {
        case 0: out->blockCode = 2; break;
        case 1: out->blockCode = 4; break;
        case 2: out->blockCode = 3; *complete = true; break;
        default:
          // A reader by id outside the SFC variant accepts kinds 0 to 2 only; the other two accept
          // up to 15.
          if (!(at.byNumber || at.sfc) || dbKind > 15) return c.fail(RES_INVALID_VALUE, at.badDbKind);
          // Kind 3 gives 5, kind 4 gives 40 and kind 15 gives 51.
          out->blockCode = dbKind == 3 ? 5 : dbKind + 36;
          *complete = true;
          break;
      }
      break;
    }
    default:
      return c.fail(RES_INVALID_VALUE, at.badRecord);
  }
  // Must follow the switch, since the stamp is only filled there.
  std::memcpy(out->stampAgain, out->stamp, sizeof out->stamp);
  return 0;
}

// The name and codes the configuration object of a DB gives.
std::uint64_t dbByConfig(Call& c, std::uint64_t db, std::uint64_t config, const AttrAt& at, OutY5ResrcAttr* out) {
  const std::uint16_t t = c.t();
  // The configuration object decides the form of the name: an SFC body gives its plain name, a
  // block gives its parent's name and its own joined by a dot, and another kind leaves the name
  // empty and still succeeds.
  if (kindOf(config) == OK_SFC_BODY) {
    const void* b = nullptr;
    if (std::uint64_t w = recordRead(t, config, OK_SFC_BODY, rec::sfc_body::name.end(), &b); failed(w))
      return c.callee(w, at.configRead);
    rec::sfc_body::name.get(b, out->name, sizeof out->name);
    out->ownerNumber = kSfcChartGroup;
    return 0;
  }
  if (kindOf(config) != OK_BLOCK) return 0;
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, config, &parent);
  // A block is expected to lie in a parent, so a missing one is reported as inconsistent data,
  // apart from a lookup that failed for another reason.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, at.noParent);
  if (failed(r)) return c.callee(r, at.parent);
  char body[32] = {};
  if (std::uint64_t w = gen::bodyNameGet(t, parent, body); failed(w)) return c.callee(w, at.parentRead);
  const void* b = nullptr;
  // The record is required up to blockTypeId because that field is read below along with the name.
  if (std::uint64_t w = recordRead(t, config, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(w))
    return c.callee(w, at.configRead);
  char name[20] = {};
  rec::block::name.get(b, name, sizeof name);
  // A parent "MIX" and a block "PUMP" give "MIX.PUMP". A result too long for out->name is cut and
  // still terminated.
  std::snprintf(out->name, sizeof out->name, "%s.%s", body, name);
  // The DB record is read again because ownFields keeps its pointer to itself, and the DB kind is
  // needed here.
  const void* d = nullptr;
  if (std::uint64_t w = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(w)) return c.callee(w, 3);
  // Of the two kinds that get this far, only kind 0 takes the resource number of the block's type;
  // kind 1 leaves ownerNumber at 0.
  if (rec::y5_db::dbKind.get(d) == 0) {
    SrvMappingResults m = {};
    if (std::uint64_t w = mappingOf(c, rec::block::blockTypeId.get(b), &m, at.blockTypeMapping)) return w;
    out->ownerNumber = m.part.blockType.resourceNumber;
  }
  return 0;
}

// The name and codes the configuration object of an FC or SFC gives.
std::uint64_t functionByConfig(Call& c, std::uint64_t block, std::uint64_t config, const void* cr, const AttrAt& at,
                               OutY5ResrcAttr* out) {
  switch (kindOf(config)) {
    case OK_AS_TASK:
      rec::as_task::name.get(cr, out->name, sizeof out->name);
      out->blockCode = 22;
      // The generated block itself, not the task, is the resource the server is asked about in the
      // SFC variant.
      return emptyTask(c, config, out, at.fcRunSeq, block, at.sfc ? kFunctionBehaviourAt : 0);
    case OK_PROC_GROUP:
      rec::proc_group::name.get(cr, out->name, sizeof out->name);
      out->blockCode = 23;
      return 0;
    case OK_BLOCK_TYPE: {
      rec::block_type::name.get(cr, out->name, sizeof out->name);
      // An SFC made for a block type takes the name but keeps code 20 from ownFields.
      if (kindOf(block) != OK_Y5_FC) return 0;
      if (at.byNumber) {
        out->blockCode = 21;
        return 0;
      }
      SrvMappingResults m = {};
      if (std::uint64_t w = mappingOf(c, config, &m, at.typeMapping)) return w;
      // The comparisons run in order: a block that is the type's mapped object gets 21, one that
      // matches only the mapping's objectId64 gets 24, and one that matches neither gets 25.
      out->blockCode = m.mappedObjectId == block ? 21 : m.part.blockType.objectId64 == block ? 24 : 25;
      return 0;
    }
    case OK_SFC_BODY: {
      rec::sfc_body::name.get(cr, out->name, sizeof out->name);
      SrvMappingResults m = {};
      if (std::uint64_t w = mappingOf(c, config, &m, at.bodyMapping)) return w;
      // An SFC body has just two outcomes, 24 for the block its mapping names in idB and 25 for
      // another.
      out->blockCode = m.part.sfcBody.idB == block ? 24 : 25;
      return 0;
    }
    default:
      return 0;
  }
}

// The size a configuration object's record must have for its name.
std::size_t nameEnd(std::uint16_t kind) {
  switch (kind) {
    case OK_AS_TASK: return rec::as_task::name.end();
    case OK_PROC_GROUP: return rec::proc_group::name.end();
    case OK_BLOCK_TYPE: return rec::block_type::name.end();
    case OK_SFC_BODY: return rec::sfc_body::name.end();
    // Covers OK_BLOCK among others: attributes takes no name from that record, and dbByConfig
    // reads it again with the size it needs.
    default: return 0;
  }
}

// Runs in two stages: the block's own record first, then its configuration object for the name and
// the codes that depend on it. A nonzero answer from a helper is an already recorded failure and
// is returned as it is; *out then keeps the fields set so far.
std::uint64_t attributes(Call& c, std::uint64_t block, const AttrAt& at, OutY5ResrcAttr* out) {
  const std::uint16_t t = c.t();
  bool complete = false;
  if (std::uint64_t r = ownFields(c, block, at, out, &complete)) return r;
  if (complete) return c.end(RES_OK, at.ok);
  std::uint64_t config = 0;
  if (std::uint64_t r = configObjectOf(t, block, &config); failed(r)) return c.callee(r, at.config);
  if (!config) return c.end(RES_OK, at.ok);
  const void* cr = nullptr;
  // The kind is still open at this point, so 0 is passed where ownFields passes the expected kind.
  // The branches below decide which kinds they accept.
  if (std::uint64_t r = recordRead(t, config, 0, nameEnd(kindOf(config)), &cr); failed(r))
    return c.callee(r, at.configRead);
  switch (kindOf(block)) {
    case OK_Y5_OB:
      if (kindOf(config) != OK_AS_TASK) return c.fail(RES_INVALID_VALUE, at.obNotTask);
      rec::as_task::name.get(cr, out->name, sizeof out->name);
      if (std::uint64_t r = emptyTask(c, config, out, at.obRunSeq, block, at.sfc ? kObBehaviourAt : 0)) return r;
      break;
    case OK_Y5_FB:
    case OK_Y5_SFB:
      // Function blocks must come from a block type. FCs and SFCs are not held to one kind, and an
      // unhandled one just leaves the name empty.
      if (kindOf(config) != OK_BLOCK_TYPE) return c.fail(RES_INVALID_VALUE, at.notType);
      rec::block_type::name.get(cr, out->name, sizeof out->name);
      break;
    case OK_Y5_FC:
    case OK_Y5_SFC:
      if (std::uint64_t r = functionByConfig(c, block, config, cr, at, out)) return r;
      break;
    // Only DBs get here, as ownFields has already refused kinds outside the six.
    default:
      if (std::uint64_t r = dbByConfig(c, block, config, at, out)) return r;
      break;
  }
  return c.end(RES_OK, at.ok);
}

// started tells a cursor that a MODE_FIRST has set up from the untouched one of a new thread.
struct LinkCursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[16] = {};
};
// One walk per thread, whatever the object or transaction: a MODE_FIRST for a second object
// discards the position of the first, so walks on one thread must run one after the other.
alignas(8) thread_local LinkCursor g_extResrcs;

// The fields of the server's external-resource record the interface takes
// (bytes 36 to 39, 46 and 47 are not written).
void copyExtResrc(const std::uint8_t* q, OutY5ExtResrc* out) {
  // The skipped bytes keep what the caller's record held. gen_Y5ExtResrcsGet clears the record
  // beforehand; gen_Y5ExtResrcsGetV7_1 does not.
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  std::memcpy(o, q, 36);
  std::memcpy(o + 40, q + 40, 6);
  std::memcpy(o + 48, q + 48, SRV_Y5_EXT_RESRC_SIZE - 48);
}

std::uint64_t extResrcs(Call& c, std::int32_t mode, std::uint64_t object, OutY5ExtResrc* out) {
  const std::uint16_t t = c.t();
  if (kindOf(object) == OK_CHART) {
    // The chart's id is replaced by that of its replication, and both the walk and the server
    // query below use the replaced id.
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); failed(r)) return c.callee(r, 2);
    if (kindOf(object) != OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 3);
  } else if (kindOf(object) != OK_BLOCK) {
    return c.fail(RES_NOT_BLOCK, 4);
  }
  // The reset has to come before the link call, which gets the cursor bytes. MODE_NEXT reuses them
  // as the previous call left them, so the caller must pass the same object again.
  if (mode == MODE_FIRST) {
    g_extResrcs = LinkCursor{};
    g_extResrcs.started = true;
  } else if (!g_extResrcs.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(t, mode, LK_CONTENT, object, g_extResrcs.bytes, &child);
  const std::uint32_t e = errorId(r);
  // Nothing was found, so the record stays cleared. An object without parameters answers this on
  // the MODE_FIRST call.
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 20);
  if (!gen::isChild(e)) return c.callee(r, 21);
  alignas(8) std::uint8_t q[SRV_Y5_EXT_RESRC_SIZE] = {};
  if (std::uint64_t w = srv_Y5ExtResrcsGet(t, object, child, q, 0); failed(w)) return c.callee(w, 5);
  copyExtResrc(q, out);
  // RES_LAST_ITEM comes with a filled record, so the caller must use it before stopping. Three
  // parameters give RES_OK, RES_OK and RES_LAST_ITEM.
  return c.end(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 19);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ResrcAttrGet(uint64_t block, OutY5ResrcAttr* attr, uint16_t t) {
  // Cleared before the Call is opened, so the caller finds zeros even when the transaction cannot
  // begin. A null pointer is reported only afterwards, because recording the failure needs the
  // Call.
  if (attr) std::memset(attr, 0, sizeof *attr);
  Call c(kResrcAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (!isAnyOf(kindOf(block), {OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_SFC, OK_Y5_SFB, OK_Y5_DB}))
    return c.fail(RES_WRONG_KIND, 2);
  return attributes(c, block, kById, attr);
}

// The same description in the SFC variant: every inter-controller DB kind,
// and an OB listed for communication does not count as running nothing.
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet(uint64_t resource, OutY5ResrcAttr* attr, uint16_t t) {
  if (attr) std::memset(attr, 0, sizeof *attr);
  Call c(kSfcResrcAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (!isAnyOf(kindOf(resource), {OK_Y5_OB, OK_Y5_FC, OK_Y5_FB, OK_Y5_SFC, OK_Y5_SFB, OK_Y5_DB}))
    return c.fail(RES_WRONG_KIND, 2);
  return attributes(c, resource, kSfcById, attr);
}

TALVEX_API uint64_t gen_Y5BlockAttrGet(uint64_t cpu, int32_t code, uint16_t number, OutY5ResrcAttr* attr,
                                       uint16_t t) {
  if (attr) std::memset(attr, 0, sizeof *attr);
  Call c(kBlockAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  // Generated blocks are looked up under the program that the CPU stands for, not under the CPU
  // itself.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  // Steps for a block that is not there and for a failed lookup; OBs have their own pair, 9 and
  // 10.
  std::uint16_t kind = 0, noneAt = 7, failAt = 8;
  switch (code) {
    case Y5_BLOCK_DB: kind = OK_Y5_DB; break;
    case Y5_BLOCK_FB: kind = OK_Y5_FB; break;
    case Y5_BLOCK_FC: kind = OK_Y5_FC; break;
    case Y5_BLOCK_OB: kind = OK_Y5_OB; noneAt = 9; failAt = 10; break;
    // Known codes that cannot be looked up by number, kept apart from unknown codes, which answer
    // RES_INVALID_VALUE.
    case Y5_BLOCK_SFB: case Y5_BLOCK_SFC: return c.fail(RES_NOT_SUPPORTED, 11);
    default: return c.fail(RES_INVALID_VALUE, 5);
  }
  std::uint64_t block = 0;
  if (std::uint64_t r = srv_Y5BlockIdGet(c.t(), kind, number, program, &block); failed(r)) return c.callee(r, failAt);
  // The lookup can succeed and still name no block, which is answered as not found.
  if (!block) return c.fail(SRV_NOT_FOUND, noneAt);
  // Only the outcome of this read counts; attributes reads the record again for its fields.
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), block, &r); failed(w)) return c.callee(w, 13);
  return attributes(c, block, kByNumber, attr);
}

// The second parameter is ignored. When the object has no configuration object the call still ends
// with RES_OK and leaves *fcNumber untouched, so the caller should preset it.
TALVEX_API uint64_t gen_Y5TaskFCNumberGet(uint64_t object, uint64_t, uint16_t* fcNumber, uint16_t t) {
  Call c(kTaskFcNumberGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fcNumber) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), object, &r); failed(w)) return c.callee(w, 13);
  std::uint64_t config = 0;
  if (std::uint64_t w = configObjectOf(c.t(), object, &config); failed(w)) return c.callee(w, 16);
  if (config) {
    SrvMappingResults m = {};
    if (std::uint64_t w = mappingOf(c, config, &m, 19)) return w;
    *fcNumber = m.part.task.fcNumber;
  }
  return c.end(RES_OK, 28);
}

TALVEX_API uint64_t gen_Y5ExtResrcsGet(int32_t mode, uint64_t object, OutY5ExtResrc* record, uint16_t t) {
  if (record) std::memset(record, 0, sizeof *record);
  Call c(kExtResrcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record || (mode != MODE_FIRST && mode != MODE_NEXT))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return extResrcs(c, mode, object, record);
}

// Reads the record of one named element directly. It neither uses nor disturbs the thread's walk,
// leaves the kind of object to the server call, and passes 1 as the last argument where the walk
// passes 0.
TALVEX_API uint64_t gen_Y5ExtResrcsGetV7_1(uint64_t object, uint64_t element, OutY5ExtResrc* record, uint16_t t) {
  Call c(kExtResrcsGetV7_1, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  alignas(8) std::uint8_t q[SRV_Y5_EXT_RESRC_SIZE] = {};
  if (std::uint64_t w = srv_Y5ExtResrcsGet(c.t(), object, element, q, 1); failed(w)) return c.callee(w, 5);
  copyExtResrc(q, record);
  return c.end(RES_OK, 10);
}

}  // extern "C"

}  // namespace talvex::gen::attributes
