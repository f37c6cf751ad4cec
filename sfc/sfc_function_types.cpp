// Function types of SFC logic: the table of the standard functions with its
// per-CPU cache of their control modules, the catalogue of a project
// library's standard functions, the interface of one function type and the
// attributes of one pin.
#include <talvex/sfc.h>

#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/control/library.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_functions.h>
#include <quassel.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>

#include "dl_string.h"
#include "gl_error.h"
#include "sfc_common.h"
#include "sfc_functions.h"

namespace talvex::sfc::function_types {
namespace {

// These codes tag the Call objects of the exported functions below. The first one is used by both
// the preparing write and the catalogue read.
constexpr std::int32_t kFunctionTypesGet = 0x70262;
constexpr std::int32_t kFunctionTypeInterfaceGet = 0x70263;
constexpr std::int32_t kFunctionTypeParameterAttributesGet = 0x70264;

// Sizes both tables and is also the hit count at which refill treats the cache as complete. A new
// function therefore needs this number raised and a row in each table. A number larger than the
// rows given would leave blank rows, which in the operator table have null names.
constexpr int kFunctions = 19;

// One standard function: name, operator text, table integer, the control
// module found for it in the cached CPU, and the group of related functions
// the interface reader offers as alternatives (filled slots first).
struct FunctionRow {
  char name[65];
  // Copied out with strcpy, so a caller's buffer must have the same 11 bytes.
  char operatorText[11];
  std::int32_t integer;
  // 0 until refill finds a module for the row. It can also stay 0 in a partial cache, so a known
  // function does not imply a known module.
  std::uint64_t module;
  // Unused slots are zero and read as empty. Six bytes per name leave room for five characters and
  // the end mark.
  char related[6][6];
};

// Each group contains the function itself as well, so a reader offering alternatives has to leave
// out the name it started from.
#define TV_ARITH {"ADD", "MUL"}
#define TV_LOGIC {"AND", "NAND", "OR", "NOR", "XOR"}
#define TV_COMPARE {"GT", "GE", "LT", "LE", "EQ", "NE"}
// Rows in search order; every lookup takes the first row of a name.
FunctionRow g_functions[kFunctions] = {
    {"MUL", "*", 0, 0, TV_ARITH},       {"DIV", "/", 0, 0, {}},          {"ADD", "+", 0, 0, TV_ARITH},
    {"SUB", "-", 0, 0, {}},             {"ABS", "", 0, 0, {}},           {"SQRT", "", 0, 0, {}},
    {"NEG", "", 0, 0, {}},              {"AND", "&", 0, 0, TV_LOGIC},    {"NAND", "NAND", 0, 0, TV_LOGIC},
    {"OR", "OR", 0, 0, TV_LOGIC},       {"NOR", "NOR", 0, 0, TV_LOGIC},  {"XOR", "XOR", 0, 0, TV_LOGIC},
    {"NOT", "NOT", 0, 0, {}},           {"GT", ">", 0, 0, TV_COMPARE},   {"GE", ">=", 0, 0, TV_COMPARE},
    {"LT", "<", 0, 0, TV_COMPARE},      {"LE", "<=", 0, 0, TV_COMPARE},  {"EQ", "=", 0, 0, TV_COMPARE},
    {"NE", "<>", 0, 0, TV_COMPARE},
};
#undef TV_ARITH
#undef TV_LOGIC
#undef TV_COMPARE

// The operator table: names and operators of the rows above with three
// integers each (0 in every row).
struct OperatorRow {
  const char* name;
  const char* operatorText;
  std::int32_t first, second, third;
};
// The catalogue reader admits only names found here, and refill then matches them against
// g_functions. A function missing from either table never gets a cached module.
constexpr OperatorRow kOperators[kFunctions] = {
    {"MUL", "*", 0, 0, 0},      {"DIV", "/", 0, 0, 0},      {"ADD", "+", 0, 0, 0},   {"SUB", "-", 0, 0, 0},
    {"ABS", "", 0, 0, 0},       {"SQRT", "", 0, 0, 0},      {"NEG", "", 0, 0, 0},    {"AND", "&", 0, 0, 0},
    {"NAND", "NAND", 0, 0, 0},  {"OR", "OR", 0, 0, 0},      {"NOR", "NOR", 0, 0, 0}, {"XOR", "XOR", 0, 0, 0},
    {"NOT", "NOT", 0, 0, 0},    {"GT", ">", 0, 0, 0},       {"GE", ">=", 0, 0, 0},   {"LT", "<", 0, 0, 0},
    {"LE", "<=", 0, 0, 0},      {"EQ", "=", 0, 0, 0},       {"NE", "<>", 0, 0, 0},
};

// The cache key: the CPU whose modules the table holds, or one of the marks
// below (none matches a CPU), and the database it lies in (named databases
// share the process and their ids overlap).
constexpr std::uint64_t kKeyInitial = 0xCAFEAFFECAFEAFFEull;
// Set when some functions were found but the number of hits is not 19. Since it equals no CPU,
// each later look-up reads the catalogue again.
constexpr std::uint64_t kKeyPartial = 0xCAFECAFECAFECAFEull;
// Set when the catalogue could not be read or held none of the functions. The look-up then reports
// the name as not found, and the next one tries again.
constexpr std::uint64_t kKeyEmpty = 0xAFFECAFEAFFECAFEull;
// Both key parts are shared by all look-ups and are set only by refill, together with the modules
// they describe.
std::uint64_t g_key = kKeyInitial;
std::string g_keyDatabase;

// Gives a pointer into the shared table, not a copy, so the module seen through it changes with
// the next refill. An unknown or null name gives null.
FunctionRow* rowOf(const char* name) {
  if (!name) return nullptr;
  for (FunctionRow& row : g_functions)
    if (dl_StringCompare(row.name, name) == 0) return &row;
  return nullptr;
}

// The data folder serves as the database's identity. If it cannot be read, the empty text takes
// part in the comparison like any other folder.
std::string currentDatabase() {
  char folder[1024] = {};
  if (failed(rms_DataFolderGet(folder, sizeof folder))) return {};
  return folder;
}

// Whether the cached modules still stand for their functions: each is a
// control module marked as a standard function under the row's name. An
// abort or a deletion since the refill shows here, so that no stale id is
// handed out.
bool cacheStillHolds(std::uint16_t t) {
  // Every row has to pass, so one deleted or changed module discards the whole cache and not just
  // its own row.
  for (const FunctionRow& row : g_functions) {
    std::uint16_t kind = 0;
    if (failed(tms_ObjectTypeGet(row.module, &kind)) || kind != OK_CTRL_MODULE) return false;
    const void* r = nullptr;
    if (failed(tms_ObjectRead(t, row.module, &r))) return false;
    // The size is checked before the fields are read, because the accessors below reach into the
    // record at fixed places.
    if (!recordHolds(row.module, rec::ctrl_module::kSize)) return false;
    if (!rec::ctrl_module::standardFunction.get(r) || !rec::ctrl_module::functionName.equals(r, row.name)) return false;
  }
  return true;
}

void refill(std::uint16_t t, std::uint64_t object, std::uint64_t cpu, const std::string& database) {
  // The old ids go first, so a catalogue read that fails further down leaves no module of the
  // previous CPU in the table.
  for (FunctionRow& row : g_functions) row.module = 0;
  g_keyDatabase = database;
  SfcFunctionTypeVector catalogue;
  // The read runs with the caller's transaction number. Only with TV_OWN_TRANSACTION does it
  // prepare the library's generics beforehand.
  if (failed(sfc_FunctionTypesGetV8_2(object, &catalogue, t))) {
    g_key = kKeyEmpty;
    return;
  }
  int matches = 0;
  for (OutSfcFunctionType& type : catalogue)
    for (FunctionRow& row : g_functions)
      if (dl_StringCompare(row.name, type.name) == 0) {
        // If the catalogue lists a name twice, the later module replaces the earlier one.
        row.module = type.module;
        ++matches;
      }
  // 19 hits store the CPU and make the cache reusable, 0 hits store kKeyEmpty, and any other
  // number, such as 12, stores kKeyPartial.
  g_key = matches == kFunctions ? cpu : matches == 0 ? kKeyEmpty : kKeyPartial;
}

// Prepares the control generics of the project library's global resource
// before a catalogue read in an own transaction; with a caller's transaction
// it does nothing. Its result is not used.
std::uint64_t functionTypeSourceGet(std::uint64_t object, std::uint16_t t) {
  if (t != TV_OWN_TRANSACTION) return 0;
  // This write ends with the function, before the catalogue reader begins its own read under the
  // same code.
  Call c(kFunctionTypesGet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t cpu = 0, library = 0, target = 0;
  // Each failure point in this function has its own number, from 10 to 110, so a recorded error
  // shows which step gave up.
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 10);
  std::int32_t isLibrary = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), cpu, &isLibrary); failed(r)) return c.callee(r, 20);
  // A library serves as its own target, so the path search below is needed only for an ordinary
  // CPU.
  if (isLibrary) {
    library = target = cpu;
  } else {
    // The project library's path up to its global part, else the path of a
    // local library up to its local part.
    char path[512] = {};
    const char* cutAt = "\\ES_GLOB\\";
    std::uint64_t r = srv_ProjectLibraryGet(c.t(), 1, cpu, &library, nullptr);
    // A missing project library is no error yet, because the local library is tried next. Other
    // failures end the preparation.
    if (failed(r) && errorId(r) != SRV_NO_LIBRARY) return c.callee(r, 30);
    if (!library) {
      cutAt = "\\ES_LOC\\";
      r = srv_ProjectLibraryGet(c.t(), 0, cpu, &library, nullptr);
      if (failed(r) && errorId(r) != SRV_NO_LIBRARY) return c.callee(r, 40);
      if (!library) return c.fail(SRV_NO_RESOURCE, 50);
    }
    if (r = tms_ObjectPathGet(c.t(), library, path, sizeof path); failed(r)) return c.callee(r, 60);
    // The last occurrence of the marker counts. With the global marker, a path such as P\ES_GLOB\L
    // is shortened to P, which then names the resource to look up.
    std::int32_t at = -1;
    r = rms_SubStringLastPosGet(path, cutAt, &at);
    // A path without the marker is accepted and used at full length.
    if (failed(r) && errorId(r) != TMS_NOT_FOUND_SUBSTRING) return c.callee(r, 70);
    if (at >= 0) rms_StringLenSet(path, static_cast<std::uint32_t>(at));
    std::uint64_t resource = 0;
    r = srv_ProjectResrcIdsGet(c.t(), 1, path, &resource);
    if (errorId(r) == SRV_NO_RESOURCE) return c.fail(SRV_NO_RESOURCE, 80);
    // A path that leads to something other than a resource is tolerated. The target then stays 0
    // and the initialisation below is skipped, while the call still ends well.
    if (failed(r) && errorId(r) != SRV_NOT_A_RESOURCE) return c.callee(r, 90);
    if (!failed(r)) {
      if (r = srv_ReplicationIdGet(c.t(), resource, &target); failed(r)) return c.callee(r, 100);
    }
  }
  // Both ids are required, since either can still be 0 here without an earlier step having failed.
  if (library && target) {
    if (std::uint64_t r = srv_GlobalInitCtrlGenerics(c.t(), library, target); failed(r)) return c.callee(r, 110);
  }
  return c.ok();
}

