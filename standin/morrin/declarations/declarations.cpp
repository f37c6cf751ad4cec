// The declaration pool of a project with its folders and units, the project's
// language, and the data type services of parameter types.
#include "quassel.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/block_type.h"
#include "records/global_var.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/prim_expr.h"
#include "records/project.h"
#include "records/property.h"
#include "records/unit.h"

namespace talvex::morrin {
namespace {

// Builds and resolves the pool that holds a project's declarations, and answers questions about
// types and values. srv_GlobalDeclCreate makes a pool under its project, but the project leads
// back to it only once srv_GlobalDeclProjectRelationAdd has set the link that poolOf follows. The
// units folder comes next, through srv_UnitsCreate, and then units inside it, which srv_UnitIdGet
// finds by name under the pool. The type services read a parameter through its parameter type, and
// the two converters rewrite a value in the caller's buffer, between text and four bytes of
// binary.
enum : std::int32_t {
  F_POOL_CREATE = 0xE1800,
  F_POOL_RELATION,
  F_POOL_OF,
  F_WESTERN,
  F_CODE_PAGE,
  F_UNITS_CREATE,
  F_UNIT_CREATE,
  F_UNIT_ID,
  F_RUV_TYPE = 0xE1809,
  F_Y5_TYPE,
  F_TO_BIN,
  F_FROM_BIN,
  F_FOLDER_CREATE,
};

constexpr std::uint32_t kFolderSize = 16;  // folders keep nothing but their kind
constexpr const char* kPoolMark = "\\ES_GLOB\\";
constexpr std::uint16_t kWesternEurope = 1252;

}  // namespace

// A folder of a kind under a pool: none may be there yet.
std::uint32_t declFolderCreate(std::uint16_t t, std::uint64_t pool, std::uint16_t kind, std::uint64_t* folder) {
  *folder = 0;
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return RES_WRONG_KIND;
  // A pool holds at most one folder of a kind, so the folders already linked to it are compared by
  // kind before anything is created.
  for (std::uint64_t c : childrenOf(t, LK_DECL_FOLDER, pool))
    if (kindOf(c) == kind) return RES_EXISTS;
  Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, kFolderSize, pool, &id))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_DECL_FOLDER, id, 0, pool, 0))) return e;
  // The id is handed out only after the commit, so a caller that gets an error finds *folder still
  // 0.
  if (std::uint32_t e = n.commit()) return e;
  *folder = id;
  return 0;
}

// The pool of an object's project, 0 when it has none.
std::uint32_t poolOf(std::uint16_t t, std::uint64_t object, std::uint64_t* pool) {
  *pool = 0;
  // Three cases in turn: the object is a pool itself, a pool is among its near owners, or its
  // project has a linked pool. An object without a kind is RES_NOT_FOUND, whereas a project
  // without a pool is success with 0.
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_GLOBAL_DECL_POOL) {
    *pool = object;
    return 0;
  }
  std::uint64_t project = object;
  if (kind != OK_PROJECT) {
    // Declarations belong to their pool, whatever project it is tied to.
    std::uint64_t owner = object;
    // The first round tests the object itself, so the pool is found at most three owners up. A
    // declaration kept deeper than that would be resolved through its project instead.
    for (int depth = 0; depth < 4 && owner; ++depth) {
      if (kindOf(owner) == OK_GLOBAL_DECL_POOL) {
        *pool = owner;
        return 0;
      }
      std::uint64_t next = 0;
      // The result is not tested: with next left at 0 the loop ends and the search goes on through
      // the project.
      tms_ObjectOwnerGet(t, owner, &next);
      owner = next;
    }
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROJECT, &project))) return e;
  }
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_DECL_POOL, project, pool));
  if (e == TMS_LINK_NONE) {
    *pool = 0;
    return 0;
  }
  return e;
}

