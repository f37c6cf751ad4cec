// The parameters and signals of a Q2 program as the Q2 generator reads them:
// the parameters of blocks, structured parameters and chart interfaces with
// their values in the Q2 notation and their connection sources; the inputs
// fed by and outputs reaching global variables, runtime groups and SFC
// charts; the pins passed on through a chart's interface.
#include <talvex/gen_q2.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/client/ods.h>
#include <morrin/params/para_info.h>
#include <morrin/params/paras.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/paths.h>
#include <morrin/q2/q2_pins.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/global_var.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gen_q2_common.h"
#include "inner_call.h"

namespace talvex::gen::q2_pins {
namespace {

constexpr std::int32_t kParasGet = 0x216A8;
constexpr std::int32_t kBlockParasGet = 0x2164E;
constexpr std::int32_t kJixParasGet = 0x21964;
constexpr std::int32_t kParasWithResrcGet = 0x216B2;
constexpr std::int32_t kInVarsSignalGet = 0x2170C;
constexpr std::int32_t kOutVarsSignalGet = 0x21716;
constexpr std::int32_t kSignalsGet = 0x217D4;
constexpr std::int32_t kPassedOnInVarsGet = 0x21A2C;
constexpr std::int32_t kPassedOnOutVarsGet = 0x21A36;
constexpr std::int32_t kJixInterfaceAssignmentsGet = 0x2196E;

constexpr std::int32_t kQ2Notation = 6;
using gen::kQ2NullAt;
namespace pr = rec::para;
namespace pt = rec::para_type;

bool badMode(std::int32_t mode) { return mode != MODE_FIRST && mode != MODE_NEXT; }
// Two codes end a filtered walk. TMS_LINK_LAST is not among them, because it still delivers an
// item. parasGet walks without a filter and tests only TMS_LINK_NONE.
bool walkEnded(std::uint32_t e) { return e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED; }

// A walk kept between calls: begun by MODE_FIRST over one object, continued
// by MODE_NEXT over the same object only.
struct Cursor {
  bool started = false;
  std::uint64_t owner = 0;
  alignas(8) std::uint8_t bytes[16] = {};
  // MODE_FIRST replaces whatever walk was kept, so a sequence FIRST(A), FIRST(B), NEXT(A) is
  // refused at its third call. A refused MODE_NEXT changes nothing, and the running walk can still
  // go on with its own object.
  bool take(std::int32_t mode, std::uint64_t of) {
    if (mode == MODE_FIRST) {
      std::memset(bytes, 0, sizeof bytes);
      started = true;
      owner = of;
      return true;
    }
    return started && owner == of;
  }
};
// One cursor per export, so walks of different exports do not disturb each other. Being
// thread_local, a walk must be continued on the thread that began it.
alignas(8) thread_local Cursor g_inSignals, g_outSignals, g_passedIn, g_passedOut, g_assignments;

// gen_Q2SignalsGet: the signal to deliver next; the others wait in the
// server's selection.
alignas(8) thread_local std::uint64_t g_signal = 0;
// The parameter the kept walk belongs to. signalsReset leaves it as it is, so after a failed call
// a MODE_NEXT for the same parameter answers RES_NO_SIGNAL, while one for another parameter is
// refused.
alignas(8) thread_local std::uint64_t g_signalOf = 0;

// end is the end offset of the last field the caller goes on to read. A shorter record is refused
// here, before a field access could run past it; a failed read and a short record share the
// location and differ in their code.
std::uint64_t readAt(InnerCall& c, std::uint64_t id, std::size_t end, const void** r, std::uint16_t location) {
  if (std::uint64_t x = tms_ObjectRead(c.t(), id, r); failed(x)) return c.callee(x, location);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, location);
  return 0;
}

// A parameter's record: a read failure at readAtLoc, another kind at kindAt.
std::uint64_t readPara(InnerCall& c, std::uint64_t id, const void** r, std::uint16_t readAtLoc,
                       std::uint16_t kindAt) {
  if (std::uint64_t x = tms_ObjectRead(c.t(), id, r); failed(x)) return c.callee(x, readAtLoc);
  // The length is checked up to the type reference because typeOf and valueGovernor take it from
  // this record without a check of their own.
  if (kindOf(id) != OK_PARA || !recordHolds(id, pr::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, kindAt);
  return 0;
}

// The direction and data type of a parameter's type.
std::uint64_t typeOf(InnerCall& c, const void* para, std::int32_t* direction, std::int32_t* dataType,
                     std::uint16_t location) {
  const void* p = nullptr;
  // The data type lives in the type's record, not in the parameter's, hence the second read
  // through paraTypeId.
  if (std::uint64_t x = readAt(c, pr::paraTypeId.get(para), pt::dataType.end(), &p, location); failed(x))
    return x;
  if (direction) *direction = pt::direction.get(p);
  if (dataType) *dataType = pt::dataType.get(p);
  return 0;
}

// A parameter's name: 24 bytes into a 25-byte field.
std::uint64_t nameOf(InnerCall& c, std::uint64_t para, char* out, std::uint16_t location) {
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t x = srv_ParaNameGet(c.t(), para, name); failed(x)) return c.callee(x, location);
  // The terminator is not copied. The 25th byte keeps the zero from the clearing of the output
  // record at the start of the export, so out must lie in a record that has been cleared.
  std::memcpy(out, name, 24);
  return 0;
}

// The attribute "inverted" (0 when the object has none).
std::uint64_t invertedOf(InnerCall& c, std::uint64_t object, std::int32_t* out, std::uint16_t location) {
  std::int32_t v = 0;
  std::uint64_t x = srv_AttrGet(c.t(), object, "inverted", &v);
  // Tested ahead of failed(x), since an object without the attribute is an ordinary case and must
  // not be recorded as a failure.
  if (errorId(x) == SRV_ATTR_ABSENT) v = 0;
  else if (failed(x)) return c.callee(x, location);
  *out = v;
  return 0;
}

// A value text in the Q2 notation: buffer converted with convertWith, 256
// bytes copied out.
std::uint64_t convertInto(InnerCall& c, std::uint64_t convertWith, char* buffer257, char* out256,
                                   std::uint16_t location) {
  // Bounds the text before it is converted in place. Only the first 256 bytes go out, so a text
  // that fills them all has no terminator within the copied part.
  buffer257[256] = 0;
  if (std::uint64_t x = srv_ValueFromIecConvert(c.t(), convertWith, kQ2Notation, buffer257); failed(x))
    return c.callee(x, location);
  std::memcpy(out256, buffer257, 256);
  return 0;
}

// The object whose data type governs a parameter's value: the parameter
// itself when its flag byte has bit value 2, else its parameter type.
std::uint64_t valueGovernor(std::uint64_t para, const void* p) {
  // Example: flags 0x06 have the bit set and give the parameter itself; flags 0x04 do not and give
  // its parameter type.
  return (pr::flags.get(p) & 0x02) ? para : pr::paraTypeId.get(p);
}

// The task or runtime group holding a block's first run-sequence element.
std::uint64_t holderOf(InnerCall& c, std::uint64_t block, std::uint64_t* holder, std::uint16_t noElementAt,
                                std::uint16_t elementAt, std::uint16_t noHolderAt, std::uint16_t holderAt) {
  // A fresh position with MODE_FIRST looks at the first element only, so a block placed in the run
  // sequence several times is reported under the holder of its first place.
  alignas(8) std::uint8_t position[16] = {};
  std::uint64_t first = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROC_SEQ_ELEM, block, position, &first);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_DB_INCONSISTENT, noElementAt);
  // TMS_LINK_LAST means the first element is also the only one; it has been delivered, so the step
  // goes on.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, elementAt);
  r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, first, holder);
  // A successful answer with a zero parent counts as no parent, so on success the holder is not 0.
  if (errorId(r) == TMS_NO_PARENT || (!failed(r) && !*holder)) return c.fail(RES_DB_INCONSISTENT, noHolderAt);
  if (failed(r)) return c.callee(r, holderAt);
  return 0;
}

