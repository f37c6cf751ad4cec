// The parameters of a block call as the generator fills them in: the value or
// source of each output of a function-block block, the EN and ENO parameters
// of blocks and SFC charts with their values, sources and resources, the ENO
// parameter and the function result "RET_VAL", and the copy of a resource
// into the interface's record.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/params/para_info.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/y5_walks.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/ik_connection.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen {

// Fills the caller's records with what a block call needs: type fields, name, comment, and either
// a value text or the source and resource behind a parameter. Single look-ups find "ENO" or
// "RET_VAL" by name; walks over outputs or EN and ENO deliver one parameter per call and need
// MODE_FIRST before MODE_NEXT on the same thread, since their cursors are per thread. A reader
// takes the parameter's record, then that of its type, and then follows a connection or reads a
// value. Resources pass through copyResource, whose settings say which forms a caller accepts;
// tables of step numbers let readers share helpers yet report their own positions.
std::uint64_t copyResource(Call& c, const std::uint8_t* r, OutY5Resource* out, const ResourceCopy& how) {
  // Fields that belong to another form therefore read as zero.
  std::memset(out, 0, sizeof *out);
  std::memcpy(&out->head, r, 4);
  std::memcpy(&out->form, r + 264, 4);
  std::memcpy(&out->dataType, r + 268, 4);
  // Form 0 is written by byte offset, since its fields sit at other places in the interface's
  // record than in the server's.
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  switch (out->form) {
    case 0:
      // The first text keeps its offset, 272. The next three fields move down by 12 (544 to 532,
      // 552 to 540, 812 to 800), the two after them by 20 (824 to 804, 828 to 808), and the two
      // bytes at 820 go behind them to 860. An offset changed on one side has to be matched on the
      // other.
      std::memcpy(o + 272, r + 272, 256);
      std::memcpy(o + 532, r + 544, 8);
      std::memcpy(o + 540, r + 552, 256);
      std::memcpy(o + 800, r + 812, 4);
      std::memcpy(o + 804, r + 824, 4);
      std::memcpy(o + 808, r + 828, 48);
      // Not taken from the server's record: the caller knows whether the parameter reads or writes
      // the symbol.
      out->part.symbol.accessKind = how.accessKind;
      std::memcpy(o + 860, r + 820, 2);
      return 0;
    case 1: {
      // A form the caller did not ask for leaves the switch and meets the same ending as an
      // unknown one.
      if (!how.form1) break;
      std::memcpy(&out->part.element.dbNumber, r + 280, 2);
      std::memcpy(out->part.element.name, r + 287, 24);
      // The same four bytes that filled out->dataType; the element carries its own copy.
      std::memcpy(&out->part.element.dataType, r + 268, 4);
      out->part.element.size = r[282];
      std::memcpy(&out->part.element.byteOffset, r + 284, 2);
      out->part.element.bit = r[286];
      // The record has no delta mode, so the server is asked for it with the DB number just
      // copied. An unknown DB and a failed query are reported at different positions.
      std::uint64_t w = srv_Y5DeltaModeSupported(c.t(), how.deltaObject, 0, out->part.element.dbNumber,
                                                 &out->part.element.deltaMode);
      if (errorId(w) == SRV_NOT_FOUND) return c.fail(RES_INVALID_VALUE, how.deltaNoAt);
      if (failed(w)) return c.callee(w, how.deltaFailAt);
      return 0;
    }
    case 2:
      if (!how.form2) break;
      std::memcpy(&out->part.blocks.first, r + 272, 2);
      std::memcpy(&out->part.blocks.second, r + 274, 2);
      return 0;
    default: break;
  }
  // Reached for unknown forms and for forms not accepted. A strict caller gets the refusal, but
  // head, form and data type are already in its record by then.
  if (how.lenient) return 0;  // only head, form and data type
  return c.fail(RES_INVALID_VALUE, how.wrongFormAt);
}

}  // namespace talvex::gen