extern "C" {

// ---- Declaration pool -----------------------------------------------------------

uint64_t srv_GlobalDeclCreate(uint16_t t, const char* path, uint64_t* pool, uint64_t* second, uint64_t* third,
                              uint64_t* fourth) {
  MORRIN_INJECT("srv_GlobalDeclCreate", F_POOL_CREATE);
  // The four outputs are cleared once the arguments are checked and filled after the commit, so a
  // later failure leaves them 0. The fourth has no other value here and stays 0 on success as
  // well.
  if (!path || !pool || !second || !third || !fourth) return fail(TMS_BAD_ARGUMENT, F_POOL_CREATE);
  *pool = *second = *third = *fourth = 0;
  std::string whole(path, strnlen(path, 4096));
  // The last mark splits the path, and text is needed on both sides of it. For
  // P\Plant\ES_GLOB\Decl the mark is at 7, the project path is P\Plant, and 7 + 9 = 16 is below
  // the length of 20. A path that ends with the mark is refused.
  std::size_t mark = whole.rfind(kPoolMark);
  if (mark == std::string::npos || mark == 0 || mark + std::strlen(kPoolMark) >= whole.size())
    return fail(TMS_BAD_ARGUMENT, F_POOL_CREATE);
  std::string projectPath = whole.substr(0, mark);
  std::uint64_t project = 0;
  std::uint64_t r = dots_RepresentativeIdGet1(t, projectPath.c_str(), TMS_REPRESENTATIVE_PROJECT, &project);
  // These four results only say that the path leads to no project, and the pool is then created
  // without one. Other errors go back to the caller unchanged.
  if (eid(r) && eid(r) != DOTS_PATH_NOT_REGISTERED && eid(r) != DOTS_PATH_NOT_REGISTERED_2 &&
      eid(r) != DOTS_PATH_NO_CPU && eid(r) != DOTS_NO_REPRESENTATIVE)
    return r;
  // An object that is found but is no project counts as none, so it never becomes the pool's
  // owner.
  if (eid(r) || kindOf(project) != OK_PROJECT) project = 0;

  // Pool, property, link and path are made in one nested transaction, with a single commit after
  // the last step.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_POOL_CREATE);
  std::uint64_t id = 0, property = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_GLOBAL_DECL_POOL, kFolderSize, project, &id)))
    return fail(e, F_POOL_CREATE);
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_PROPERTY, rec::property::kSize, id, &property)))
    return fail(e, F_POOL_CREATE);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_PROPERTY, id, property))) return fail(e, F_POOL_CREATE);
  if (project) {
    // The pool's path is the project's name followed by the rest of the path.
    std::string name;
    if (std::uint32_t e = storedObjectName(n.t(), project, &name)) return fail(e, F_POOL_CREATE);
    std::string registered = name + whole.substr(mark);
    // Only a pool with a project gets a path: with the project name Plant, the example above is
    // registered as Plant\ES_GLOB\Decl.
    if (std::uint64_t rr = dots_RepresentativePathSet(n.t(), registered.c_str(), id); eid(rr)) return rr;
  }
  if (std::uint32_t e = n.commit()) return fail(e, F_POOL_CREATE);
  *pool = id;
  *second = property;
  *third = project;
  return 0;
}

// The project is the owner the pool was given at creation, so a pool created without one ends in
// SRV_NO_PROJECT. Until this link is set, poolOf finds the pool from the pool itself or its
// declarations, but not from the project.
uint64_t srv_GlobalDeclProjectRelationAdd(uint16_t t, uint64_t pool) {
  MORRIN_INJECT("srv_GlobalDeclProjectRelationAdd", F_POOL_RELATION);
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return fail(RES_WRONG_KIND, F_POOL_RELATION);
  std::uint64_t project = 0;
  if (std::uint64_t r = tms_ObjectOwnerGet(t, pool, &project); eid(r)) return r;
  if (kindOf(project) != OK_PROJECT) return fail(SRV_NO_PROJECT, F_POOL_RELATION);
  std::uint64_t held = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_DECL_POOL, project, &held));
  // Adding the same pool again counts as success; a project that already has another pool keeps it
  // and the call gives RES_EXISTS.
  if (e == 0) return fail(held == pool ? 0 : RES_EXISTS, F_POOL_RELATION);
  if (e != TMS_LINK_NONE) return fail(e, F_POOL_RELATION);
  return tms_InverseLinkSet(t, ILK_DECL_POOL, project, pool);
}

uint64_t srv_RepresentativeIdOfGlobalDeclPoolGet(uint16_t t, uint64_t object, uint64_t* pool) {
  MORRIN_INJECT("srv_RepresentativeIdOfGlobalDeclPoolGet", F_POOL_OF);
  if (!pool) return fail(TMS_BAD_ARGUMENT, F_POOL_OF);
  return fail(poolOf(t, object, pool), F_POOL_OF);
}