// The owner of a source parameter (its parent over LK_CONTENT).
std::uint64_t ownerOf(InnerCall& c, std::uint64_t para, std::uint64_t* owner, std::uint16_t noneAt,
                               std::uint16_t failAt) {
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, owner);
  // As in holderOf, a zero parent is treated like a missing one; the caller goes on to take kindOf
  // of the owner.
  if (errorId(r) == TMS_NO_PARENT || (!failed(r) && !*owner)) return c.fail(RES_DB_INCONSISTENT, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// The type kind of a block (BlockTypeRecord +442).
std::uint64_t typeKindOf(InnerCall& c, std::uint64_t block, std::int32_t* kind, std::uint16_t blockAt,
                         std::uint16_t typeAt) {
  // Goes from the block to its type record in two checked reads, and the two locations tell which
  // of the records could not be used.
  const void* b = nullptr;
  if (std::uint64_t x = readAt(c, block, rec::block::blockTypeId.end(), &b, blockAt); failed(x)) return x;
  const void* ty = nullptr;
  if (std::uint64_t x =
          readAt(c, rec::block::blockTypeId.get(b), rec::block_type::typeKind.end(), &ty, typeAt);
      failed(x))
    return x;
  *kind = rec::block_type::typeKind.get(ty);
  return 0;
}

// A walk step over a parameter's or block's contents with a caller's or a
// kept position: 0 or 165 deliver; the end and failures as the reader says.
struct Step {
  // The code of the walk step is kept apart from later results, because the export needs it at its
  // very end to choose between RES_OK and RES_LAST_PARA.
  std::uint32_t e = 0;
  bool last() const { return e == TMS_LINK_LAST; }
};

// ---- The parameter readers ---------------------------------------------------------

std::uint64_t parasGet(std::int32_t fid, std::int32_t mode, std::uint64_t obj, PcLinkIterator* position,
                                std::uint64_t* paraId, OutQ2Para* out, std::uint16_t t, bool withRoot) {
  // Delivers one child of a block or structured parameter per call, with its value, name, types
  // and, for an input that looks for one, its connection source. withRoot decides whether value
  // and inversion come from the root of a passed-on input or from the parameter itself, and which
  // locations are recorded. The outputs are cleared before the frame begins, so even a refused
  // begin leaves zeros.
  if (out) std::memset(out, 0, sizeof *out);
  if (paraId) *paraId = 0;
  InnerCall c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !position || !paraId || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  const std::uint16_t kind = kindOf(obj);
  if (kind != OK_PARA && kind != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  // The two exports number their final locations differently: a delivered parameter ends at 23 or
  // 24 with the root and at 21 or 22 without it.
  const std::uint16_t okAt = withRoot ? 23 : 21, lastAt = withRoot ? 24 : 22;
  std::uint64_t para = 0;
  // The position belongs to the caller, so several of these walks can run side by side, unlike the
  // walks that use a kept Cursor.
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONTENT, obj, position, &para);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_PARA, withRoot ? 25 : 23);
  // TMS_LINK_CHILD and TMS_LINK_LAST both deliver a parameter; other codes are passed on as
  // failures of the walk.
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, withRoot ? 26 : 24);
  *paraId = para;
  // The id is already stored in *paraId, so if a step from here on fails, the caller can still see
  // which parameter it failed on.
  if (std::uint64_t x = gen::q2AlterationGet(c, para, 0, &out->alteration, 3); failed(x)) return x;
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, para, &p, 4, 22); failed(x)) return x;
  char buffer[257] = {};
  std::int32_t direction = 0;
  if (withRoot) {
    // For a passed-on input, the value and the inversion are taken from the root, while data type,
    // io type, name and alteration stay those of the parameter walked. Mixing the two up would
    // report the root's name for this pin.
    std::uint64_t root = 0;
    if (std::uint64_t x = srv_RootIdOfPassedOnInVarOrInOutVarGet(c.t(), para, &root); failed(x))
      return c.callee(x, 5);
    const void* rp = nullptr;
    if (std::uint64_t x = readPara(c, root, &rp, 6, 6); failed(x)) return x;
    if (std::uint64_t x = invertedOf(c, root, &out->inverted, 9); failed(x)) return x;
    // Built from the root's record rp, not from p: the value is read from this object and
    // converted with it, so both steps must use the same one.
    const std::uint64_t governor = valueGovernor(root, rp);
    if (std::uint64_t x = srv_ValueGet(c.t(), governor, buffer, 0, 0); failed(x)) return c.callee(x, 7);
    if (std::uint64_t x = convertInto(c, governor, buffer, out->value, 8); failed(x)) return x;
    if (std::uint64_t x = typeOf(c, p, &direction, &out->dataType, 9); failed(x)) return x;
    if (std::uint64_t x = srv_IoTypeOfParaGet(c.t(), para, &out->ioType); failed(x)) return c.callee(x, 10);
    if (std::uint64_t x = nameOf(c, para, out->name, 10); failed(x)) return x;
  } else {
    // Without the root, the parameter answers for itself. Its value is read from the parameter,
    // and the governor serves only for the conversion.
    if (std::uint64_t x = invertedOf(c, para, &out->inverted, 9); failed(x)) return x;
    if (std::uint64_t x = typeOf(c, p, &direction, &out->dataType, 5); failed(x)) return x;
    if (std::uint64_t x = srv_IoTypeOfParaGet(c.t(), para, &out->ioType); failed(x)) return c.callee(x, 6);
    if (std::uint64_t x = nameOf(c, para, out->name, 6); failed(x)) return x;
    if (std::uint64_t x = srv_ParaValueGet(c.t(), para, buffer); failed(x)) return c.callee(x, 7);
    if (std::uint64_t x = convertInto(c, valueGovernor(para, p), buffer, out->value, 8); failed(x)) return x;
  }
  // The connection source of an input that is to look for one.
  const bool looks = (pr::flags.get(p) & 0x04) != 0 && (withRoot ? out->ioType == 1 : direction == 1);
  // Bit value 4 of the flags must be set and the parameter must be an input, judged by the io type
  // with the root and by the type's direction without it. Example: flags 0x04 with direction 2 and
  // no root skips the search and leaves connected at 0.
  if (looks) {
    std::uint64_t source = 0;
    if (withRoot) {
      std::uint64_t x = srv_ConnectingSourceGet(c.t(), para, &source, nullptr);
      // With the root, an input without a connection is an ordinary result: source 0 skips the
      // rest and connected stays 0.
      if (errorId(x) == SRV_NO_CONNECTION) source = 0;
      else if (failed(x)) return c.callee(x, 11);
    } else {
      alignas(8) std::uint8_t state[16] = {};
      std::int32_t type = 0, sourceKind = 0;
      std::uint64_t x = srv_ConnectSourcesGet(c.t(), MODE_FIRST, para, srv_FilterTextualRefs, state, &source, &type,
                                              &sourceKind);
      // Here the flag has promised a source, so finding none is a contradiction in the data and
      // not an unconnected input.
      if (errorId(x) == SRV_NO_CONNECTION) return c.fail(RES_DB_INCONSISTENT, 18);
      if (failed(x) && errorId(x) != SRV_LAST_CONNECTION) return c.callee(x, 19);
      // Only a parameter is followed further as a source. Another kind is dropped without a
      // failure and the input is reported as not connected.
      if (sourceKind != OK_PARA) source = 0;
    }
    // A source equal to the parameter itself also counts as no connection.
    if (source && source != para && kindOf(source) == OK_PARA) {
      std::uint64_t owner = 0;
      if (std::uint64_t x = ownerOf(c, source, &owner, withRoot ? 12 : 9, withRoot ? 13 : 10); failed(x))
        return x;
      std::int32_t typeKind = 0;
      const bool block = kindOf(owner) == OK_BLOCK;
      if (block) {
        // The type kind is read only for a block; for another owner it stays 0 and is not used.
        if (std::uint64_t x = typeKindOf(c, owner, &typeKind, withRoot ? 14 : 11, withRoot ? 15 : 12); failed(x))
          return x;
      }
      // A source whose owner is not a block is reported only with the root. Without it, the input
      // is delivered with connected 0.
      if (block || withRoot) {
        out->connected = 1;
        // sourceTypeKind tells how to read the other fields. With 1, source1 is the owning block
        // and source2.name the source parameter's name. With 2, source1 is the task or runtime
        // group holding the block, and source2.call names block and parameter. With 0, source1 is
        // the replication of the owner. A reader must check it before touching source2.
        if (block && typeKind == 1) {
          out->sourceTypeKind = 1;
          out->source1 = owner;
          if (std::uint64_t x = nameOf(c, source, out->source2.name, withRoot ? 16 : 13); failed(x)) return x;
        } else if (block) {
          out->sourceTypeKind = 2;
          if (std::uint64_t x = holderOf(c, owner, &out->source1, withRoot ? 17 : 14, withRoot ? 18 : 15,
                                                  withRoot ? 19 : 16, withRoot ? 20 : 17);
              failed(x))
            return x;
          out->source2.call.block = owner;
          out->source2.call.para = source;
        } else {
          out->sourceTypeKind = 0;
          if (std::uint64_t x = srv_ReplicationIdGet(c.t(), owner, &out->source1); failed(x)) return c.callee(x, 21);
          // In this case call.block carries the id of the source parameter and call.para stays 0.
          out->source2.call.block = source;
        }
      }
    }
  }
  // e still holds the code of the walk step at the top, which the reads in between have not
  // touched.
  return e == TMS_LINK_LAST ? c.end(RES_LAST_PARA, lastAt) : c.end(RES_OK, okAt);
}