namespace talvex::gen::block_values {

namespace {

using gen::comment;
using gen::copyResource;
using gen::deliveredType;
using gen::nextChild;
using gen::paraName;
using gen::putTypeFields;
using gen::ResourceCopy;
using gen::valueText;

constexpr std::int32_t kEnoGet = 0x20578;
constexpr std::int32_t kFunctionReturnValueGet = 0x205FA;
constexpr std::int32_t kVarValuesGet = 0x20514;
constexpr std::int32_t kVarValuesGetV6_0 = 0x20515;
constexpr std::int32_t kEnAndEnoValuesGet = 0x2058C;
constexpr std::int32_t kFunctionResultGet = 0x205F0;
constexpr std::int32_t kFunctionBlockEnAndEnoGet = 0x20596;
constexpr std::int32_t kBlockEnAndEnoGet = 0x20582;

constexpr std::uint16_t kBadArgumentAt = 90;
// Serves twice: as an answer of the partner look-up that is recognised, and as the code this
// module reports when the look-up finds no inverse link.
constexpr std::uint32_t kNoPartner = 195;

bool badMode(std::int32_t mode) { return mode != MODE_FIRST && mode != MODE_NEXT; }

struct Cursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[16] = {};
};
// One cursor per walking entry point, so the older and the V6_0 value walk can run side by side on
// a thread. Two walks of the same entry point on one thread cannot.
alignas(8) thread_local Cursor g_values, g_valuesV6, g_enAndEnoValues, g_functionBlockEnEno, g_blockEnEno;

// The access kind of a form-0 resource read for a parameter: its io kind.
std::int32_t accessOf(std::int32_t io) { return io >= 1 && io <= 3 ? io : 0; }

// The attribute "inverted" of a parameter; a parameter without it is not
// inverted.
std::uint64_t invertedOf(std::uint16_t t, std::uint64_t para, std::int32_t* value) {
  *value = 0;
  // The attribute is optional, so its absence must not end the call; other failures go back to the
  // caller, which adds its own position.
  std::uint64_t r = srv_AttrGet(t, para, "inverted", value);
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

// The resource of an object into the server's record: 0, SRV_NO_Y5_RESOURCE
// or a failure.
std::uint64_t resourceOf(std::uint16_t t, std::uint64_t object, std::uint8_t* record) {
  return srv_Y5ResourceGet(t, object, record, 1);
}

// ---- ENO and RET_VAL --------------------------------------------------------------

std::uint64_t namedVar(std::int32_t fid, std::uint64_t block, OutY5Var* var, std::uint16_t t, const char* name) {
  // Zeroed before the Call opens, so the record is also clean when the call cannot begin.
  if (var) std::memset(var, 0, sizeof *var);
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!var) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  std::uint64_t r = srv_ParaIdGet(c.t(), name, block, 0, &var->id);
  // A block without the parameter is a normal answer, given through c.end with id 0 and not as a
  // failure.
  if (errorId(r) == SRV_NOT_FOUND) {
    var->id = 0;
    return c.end(RES_NO_ITEM, 10);
  }
  if (failed(r)) return c.callee(r, 11);
  if (kindOf(var->id) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  const void* p = nullptr;
  if (std::uint64_t w = recordRead(c.t(), var->id, OK_PARA, rec::para::kSize, &p); failed(w)) return c.callee(w, 4);
  const std::uint64_t type = rec::para::paraTypeId.get(p);
  // Bit 0x02 of the flags says that the parameter holds a value of its own. Flags 0x06 give 0x06 &
  // 0x02 = 2, so the parameter is read; flags 0x04 give 0, so its type is read for the value.
  const bool own = (rec::para::flags.get(p) & 0x02) != 0;
  if (std::uint64_t w = valueText(c, own ? var->id : type, false, var->value, 5, 6)) return w;
  const void* pt = nullptr;
  if (std::uint64_t w = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(w))
    return c.callee(w, 7);
  // The type fields come from the type's record, not from the parameter's, which just refers to
  // it.
  putTypeFields(pt, var);
  // The parameter was found by this very name, so no look-up is needed.
  gen::putName(var->name, name);
  if (std::uint64_t w = comment(c, var->id, var->comment, 8)) return w;
  return c.end(RES_OK, 9);
}

// ---- Values of outputs ------------------------------------------------------------

// Where a value reader records its steps.
struct ValueAt {
  // The tables below fill these fields by position, so a field added or moved here shifts the
  // numbers of every table behind it.
  std::uint16_t none, link, ok, last;
  std::uint16_t paraRecord, inverted, typeRecord, name, comment;
  std::uint16_t sourceNone, sourceFail;                     // connected, no source / failed look-up
  std::uint16_t srcPara, srcType, srcName, srcComment;      // a parameter source
  std::uint16_t gvNone, gvFail, gvForm;                     // a global-variable source
  std::uint16_t valueGet, valueConvert;                     // not connected
};

// The fields of a parameter source without a value text.
template <typename Var>
std::uint64_t sourceParaFields(Call& c, std::uint64_t source, Var* out, const ValueAt& at) {
  // Goes from the source's record to its type's record for the type fields. The source's value
  // field is left as the caller zeroed it.
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), source, OK_PARA, rec::para::kSize, &p); failed(r))
    return c.callee(r, at.srcPara);
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      failed(r))
    return c.callee(r, at.srcType);
  out->ioKind = rec::para_type::direction.get(pt);
  out->dataType = deliveredType(rec::para_type::dataType.get(pt));
  out->length = static_cast<std::uint16_t>(rec::para_type::length.get(pt));
  if (std::uint64_t r = paraName(c, source, out->name, at.srcName)) return r;
  return comment(c, source, out->comment, at.srcComment);
}

// The resource of a global-variable source, form 0 only.
std::uint64_t globalResource(Call& c, std::uint64_t variable, std::int32_t io, OutY5Resource* out,
                             const ValueAt& at) {
  // form1 and form2 are not set, so a global variable whose resource has one of these forms is
  // refused at gvForm.
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t r = resourceOf(c.t(), variable, record);
  if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, at.gvNone);
  if (failed(r)) return c.callee(r, at.gvFail);
  ResourceCopy how;
  // The access follows the connected parameter, not the variable: io kind 2 gives access 2, while
  // a kind outside 1 to 3 gives 0.
  how.accessKind = accessOf(io);
  how.wrongFormAt = at.gvForm;
  return copyResource(c, record, out, how);
}

