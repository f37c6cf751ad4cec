// Forcing of a Y5 program as the generator sees it: the forcing-loaded switch
// with the online state of the pooled parameters, and the list of the forced
// parameters of the active pool DB with where their values live.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <morrin.h>
#include <morrin/generation/forcing.h>
#include <morrin/generation/gen_calls.h>
#include <morrin/params/para_info.h>
#include <morrin/params/parawrite.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/writeback.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/para.h>
#include <records/program.h>
#include <records/y5_db.h>

#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::forcing {
namespace {

using gen::i32At;
using gen::isChild;
using gen::u16At;

// Brings the online forcing state of a program's pooled parameters in line with their settings,
// and lists forced parameters with the address, data type, value and runner of each. Both jobs
// walk the active pool DB through poolParas, which hands each parameter to a callback. Listing has
// two stages: collect fills neutral Collected records under a Call of its own, then put copies
// them into the record form of the caller's list. The two public list functions differ in call ids
// and record form only, so a change in collect reaches both. The small numbers given to fail and
// callee are locations that tell failures apart.
constexpr std::int32_t kForcingLoadedSet = 0x2003C, kForcedParasGet = 0x210CC, kForcedParasGetV81 = 0x210CE,
                       kCollect = 0x210CD, kCollectV81 = 0x210CF;

constexpr std::uint16_t kBadArgumentAt = 3;

// An i32 attribute of an object; an attribute never set reads 0.
std::uint64_t attrGet(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  // Only the absent answer becomes success; another failure goes back as r, so callers test the
  // word before they use value.
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

// The source a parameter is connected to (0: none) and the connection's type.
std::uint64_t sourceGet(std::uint16_t t, std::uint64_t para, std::uint64_t* source, std::int32_t* type) {
  *source = 0;
  *type = 0;
  std::uint64_t r = srv_ConnectingSourceGet(t, para, source, type);
  // No connection is an ordinary answer here, and a caller tells it from a real connection by a
  // source of 0.
  if (errorId(r) == SRV_NO_CONNECTION) {
    *source = 0;
    return 0;
  }
  return r;
}

// Where the walk over the active pool DB records its failures.
struct PoolAt {
  // Each walk brings its own set, filled by position, so the order of these fields must match the
  // initialisers in forcingLoadedSet and forcedParas.
  std::uint16_t readDb, lookup, config, notPara, unfound, other;
};

// The active pool DB of a program and the first count parameters of its
// elements (an element without a configuration object is passed over and not
// counted). each answers 0 to go on or the call's ended word.
template <typename Each>
std::uint64_t poolParas(Call& c, std::uint64_t program, const PoolAt& at, Each each) {
  const std::uint16_t t = c.t();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1] = {};
  std::uint64_t db = 0;
  std::uint64_t r = tms_KeyNextWithFilter(t, MODE_FIRST, program, KK_Y5_POOL_DB, "", srv_SelectY5ActivePoolDb, cursor,
                                          keyOut, &db);
  std::uint32_t e = errorId(r);
  // Both answers mean there is no active pool DB, which is success without a callback. In the
  // element walk below they part: 29 ends it quietly, while 21 is a failure.
  if (e == 21 || e == 29) return 0;
  // 22 is accepted like 0 because it still delivers an object; in the walk below it also marks the
  // last one.
  if (e != 0 && e != 22) return c.callee(r, at.lookup);
  const void* d = nullptr;
  if (std::uint64_t w = recordRead(t, db, OK_Y5_DB, rec::y5_db::usedCount.end(), &d)) return c.callee(w, at.readDb);
  const std::uint16_t count = rec::y5_db::usedCount.get(d);
  // An unused DB is left before the walk, where an answer of 21 would count as an error.
  if (count == 0) return 0;
  char keyText[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(rec::y5_db::number.get(d), keyText);
  const std::string key = keyText;
  std::uint8_t walk[TMS_KEY_CURSOR] = {};
  std::uint16_t counted = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    r = tms_KeyNextWithFilterMod(t, mode, program, KK_Y5_DB_ELEMENT, key.c_str(), srv_NoFilter, walk, keyOut,
                                 &element);
    e = errorId(r);
    if (e == 29) return 0;
    if (e == 21) return c.fail(RES_INVALID_VALUE, at.unfound);
    if (e != 0 && e != 22) return c.callee(r, at.other);
    if (key != keyOut) return 0;  // past the elements of this DB
    std::uint64_t para = 0;
    // Error 21 means the element has no configuration object; para becomes 0 so that the block
    // below passes it over.
    if (std::uint64_t s = srv_ConfigObjectIdGet(t, element, &para); errorId(s) == 21) {
      para = 0;
    } else if (failed(s)) {
      return c.callee(s, at.config);
    }
    if (para) {
      if (kindOf(para) != OK_PARA) return c.fail(RES_INVALID_VALUE, at.notPara);
      // Counted before the callback runs, so parameters the callback ignores count as well.
      ++counted;
      // The callback's word is returned without another c.callee, since the callback has already
      // recorded its failure on the call.
      if (std::uint64_t w = each(para)) return w;
    }
    // The walk ends at usedCount or at the last element, whichever comes first. With usedCount 3
    // and a second element without a configuration object, it ends after the fourth element.
    if (counted == count || e != 0) return 0;
  }
}

// Copies forcingSupported into forcingLoaded, then makes forceActiveOnline of the pooled
// parameters agree with their settings. The program is changed before the walk starts, so a
// failure in the walk comes after a change; the guard taken in gen_ForcingLoadedSet is there for
// that case.
std::uint64_t forcingLoadedSet(Call& c, std::uint64_t object) {
  const std::uint16_t t = c.t();
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &cpu); failed(r)) return c.callee(r, 10);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 15);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 20);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, program, &w); failed(r)) return c.callee(r, 25);
  // The record must reach the end of forcingSupported before w is used. A failure shares location
  // 25 with the open above and is told apart by RES_DB_INCONSISTENT.
  if (kindOf(program) != OK_PROGRAM || !recordHolds(program, rec::program::forcingSupported.end()))
    return c.fail(RES_DB_INCONSISTENT, 25);
  rec::program::forcingLoaded.set(w, rec::program::forcingSupported.get(w));
  const PoolAt at{30, 35, 40, 45, 105, 110};
  std::uint64_t r = poolParas(c, program, at, [&](std::uint64_t para) -> std::uint64_t {
    std::uint64_t root = 0, owner = 0;
    if (std::uint64_t x = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(x)) return c.callee(x, 50);
    std::int32_t behaviour = 0, enabled = 0, active = 0, online = 0;
    if (std::uint64_t x = srv_FBehaviourCheckV7_1(t, root, &behaviour); failed(x)) return c.callee(x, 55);
    if (std::uint64_t x = attrGet(t, para, "forceEnable", &enabled); failed(x)) return c.callee(x, 60);
    if (std::uint64_t x = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(x)) return c.callee(x, 65);
    const void* p = nullptr;
    if (std::uint64_t x = recordRead(t, root, OK_PARA, rec::para::flags.end(), &p); failed(x)) return c.callee(x, 70);
    if (std::uint64_t x = attrGet(t, para, "forceActive", &active); failed(x)) return c.callee(x, 75);
    // The flag comes from the root's record and forceActive from the parameter itself, so a
    // structure element is on only if its root has bit 0x04 and its own attribute is 1.
    const bool on = (rec::para::flags.get(p) & 0x04) && active == 1;
    if (std::uint64_t x = attrGet(t, para, "forceActiveOnline", &online); failed(x))
      return c.callee(x, on ? 80 : 90);
    // Written only on a mismatch: on with 0 becomes 1, off with 1 becomes 0. A second run over
    // unchanged parameters therefore sets no attribute. One never set counts as 0 through attrGet.
    if (on && online == 0) {
      if (std::uint64_t x = srv_AttrSet(t, para, "forceActiveOnline", "1"); failed(x)) return c.callee(x, 85);
    } else if (!on && online == 1) {
      if (std::uint64_t x = srv_AttrSet(t, para, "forceActiveOnline", "0"); failed(x)) return c.callee(x, 95);
    }
    return 0;
  });
  if (r) return r;
  return c.end(RES_OK, 150);
}