// ---- Signals ----------------------------------------------------------------------------

struct GvLocations {
  // The locations are passed in so that two exports can share globalVarFill and still record their
  // own numbers.
  std::uint16_t alteration, read, symbol, mapping, od, operand, area, extract21, extractOther;
};
constexpr GvLocations kInSignalGv{8, 9, 10, 11, 12, 16, 13, 14, 15};
// Each location is four higher than its counterpart in kInSignalGv: a failed symbol read is
// recorded at 10 by gen_Q2InVarsSignalGet and at 14 by gen_Q2SignalsGet.
constexpr GvLocations kSignalsGv{12, 13, 14, 15, 16, 20, 17, 18, 19};

// Fills the global variable part of a signal from five sources in turn: alteration, record,
// symbol, mapping object and operand. A missing symbol or operand is tolerated; for a DB element
// the symbol is split as a last step, so the symbol has to be fetched before it. out must have
// been cleared, since fields that do not apply are not written.
std::uint64_t globalVarFill(InnerCall& c, std::uint64_t gv, OutQ2Signal* out, const GvLocations& at) {
  auto& g = out->u.globalVar;
  out->sourceKind = 5;
  if (std::uint64_t x = gen::q2AlterationGet(c, gv, 0, &g.gvAlteration, at.alteration); failed(x)) return x;
  const void* r = nullptr;
  if (std::uint64_t x = readAt(c, gv, rec::global_var::dataType.end(), &r, at.read); failed(x)) return x;
  // Any nonzero representation is reduced to 1; this flag decides below whether the DB fields are
  // filled.
  g.dbElement = rec::global_var::representation.get(r) != 0 ? 1 : 0;
  g.gvWord471 = rec::global_var::dataType.get(r);
  g.hasSymbol = 1;
  std::uint64_t x = srv_GlobalVarSymbolGet(c.t(), gv, g.symbol);
  // A variable without a symbol is delivered with hasSymbol 0. The text is cleared so that nothing
  // the failed look-up may have written is left in it.
  if (errorId(x) == TMS_KEY_NOT_FOUND) {
    g.hasSymbol = 0;
    std::memset(g.symbol, 0, sizeof g.symbol);
  } else if (failed(x)) {
    return c.callee(x, at.symbol);
  }
  // Guarantees an end within the field, because the symbol is handed on as a text when it is split
  // below.
  g.symbol[sizeof g.symbol - 1] = 0;
  gen::Q2Mapping m;
  if (std::uint64_t y = gen::q2MappingGet(c, gv, &m, at.mapping); failed(y)) return y;
  if (std::uint64_t y = srv_ODGet(c.t(), m.object(), &g.od); failed(y)) return c.callee(y, at.od);
  std::uint64_t operand = 0;
  std::uint8_t op[SRV_OPERAND_RECORD_SIZE] = {};
  x = srv_OperandGet(c.t(), gv, &operand, op);
  const bool hasOperand = !failed(x);
  // A missing operand is accepted and leaves opArea, opWord and opByte at 0. Other failures are
  // recorded as RES_INVALID_VALUE instead of being passed on with their own code.
  if (failed(x) && errorId(x) != TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.operand);
  std::int32_t area = 0;
  std::uint16_t w4 = 0, w6 = 0;
  // Picks the operand apart by offset: area at +0, words at +4 and +6, a byte at +8. op starts as
  // zeros, so without an operand these normally stay 0.
  std::memcpy(&area, op, 4);
  std::memcpy(&w4, op + 4, 2);
  std::memcpy(&w6, op + 6, 2);
  if (hasOperand) {
    if (std::uint64_t y = srv_Y5DbOpAreaToY5OmaOpArea(c.t(), area, &g.opArea); failed(y)) return c.callee(y, at.area);
    g.opWord = w4;
    g.opByte = op[8];
  }
  // opByte and dbByte are taken from the same byte at +8; the words differ, +4 for opWord and +6
  // for dbWord.
  if (g.dbElement == 1) {
    g.dbWord = w6;
    g.dbByte = op[8];
    std::uint8_t extract[SRV_SYMBOL_SPLIT_SIZE] = {};
    std::uint64_t y = srv_GlobalVarNameDbElementExtract(c.t(), g.symbol, extract);
    // Both refusals carry RES_INVALID_VALUE, so only the location tells an entry not found from
    // another failure.
    if (errorId(y) == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.extract21);
    if (failed(y)) return c.fail(RES_INVALID_VALUE, at.extractOther);
    std::memcpy(g.dbText1, extract, 24);
    std::memcpy(g.dbText2, extract + 50, 24);
    std::int32_t flag = 0;
    std::memcpy(&flag, extract + 100, 4);
    // The sense is turned round: a 0 at +100 gives 1, and any other value gives 0.
    g.dbTextFlag = flag == 0 ? 1 : 0;
  }
  return 0;
}