// The head of every value reader: the parameter of the walk with its type
// fields, name, comment and "inverted". *record: its ParaRecord.
template <typename Var>
std::uint64_t valueHead(Call& c, std::int32_t mode, std::uint64_t block, TmsFilter filter, Cursor& cursor,
                        Var* para, std::int32_t* inverted, const ValueAt& at, const void** record, bool* last,
                        bool* none) {
  // On MODE_FIRST the cursor is cleared before the block is checked, so a wrong block ends an
  // earlier walk: the next MODE_NEXT is refused. On MODE_NEXT the kind of the block is not checked
  // here.
  if (mode == MODE_FIRST) {
    cursor = Cursor{};
    if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
    cursor.started = true;
  } else if (!cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, block, filter, cursor.bytes, &para->id, last, none, at.link))
    return r;
  // Returns 0 with *record still unset, so callers have to test none before they read the record.
  if (*none) return 0;
  // The walk goes over the block's contents, so what it delivers is checked before being read as a
  // parameter.
  if (kindOf(para->id) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  if (std::uint64_t r = recordRead(c.t(), para->id, OK_PARA, rec::para::kSize, record); failed(r))
    return c.callee(r, at.paraRecord);
  std::int32_t inv = 0;
  if (std::uint64_t r = invertedOf(c.t(), para->id, &inv); failed(r)) return c.callee(r, at.inverted);
  *inverted = inv;
  const void* pt = nullptr;
  // Direction, data type and length are properties of the type, reached through the id in the
  // parameter's record; data types go through deliveredType before the caller sees them.
  if (std::uint64_t r =
          recordRead(c.t(), rec::para::paraTypeId.get(*record), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      failed(r))
    return c.callee(r, at.typeRecord);
  para->ioKind = rec::para_type::direction.get(pt);
  para->dataType = deliveredType(rec::para_type::dataType.get(pt));
  para->length = static_cast<std::uint16_t>(rec::para_type::length.get(pt));
  if (std::uint64_t r = paraName(c, para->id, para->name, at.name)) return r;
  return comment(c, para->id, para->comment, at.comment);
}

// The value text of a parameter that holds one of its own, else its type's.
template <typename Var>
std::uint64_t ownerValue(Call& c, const void* record, Var* para, const ValueAt& at) {
  // The same choice by bit 0x02 as in namedVar, taken from the record that valueHead has already
  // read.
  const bool own = (rec::para::flags.get(record) & 0x02) != 0;
  return valueText(c, own ? para->id : rec::para::paraTypeId.get(record), false, para->value, at.valueGet,
                   at.valueConvert);
}

// The first source of a parameter: 0 with it, SRV_NO_CONNECTION, or a failure.
std::uint64_t firstSource(std::uint16_t t, std::uint64_t para, TmsFilter filter, std::uint64_t* source,
                          std::int32_t* type) {
  // The state is local and dropped on return: one connection is asked for, and further sources of
  // the parameter are not looked at.
  std::uint8_t state[16] = {};
  std::int32_t kind = 0;
  std::uint64_t r = srv_ConnectSourcesGet(t, MODE_FIRST, para, filter, state, source, type, &kind);
  // A sole source comes back as the last connection; folding that into 0 spares callers a second
  // success code. SRV_NO_CONNECTION passes through, so they must test for it before failed().
  return errorId(r) == SRV_LAST_CONNECTION ? 0 : r;
}

// In the order of ValueAt: none 21, link 22, ok 19, last 20, then the steps of the head, the
// sources and the value.
constexpr ValueAt kValuesAt = {21, 22, 19, 20, 4, 3, 5, 6, 7, 15, 16, 11, 12, 13, 14, 8, 9, 10, 17, 18};

// Delivers either a source or a value: a connected output sets connection to 1 and fills source,
// plus resource if the source is a global variable; an unconnected one leaves connection at 0 and
// fills para->value.
std::uint64_t varValues(Call& c, std::int32_t mode, std::uint64_t block, OutY5Var* para, std::int32_t* connection,
                        std::int32_t* inverted, OutY5Var* source, std::int32_t* global, OutY5Resource* resource) {
  const ValueAt& at = kValuesAt;
  const void* p = nullptr;
  bool last = false, none = false;
  if (std::uint64_t r = valueHead(c, mode, block, srv_Y5FilterOutVarsWhereBlockTypeIsFB, g_values, para, inverted, at,
                                  &p, &last, &none))
    return r;
  if (none) return c.end(RES_NO_ITEM, at.none);
  // Bit 0x04 of the flags decides, not the look-up. Flags 0x06 count as connected even though bit
  // 0x02 is set too, and the own value is then not delivered.
  if (rec::para::flags.get(p) & 0x04) {  // connected
    std::int32_t type = 0;
    std::uint64_t r = firstSource(c.t(), para->id, srv_FilterTextualRefs, &source->id, &type);
    // The flag promised a connection, so finding none is refused here and not treated as
    // unconnected.
    if (errorId(r) == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, at.sourceNone);
    if (failed(r)) return c.callee(r, at.sourceFail);
    *connection = 1;
    switch (kindOf(source->id)) {
      case OK_PARA:
        if (std::uint64_t w = sourceParaFields(c, source->id, source, at)) return w;
        break;
      case OK_GLOBAL_VAR:
        *global = 1;
        // Passes the io kind of the walked parameter, because it determines how the variable is
        // accessed.
        if (std::uint64_t w = globalResource(c, source->id, para->ioKind, resource, at)) return w;
        break;
      case OK_IK_CONNECTION: {
        std::uint64_t partner = 0;
        // The connection object is only a link in between. Its partner takes its place in
        // source->id, so the caller sees the parameter at the other end and not the connection.
        std::uint64_t w = tms_InverseLinkGet(c.t(), ILK_IK_PARTNER, source->id, &partner);
        // Both answers for a missing partner are reported with the same code, so callers have one
        // case to handle.
        if (errorId(w) == TMS_INVERSE_NONE || errorId(w) == kNoPartner) return c.fail(kNoPartner, 50);
        if (failed(w)) return c.callee(w, 51);
        source->id = partner;
        if (std::uint64_t x = sourceParaFields(c, partner, source, at)) return x;
        break;
      }
      default: break;  // the id only
    }
  } else if (std::uint64_t r = ownerValue(c, p, para, at)) {
    return r;
  }
  // The parameter has been delivered in both cases; RES_LAST_ITEM merely tells the caller that
  // MODE_NEXT is not worth calling.
  return last ? c.end(RES_LAST_ITEM, at.last) : c.end(RES_OK, at.ok);
}

// sourceNone is 0 because this reader does not refuse a parameter without a source, so that
// position is not used.
constexpr ValueAt kValuesV6At = {43, 44, 41, 42, 4, 5, 6, 7, 8, 0, 35, 21, 22, 23, 24, 18, 19, 20, 27, 28};

// Differs from varValues in that the look-up itself, not flag 0x04, decides whether there is a
// source. connection ends as 0 for a value, 1 for an object as source, or 3 for a textual
// reference.
std::uint64_t varValuesV6(Call& c, std::int32_t mode, std::uint64_t block, OutY5VarV6_0* para,
                          std::int32_t* connection, std::int32_t* inverted, OutY5VarV6_0* source,
                          std::int32_t* global, OutY5Resource* resource) {
  const ValueAt& at = kValuesV6At;
  const std::uint16_t t = c.t();
  const void* p = nullptr;
  bool last = false, none = false;
  if (std::uint64_t r = valueHead(c, mode, block, srv_Y5FilterOutVarsWhereBlockTypeIsFBV6_0, g_valuesV6, para,
                                  inverted, at, &p, &last, &none))
    return r;
  if (none) return c.end(RES_NO_ITEM, at.none);
  // Every parameter is asked for its source, textual references included.
  std::int32_t type = 0;
  std::uint64_t r = firstSource(t, para->id, srv_NoFilter, &source->id, &type);
  // No connection is a regular result here and leads to the value text; it has to be caught before
  // failed() turns it into an error.
  if (errorId(r) == SRV_NO_CONNECTION) {
    if (std::uint64_t w = ownerValue(c, p, para, at)) return w;
  } else if (failed(r)) {
    return c.callee(r, at.sourceFail);
  } else if (type == SRV_CONN_TEXTUAL_REF) {
    *connection = 3;
    char text[513] = {};
    if (std::uint64_t w = srv_TextualRefGet(t, source->id, text); failed(w)) return c.callee(w, 11);
    // The buffer holds 513 bytes; 512 are copied and the last byte of the field is set, so a
    // reference of full length is still terminated.
    std::memcpy(source->refText, text, 512);
    source->refText[512] = '\0';
  } else {
    *connection = 1;
    switch (kindOf(source->id)) {
      case OK_PARA:
        if (std::uint64_t w = sourceParaFields(c, source->id, source, at)) return w;
        break;
      case OK_GLOBAL_VAR:
        *global = 1;
        if (std::uint64_t w = globalResource(c, source->id, para->ioKind, resource, at)) return w;
        break;
      case OK_IK_CONNECTION: {
        const void* k = nullptr;
        // The record tells which end of the connection this is, and with that where the parameter
        // at the other side of it is to be found.
        if (std::uint64_t w = recordRead(t, source->id, OK_IK_CONNECTION, rec::ik_connection::kSize, &k); failed(w))
          return c.callee(w, 126);
        const bool sending = rec::ik_connection::sending.get(k) != 0;
        const bool receiving = rec::ik_connection::receiving.get(k) != 0;
        // source->id may be overwritten by the sending branch, while the receiving branch still
        // has to start from the connection itself.
        const std::uint64_t end = source->id;
        if (sending) {
          std::uint64_t parent = 0;
          std::uint64_t w = tms_PcLinkParentGet(t, LK_CONNECTION, end, &parent);
          // A sending connection must hang below a parent, so a missing one is reported as an
          // inconsistent database.
          if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 127);
          if (failed(w)) return c.callee(w, 128);
          source->id = parent;
        }
        // Runs after the sending branch, so with both marks set the sink replaces the parent. If
        // no sink is found, the id set so far stays.
        if (receiving) {
          std::uint64_t sink = 0;
          std::uint64_t w = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, end, &sink);
          if (failed(w) && errorId(w) != TMS_INVERSE_NONE) return c.callee(w, 129);
          if (!failed(w)) source->id = sink;
        }
        // Whatever id the branches left is read as a parameter, so an object of another kind fails
        // in recordRead and not in the output.
        if (std::uint64_t w = sourceParaFields(c, source->id, source, at)) return w;
        break;
      }
      default: break;
    }
  }
  return last ? c.end(RES_LAST_ITEM, at.last) : c.end(RES_OK, at.ok);
}

