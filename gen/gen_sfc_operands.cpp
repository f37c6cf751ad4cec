// Operands of SFC statements and comparisons resolved for code: what feeds
// each operand, its resource in the compiled Y5 program copied in the
// layout of the reader's generation, a textual reference's text or the value
// text in the generator's notation.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_gen.h>
#include <quassel.h>
#include <records/connection.h>
#include <records/db_named_object.h>
#include <records/mapped_objects.h>
#include <records/para.h>
#include <records/prim_expr.h>
#include <records/y5_db.h>

#include "gen_operand.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_operands {
namespace {

// ---- Operand resolution --------------------------------------------------------------

// Operand kinds as stored.
enum : std::uint8_t {
  // A constant takes the path through constant() only as a source. As a target it merely has its
  // own resource looked up.
  kConstant = 4,
  kConnectedPara = 7,
  kTextualRef = 8,
  // Kind 9 is refused outright in run(), while kind 10 passes only for a parameter job and kind 11
  // only for a V8_2 source.
  kKind9 = 9,
  kKind10 = 10,
  kOwnResource = 11,
};

// A field of the server's resource record.
template <typename T>
T load(const std::uint8_t* record, std::size_t offset) {
  // The bytes are copied out rather than read through a cast pointer, because the record is a
  // plain byte array and an offset need not suit T's alignment.
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// Conversions that leave a value without a text in the asked notation.
bool noText(std::uint32_t e) { return e == SRV_VALUE_SYNTAX || e == SRV_VALUE_TOO_LONG || e == 0x10259u; }

constexpr std::uint32_t kTextualRefType = 9;  // connection type of a textual reference

// One resolution of one operand, started by run(). The steps pass their findings on through op,
// record, sourceKind and valueSource, and return 0 to go on or a nonzero result that run() hands
// straight back. Each failure carries its own position from at, so a caller can tell the steps
// apart. The first four members are filled by position in resolveOperand(), so their order
// matters.
struct Resolution {
  Call& c;
  const OperandJob& job;
  const OperandSteps& at;
  OutY5Operand* op;
  // Filled by resourceOf() and read by copyResource() and elementChain(); it means something only
  // once op->resourcePresent is 1.
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE] = {};
  std::int32_t sourceKind = 0;  // object kind of the connection source
  // Set only by constant(). While it is 0, value() starts from op->object instead.
  std::uint64_t valueSource = 0;

  bool source() const { return !job.target; }
  bool v8() const { return job.generation == Generation::V8_2; }

  // The one source of the operand (kinds 0 to 3 and 5 to 7).
  std::uint64_t connectionSource(std::uint16_t noneAt, std::uint16_t failAt) {
    // Only the first source is asked for, so a plain success and SRV_LAST_CONNECTION count alike.
    // On success op->object changes from the operand itself to its source, which the later
    // resource, data type and value calls then work on.
    std::uint8_t state[16] = {};
    std::uint64_t from = 0;
    std::int32_t type = 0;
    std::uint64_t r = srv_ConnectSourcesGet(c.t(), MODE_FIRST, job.id, srv_FilterTextualRefs, state, &from, &type,
                                            &sourceKind);
    const std::uint32_t e = errorId(r);
    if (e == SRV_NO_CONNECTION) return c.fail(RES_INVALID_VALUE, noneAt);
    if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, failAt);
    op->object = from;
    return 0;
  }

  // The server's resource of object: present or not; absent keeps head 0 and form 3.
  std::uint64_t resourceOf(std::uint64_t object, std::uint16_t failAt) {
    // A missing resource is a normal outcome, so it is tested before failed(). Form 3 has no case
    // in copyResource(), but resourcePresent 0 keeps run() from going there.
    std::uint64_t r = srv_Y5ResourceGet(c.t(), object, record, 1);
    if (errorId(r) == SRV_NO_Y5_RESOURCE) {
      op->resourcePresent = 0;
      op->head = 0;
      op->form = 3;
      return 0;
    }
    if (failed(r)) return c.callee(r, failAt);
    op->resourcePresent = 1;
    return 0;
  }