// The walks over a block's parameters with a filter and a kept cursor.
std::uint64_t blockWalk(InnerCall& c, Cursor& cursor, std::int32_t mode, std::uint64_t block, TmsFilter filter,
                        std::uint64_t* para, Step* step, std::uint16_t endAt, std::uint16_t walkAt,
                        std::uint32_t endCode, bool* ended) {
  *ended = false;
  // Has three outcomes: a failure word, the end of the walk with *ended set, or 0 with a parameter
  // delivered. Callers must test ended as well as the word, or they would go on with no parameter.
  // The kind is checked before the cursor is taken, so a MODE_FIRST on something that is no block
  // leaves a running walk alone.
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!cursor.take(mode, block)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, block, filter, cursor.bytes, para);
  step->e = errorId(r);
  if (walkEnded(step->e)) {
    *ended = true;
    // The frame is closed here, so the caller returns this word as it is.
    return c.end(endCode, endAt);
  }
  if (step->e != TMS_LINK_CHILD && step->e != TMS_LINK_LAST) return c.callee(r, walkAt);
  return 0;
}

// The partner fields of an assignment: read, type, name.
std::uint64_t partnerFill(InnerCall& c, std::uint64_t partner, OutQ2VarAssignment* out) {
  // Locations 6 to 8 are fixed, so both callers must keep them free: they use lower numbers before
  // this step and numbers from 9 on for the rest.
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, partner, &p, 6, 6); failed(x)) return x;
  // Stored only after the record has been checked to be a parameter's.
  out->partner = partner;
  if (std::uint64_t x = typeOf(c, p, &out->partnerDirection, &out->partnerDataType, 7); failed(x)) return x;
  return nameOf(c, partner, out->partnerName, 8);
}