// The four numbers for a parameter source are 0: this reader delivers the source as an id and does
// not read its fields.
constexpr ValueAt kEnEnoValuesAt = {47, 48, 45, 46, 4, 5, 6, 7, 8, 31, 32, 0, 0, 0, 0, 18, 19, 30, 33, 34};

// Follows varValues, but walks EN and ENO and hands back just the id of the source, so the caller
// looks up the details if it needs them.
std::uint64_t enAndEnoValues(Call& c, std::int32_t mode, std::uint64_t block, OutY5Var* para,
                             std::int32_t* connection, std::int32_t* inverted, std::uint64_t* source,
                             std::int32_t* global, OutY5Resource* resource) {
  const ValueAt& at = kEnEnoValuesAt;
  const void* p = nullptr;
  bool last = false, none = false;
  if (std::uint64_t r = valueHead(c, mode, block, srv_SelectBlockVarENAndENO, g_enAndEnoValues, para, inverted, at,
                                  &p, &last, &none))
    return r;
  if (none) return c.end(RES_NO_ITEM, at.none);
  if (rec::para::flags.get(p) & 0x04) {
    std::int32_t type = 0;
    std::uint64_t r = firstSource(c.t(), para->id, srv_FilterTextualRefs, source, &type);
    if (errorId(r) == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, at.sourceNone);
    if (failed(r)) return c.callee(r, at.sourceFail);
    *connection = 1;
    // Sources of other kinds leave the resource zeroed and global at 0; their id is the whole
    // answer.
    if (kindOf(*source) == OK_GLOBAL_VAR) {
      *global = 1;
      if (std::uint64_t w = globalResource(c, *source, para->ioKind, resource, at)) return w;
    }
  } else if (std::uint64_t r = ownerValue(c, p, para, at)) {
    return r;
  }
  return last ? c.end(RES_LAST_ITEM, at.last) : c.end(RES_OK, at.ok);
}