// One collected record, in the fields both record forms share (the text
// whole).
struct Collected {
  // The zero defaults matter: some paths through collect leave the address fields or the data type
  // alone, and these then go out as 0.
  std::uint64_t paraId = 0, rootId = 0, runner = 0;
  char name[28] = {};
  std::int32_t dataType = 0, ownerFlag = 0, ioType = 0, forceActive = 0, sourceType = 0;
  std::uint16_t runnerNumber = 0, dbNumber = 0, value94 = 0, byteOffset = 0;
  std::uint8_t bit = 0;
  std::uint16_t value100 = 0, value102 = 0, value106 = 0, value108 = 0, value110 = 0;
  std::uint8_t byte104 = 0, byte112 = 0;
  char text[257] = {};
  char value[257] = {};
};

// A text of at most n characters of a fixed-width source into a field of
// n + 1 bytes or more (zero-filled).
void putText(char* field, std::size_t fieldSize, const char* source, std::size_t sourceWidth) {
  // strnlen keeps the read inside a source without a terminator, and the cut to fieldSize - 1
  // leaves room for a closing zero: a 40-character name in the 28-byte name field keeps 27.
  // fieldSize must be at least 1, and source must not overlap field, which is cleared before the
  // copy.
  std::size_t n = strnlen(source, sourceWidth);
  if (n > fieldSize - 1) n = fieldSize - 1;
  std::memset(field, 0, fieldSize);
  std::memcpy(field, source, n);
}