// Fills a pin record from a control variable's record.
void fillPin(std::uint64_t id, const void* r, OutSfcFunctionTypePara* pin, bool withAttribute538) {
  namespace cv = rec::ctrl_variable;
  // The id comes from the caller because the pin record read here is only used for its fields. The
  // texts are read with the size of their target, so each is bounded by the output structure.
  pin->variable = id;
  cv::name.get(r, pin->name, sizeof pin->name);
  pin->attribute996 = cv::attrByte996.get(r);
  pin->pinKind = cv::pinKind.get(r);
  // Only the attribute reader asks for this byte. The interface reader passes false and so
  // delivers 0, whatever the record holds.
  pin->attribute538 = withAttribute538 ? cv::attrByte538.get(r) : 0;
  cv::text1.get(r, pin->text1, sizeof pin->text1);
  cv::text2.get(r, pin->text2, sizeof pin->text2);
  cv::text3.get(r, pin->text3, sizeof pin->text3);
  cv::text4.get(r, pin->text4, sizeof pin->text4);
}

}  // namespace
}  // namespace talvex::sfc::function_types

// The standard-function look-ups of sfc_functions.h, over this file's table
// and cache.
namespace talvex::sfc {

void functionTypeOperatorGet(const char* name, char* operatorText, std::int32_t* first, std::int32_t* second,
                             std::int32_t* third, std::int32_t* found) {
  using namespace function_types;
  *found = 0;
  if (!name) return;
  for (const OperatorRow& row : kOperators)
    if (dl_StringCompare(row.name, name) == 0) {
      // No length is checked here. The longest operator text in the table is NAND, which takes
      // five bytes with its end mark and fits the 11 expected from the caller.
      std::strcpy(operatorText, row.operatorText);
      *first = row.first;
      *second = row.second;
      *third = row.third;
      *found = 1;
      return;
    }
}

void functionTypeRelatedNamesGet(const char* name, std::int32_t* count, char names[6][6]) {
  using namespace function_types;
  *count = 0;
  const FunctionRow* row = rowOf(name);
  if (!row) return;
  // All six slots are written, including empty ones, so a known name overwrites whatever the
  // caller had there. ADD gives a count of 2, LT gives 6, and SUB gives 0 with six empty slots.
  for (int i = 0; i < 6; ++i) {
    std::memcpy(names[i], row->related[i], 6);
    if (row->related[i][0]) ++*count;
  }
}

// The ids, the integer and found are reset at the start, but operatorText is written only for a
// found function. A caller that reads it regardless must clear it first.
std::uint64_t functionTypeInfoGet(std::uint16_t t, std::uint64_t object, const char* name, const char* related,
                                  std::uint64_t* blockType, char* operatorText, std::int32_t* tableInteger,
                                  std::uint64_t* relatedId, std::int32_t* found) {
  using namespace function_types;
  *found = 0;
  *blockType = 0;
  *relatedId = 0;
  *tableInteger = 0;
  std::uint64_t cpu = 0;
  if (failed(srv_RelatedCpuIdGet(t, object, &cpu))) return 0;
  std::string database = currentDatabase();
  // The order matters for cost: the modules are read from the database only when CPU and folder
  // already agree. Any mismatch rebuilds the table before it is used.
  if (cpu != g_key || database != g_keyDatabase || !cacheStillHolds(t)) refill(t, object, cpu, database);
  // A partial cache passes this point, so a known name can come back with found 1 and blockType 0
  // when the library lacks that one function.
  if (g_key == kKeyEmpty) return 0;
  const FunctionRow* row = rowOf(name);
  if (!row) return 0;
  *blockType = row->module;
  std::strcpy(operatorText, row->operatorText);
  *tableInteger = row->integer;
  *found = 1;
  // The related name must stand in this row's own group. MUL with ADD yields ADD's module, while
  // DIV with any name yields 0 because its group is empty. A grouped function may also name
  // itself.
  if (related && *related)
    for (const auto& slot : row->related)
      if (slot[0] && dl_StringCompare(slot, related) == 0) {
        if (const FunctionRow* other = rowOf(related)) *relatedId = other->module;
        break;
      }
  return 0;
}

}  // namespace talvex::sfc