uint64_t srv_CheckForWesternEuropeanLanguage(uint16_t t, uint64_t object, int32_t* flag) {
  MORRIN_INJECT("srv_CheckForWesternEuropeanLanguage", F_WESTERN);
  if (!flag) return fail(TMS_BAD_ARGUMENT, F_WESTERN);
  *flag = 0;
  std::uint64_t project = object;
  // A pool's project is its owner, so this works before the project relation is added. An object
  // without a kind takes the same way, and other objects are resolved to their representative
  // project.
  if (kindOf(object) == OK_GLOBAL_DECL_POOL || kindOf(object) == OK_NONE) {
    if (std::uint64_t r = tms_ObjectOwnerGet(t, object, &project); eid(r)) return r;
  } else if (kindOf(object) != OK_PROJECT) {
    if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROJECT, &project); eid(r)) return r;
  }
  // 0 stands for "no code page known". It remains when there is no project, or when the project's
  // record holds 0, and both cases set the flag just as 1252 does.
  std::uint16_t codePage = 0;
  if (project) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, project, OK_PROJECT, rec::project::kSize, &p)) return fail(e, F_WESTERN);
    codePage = rec::project::codePage.get(p);
  }
  *flag = codePage == 0 || codePage == kWesternEurope ? 1 : 0;
  return 0;
}

uint64_t srv_ProjectCodePageSet(uint16_t t, uint64_t project, uint16_t codePage) {
  MORRIN_INJECT("srv_ProjectCodePageSet", F_CODE_PAGE);
  void* p = nullptr;
  if (std::uint32_t e = writeRec(t, project, OK_PROJECT, rec::project::kSize, &p)) return fail(e, F_CODE_PAGE);
  // The value is stored as given. Setting 0 or 1252 makes srv_CheckForWesternEuropeanLanguage
  // answer 1 for this project, and other values make it answer 0.
  rec::project::codePage.set(p, codePage);
  return 0;
}

// ---- Units ----------------------------------------------------------------------

uint64_t srv_UnitsCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder) {
  MORRIN_INJECT("srv_UnitsCreate", F_UNITS_CREATE);
  if (!folder) return fail(TMS_BAD_ARGUMENT, F_UNITS_CREATE);
  // The argument has to be 0; it is checked before declFolderCreate, which answers RES_EXISTS for
  // a second units folder in the pool.
  if (second != 0) return fail(RES_INVALID_VALUE, F_UNITS_CREATE);
  return fail(declFolderCreate(t, pool, OK_UNITS_FOLDER, folder), F_UNITS_CREATE);
}

uint64_t srv_UnitCreate(uint16_t t, uint64_t folder, uint64_t owner, uint64_t* unit) {
  MORRIN_INJECT("srv_UnitCreate", F_UNIT_CREATE);
  if (!unit) return fail(TMS_BAD_ARGUMENT, F_UNIT_CREATE);
  *unit = 0;
  // The caller passes the folder twice: owner must equal folder, though the new unit is owned by
  // the pool.
  if (kindOf(folder) != OK_UNITS_FOLDER || owner != folder) return fail(RES_WRONG_KIND, F_UNIT_CREATE);
  // Goes back over the link declFolderCreate inserted. A units folder that hangs under no pool
  // means the stored data do not fit together, hence the different error.
  std::uint64_t pool = parentOf(t, LK_DECL_FOLDER, folder);
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return fail(RES_DB_INCONSISTENT, F_UNIT_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_UNIT_CREATE);
  std::uint64_t id = 0;
  // The pool is the owner and the folder only links the unit as content. Names are therefore keyed
  // under the pool, where srv_UnitIdGet looks, and poolOf reaches the pool in one step from a
  // unit.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_UNIT, rec::unit::kSize, pool, &id))) return fail(e, F_UNIT_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, id, 0, folder, 0))) return fail(e, F_UNIT_CREATE);
  // An unnamed unit is keyed by the empty name until it is named.
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_UNIT, pool, "", id)) return fail(e, F_UNIT_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_UNIT_CREATE);
  *unit = id;
  return 0;
}

uint64_t srv_UnitIdGet(uint16_t t, uint64_t owner, const char* name, uint64_t* unit) {
  MORRIN_INJECT("srv_UnitIdGet", F_UNIT_ID);
  if (!name || !unit) return fail(TMS_BAD_ARGUMENT, F_UNIT_ID);
  *unit = 0;
  std::uint64_t pool = 0;
  // The owner may be anything poolOf can resolve, such as the pool, a unit in it or the project.
  // No pool at all is reported as not found.
  if (std::uint32_t e = poolOf(t, owner, &pool)) return fail(e, F_UNIT_ID);
  if (!pool) return fail(SRV_NOT_FOUND, F_UNIT_ID);
  // Reads no more of the name than the record's name field is wide, so a longer name is looked up
  // by its first part.
  std::string text(name, strnlen(name, rec::unit::name.width));
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, pool, KK_UNIT, text.c_str(), nullptr, &id));
  // The empty key can lead to a unit that has no name yet. Such a hit is reported as not found, so
  // an empty name never yields a unit.
  if (e == TMS_KEY_NOT_FOUND || (e == 0 && text.empty())) return fail(SRV_NOT_FOUND, F_UNIT_ID);
  if (e) return fail(e, F_UNIT_ID);
  *unit = id;
  return 0;
}