// The walk of gen_Q2SignalsGet forgotten and the server's selection emptied
// after its call failed: the abort of the call's transaction brings back the
// selection as it was before the call, so it is emptied in a transaction of
// its own inside the caller's (the call has failed already; what this reset
// answers changes nothing of that).
void signalsReset(std::uint16_t callersT) {
  // Cleared first, so that the walk is over for later calls even if the transaction below cannot
  // be begun.
  g_signal = 0;
  std::uint16_t h = 0;
  if (failed(srv_TransactionBegin(callersT, TM_WRITE, &h))) return;
  // The commit is tried only after a successful reset. If either fails, the inner transaction is
  // aborted so that it does not stay open inside the caller's.
  if (failed(srv_ObjectSelectionReset(h)) || failed(srv_TransactionCommit(h, 0))) abortSurely(Via::Server, h);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gen_Q2ParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                   OutQ2Para* out, TvTransaction t) {
  return parasGet(kParasGet, mode, object, position, para, out, t, true);
}

TALVEX_API TvResult gen_Q2BlockParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                        OutQ2Para* out, TvTransaction t) {
  // Reads the parameter's own value instead of the root's.
  return parasGet(kBlockParasGet, mode, object, position, para, out, t, false);
}

// Walks the interface parameters of a chart, or the members of a structured parameter, with the
// caller's position. A chart is replaced by its body first, since that is what holds the
// parameters, and a body of another kind is refused with RES_NOT_CHART.
TALVEX_API TvResult gen_Q2JixParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position, TvObjectId* para,
                                      OutQ2JixPara* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (para) *para = 0;
  InnerCall c(kJixParasGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !position || !para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t walked = object;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &walked); failed(r)) return c.callee(r, 2);
    if (kindOf(walked) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 3);
  } else if (kind != OK_PARA) {
    return c.fail(RES_NOT_CHART, 4);
  }
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, walked, srv_SelectParas, position, para);
  const std::uint32_t e = errorId(r);
  if (walkEnded(e)) return c.end(RES_NO_PARA, 14);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 15);
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, *para, &p, 5, 11); failed(x)) return x;
  if (std::uint64_t x = typeOf(c, p, &out->direction, &out->dataType, 6); failed(x)) return x;
  char buffer[257] = {};
  // For direction 2 the default value of the data type stands in for the parameter's own value;
  // other directions read the parameter. Either text then goes through the same conversion.
  if (out->direction == 2) {
    if (std::uint64_t x = srv_DatatypeDefaultValueGet(c.t(), walked, static_cast<std::uint16_t>(out->dataType), 256,
                                                      buffer);
        failed(x))
      return c.callee(x, 7);
  } else if (std::uint64_t x = srv_ParaValueGet(c.t(), *para, buffer); failed(x)) {
    return c.callee(x, 8);
  }
  if (std::uint64_t x = convertInto(c, valueGovernor(*para, p), buffer, out->value, 9); failed(x)) return x;
  alignas(8) std::uint8_t pa[SRV_PARA_ATTRIBUTES_SIZE] = {};
  if (std::uint64_t x = srv_ParaGet(c.t(), *para, pa); failed(x)) return c.callee(x, 10);
  // The attributes are taken from the record by byte offset, so the offsets must match the layout
  // srv_ParaGet fills. The name comes from here too, which is why nameOf is not called; as there,
  // its last byte is left to the clearing of out.
  std::memcpy(out->name, pa + 10, 24);
  std::memcpy(out->paText477, pa + 477, 80);
  std::memcpy(&out->paWord36, pa + 36, 4);
  std::memcpy(&out->paWord40, pa + 40, 4);
  std::memcpy(&out->paWord68, pa + 68, 4);
  std::memcpy(&out->paWord64, pa + 64, 4);
  std::memcpy(out->paText196, pa + 196, 16);
  std::memcpy(out->paText172, pa + 172, 16);
  std::memcpy(out->paText124, pa + 124, 16);
  std::memcpy(out->paText148, pa + 148, 16);
  return e == TMS_LINK_LAST ? c.end(RES_LAST_PARA, 13) : c.end(RES_OK, 12);
}