namespace talvex::sfc::function_types {

namespace cm = talvex::rec::ctrl_module;

extern "C" {

TALVEX_API TvResult sfc_FunctionTypesGetV8_2(TvObjectId object, SfcFunctionTypeVector* types, TvTransaction t) {
  // The missing list is refused inside a Call like any other failure, and before the preparation
  // could write anything.
  if (!types) {
    Call c(kFunctionTypesGet, t, TM_READ, Via::Server);
    return c.begun() ? c.fail(RES_INVALID_VALUE, 2) : c.result();
  }
  // Has to come before the read Call below, so that generics it prepares are there when the
  // modules are walked. A failure here does not stop the read.
  functionTypeSourceGet(object, t);
  Call c(kFunctionTypesGet, t, TM_READ, Via::Server);
  // The list is emptied before the transaction is checked, so a caller never finds entries of an
  // earlier call in it, even when this one cannot begin.
  types->EnsureInit();
  types->Clear();
  if (!c.begun()) return c.result();
  std::uint64_t cpu = 0, library = 0, resource = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 3);
  std::int32_t isLibrary = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), cpu, &isLibrary); failed(r)) return c.callee(r, 4);
  if (isLibrary) {
    library = cpu;
  } else {
    std::uint64_t r = srv_ProjectLibraryGet(c.t(), 1, cpu, &library, nullptr);
    // Both ids are reported as SRV_NO_LIBRARY. Unlike the preparation above, this read does not
    // fall back to a local library.
    if (isAnyOf(errorId(r), {0x10001u, SRV_NO_LIBRARY})) return c.fail(SRV_NO_LIBRARY, 5);
    if (failed(r)) return c.callee(r, 6);
  }
  if (library) {
    std::uint64_t r = srv_GlobalResourceIdFromNeighbourIdGet(c.t(), library, &resource);
    // A library without a global resource counts as one without functions: the walk is skipped and
    // the empty list is a success.
    if (isAnyOf(errorId(r), {SRV_NO_GLOBAL_RESOURCE, SRV_NO_GLOBAL_RESOURCE_2, SRV_NO_GLOBAL_RESOURCE_3}))
      resource = 0;
    else if (failed(r))
      return c.callee(r, 7);
  }
  if (resource) {
    // Carries the position from one step of the walk to the next, so it must live outside the loop
    // and start zeroed.
    unsigned char cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t module = 0;
      std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, resource, KK_CTRL_MODULE, "", srv_SelectCtrlModule, cursor,
                                              nullptr, &module);
      std::uint32_t e = errorId(r);
      // These two results bring no module. TMS_KEY_LAST does bring one, so it is handled like a
      // normal hit and ends the loop only after its module has been processed.
      if (e == TMS_KEY_END || e == 21) break;
      if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 8);
      const void* rec = nullptr;
      std::uint32_t code = 0;
      // There are two ways to fail here: the result w for a failed call, and code for an error
      // this function reports itself. Both must be checked before rec is used.
      if (std::uint64_t w = sfc::readAs(c.t(), module, OK_CTRL_MODULE, cm::kSize, &rec, &code); failed(w))
        return c.callee(w, 9);
      if (code) return c.fail(code, 9);
      if (cm::standardFunction.get(rec)) {
        OutSfcFunctionType type{};
        char name[65] = {};
        cm::functionName.get(rec, name, sizeof name);
        std::int32_t found = 0;
        sfc::functionTypeOperatorGet(name, type.operatorText, &type.first, &type.second, &type.third, &found);
        // A module marked as standard whose name is not in the operator table is passed over
        // without an error.
        if (found) {
          type.module = module;
          type.standard = 1;
          // Copies the full width of the field, zeros included. The field must not be wider than
          // the 65 bytes of name.
          std::memcpy(type.name, name, sizeof type.name);
          std::memcpy(type.typeText, cm::typeText.raw(rec), sizeof type.typeText);
          types->Append(type);
        }
      }
      if (e == TMS_KEY_LAST) break;
    }
  }
  return c.ok();
}