// ---- Data types -------------------------------------------------------------------

uint64_t srv_RuvParaTypeGet(uint16_t t, uint64_t object, int32_t* first, int32_t* second) {
  MORRIN_INJECT("srv_RuvParaTypeGet", F_RUV_TYPE);
  if (!first || !second) return fail(TMS_BAD_ARGUMENT, F_RUV_TYPE);
  *first = *second = 0;
  // A parameter is replaced by the type it refers to, and a parameter type is used directly. The
  // second output is the length for strings and 0 for other types.
  std::uint64_t type = object;
  if (kindOf(object) == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return fail(e, F_RUV_TYPE);
    type = rec::para::paraTypeId.get(p);
  } else if (kindOf(object) != OK_PARA_TYPE) {
    return fail(kindOf(object) == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_RUV_TYPE);
  }
  const void* pt = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt)) return fail(e, F_RUV_TYPE);
  *first = rec::para_type::dataType.get(pt);
  *second = *first == SRV_DT_STRING ? rec::para_type::length.get(pt) : 0;
  return 0;
}

uint64_t srv_Y5DataTypeGet(uint16_t t, uint64_t object, uint16_t* dataType, uint16_t* second) {
  MORRIN_INJECT("srv_Y5DataTypeGet", F_Y5_TYPE);
  if (!dataType || !second) return fail(TMS_BAD_ARGUMENT, F_Y5_TYPE);
  *dataType = *second = 0;
  std::uint64_t id = object;
  std::uint16_t kind = kindOf(id);
  // After this step the parameter's type decides the case below, so a type id that leads to no
  // object ends in RES_NOT_FOUND. The second output stays 0 in all cases.
  if (kind == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return fail(e, F_Y5_TYPE);
    id = rec::para::paraTypeId.get(p);
    kind = kindOf(id);
  }
  const void* r = nullptr;
  switch (kind) {
    case OK_PARA_TYPE:
      if (std::uint32_t e = readRec(t, id, kind, rec::para_type::kSize, &r)) return fail(e, F_Y5_TYPE);
      *dataType = rec::para_type::dataType.get(r);
      return 0;
    case OK_GLOBAL_VAR:
      if (std::uint32_t e = readRec(t, id, kind, rec::global_var::kSize, &r)) return fail(e, F_Y5_TYPE);
      *dataType = rec::global_var::dataType.get(r);
      return 0;
    case OK_PRIM_EXPR:
      if (std::uint32_t e = readRec(t, id, kind, rec::prim_expr::kSize, &r)) return fail(e, F_Y5_TYPE);
      *dataType = rec::prim_expr::dataType.get(r);
      return 0;
    case OK_PROC_GROUP:
    case OK_SFC_BODY:
      *dataType = SRV_DT_BOOL;  // what SFC logic reads of them: their enable
      return 0;
    case OK_EQUIP_PROP_TYPE:
    case OK_CTRL_VARIABLE:
    case OK_ENUM_TYPE:
      *dataType = SRV_DT_DINT;  // enumeration values are 32-bit numbers
      return 0;
    case OK_NONE: return fail(RES_NOT_FOUND, F_Y5_TYPE);
    default: return fail(RES_WRONG_KIND, F_Y5_TYPE);
  }
}