TALVEX_API TvResult gen_Q2ParasWithResrcGet(int32_t mode, TvObjectId object, PcLinkIterator* position,
                                            TvObjectId* para, OutQ2ParaWithResrc* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (para) *para = 0;
  // The kind of the object chooses both what is walked and the filter, and the rest is common.
  // Locations 2 and 3 are used by the chart and the block branch alike, so a recorded failure
  // there is to be read together with the kind of object asked for.
  InnerCall c(kParasWithResrcGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !position || !para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t walked = object;
  TmsFilter filter = nullptr;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA) {
    filter = srv_SelectParas;
  } else if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &walked); failed(r)) return c.callee(r, 2);
    if (kindOf(walked) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 3);
    filter = srv_SelectJixInterfaceVarsWithMappingResults;
  } else if (kind == OK_BLOCK) {
    std::int32_t typeKind = 0;
    if (std::uint64_t r = typeKindOf(c, object, &typeKind, 2, 3); failed(r)) return r;
    // Blocks of type kind 1 have nothing to deliver here. They end at 17 without a walk, while a
    // walk that runs out ends at 15 with the same code.
    if (typeKind == 1) return c.end(RES_NO_PARA, 17);
    filter = srv_FilterWithOutVarsConnectedFunctionInVars;
  } else {
    return c.fail(RES_NOT_BLOCK, 4);
  }
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, walked, filter, position, para);
  const std::uint32_t e = errorId(r);
  if (walkEnded(e)) return c.end(RES_NO_PARA, 15);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 16);
  if (std::uint64_t x = gen::q2AlterationGet(c, *para, 0, &out->alteration, 5); failed(x)) return x;
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, *para, &p, 6, 13); failed(x)) return x;
  char buffer[257] = {};
  if (std::uint64_t x = srv_ParaValueGet(c.t(), *para, buffer); failed(x)) return c.callee(x, 7);
  // Converted with the parameter itself, without the choice between parameter and type that
  // valueGovernor makes in the other readers.
  if (std::uint64_t x = convertInto(c, *para, buffer, out->value, 8); failed(x)) return x;
  if (std::uint64_t x = typeOf(c, p, &out->direction, &out->dataType, 9); failed(x)) return x;
  if (std::uint64_t x = nameOf(c, *para, out->name, 10); failed(x)) return x;
  // Both results share location 14, so only the code shows that this was the last parameter.
  return c.end(e == TMS_LINK_LAST ? RES_LAST_PARA : RES_OK, 14);
}

TALVEX_API TvResult gen_Q2InVarsSignalGet(int32_t mode, TvObjectId block, TvObjectId* para, OutQ2Signal* out,
                                          TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (para) *para = 0;
  // Delivers one input of the block per call together with the global variable that feeds it. The
  // kept cursor steps through the inputs, and the source is looked up afresh for the one
  // delivered.
  InnerCall c(kInVarsSignalGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  Step step;
  bool ended = false;
  if (std::uint64_t r = blockWalk(c, g_inSignals, mode, block, srv_SelectWithGlobVarConnectedInVars, para, &step, 22,
                                  23, RES_NO_PARA, &ended);
      failed(r) || ended)
    return r;
  if (kindOf(*para) != OK_PARA) return c.fail(RES_INVALID_VALUE, 20);
  if (std::uint64_t x = gen::q2AlterationGet(c, *para, 0, &out->alteration, 3); failed(x)) return x;
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, *para, &p, 4, 4); failed(x)) return x;
  if (std::uint64_t x = invertedOf(c, *para, &out->inverted, 9); failed(x)) return x;
  if (std::uint64_t x = typeOf(c, p, &out->direction, &out->dataType, 5); failed(x)) return x;
  if (std::uint64_t x = nameOf(c, *para, out->name, 6); failed(x)) return x;
  std::uint64_t root = 0;
  // The source is looked for at the root, because an input passed on through a chart's interface
  // has its connection there and not at the block's own pin.
  if (std::uint64_t x = srv_RootIdOfPassedOnInVarOrInOutVarGet(c.t(), *para, &root); failed(x)) return c.callee(x, 7);
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t source = 0;
  std::int32_t type = 0, sourceKind = 0;
  std::uint64_t x = srv_ConnectSourcesGet(c.t(), MODE_FIRST, root, srv_FilterTextualRefs, state, &source, &type,
                                          &sourceKind);
  if (errorId(x) == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, 18);
  // SRV_LAST_CONNECTION still delivers a source. Only the first one is used, so whether more would
  // follow makes no difference.
  if (failed(x) && errorId(x) != SRV_LAST_CONNECTION) return c.callee(x, 19);
  // The walk's filter has selected this input for a global variable, so a source of another kind
  // contradicts it and is refused.
  if (kindOf(source) != OK_GLOBAL_VAR) return c.fail(RES_INVALID_VALUE, 17);
  if (std::uint64_t y = globalVarFill(c, source, out, kInSignalGv); failed(y)) return y;
  return c.end(step.last() ? RES_LAST_PARA : RES_OK, 21);
}