// ---- Function result ----------------------------------------------------------------

bool resultTypeWrites(std::uint16_t code) { return code == 22 || code == 33 || code == 34 || code == 35 || code == 64; }

std::uint64_t functionResult(Call& c, std::uint64_t block, OutY5FunctionResult* out) {
  const std::uint16_t t = c.t();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  // Set once the block's kind has been accepted, and kept even when the block has no result.
  out->accepted = 1;
  std::uint64_t para = 0;
  std::uint64_t r = srv_ParaIdGet(t, "RET_VAL", block, 0, &para);
  // Success with an empty name and paraId 0: the caller recognises a block without a function
  // result by these, not by the code.
  if (errorId(r) == SRV_NOT_FOUND) return c.end(RES_OK, 15);
  if (failed(r)) return c.callee(r, 14);
  // Eight bytes: the seven characters and the terminating zero.
  std::memcpy(out->name, "RET_VAL", 8);
  const void* p = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, para, &p); failed(w)) return c.callee(w, 4);
  // The size is checked along with the kind, because the fields are read from the raw record right
  // after.
  if (kindOf(para) != OK_PARA || !recordHolds(para, rec::para::kSize)) return c.fail(RES_DB_INCONSISTENT, 13);
  out->paraId = para;
  const void* pt = nullptr;
  if (std::uint64_t w = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      failed(w))
    return c.callee(w, 5);
  const std::uint16_t code = rec::para_type::dataType.get(pt);
  const std::uint8_t io = rec::para_type::direction.get(pt);
  out->dataType = deliveredType(code);
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  r = resourceOf(t, para, record);
  // resourceFlag doubles as the mark that record is filled; the copy at the end depends on it.
  if (!failed(r)) {
    out->resourceFlag = 1;
  } else if (errorId(r) == SRV_NO_Y5_RESOURCE) {
    // An output of these types without a resource of its own writes to the
    // object it is connected to.
    if (resultTypeWrites(code) && io == 2) {
      std::uint64_t sink = 0;
      // Takes the first sink of whatever kind, as srv_NoFilter is passed; a sink of 0 means
      // unconnected and is no error.
      if (std::uint64_t w = srv_FirstConnectingSinkOfOutVarFind(t, para, &sink, srv_NoFilter); failed(w))
        return c.callee(w, 6);
      if (sink) {
        std::uint64_t w = resourceOf(t, sink, record);
        if (!failed(w)) out->resourceFlag = 1;
        else if (errorId(w) != SRV_NO_Y5_RESOURCE) return c.callee(w, 7);
      }
    }
  } else {
    return c.callee(r, 10);
  }
  if (out->resourceFlag) {
    ResourceCopy how;
    // lenient keeps an unknown form from failing the call: the caller then gets head, form and
    // data type with the rest zero.
    how.form1 = how.form2 = how.lenient = true;
    how.accessKind = 2;
    how.deltaObject = block;
    how.deltaNoAt = 11;
    how.deltaFailAt = 12;
    if (std::uint64_t w = copyResource(c, record, &out->resource, how)) return w;
  }
  return c.end(RES_OK, 15);
}