// Works in place: the buffer brings the text and takes the number back. It must be SRV_BIN_BUFFER
// bytes long, with the text's terminator inside. On failure the text is left as it was.
uint64_t srv_IecToY5BinConvert(uint16_t t, uint16_t dataType, uint16_t second, char* buffer) {
  MORRIN_INJECT("srv_IecToY5BinConvert", F_TO_BIN);
  (void)t, (void)second;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_TO_BIN);
  std::size_t n = strnlen(buffer, SRV_BIN_BUFFER);
  if (n >= SRV_BIN_BUFFER) return fail(SRV_VALUE_TOO_LONG, F_TO_BIN);
  std::string text(buffer, n);
  long long number = 0;
  std::size_t hash = text.find('#');
  // Takes a based literal with radix 16, 8 or 2, and drops underscores after the hash. From 16#1_F
  // come the digits 1F, and 1 * 16 + 15 gives 31.
  if (dataType == 6) {
    if (hash == std::string::npos) return fail(SRV_VALUE_SYNTAX, F_TO_BIN);
    std::string base = text.substr(0, hash), digits;
    for (char ch : text.substr(hash + 1))
      if (ch != '_') digits += ch;
    int radix = base == "16" ? 16 : base == "8" ? 8 : base == "2" ? 2 : 0;
    if (!radix || digits.empty()) return fail(SRV_VALUE_SYNTAX, F_TO_BIN);
    unsigned long long v = 0;
    for (char ch : digits) {
      // The 99 lies above each radix, so one comparison turns away both foreign characters and
      // digits too big for the base, such as 8 in 8#18.
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : 99;
      if (d >= radix) return fail(SRV_VALUE_SYNTAX, F_TO_BIN);
      v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
      // Testing after each digit keeps v within 32 bits before the next multiplication, so the
      // 64-bit value cannot overflow however long the text is.
      if (v > 0xFFFFFFFFull) return fail(SRV_VALUE_RANGE, F_TO_BIN);
    }
    number = static_cast<long long>(v);
  } else if (dataType == 7 || dataType == SRV_DT_BOOL || dataType == SRV_DT_INT || dataType == SRV_DT_DINT) {
    if (hash != std::string::npos) return fail(RES_VALUE_NOT_CONVERTIBLE, F_TO_BIN);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches the empty text and a lone sign, which would otherwise pass the loop below as 0.
    if (i >= text.size()) return fail(SRV_VALUE_SYNTAX, F_TO_BIN);
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return fail(SRV_VALUE_SYNTAX, F_TO_BIN);
      number = number * 10 + (text[i] - '0');
      // The limit is one above the largest positive value, so that -2147483648 gets through before
      // its sign is applied. A positive 2147483648 is stopped by the range check further down.
      if (number > 0x80000000ll) return fail(SRV_VALUE_RANGE, F_TO_BIN);
    }
    if (negative) number = -number;
    long long low = dataType == SRV_DT_INT ? -32768 : -2147483648ll;
    long long high = dataType == SRV_DT_INT ? 32767 : 2147483647ll;
    if (number < low || number > high) return fail(SRV_VALUE_RANGE, F_TO_BIN);
  } else {
    return fail(RES_INVALID_VALUE, F_TO_BIN);
  }
  // Keeps the low 32 bits in two's complement: -1 becomes 0xFFFFFFFF, for SRV_DT_INT as well,
  // which srv_Y5BinToIecConvert relies on.
  std::uint32_t bits = static_cast<std::uint32_t>(number);
  std::memset(buffer, 0, SRV_BIN_BUFFER);
  std::memcpy(buffer, &bits, sizeof bits);
  return 0;
}

// The way back from srv_IecToY5BinConvert, in the same buffer. Here second is used: it is the
// least width of the number, filled with leading zeros.
uint64_t srv_Y5BinToIecConvert(uint16_t t, uint16_t dataType, uint16_t second, char* buffer) {
  MORRIN_INJECT("srv_Y5BinToIecConvert", F_FROM_BIN);
  (void)t;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_FROM_BIN);
  std::uint32_t bits = 0;
  std::memcpy(&bits, buffer, sizeof bits);
  // The cap keeps the result inside text: the prefix 16# and 32 digits take 35 characters and a
  // terminator.
  int digits = second > 32 ? 32 : second;
  char text[64] = {};
  if (dataType == 6) {
    // With bits 31 and a width of 4 this gives 16#001F; the width does not count the prefix.
    std::snprintf(text, sizeof text, "16#%0*X", digits, bits);
  } else if (dataType == 7 || dataType == SRV_DT_BOOL || dataType == SRV_DT_DINT) {
    // In the signed form the width includes the sign, so -5 with a width of 4 becomes -005.
    std::snprintf(text, sizeof text, "%0*d", digits, static_cast<std::int32_t>(bits));
  } else if (dataType == SRV_DT_INT) {
    std::int32_t v = static_cast<std::int32_t>(bits);
    // The full 32 bits are checked, not just the low half: 0xFFFFFFFF is -1 and passes, while
    // 0x0000FFFF is 65535 and is out of range.
    if (v < -32768 || v > 32767) return fail(SRV_VALUE_RANGE, F_FROM_BIN);
    std::snprintf(text, sizeof text, "%0*d", digits, v);
  } else {
    return fail(RES_INVALID_VALUE, F_FROM_BIN);
  }
  // The buffer is overwritten only now, so the failures above leave the binary value in place.
  // Clearing it first also ends the copied text, as strlen leaves out the terminator.
  std::memset(buffer, 0, SRV_BIN_BUFFER);
  std::memcpy(buffer, text, std::strlen(text));
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