// Delivers only the ids of the outputs. What an output reaches is read with gen_Q2SignalsGet, one
// parameter at a time.
TALVEX_API TvResult gen_Q2OutVarsSignalGet(int32_t mode, TvObjectId block, TvObjectId* para, TvTransaction t) {
  if (para) *para = 0;
  InnerCall c(kOutVarsSignalGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  Step step;
  bool ended = false;
  if (std::uint64_t r = blockWalk(c, g_outSignals, mode, block, srv_SelectWithGlobVarOrProgramConnectedOutVars, para,
                                  &step, 5, 6, RES_NO_PARA, &ended);
      failed(r) || ended)
    return r;
  if (kindOf(*para) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  return c.end(step.last() ? RES_LAST_PARA : RES_OK, 4);
}

// Delivers one signal per call and fetches the following one before it returns, so that the last
// can be announced as such. Example with signals A and B: MODE_FIRST delivers A with RES_OK and
// keeps B, MODE_NEXT delivers B with RES_LAST_SIGNAL, and a further MODE_NEXT answers
// RES_NO_SIGNAL.
TALVEX_API TvResult gen_Q2SignalsGet(int32_t mode, TvObjectId para, OutQ2Signal* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  // The server's selection is journaled like any change: the walk needs a
  // write transaction.
  InnerCall c(kSignalsGet, t, TM_WRITE, Via::Store);
  if (!c.begun()) {
    // Without a begun frame only the kept signal is dropped; this stops a later MODE_NEXT from
    // delivering a stale one.
    g_signal = 0;
    return c.result();
  }
  // Every failure leaves the selection empty: the walk cannot go on.
  auto failure = [&](std::uint32_t code, std::uint16_t location) {
    const std::uint64_t r = c.fail(code, location);
    // The reset must follow the recording of the failure and gets the caller's transaction t, not
    // the one of this call.
    signalsReset(t);
    return r;
  };
  auto calleeFailure = [&](std::uint64_t word, std::uint16_t location) {
    const std::uint64_t r = c.callee(word, location);
    signalsReset(t);
    return r;
  };
  if (!out || badMode(mode)) return failure(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(para) != OK_PARA) return failure(RES_NOT_PARA, 2);
  // Needs no life beyond the call: each fetch starts again with MODE_FIRST on what is still
  // selected.
  alignas(8) std::uint8_t cursor[8] = {};
  if (mode == MODE_FIRST) {
    g_signal = 0;
    g_signalOf = para;
    // Empties the selection before the traversal fills it, otherwise objects selected earlier
    // would be delivered as signals of this parameter.
    if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return calleeFailure(r, 3);
    std::uint16_t n = 0;
    if (std::uint64_t r = srv_PassedOnOutVarsTraversInPreorder(c.t(), para, &n, srv_SelectGlobalVarsAndPrograms,
                                                               srv_DummySelect, srv_ObjectSelect);
        failed(r))
      return calleeFailure(r, 4);
    // With n at 0 nothing was selected, g_signal stays 0 and the call ends with RES_NO_SIGNAL
    // below. A positive count with no object to fetch is a contradiction, refused at 5.
    if (n) {
      std::uint64_t r = srv_SelectedObjectsGet(c.t(), MODE_FIRST, para, &g_signal, cursor);
      if (errorId(r) == RES_NO_ITEM) return failure(RES_INVALID_VALUE, 5);
      if (failed(r) && errorId(r) != RES_LAST_ITEM) return calleeFailure(r, 6);
    }
  } else if (para != g_signalOf) {
    return failure(RES_INVALID_VALUE, kQ2NullAt);  // no walk over this parameter
  }
  if (!g_signal) return c.end(RES_NO_SIGNAL, 28);
  const std::uint64_t signal = g_signal;
  // Must come before the fetch at the end, which takes the first object still selected and would
  // otherwise return this same signal again.
  if (std::uint64_t r = srv_ObjectDeselect(c.t(), signal); failed(r)) return calleeFailure(r, 7);
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), para, &p); failed(r)) return calleeFailure(r, 8);
  if (!recordHolds(para, pr::paraTypeId.end())) return failure(RES_DB_INCONSISTENT, 8);
  // The steps below record their own failures; the selection is emptied after.
  if (std::uint64_t r = invertedOf(c, para, &out->inverted, 9); failed(r)) {
    signalsReset(t);
    return r;
  }
  // Each of these steps runs only if the one before succeeded, so one check after the chain resets
  // the selection for whichever failed.
  std::uint64_t step = typeOf(c, p, &out->direction, &out->dataType, 9);
  if (!failed(step)) step = nameOf(c, para, out->name, 10);
  if (!failed(step)) step = gen::q2AlterationGet(c, para, 0, &out->alteration, 11);
  if (failed(step)) {
    signalsReset(t);
    return step;
  }
  const std::uint16_t kind = kindOf(signal);
  if (kind == OK_GLOBAL_VAR) {
    // sourceKind tells which part of the union-like u is filled: globalVarFill sets 5 for a global
    // variable, while 2 for a runtime group and 1 for an SFC chart use u.target.
    step = globalVarFill(c, signal, out, kSignalsGv);
  } else if (kind == OK_PROC_GROUP) {
    out->sourceKind = 2;
    step = gen::q2AlterationGet(c, signal, 0, &out->u.target.targetAlteration, 21);
    out->u.target.target = signal;
    out->u.target.present = 1;
  } else if (kind == OK_SFC_BODY) {
    // The alteration is read for the selected body, but the target reported is the object its
    // replication leads to. A runtime group is reported as itself.
    out->sourceKind = 1;
    step = gen::q2AlterationGet(c, signal, 0, &out->u.target.targetAlteration, 22);
    if (!failed(step))
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), signal, &out->u.target.target); failed(r))
        return calleeFailure(r, 23);
    out->u.target.present = 1;
  } else {
    return failure(RES_INVALID_VALUE, 24);
  }
  if (failed(step)) {
    signalsReset(t);
    return step;
  }
  // Looks ahead for the next signal. RES_NO_ITEM makes the one just filled the last; RES_LAST_ITEM
  // still delivers an object, so the current signal is not the last and RES_OK is answered.
  std::uint64_t r = srv_SelectedObjectsGet(c.t(), MODE_FIRST, para, &g_signal, cursor);
  if (errorId(r) == RES_NO_ITEM) {
    g_signal = 0;
    return c.end(RES_LAST_SIGNAL, 26);
  }
  if (failed(r) && errorId(r) != RES_LAST_ITEM) return calleeFailure(r, 27);
  return c.end(RES_OK, 25);
}