// ---- EN and ENO with everything the generator needs -------------------------------

struct EnEnoAt {
  // Filled by position like ValueAt: both tables list their 30 numbers in this order, ending with
  // ok, none and link.
  std::uint16_t paraRecord, root, rootRecord, inverted, textualRefs, rootValue, rootCode5, rootCode4, rootNotPara;
  std::uint16_t typeRecord, name, sourceNone, sourceFail, sourceResource, ownValue, ownCode5, ownCode4;
  std::uint16_t rootResource, typeValue, typeCode5, typeCode4, inDeltaNo, inDeltaFail, outNone, outFail;
  std::uint16_t outDeltaNo, outDeltaFail, ok, none, link;
};
constexpr EnEnoAt kBlockEnEnoAt = {4,  5,  6,  9,  7,  8,  9,  10, 29, 11, 12, 17, 18, 16, 13,
                                   14, 15, 22, 19, 20, 21, 23, 24, 25, 26, 27, 28, 30, 31, 32};
constexpr EnEnoAt kFunctionBlockEnEnoAt = {6,  7,  8,  9,  10, 11, 12, 13, 31, 14, 15, 20, 21, 19, 15,
                                           17, 18, 25, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34};

// A value text converted into a notation into a 257-byte field; a value
// without a text there stays empty.
std::uint64_t convertInto(Call& c, std::uint64_t object, const char* stored, std::int32_t notation, char* field,
                               std::uint16_t at) {
  char text[257];
  // The conversion overwrites its text, so it works on a copy; bothTexts needs the stored text
  // again for the second notation.
  std::memcpy(text, stored, sizeof text);
  std::uint64_t r = srv_ValueFromIecConvert(c.t(), object, notation, text);
  // A value that cannot be written in this notation is not an error of the call; the field is
  // simply not written.
  if (errorId(r) == SRV_VALUE_SYNTAX) return 0;
  if (failed(r)) return c.callee(r, at);
  std::memcpy(field, text, 256);
  field[256] = '\0';
  return 0;
}

// Both value texts of an object from srv_ValueGet or srv_ParaValueGet.
std::uint64_t bothTexts(Call& c, std::uint64_t object, bool paraValue, OutY5FunctionPara* out, std::uint16_t getAt,
                        std::uint16_t code5At, std::uint16_t code4At) {
  // Read once and converted twice, into value and valueY5. The buffer is zeroed and has the 257
  // bytes that convertInto copies.
  char stored[257] = {};
  std::uint64_t r = paraValue ? srv_ParaValueGet(c.t(), object, stored) : srv_ValueGet(c.t(), object, stored, 0, 0);
  if (failed(r)) return c.callee(r, getAt);
  if (std::uint64_t w = convertInto(c, object, stored, SRV_NOTATION_GEN, out->value, code5At)) return w;
  return convertInto(c, object, stored, SRV_NOTATION_Y5, out->valueY5, code4At);
}