// The address fields of a server resource record by its form.
void takeServerResource(const std::uint8_t* q, Collected* r) {
  // The form at offset 264 decides where the rest lies: form 1 has the DB number at 280 and a
  // text, form 2 has it at 272 and no text. Another form leaves r with what it held, such as the
  // address from the mapping results.
  switch (i32At(q, 264)) {
    case 1:
      r->dbNumber = u16At(q, 280);
      putText(r->text, sizeof r->text, reinterpret_cast<const char*>(q + 287), 24);
      r->byteOffset = u16At(q, 284);
      r->bit = q[286];
      break;
    case 2:
      r->dbNumber = u16At(q, 272);
      r->byteOffset = u16At(q, 278);
      r->bit = q[280];
      break;
    default:
      break;
  }
}

// The server's resource of an object into r (answer 99: nothing).
std::uint64_t serverResource(Call& c, std::uint64_t object, Collected* r, std::uint16_t failAt) {
  std::uint8_t q[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t w = srv_Y5ResourceGet(c.t(), object, q, 1);
  // An object without a resource is no failure, and r keeps its earlier address. A return of 0
  // thus does not prove that r was changed.
  if (errorId(w) == SRV_NO_Y5_RESOURCE) return 0;
  if (failed(w)) return c.callee(w, failAt);
  takeServerResource(q, r);
  return 0;
}

// Where the forced value of an element of the external resource record lies
// (its resource L, taken when the resource flag is set).
void takeOwnResource(const std::uint8_t* x, Collected* r) {
  const std::uint8_t* l = x + 60;
  // Set before the form is looked at, because the scaling under form 2 depends on it.
  r->dataType = i32At(l, 268);
  switch (i32At(l, 264)) {
    case 0: putText(r->text, sizeof r->text, reinterpret_cast<const char*>(l + 272), 256); break;
    case 1:
      r->dbNumber = u16At(l, 272);
      putText(r->text, sizeof r->text, reinterpret_cast<const char*>(l + 274), 24);
      r->byteOffset = u16At(l, 538);
      r->bit = l[540];
      break;
    case 2: {
      r->dbNumber = u16At(l, 272);
      const std::uint16_t v = u16At(l, 274);
      // The data type tells how v becomes a byte offset and a bit. Type 1 counts bits, so 19 gives
      // byte 2, bit 3. Types 4 and 5 scale by two, so 10 gives 20; types 6 to 8 scale by four, so
      // 10 gives 40.
      switch (r->dataType) {
        case 1: r->byteOffset = static_cast<std::uint16_t>(v / 8); r->bit = static_cast<std::uint8_t>(v % 8); break;
        case 2: r->byteOffset = v; r->bit = 0; break;
        case 4: case 5: r->byteOffset = static_cast<std::uint16_t>(2 * v); r->bit = 0; break;
        case 6: case 7: case 8: r->byteOffset = static_cast<std::uint16_t>(4 * v); r->bit = 0; break;
        // For type 43 v goes into value94 instead, and the offset and bit are cleared so that
        // nothing from the mapping results stays in them.
        case 43: r->value94 = v; r->byteOffset = 0; r->bit = 0; break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
}

// The records of one parameter: one per run-sequence element of its owner.
std::uint64_t collect(Call& c, std::uint64_t para, std::vector<Collected>* out) {
  const std::uint16_t t = c.t();
  out->clear();
  // One Collected is built for the parameter; in the loop at the end only its runner fields change
  // from record to record.
  Collected r;
  r.paraId = para;
  std::uint64_t root = 0, owner = 0;
  if (std::uint64_t w = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(w)) return c.callee(w, 5);
  r.rootId = root;
  std::uint64_t source = 0;
  if (std::uint64_t w = sourceGet(t, root, &source, &r.sourceType); failed(w)) return c.callee(w, 10);
  std::int32_t fb = 0;
  if (std::uint64_t w = srv_FBehaviourCheckV7_1(t, para, &fb); failed(w)) return c.callee(w, 15);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t w = srv_ParaNameGet(t, para, name); failed(w)) return c.callee(w, 25);
  putText(r.name, sizeof r.name, name, sizeof name);
  // EN is exempt twice below: it may lack a mapping, and it does not take the external resource
  // path.
  const bool isEn = std::strcmp(r.name, "EN") == 0;

  SrvMappingResults m;
  if (std::uint64_t w = srv_MappingResultsGet(t, para, &m, 0); failed(w)) return c.callee(w, 30);
  // These seven values come from the parameter's own mapping whichever case follows; the fb case
  // replaces the first three with those of a child.
  r.value100 = m.part.para.value60;
  r.value102 = m.part.para.value78;
  r.byte104 = m.part.para.byte80;
  r.value106 = m.part.para.value100;
  r.value108 = m.part.para.value108;
  r.value110 = m.part.para.value118;
  r.byte112 = m.part.para.byte120;
  std::uint32_t at16 = 0;
  // memcpy reads the word at byte 16 without breaking the aliasing and alignment rules.
  std::memcpy(&at16, reinterpret_cast<const std::uint8_t*>(&m) + 16, 4);
  // Four cases follow. Mapped with at16 0: no address is taken here. Mapped with another at16: the
  // address is the parameter's own. Unmapped structure element: the address of its root is used.
  // Unmapped and its own root: refused, unless the name is EN, which goes on with address 0.
  if (at16 == 0 && m.mappedObjectId != 0) {
    if (fb) {
      std::uint8_t cursor[16] = {};
      std::uint64_t child = 0;
      // The first content child of root supplies the three values; no further child is looked at.
      std::uint64_t w = tms_PcLinkNext(t, MODE_FIRST, LK_CONTENT, root, cursor, &child);
      const std::uint32_t e = errorId(w);
      if (e == TMS_LINK_CHILD) {
        SrvMappingResults cm;
        if (std::uint64_t x = srv_MappingResultsGet(t, child, &cm, 1); failed(x)) return c.callee(x, 45);
        r.value100 = cm.part.para.value60;
        r.value102 = cm.part.para.value78;
        r.byte104 = cm.part.para.byte80;
      } else if (e == TMS_LINK_NONE || e == TMS_LINK_LAST) {
        return c.fail(RES_INVALID_VALUE, 50);
      } else {
        return c.callee(w, 55);
      }
    }
  } else if (m.mappedObjectId != 0) {
    r.dbNumber = m.part.para.dbNumber;
    r.byteOffset = m.part.para.byteOffset;
    r.bit = m.part.para.bit;
    r.value94 = m.part.para.value28;
  } else if (root != para) {
    SrvMappingResults rm;
    if (std::uint64_t w = srv_MappingResultsGet(t, root, &rm, 0); failed(w)) return c.callee(w, 60);
    r.dbNumber = rm.part.para.dbNumber;
    r.byteOffset = rm.part.para.byteOffset;
    r.bit = rm.part.para.bit;
    r.value94 = rm.part.para.value28;
  } else if (!isEn) {
    return c.fail(RES_DB_INCONSISTENT, 65);
  }

  if (std::uint64_t w = attrGet(t, para, "forceActive", &r.forceActive); failed(w)) return c.callee(w, 70);
  char value[257] = {};
  if (std::uint64_t w = srv_ValueGet(t, para, value, 1, 0); failed(w)) return c.callee(w, 75);
  putText(r.value, sizeof r.value, value, sizeof value);

  // ownerFlag helps to choose the path below. It is the typeKind of a block's type, 1 for an SFC
  // body, and stays 0 for another owner, which leads to the function branch.
  if (kindOf(owner) == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint64_t w = recordRead(t, owner, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(w))
      return c.callee(w, 80);
    const void* type = nullptr;
    if (std::uint64_t w = recordRead(t, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE,
                                     rec::block_type::typeKind.end(), &type);
        failed(w))
      return c.callee(w, 85);
    r.ownerFlag = rec::block_type::typeKind.get(type);
  } else if (kindOf(owner) == OK_SFC_BODY) {
    r.ownerFlag = 1;
  }
  if (std::uint64_t w = srv_IoTypeOfParaGet(t, para, &r.ioType); failed(w)) return c.callee(w, 86);
  std::int32_t f2 = srv_SelectForceEnableFlagsOnFbConnectedInOutStruct(t, para);
  // This call answers flags or a negated error id instead of a result word. An answer of -5 is
  // made into a word from 5, so that c.callee can record it like other failures.
  if (f2 < 0) {
    std::uint64_t w = 0;
    rms_ResultSet(static_cast<std::uint32_t>(-f2), 1, 0, &w);
    return c.callee(w, 87);
  }

  // The external resource can replace the address taken from the mapping results. The function
  // branch supplies the data type alone and leaves the address as it is.
  if (r.ownerFlag == 1 && !isEn && f2 == 0) {
    std::uint8_t x[SRV_Y5_EXT_RESRC_SIZE];
    if (std::uint64_t w = srv_Y5ExtResrcsGet(t, owner, root, x, 0); failed(w)) return c.callee(w, 90);
    const std::int32_t type = i32At(x, 40), inner = i32At(x + 60, 268);
    // A 43 on exactly one side is the special case. With type 43 and inner 4 the address comes
    // from the server resource of root's source; with type 4 and inner 43 too, but that source
    // must first show a content child. If both or neither are 43, the element's own resource
    // counts, provided the flag at offset 56 is set.
    if (type == 43 && inner != 43) {
      r.dataType = type;
      std::uint64_t s = 0;
      std::int32_t ignored = 0;
      if (std::uint64_t w = sourceGet(t, root, &s, &ignored); failed(w)) return c.callee(w, 91);
      if (std::uint64_t w = serverResource(c, s, &r, 92)) return w;
      if (std::uint64_t w = srv_Y5ExtResrcsGet(t, owner, para, x, 1); failed(w)) return c.callee(w, 97);
    } else if (inner == 43 && type != 43) {
      r.dataType = type;
      std::uint64_t s = 0;
      std::int32_t ignored = 0;
      if (std::uint64_t w = sourceGet(t, root, &s, &ignored); failed(w)) return c.callee(w, 93);
      // The source must be a structure with elements.
      std::uint8_t cursor[16] = {};
      std::uint64_t child = 0;
      std::uint64_t w = tms_PcLinkNext(t, MODE_FIRST, LK_CONTENT, s, cursor, &child);
      const std::uint32_t e = errorId(w);
      if (e == TMS_LINK_NONE || e == TMS_LINK_LAST) return c.fail(RES_INVALID_VALUE, 95);
      if (e != TMS_LINK_CHILD) return c.callee(w, 96);
      if (std::uint64_t x2 = serverResource(c, s, &r, 94)) return x2;
    } else if (i32At(x, 56) != 0) {
      takeOwnResource(x, &r);
    }
  } else {
    std::uint8_t fp[SRV_Y5_FUNCTION_PARA_SIZE];
    if (std::uint64_t w = srv_Y5FunctionParasGet(t, owner, root, fp, 1); failed(w)) return c.callee(w, 95);
    const std::int32_t type = i32At(fp, 40), inner = i32At(fp + 60, 268);
    // On the same mismatch the outer type wins: 43 against 4 gives 43, and 4 against 43 gives 4.
    // Otherwise the inner type is used, but only with the flag at offset 56 set; without it
    // dataType stays 0.
    if ((type == 43 && inner != 43) || (inner == 43 && type != 43)) {
      r.dataType = type;
    } else if (i32At(fp, 56) != 0) {
      r.dataType = inner;
    }
  }

  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t w = tms_PcLinkNext(t, mode, LK_PROC_SEQ_ELEM, owner, cursor, &element);
    const std::uint32_t e = errorId(w);
    // An owner without run-sequence elements yields no record and still ends in success.
    if (e == TMS_LINK_NONE) break;
    if (!isChild(e)) return c.callee(w, 115);
    std::uint64_t other = 0, group = 0, task = 0;
    std::uint8_t assign[SRV_TASK_ASSIGN_SIZE];
    if (std::uint64_t x = srv_ProcSeqElemTaskAssignGet(t, element, &other, &group, &task, assign); failed(x))
      return c.callee(x, 100);
    SrvMappingResults rm;
    // A group goes before the task: the runner is then the object mapped for the group, otherwise
    // the task's FC.
    if (group) {
      if (std::uint64_t x = srv_MappingResultsGet(t, group, &rm, 0); failed(x)) return c.callee(x, 105);
      r.runner = rm.mappedObjectId;
      r.runnerNumber = rm.part.common.instanceDbNumber;
    } else {
      if (std::uint64_t x = srv_MappingResultsGet(t, task, &rm, 0); failed(x)) return c.callee(x, 110);
      r.runner = rm.part.task.fcId;
      r.runnerNumber = rm.part.task.fcNumber;
    }
    // push_back copies r, so the next round may overwrite the runner fields. TMS_LINK_LAST still
    // delivers an element, so it is stored before the loop ends.
    out->push_back(r);
    if (e == TMS_LINK_LAST) break;
  }
  return c.end(RES_OK, 125);
}

// Copies by field name, so both record forms must have these fields. ioType and text are left to
// the put overloads, where the forms differ.
template <typename Record>
void shareFields(const Collected& r, Record* o) {
  o->paraId = r.paraId;
  putText(o->name, sizeof o->name, r.name, sizeof r.name);
  o->dataType = r.dataType;
  o->rootId = r.rootId;
  o->ownerFlag = r.ownerFlag;
  o->runner = r.runner;
  o->runnerNumber = r.runnerNumber;
  o->dbNumber = r.dbNumber;
  o->value94 = r.value94;
  o->byteOffset = r.byteOffset;
  o->bit = r.bit;
  o->value100 = r.value100;
  o->value102 = r.value102;
  o->byte104 = r.byte104;
  o->value106 = r.value106;
  o->value108 = r.value108;
  o->value110 = r.value110;
  o->byte112 = r.byte112;
  o->forceActive = r.forceActive;
  putText(o->value, sizeof o->value, r.value, sizeof r.value);
  o->sourceType = r.sourceType;
}

void put(const Collected& r, ForcedParaRecord* o) {
  shareFields(r, o);
  putText(o->text, sizeof o->text, r.text, 24);  // the first 24 characters
}
// This form also carries ioType, and its text may run to the size of its field.
void put(const Collected& r, ForcedParaRecordV8_1* o) {
  shareFields(r, o);
  o->ioType = r.ioType;
  putText(o->text, sizeof o->text, r.text, sizeof r.text);
}

// Vector sets the record form, and collectorId is the id collect reports under. The list is
// emptied before the first check, so a failed call leaves it empty or with the records added so
// far; count is written only on success.
template <typename Vector>
std::uint64_t forcedParas(Call& c, std::int32_t collectorId, std::uint64_t cpu, std::uint16_t* count, Vector* list) {
  const std::uint16_t t = c.t();
  list->EnsureInit();
  list->Clear();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 5);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 10);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, program, OK_PROGRAM, rec::program::forcingSupported.end(), &p); failed(r))
    return c.callee(r, 15);
  std::uint16_t appended = 0;
  // Adds the records of one object; the list grows nowhere else. at is the location for a failure
  // of collect: 75 for the parameter itself, 65 for a child of its root.
  auto run = [&](std::uint64_t object, std::uint16_t at) -> std::uint64_t {
    std::vector<Collected> records;
    std::uint64_t w = 0;
    {
      // The braces end the inner Call before its word is recorded on c.
      Call inner(collectorId, t, TM_READ, Via::Store);
      w = collect(inner, object, &records);
    }
    if (failed(w)) return c.callee(w, at);
    for (const Collected& r : records) {
      typename std::remove_reference_t<decltype((*list)[0])> element;
      // Cleared whole, so that padding and fields put does not set go out as 0.
      std::memset(static_cast<void*>(&element), 0, sizeof element);
      put(r, &element);
      list->Add(element);
      ++appended;
    }
    return 0;
  };
  // With both fields 0 the pool is not walked, and the call succeeds with an empty list and a
  // count of 0.
  if (rec::program::forcingLoaded.get(p) != 0 || rec::program::forcingSupported.get(p) != 0) {
    const PoolAt at{20, 25, 30, 35, 80, 85};
    std::uint64_t r = poolParas(c, program, at, [&](std::uint64_t para) -> std::uint64_t {
      std::int32_t selected = 0;
      if (std::uint64_t x = srv_SelectParasWithForceEnable(t, para, &selected); failed(x)) return c.callee(x, 40);
      std::uint64_t root = 0, owner = 0;
      if (std::uint64_t x = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(x)) return c.callee(x, 50);
      std::uint64_t source = 0;
      std::int32_t type = 0;
      if (std::uint64_t x = sourceGet(t, root, &source, &type); failed(x)) return c.callee(x, 55);
      // Listed are selected parameters whose root is connected to something other than itself.
      // Returning 0 passes the others over without ending the walk.
      if (selected != 1 || source == 0 || source == root) return 0;
      std::int32_t fb = 0;
      if (std::uint64_t x = srv_FBehaviourCheckV7_1(t, root, &fb); failed(x)) return c.callee(x, 60);
      // With fb 0 the parameter itself is collected. Otherwise the content children of its root
      // are collected in its place, so a root with three children runs collect three times.
      if (!fb) return run(para, 75);
      std::uint8_t cursor[16] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t child = 0;
        std::uint64_t x = tms_PcLinkNext(t, mode, LK_CONTENT, root, cursor, &child);
        const std::uint32_t e = errorId(x);
        if (e == TMS_LINK_NONE) return 0;
        if (!isChild(e)) return c.callee(x, 70);
        if (std::uint64_t y = run(child, 65)) return y;
        if (e == TMS_LINK_LAST) return 0;
      }
    });
    if (r) return r;
  }
  *count = appended;
  return c.end(RES_OK, 100);
}

}  // namespace

extern "C" {

// object need not be a CPU, since forcingLoadedSet asks for the related one.
TALVEX_API uint64_t gen_ForcingLoadedSet(uint64_t object, uint16_t t) {
  Call c(kForcingLoadedSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A refusal after the first change leaves a caller's transaction as it was.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  return forcingLoadedSet(c, object);
}

// cpu must be of kind OK_CPU here; no related CPU is looked up. A null count or list is refused
// before either is touched.
TALVEX_API uint64_t gen_Y5ForcedParasGet(uint64_t cpu, uint16_t* count, GenForcedParaVector* list, uint16_t t) {
  Call c(kForcedParasGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count || !list) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return forcedParas(c, kCollect, cpu, count, list);
}

// Takes the same path as gen_Y5ForcedParasGet with call ids of its own; the vector type selects
// the put overload that adds ioType.
TALVEX_API uint64_t gen_Y5ForcedParasGet_V8_1(uint64_t cpu, uint16_t* count, GenForcedParaVectorV8_1* list,
                                              uint16_t t) {
  Call c(kForcedParasGetV81, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count || !list) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return forcedParas(c, kCollectV81, cpu, count, list);
}

}  // extern "C"

}  // namespace talvex::gen::forcing