TALVEX_API TvResult gen_Q2PassedOnInVarsGet(int32_t mode, TvObjectId block, TvObjectId* para,
                                            OutQ2VarAssignment* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (para) *para = 0;
  // Pairs an input of the block with the interface parameter that feeds it. The direct source is
  // wanted here, so the look-up starts at the parameter itself and not at its root as in
  // gen_Q2InVarsSignalGet.
  InnerCall c(kPassedOnInVarsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  Step step;
  bool ended = false;
  if (std::uint64_t r = blockWalk(c, g_passedIn, mode, block, srv_SelectPassedOnInVars, para, &step, 15, 16,
                                  RES_NO_PARA, &ended);
      failed(r) || ended)
    return r;
  if (kindOf(*para) != OK_PARA) return c.fail(RES_INVALID_VALUE, 12);
  const void* p = nullptr;
  if (std::uint64_t x = readPara(c, *para, &p, 3, 3); failed(x)) return x;
  if (std::uint64_t x = typeOf(c, p, &out->direction, &out->dataType, 4); failed(x)) return x;
  if (std::uint64_t x = nameOf(c, *para, out->name, 5); failed(x)) return x;
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t partner = 0;
  std::int32_t type = 0, partnerKind = 0;
  std::uint64_t x = srv_ConnectSourcesGet(c.t(), MODE_FIRST, *para, srv_FilterTextualRefs, state, &partner, &type,
                                          &partnerKind);
  if (errorId(x) == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, 10);
  if (failed(x) && errorId(x) != SRV_LAST_CONNECTION) return c.callee(x, 11);
  // An input selected as passed on must be fed by a parameter; another kind of source is refused
  // before partnerFill would read it.
  if (partnerKind != OK_PARA) return c.fail(RES_INVALID_VALUE, 9);
  if (std::uint64_t y = partnerFill(c, partner, out); failed(y)) return y;
  return c.end(step.last() ? RES_LAST_PARA : RES_OK, step.last() ? 14 : 13);
}

TALVEX_API TvResult gen_Q2PassedOnOutVarsGet(int32_t mode, TvObjectId block, TvObjectId* para, TvTransaction t) {
  if (para) *para = 0;
  // Delivers ids only, with a cursor of its own, so it can run alongside gen_Q2PassedOnInVarsGet
  // over the same block.
  InnerCall c(kPassedOnOutVarsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!para || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  Step step;
  bool ended = false;
  if (std::uint64_t r = blockWalk(c, g_passedOut, mode, block, srv_SelectPassedOnOutVars, para, &step, 5, 6,
                                  RES_NO_PARA, &ended);
      failed(r) || ended)
    return r;
  if (kindOf(*para) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  return c.end(step.last() ? RES_LAST_PARA : RES_OK, 4);
}

TALVEX_API TvResult gen_Q2JixInterfaceAssignmentsGet(int32_t mode, TvObjectId para, OutQ2VarAssignment* out,
                                                     TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kJixInterfaceAssignmentsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  // The walk is bound to the parameter, not to a block. The kind check stands before it, so a
  // wrong object does not replace the running walk.
  if (!g_assignments.take(mode, para)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  const void* p = nullptr;
  // The parameter's own fields are read again on every call, because out is cleared at the start.
  // They are also filled when the walk then ends with RES_NO_PARA.
  if (std::uint64_t x = readPara(c, para, &p, 3, 3); failed(x)) return x;
  if (std::uint64_t x = typeOf(c, p, &out->direction, &out->dataType, 4); failed(x)) return x;
  if (std::uint64_t x = nameOf(c, para, out->name, 5); failed(x)) return x;
  std::uint64_t partner = 0;
  std::int32_t type = 0, partnerKind = 0;
  // Unlike the source look-ups above, this one passes the caller's mode and the kept bytes, so
  // successive calls step through the sinks one by one.
  std::uint64_t x = srv_ConnectSinksGet(c.t(), mode, para, srv_SelectJixInterfaceVars, g_assignments.bytes, &partner,
                                        &type, &partnerKind, 0);
  if (errorId(x) == SRV_NO_CONNECTION) return c.end(RES_NO_PARA, 12);
  // The last sink comes with its own code and is still delivered, so it must be kept out of the
  // failure check.
  const bool last = errorId(x) == SRV_LAST_CONNECTION;
  if (failed(x) && !last) return c.callee(x, 13);
  if (partnerKind != OK_PARA) return c.fail(RES_INVALID_VALUE, 9);
  if (std::uint64_t y = partnerFill(c, partner, out); failed(y)) return y;
  return last ? c.end(RES_LAST_PARA, 11) : c.end(RES_OK, 10);
}

}  // extern "C"

}  // namespace talvex::gen::q2_pins