// Works with two objects: para, the child found in the walk, and root, where a passed-on input
// starts. Name, connection and source are taken from para; type fields, inversion, textual
// references and default values from root. Depending on direction and connection it then looks for
// a resource at the source, the root or para itself, and inputs without one get value texts
// instead.
std::uint64_t enEno(Call& c, std::int32_t mode, std::uint64_t owner, std::uint64_t deltaObject, TmsFilter filter,
                    Cursor& cursor, std::uint64_t* paraOut, OutY5FunctionPara* out, const EnEnoAt& at) {
  const std::uint16_t t = c.t();
  if (mode == MODE_FIRST) {
    cursor = Cursor{};
    cursor.started = true;
  } else if (!cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t para = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, owner, filter, cursor.bytes, &para, &last, &none, at.link))
    return r;
  // Written before none is tested, so at the end of the walk the caller's id is overwritten too
  // and does not keep the previous parameter.
  if (paraOut) *paraOut = para;
  if (none) return c.end(RES_NO_ITEM, at.none);
  out->paraId = para;
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, at.paraRecord);
  const std::uint8_t flags = rec::para::flags.get(p);
  // Assumed present; the two input branches clear it when the server has no resource, and an
  // output without one fails instead.
  out->resourceFlag = 1;
  std::uint64_t root = 0;
  if (std::uint64_t r = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, para, &root); failed(r)) return c.callee(r, at.root);
  const void* rr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, root, &rr); failed(r)) return c.callee(r, at.rootRecord);
  // A root of another kind is not refused yet: its flags and type id count as 0, which skips the
  // value step, and the refusal comes after the steps on inversion and textual references.
  const bool rootIsPara = kindOf(root) == OK_PARA && recordHolds(root, rec::para::kSize);
  const std::uint8_t rootFlags = rootIsPara ? rec::para::flags.get(rr) : 0;
  const std::uint64_t rootType = rootIsPara ? rec::para::paraTypeId.get(rr) : 0;
  if (std::uint64_t r = invertedOf(t, root, &out->inverted); failed(r)) return c.callee(r, at.inverted);
  const std::int32_t refs = srv_SelectTextualRefs(t, root);
  // A negative answer carries an error code with its sign turned: -5 would be reported as code 5.
  // Otherwise any count above 0 becomes 1.
  if (refs < 0) return c.fail(static_cast<std::uint32_t>(-refs), at.textualRefs);
  out->textualRefs = refs ? 1 : 0;
  // The root's own value is stored first; the input branches below may write other texts into the
  // same two fields.
  if (rootFlags & 0x02)
    if (std::uint64_t r = bothTexts(c, root, false, out, at.rootValue, at.rootCode5, at.rootCode4)) return r;
  if (!rootIsPara) return c.fail(RES_DB_INCONSISTENT, at.rootNotPara);
  const void* pt = nullptr;
  // Uses the type of the root, so ioKind, which picks the branch below, is also that of the root.
  if (std::uint64_t r = recordRead(t, rootType, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
    return c.callee(r, at.typeRecord);
  out->ioKind = rec::para_type::direction.get(pt);
  out->dataType = deliveredType(rec::para_type::dataType.get(pt));
  out->length = static_cast<std::uint16_t>(rec::para_type::length.get(pt));
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(t, para, name); failed(r)) return c.callee(r, at.name);
  // The name is that of the walked parameter, which may differ from the root's.
  std::memcpy(out->name, name, strnlen(name, sizeof out->name));

  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  const bool input = out->ioKind == 1;
  // Tests the flags of para and not of the root, since the connection belongs to the parameter at
  // this block.
  if (input && (flags & 0x04)) {  // a connected input: its source's resource
    out->sourceFlag = 1;
    std::uint64_t source = 0;
    std::int32_t type = 0;
    std::uint64_t r = firstSource(t, para, srv_FilterTextualRefs, &source, &type);
    // The flag says connected, so a missing source is refused, as in varValues.
    if (errorId(r) == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, at.sourceNone);
    if (failed(r)) return c.callee(r, at.sourceFail);
    r = resourceOf(t, source, record);
    // The source cannot be addressed by a resource, so both flags go back to 0 and the parameter's
    // own value texts are delivered; they are read with srv_ParaValueGet, unlike those of the root
    // and the type.
    if (errorId(r) == SRV_NO_Y5_RESOURCE) {
      out->sourceFlag = out->resourceFlag = 0;
      if (std::uint64_t w = bothTexts(c, para, true, out, at.ownValue, at.ownCode5, at.ownCode4)) return w;
    } else if (failed(r)) {
      return c.callee(r, at.sourceResource);
    }
  } else if (input) {  // an input not connected: its root's resource
    std::uint64_t r = resourceOf(t, root, record);
    if (!failed(r)) {
      // Although the input is not connected, its root has a resource, and the caller is told to
      // use it like a source.
      out->sourceFlag = 1;
    } else if (errorId(r) == SRV_NO_Y5_RESOURCE) {
      out->sourceFlag = out->resourceFlag = 0;
      // With bit 0x01 of the root's flags the texts come from its type; without it the fields stay
      // as the step for bit 0x02 left them.
      if (rootFlags & 0x01)
        if (std::uint64_t w = bothTexts(c, rootType, false, out, at.typeValue, at.typeCode5, at.typeCode4)) return w;
    } else {
      return c.callee(r, at.rootResource);
    }
  } else {  // an output or in/out must have a resource of its own
    out->sourceFlag = 1;
    std::uint64_t r = resourceOf(t, para, record);
    // There is no value to fall back on for something that is written to, so a missing resource
    // ends the call.
    if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, at.outNone);
    if (failed(r)) return c.callee(r, at.outFail);
  }
  // record was filled exactly in the cases that left the flag at 1; copying it otherwise would
  // read an uninitialised buffer.
  if (out->resourceFlag) {
    ResourceCopy how;
    how.form1 = how.form2 = how.lenient = true;
    how.accessKind = accessOf(out->ioKind);
    how.deltaObject = deltaObject;
    // Inputs and outputs report the delta look-up at different positions, so the direction can be
    // told from a failure.
    how.deltaNoAt = input ? at.inDeltaNo : at.outDeltaNo;
    how.deltaFailAt = input ? at.inDeltaFail : at.outDeltaFail;
    if (std::uint64_t r = copyResource(c, record, &out->resource, how)) return r;
  }
  // Both endings use the same position; the code alone marks the last parameter.
  return last ? c.end(RES_LAST_ITEM, at.ok) : c.end(RES_OK, at.ok);
}