  std::uint64_t connected() {
    if (std::uint64_t r = connectionSource(at.sourceNone, at.sourceFail)) return r;
    // A source that is an SFC body is reported to the caller by flag and chart as well. Its
    // resource is still looked up below like that of other sources.
    if (sourceKind == OK_SFC_BODY) {
      if (job.slot.sfcBody) *job.slot.sfcBody = 1;
      if (job.target && job.slot.resourceNumber) {
        std::uint8_t mapping[352] = {};
        if (std::uint64_t r = srv_MappingResultsGet(c.t(), op->object, mapping, 0); failed(r))
          return c.callee(r, at.mapping);
        // The resource number is the two bytes at offset 20 of the mapping results, and is fetched
        // only for a target whose caller supplied a place for it.
        std::memcpy(job.slot.resourceNumber, mapping + 20, 2);
      }
      // The chart is looked up even when the caller has no slot for it, so a failure here ends the
      // operand either way.
      std::uint64_t chart = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), op->object, &chart); failed(r))
        return c.callee(r, at.replication);
      if (job.slot.sfcChart) *job.slot.sfcChart = chart;
    }
    return resourceOf(op->object, at.sourceResource);
  }

  // Reached for sources only. It can yield two texts: the Y5 notation here, if the caller has a
  // constant slot, and the generator's notation later in value() when there is no resource.
  std::uint64_t constant() {
    const std::uint16_t t = c.t();
    if (job.slot.constant) {
      *job.slot.constant = 1;
      // The buffer has one byte more than the 256 copied out. If the conversion reports that no
      // text exists, constantText stays as the caller left it and the operand still succeeds.
      char text[257] = {};
      if (std::uint64_t r = srv_ValueGet(t, job.id, text, 0, 0); failed(r)) return c.callee(r, at.constGet);
      std::uint64_t r = srv_ValueFromIecConvert(t, job.id, SRV_NOTATION_Y5, text);
      if (!failed(r)) std::memcpy(job.slot.constantText, text, 256);
      else if (!noText(errorId(r))) return c.callee(r, at.constConvert);
    }
    valueSource = job.id;
    return resourceOf(job.id, at.own4);
  }

  // Describes a connected parameter by its place and size, without asking for a resource.
  // resourcePresent is not touched here, so it must be 0 on entry for run() to go on to value().
  std::uint64_t connectedPara() {
    const std::uint16_t t = c.t();
    if (std::uint64_t r = connectionSource(at.paraNone, at.paraFail)) return r;
    const std::uint64_t para = op->object;
    op->head = 0;
    op->form = 3;
    std::int32_t dataType = 0;
    std::uint16_t size = 0, offset = 0;
    std::uint8_t bit = 0;
    if (std::uint64_t r = srv_Y5ParaOffsetGet(t, para, &dataType, &size, &offset, &bit); failed(r))
      return c.callee(r, at.offset);
    op->dataTypeCode = dataType;
    if (job.slot.paraSize && dataType == SRV_DT_STRUCT) {
      // A structure is addressed as a whole: its length.
      size = 0;
      if (std::uint64_t r = srv_Y5StructLengthGet(t, para, &size); failed(r)) return c.callee(r, at.structLength);
    }
    std::int32_t io = 0;
    if (std::uint64_t r = srv_IoTypeOfParaGet(t, para, &io); failed(r)) return c.callee(r, at.ioType);
    std::uint64_t root = 0, owner = 0;
    if (std::uint64_t r = srv_RootParaTypeIdOfStructElemGet(t, para, &root, &owner); failed(r))
      return c.callee(r, at.root);
    // A parameter that is its own root stands alone; a different root means it lies inside a
    // structure.
    const std::int32_t element = root != para ? 1 : 0;
    // A comparison keeps the size's low byte.
    const std::uint16_t kept = job.slot.paraSize || job.parameter ? size : static_cast<std::uint8_t>(size);
    if (job.slot.paraSize) *job.slot.paraSize = size;
    // A size of 300 goes out here as 44, the low byte, while paraSize above receives the full 300.
    if (job.slot.paraSizeByte) *job.slot.paraSizeByte = static_cast<std::uint8_t>(size);
    if (job.slot.paraOffset) *job.slot.paraOffset = offset;
    if (job.slot.paraBit) *job.slot.paraBit = bit;
    if (job.slot.paraIoType) *job.slot.paraIoType = io;
    if (job.slot.structElement) *job.slot.structElement = element;
    if (v8()) {
      // The newest layout mirrors the parameter in the form-1 fields.
      op->form = 1;
      // Tells this use of the form-1 fields from a real resource, for which copyResource() sets
      // the flag to 0.
      op->part.elementV8.paraFlag = 1;
      op->part.elementV8.size = kept;
      op->part.elementV8.byteOffset = offset;
      op->part.elementV8.bit = bit;
      op->part.elementV8.ioType = io;
      op->part.elementV8.structElement = element;
    }
    return 0;
  }

  // Head 1 makes value() stop before it looks for a value, and resourcePresent 0 keeps
  // copyResource() out, so the text is the main result of this path.
  std::uint64_t textualRef() {
    const std::uint16_t t = c.t();
    op->resourcePresent = 0;
    op->head = 1;
    op->form = 3;
    op->dataTypeCode = 0;
    std::uint64_t connection = 0;
    std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, job.id, &connection);
    // Having no connection is turned into id 0 so that it and a zero id from a successful call are
    // refused by the same test below.
    if (errorId(r) == TMS_INVERSE_NONE) connection = 0;
    else if (failed(r)) return c.callee(r, at.refLink);
    if (!connection) return c.fail(RES_DB_INCONSISTENT, at.refNone);
    const void* rec = nullptr;
    if (std::uint64_t w = recordRead(t, connection, 0, rec::connection::kSize, &rec)) return c.callee(w, at.refRead);
    // Only the low seven bits are the type: a stored 0x89 gives 9 and passes, whatever its top bit
    // says.
    if ((rec::connection::connType.get(rec) & 0x7F) != kTextualRefType)
      return c.fail(RES_INVALID_VALUE, at.refType);
    char text[512] = {};
    if (std::uint64_t w = srv_TextualRefGet(t, connection, text); failed(w)) return c.callee(w, at.refText);
    std::memcpy(op->textualRef, text, sizeof op->textualRef);
    return 0;
  }

  // The element chain of a form-2 resource (V7_1 and V8_2): whether the
  // resource is an element of a structure, and for a V8_2 source the pool.
  std::uint64_t elementChain(std::int32_t* structElement, std::int32_t* complete) {
    const std::uint16_t t = c.t();
    *structElement = 0;
    *complete = 0;
    // The chain runs from the element id at offset 544 of the record to the element, and from
    // there through its dbId to the DB record.
    std::uint64_t element = 0;
    std::memcpy(&element, record + 544, 8);
    if (!element) return c.fail(RES_INVALID_VALUE, at.elementZero);
    const void* first = nullptr;
    if (std::uint64_t w = recordRead(t, element, 0, rec::form2_element::kSize, &first))
      return c.callee(w, at.elementRead);
    const void* db = nullptr;
    if (std::uint64_t w = recordRead(t, rec::form2_element::dbId.get(first), 0, rec::y5_db::kSize, &db))
      return c.callee(w, at.secondRead);
    std::int32_t dataType = 0;
    // The type of the resource itself. If the DB's elements are structures and this is not one,
    // structElement becomes 1; if both are structures, the whole structure is meant and it stays
    // 0.
    std::memcpy(&dataType, record + 268, 4);
    *structElement = rec::y5_db::elemDataType.get(db) == SRV_DT_STRUCT && dataType != SRV_DT_STRUCT ? 1 : 0;
    *complete = 1;
    if (v8() && source()) {
      const std::uint64_t pool = rec::y5_db::objectId.get(db);
      // A DB without an object id simply has no pool, and the pool fields are left alone.
      if (pool) {
        namespace dn = rec::db_named_object;
        const void* p = nullptr;
        // The record needs to reach only as far as the end of poolName, the last field read here.
        if (std::uint64_t w = recordRead(t, pool, 0, dn::poolName.end(), &p)) return c.callee(w, at.poolRead);
        op->part.blocksV8.poolFlag = dn::poolFlag.get(p);
        if (op->part.blocksV8.poolFlag) dn::poolName.get(p, op->part.blocksV8.poolName, 25);
      }
    }
    return 0;
  }

  std::uint64_t copyResource() {
    const std::uint8_t* r = record;
    op->head = load<std::int32_t>(r, 0);
    op->form = load<std::int32_t>(r, 264);
    op->dataTypeCode = load<std::int32_t>(r, 268);
    // Form 0 is written by byte offset, so these numbers are tied to the layout of OutY5Operand
    // and must change with it.
    auto* o = reinterpret_cast<std::uint8_t*>(op);
    switch (op->form) {
      case 0:
        // The distance between the two layouts varies: 272 goes to 292, 544 to 552, but 824 to
        // 824. The pieces therefore can't be merged into one copy.
        std::memcpy(o + 292, r + 272, 256);
        std::memcpy(o + 552, r + 544, 8);
        std::memcpy(o + 560, r + 552, 256);
        std::memcpy(o + 820, r + 812, 4);
        std::memcpy(o + 824, r + 824, 52);
        op->part.symbol.accessKind = job.target ? 2 : 1;
        std::memcpy(o + 880, r + 820, 2);
        op->extraWord = load<std::int32_t>(r, 876);
        return 0;
      case 1: {
        std::uint16_t db = 0;
        std::memcpy(&db, r + 280, 2);
        std::uint16_t offset = 0;
        std::memcpy(&offset, r + 284, 2);
        op->extraWord = load<std::int32_t>(r, 544);
        if (v8()) {
          auto& f = op->part.elementV8;
          f.paraFlag = 0;
          f.dbNumber = db;
          std::memcpy(f.name, r + 287, 256);
          f.dataType = op->dataTypeCode;
          std::uint16_t size = 0;
          std::memcpy(&size, r + 282, 2);
          f.size = size;
          f.byteOffset = offset;
          f.bit = r[286];
        } else {
          auto& f = op->part.element;
          f.dbNumber = db;
          std::memcpy(f.name, r + 287, 256);
          f.dataType = op->dataTypeCode;
          // The base layout has room for one byte of the size, the first of the two at offset 282.
          // On a little-endian machine a size of 300 is thus kept as 44.
          if (job.generation == Generation::Base) {
            f.length.sizeByte = r[282];
          } else {
            std::uint16_t size = 0;
            std::memcpy(&size, r + 282, 2);
            f.length.size = size;
          }
          f.byteOffset = offset;
          f.bit = r[286];
        }
        // Whether the DB is loaded in delta mode, asked for the reader's start object.
        std::int32_t answer = 0;
        // A parameter job has the question asked for the resolved object instead of job.start.
        // SRV_NOT_FOUND is sorted out before the general failure test because it is reported as an
        // invalid value, not as the callee's error.
        std::uint64_t w = srv_Y5DeltaModeSupported(c.t(), job.parameter ? op->object : job.start, 0, db, &answer);
        if (errorId(w) == SRV_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.deltaNo);
        if (failed(w)) return c.callee(w, at.deltaFail);
        if (v8()) op->part.elementV8.deltaMode = answer;
        else op->part.element.deltaMode = answer;
        return 0;
      }
      case 2: {
        std::uint16_t db = 0, second = 0, size = 0, offset = 0;
        std::memcpy(&db, r + 272, 2);
        std::memcpy(&second, r + 274, 2);
        std::memcpy(&size, r + 276, 2);
        std::memcpy(&offset, r + 278, 2);
        op->extraWord = load<std::int32_t>(r, 540);
        // The base layout takes just the two numbers, so the element chain is not read and can't
        // fail the operand.
        if (job.generation == Generation::Base) {
          op->part.blocks.dbNumber = db;
          op->part.blocks.second = second;
          return 0;
        }
        std::int32_t structElement = 0, complete = 0;
        if (v8()) {
          auto& f = op->part.blocksV8;
          f.dbNumber = db;
          f.second = second;
          // For a source this call also writes the pool fields of the same blocksV8, so f must not
          // be cleared after it.
          if (std::uint64_t w = elementChain(&structElement, &complete)) return w;
          f.structElement = structElement;
          f.complete = complete;
          std::memcpy(f.name, r + 281, 256);
          f.dataType = op->dataTypeCode;
          f.size = size;
          f.byteOffset = offset;
          f.bit = r[280];
        } else {
          auto& f = op->part.blocks;
          f.dbNumber = db;
          f.second = second;
          if (std::uint64_t w = elementChain(&structElement, &complete)) return w;
          f.structElement = structElement;
          f.complete = complete;
          std::memcpy(f.name, r + 281, 256);
          f.dataType = op->dataTypeCode;
          f.size = size;
          f.byteOffset = offset;
          f.bit = r[280];
        }
        return 0;
      }
      // A resource that is present must have form 0, 1 or 2; form 3 is used only for operands
      // without one.
      default: return c.fail(RES_INVALID_VALUE, at.form);
    }
  }

  // The value text of a source without a resource.
  std::uint64_t value() {
    const std::uint16_t t = c.t();
    std::uint64_t from = valueSource ? valueSource : op->object;
    if (op->head != 0) return 0;  // a textual reference has no value
    // A constant set valueSource and skips this. For a connected parameter, bit 0x02 of the flags
    // decides: set, the value is read from the parameter; clear, from its paraTypeId.
    if (!valueSource && sourceKind == OK_PARA) {
      // A parameter whose value is not its own takes its type's.
      const void* p = nullptr;
      if (std::uint64_t w = recordRead(t, from, OK_PARA, rec::para::kSize, &p)) return c.callee(w, at.valuePara);
      if ((rec::para::flags.get(p) & 0x02) == 0) from = rec::para::paraTypeId.get(p);
    }
    char text[257] = {};
    if (std::uint64_t r = srv_ValueGet(t, from, text, 0, 0); failed(r)) return c.callee(r, at.valueGet);
    std::uint64_t r = srv_ValueFromIecConvert(t, from, SRV_NOTATION_GEN, text);
    // valueText is written without a null test, so a source job has to supply 256 bytes for it.
    // When no text exists in this notation it stays untouched and the result is still 0.
    if (!failed(r)) std::memcpy(job.slot.valueText, text, 256);
    else if (!noText(errorId(r))) return c.callee(r, at.valueConvert);
    return 0;
  }

  std::uint64_t run() {
    const void* rec = nullptr;
    if (std::uint64_t w = recordRead(c.t(), job.id, OK_PRIM_EXPR, rec::prim_expr::kSize, &rec))
      return c.callee(w, at.read);
    const std::uint8_t kind = rec::prim_expr::operandKind.get(rec);
    op->kind = kind;
    // The starting point for kinds that describe themselves; connectionSource() replaces it for
    // those fed by a connection.
    op->object = job.id;
    std::uint64_t r = 0;
    switch (kind) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 5:
      case 6: r = connected(); break;
      case kConstant: r = job.target ? resourceOf(job.id, at.own4) : constant(); break;
      case kConnectedPara: r = connectedPara(); break;
      case kTextualRef: r = textualRef(); break;
      case kKind9: return c.fail(RES_INVALID_VALUE, at.kind9);
      case kKind10:
        if (!job.parameter) return c.fail(RES_INVALID_VALUE, at.kind10);
        r = resourceOf(job.id, at.kind10);
        break;
      case kOwnResource:
        if (job.target || !v8()) return c.fail(RES_INVALID_VALUE, at.kind11);
        r = resourceOf(job.id, at.own11);
        break;
      default: return c.fail(RES_INVALID_VALUE, at.above11);
    }
    if (r) return r;
    std::uint16_t dataType = 0, second = 0;
    // Asked only after the switch, because op->object may by then be the source: a connected
    // operand reports its source's data type, a constant its own.
    if (std::uint64_t w = srv_Y5DataTypeGet(c.t(), op->object, &dataType, &second); failed(w))
      return c.callee(w, at.dataType);
    op->dataType = dataType;
    op->dataTypeSecond = second;
    if (op->resourcePresent) return copyResource();
    // Targets and kinds 10 and 11 end here without a value text; having no resource is no error
    // for them.
    if (job.target || kind == kOwnResource || kind == kKind10) return 0;
    return value();
  }
};

}  // namespace
}  // namespace talvex::gen::sfc_operands

namespace talvex::gen {

std::uint64_t resolveOperand(Call& c, const OperandJob& job) {
  sfc_operands::Resolution r{c, job, *job.at, job.slot.operand};
  return r.run();
}

}  // namespace talvex::gen