TALVEX_API TvResult sfc_FunctionTypeInterfaceGetV8_2(TvObjectId functionType, OutSfcFunctionType* out,
                                                     SfcFunctionNameVector* related, SfcFunctionTypeParaVector* pins,
                                                     TvTransaction t) {
  Call c(kFunctionTypeInterfaceGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // Checked before any output is touched. From here on the outputs are cleared first, so a refused
  // kind leaves them empty and not stale.
  if (!out || !related || !pins) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  related->EnsureInit();
  related->Clear();
  pins->EnsureInit();
  pins->Clear();
  if (kindOf(functionType) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 3);
  const void* rec = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = sfc::readAs(c.t(), functionType, OK_CTRL_MODULE, cm::kSize, &rec, &code); failed(w))
    return c.callee(w, 4);
  if (code) return c.fail(code, 4);
  std::memcpy(out->typeText, cm::typeText.raw(rec), sizeof out->typeText);
  if (cm::standardFunction.get(rec)) {
    char name[65] = {};
    cm::functionName.get(rec, name, sizeof name);
    std::int32_t found = 0;
    sfc::functionTypeOperatorGet(name, out->operatorText, &out->first, &out->second, &out->third, &found);
    // A standard function unknown to the table is no error. Its name, module and standard mark
    // stay empty, but its type text and pins are still delivered.
    if (found) {
      out->module = functionType;
      out->standard = 1;
      std::memcpy(out->name, name, sizeof out->name);
      std::int32_t count = 0;
      char names[6][6] = {};
      sfc::functionTypeRelatedNamesGet(name, &count, names);
      for (const auto& slot : names) {
        // Drops the unused slots and the function's own name. LT therefore offers GT, GE, LE, EQ
        // and NE, and SUB offers nothing.
        if (!slot[0] || dl_StringCompare(slot, name) == 0) continue;
        SfcFunctionNameEntry entry{};
        std::memcpy(entry.name, slot, sizeof slot);
        related->Append(entry);
      }
    }
  } else {
    // Other modules are told apart by this byte: 2 is reported as a command, 3 as a status, and
    // the rest are refused before their pins are read. Neither case fills out->module.
    std::uint8_t subKind = cm::subKind.get(rec);
    if (subKind == 2) {
      out->command = 1;
      cm::name.get(rec, out->commandName, sizeof out->commandName);
    } else if (subKind == 3) {
      out->status = 1;
      cm::name.get(rec, out->statusName, sizeof out->statusName);
    } else {
      return c.fail(RES_NOT_SUPPORTED, 5);
    }
  }
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t pin = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CTRL_HIERARCHY, functionType, srv_SelectCtrlVariable,
                                               cursor, &pin);
    std::uint32_t e = errorId(r);
    // TMS_LINK_NONE means there is no pin to take. TMS_LINK_LAST still brings one, so the loop
    // leaves only after appending it.
    if (e == TMS_LINK_NONE) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 6);
    const void* v = nullptr;
    if (std::uint64_t w = sfc::readAs(c.t(), pin, OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, &v, &code); failed(w))
      return c.callee(w, 7);
    if (code) return c.fail(code, 7);
    OutSfcFunctionTypePara para{};
    fillPin(pin, v, &para, false);
    // A function whose operator row carries a first integer shows only its
    // pins IN1 (as IN) and OUT, an input marked at +84. No row of the table
    // carries one.
    bool listed = true;
    if (out->first != 0) {
      const bool in1 = std::strcmp(para.name, "IN1") == 0;
      listed = in1 || std::strcmp(para.name, "OUT") == 0;
      if (in1) std::strcpy(para.name, "IN");
      if (para.pinKind == 1) para.attribute538 = 1;
    }
    if (listed) pins->Append(para);
    if (e == TMS_LINK_LAST) break;
  }
  return c.ok();
}

TALVEX_API TvResult sfc_FunctionTypeParameterAttributesGetV8_2(TvObjectId pin, OutSfcFunctionTypePara* out,
                                                              TvTransaction t) {
  Call c(kFunctionTypeParameterAttributesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  if (kindOf(pin) != OK_CTRL_VARIABLE) return c.fail(RES_WRONG_KIND, 3);
  const void* v = nullptr;
  std::uint32_t code = 0;
  if (std::uint64_t w = sfc::readAs(c.t(), pin, OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, &v, &code); failed(w))
    return c.callee(w, 4);
  if (code) return c.fail(code, 4);
  // Passing true is what sets this reader apart from the interface reader: attribute538 comes from
  // the record here.
  fillPin(pin, v, out, true);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::function_types