// The value readers' frame: records zeroed, flags set to 0, refusals.
template <typename Var, typename Work>
std::uint64_t valueReader(std::int32_t fid, std::uint16_t t, std::int32_t mode, Var* para, std::int32_t* connection,
                          std::int32_t* inverted, std::int32_t* global, OutY5Resource* resource, Work work) {
  // connection and global start at 0 because the readers set them only when they find a source;
  // inverted is written by valueHead for the parameter it delivers.
  if (para) std::memset(para, 0, sizeof *para);
  if (resource) std::memset(resource, 0, sizeof *resource);
  if (connection) *connection = 0;
  if (global) *global = 0;
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Checked after the Call is open, so the refusal is reported through it; from here on the
  // workers use these pointers without testing them.
  if (!para || !connection || !inverted || !global || !resource || badMode(mode))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return work(c);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5EnoGet(uint64_t block, OutY5Var* var, uint16_t t) {
  return namedVar(kEnoGet, block, var, t, "ENO");
}

TALVEX_API uint64_t gen_Y5FunctionReturnValueGet(uint64_t block, OutY5Var* var, uint16_t t) {
  return namedVar(kFunctionReturnValueGet, block, var, t, "RET_VAL");
}

TALVEX_API uint64_t gen_Y5VarValuesGet(int32_t mode, uint64_t block, OutY5Var* parameter, int32_t* connection,
                                       int32_t* inverted, OutY5Var* source, int32_t* globalVariable,
                                       OutY5Resource* resource, uint16_t t) {
  // Zeroed here because valueReader does not know source: its type differs between the three value
  // readers.
  if (source) std::memset(source, 0, sizeof *source);
  return valueReader(kVarValuesGet, t, mode, parameter, connection, inverted, globalVariable, resource,
                     [&](Call& c) -> std::uint64_t {
                       // For the same reason the null check sits in the work function, ahead of
                       // the first use.
                       if (!source) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
                       return varValues(c, mode, block, parameter, connection, inverted, source, globalVariable,
                                        resource);
                     });
}

TALVEX_API uint64_t gen_Y5VarValuesGetV6_0(int32_t mode, uint64_t block, OutY5VarV6_0* parameter, int32_t* connection,
                                           int32_t* inverted, OutY5VarV6_0* source, int32_t* globalVariable,
                                           OutY5Resource* resource, uint16_t t) {
  if (source) std::memset(source, 0, sizeof *source);
  return valueReader(kVarValuesGetV6_0, t, mode, parameter, connection, inverted, globalVariable, resource,
                     [&](Call& c) -> std::uint64_t {
                       if (!source) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
                       return varValuesV6(c, mode, block, parameter, connection, inverted, source, globalVariable,
                                          resource);
                     });
}

TALVEX_API uint64_t gen_Y5EnAndEnoValuesGet(int32_t mode, uint64_t block, OutY5Var* parameter, int32_t* connection,
                                            int32_t* inverted, uint64_t* source, int32_t* globalVariable,
                                            OutY5Resource* resource, uint16_t t) {
  // Here the source is a plain id, so 0 stands for no source found.
  if (source) *source = 0;
  return valueReader(kEnAndEnoValuesGet, t, mode, parameter, connection, inverted, globalVariable, resource,
                     [&](Call& c) -> std::uint64_t {
                       if (!source) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
                       return enAndEnoValues(c, mode, block, parameter, connection, inverted, source, globalVariable,
                                             resource);
                     });
}

TALVEX_API uint64_t gen_Y5FunctionResultGet(uint64_t block, OutY5FunctionResult* result, uint16_t t) {
  if (result) std::memset(result, 0, sizeof *result);
  Call c(kFunctionResultGet, t, TM_READ, Via::Store);
  // No mode and no cursor: a block has at most this one result, so a single call is complete.
  if (!c.begun()) return c.result();
  if (!result) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return functionResult(c, block, result);
}

TALVEX_API uint64_t gen_Y5FunctionBlockEnAndEnoGet(int32_t mode, uint64_t blockOrChart, OutY5FunctionPara* para,
                                                   uint16_t t) {
  if (para) std::memset(para, 0, sizeof *para);
  Call c(kFunctionBlockEnAndEnoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t owner = blockOrChart;
  // As for the outputs of a chart, the SFC body takes the chart's place. The checks run before
  // enEno, so a wrong object does not reset a running walk.
  if (kindOf(blockOrChart) == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), blockOrChart, &owner); failed(r)) return c.callee(r, 2);
    if (kindOf(owner) != OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 3);
  } else if (kindOf(blockOrChart) != OK_BLOCK) {
    return c.fail(RES_NOT_BLOCK, 4);
  }
  // The owner is both the parent of the walk and the object for the delta look-up. No separate id
  // is handed out: the caller finds it in para->paraId.
  return enEno(c, mode, owner, owner, srv_SelectFunctionBlockVarENAndENO, g_functionBlockEnEno, nullptr, para,
               kFunctionBlockEnEnoAt);
}

TALVEX_API uint64_t gen_Y5BlockEnAndEnoGet(int32_t mode, uint64_t block, uint64_t* parameter, OutY5FunctionPara* para,
                                           uint16_t t) {
  if (para) std::memset(para, 0, sizeof *para);
  Call c(kBlockEnAndEnoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!para || !parameter || badMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  // Uses the same filter as gen_Y5EnAndEnoValuesGet with a cursor of its own, so the two walks do
  // not disturb each other.
  return enEno(c, mode, block, block, srv_SelectBlockVarENAndENO, g_blockEnEno, parameter, para, kBlockEnEnoAt);
}

}  // extern "C"

}  // namespace talvex::gen::block_values
