// What the import/export readers and writers share: attribute reads and
// writes by class, and the connection summary of a parameter (record reads and
// bounded text copies are the kernel's: record_read.h, text_copy.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <morrin.h>
#include <morrin/blocks/walk_checks.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/placement.h>
#include <morrin/client/selection.h>
#include <morrin/charts/split.h>
#include <morrin/core/versions.h>
#include <morrin/declarations/declarations.h>
#include <quassel.h>
#include <talvex/iea.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "dl_string.h"
#include "gl_error.h"
#include "record_read.h"
#include "text_copy.h"

namespace talvex::iea {

using talvex::isAnyOf;
using talvex::kindOf;

// The module's function ids (module 4).
constexpr std::int32_t fid(std::int32_t number) { return 0x40000 + number; }

// A result word of the module's own code at location 1 without a function id.
inline std::uint64_t ownWord(std::uint32_t code) {
  std::uint64_t w = 0;
  rms_ResultSet(code, 1, 0, &w);
  return w;
}

// Brings a caller's text (at most chars characters) into buffer (chars + 1
// bytes) through the server's fixed-width form. A longer text is refused
// with RES_INVALID_VALUE (answered as an error id), never cut.
std::uint64_t expandInto(const char* text, char* buffer, std::size_t chars, bool* tooLong);

// An attribute of class 1 (object attribute) or 2 (user-defined attribute)
// read into out (size bytes); an absent attribute leaves out empty and is no
// failure.
std::uint64_t attrText(std::uint16_t t, std::uint64_t object, std::int32_t attrClass, const char* name, char* out,
                       std::size_t size);
// The same as a decimal number (0 when absent).
std::uint64_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value);
// A number attribute read through the server (srv_AttrGet); absent reads 0.
std::uint64_t serverAttr(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value);

// "Ptv_" attribute writes: a number ("%u", 0 removes it) and a text (empty
// removes it; fieldSize the width of the caller's field).
std::uint64_t writePtvNumber(std::uint16_t t, std::uint64_t object, const char* name, std::uint32_t value);
std::uint64_t writePtvText(std::uint16_t t, std::uint64_t object, const char* name, const char* text,
                           std::size_t fieldSize);

// Whether a user-defined attribute write answered a refusal that stores
// nothing: the server's answer passes (0), or the error id the writer fails
// with. Accepted: 0, 111 and 0x10096, and 0x1028D (nothing there) on a removal.
bool udaAccepted(std::uint32_t answer, bool removal);

// The connection summary of a parameter: counters (global variables, block
// parameters, interface assignments, textual references; 0, 1 or 2) and the
// single partner's textual reference (513 bytes). *location gets the
// location of a failure.
struct ConnectionSummary {
  std::int32_t globalVars = 0, paras = 0, interfaces = 0, textualRefs = 0;
  char text[513] = {};
};
std::uint64_t connectionSummary(std::uint16_t t, std::uint64_t para, std::int32_t direction, ConnectionSummary* s,
                                std::uint16_t* location);

// The direction of a parameter for the listings: ParaAttributes +0, or for 0
// (a structure element) byte +167 of the outermost parameter's type. At most
// 64 steps up; a chain that ends on a parameter is RES_DB_INCONSISTENT.
// *location: 0 the parent walk, 1 the parameter record, 2 the type record.
std::uint64_t rootDirection(std::uint16_t t, std::uint64_t para, std::int32_t* direction, int* step);

// Walks the connections of one end one per call with a fresh 16-byte state:
// answers the server's word.
using SrvFilter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// The global-variable partner of a parameter as the listings fill it.
struct GlobalVarInfo {
  std::int32_t connected = 0;
  std::uint64_t variable = 0;
  std::uint64_t source = 0;  // inputs: the source the request gave
  std::int32_t representation = 0;
  std::int32_t dataType = 0;
  std::int32_t hasSymbol = 1;
  char symbol[50] = {};
  char address[50] = {};
  char comment[81] = {};
  char part1[25] = {};
  std::int32_t splitFlag = 0;
  char part2[25] = {};
  OD resourceOd = {};
};
// Where each step failed, for the callers' location tables.
enum class GvStep { None, NotGlobalSink, Sinks, ManySources, Sources, Record, SfcRepr, Symbol, Mapping, ResourceOd,
                    Address, Split };
// sfcFallback: fill the symbol from the SFC representation when there is none.
// withSplit: split the symbol. family: the CPU family (resources and address
// only for 0, 1 and 3).
std::uint64_t globalVarOf(std::uint16_t t, std::uint64_t para, std::int32_t direction, std::int32_t family,
                          bool sfcFallback, bool withSplit, GlobalVarInfo* g, GvStep* step);

// The enumeration text of a parameter: "Y5_enum" of its type (flag: the type
// has it), replaced by the parameter's own when that is not empty.
std::uint64_t enumOf(std::uint16_t t, std::uint64_t para, std::uint64_t type, std::int32_t* hasEnum, char* text,
                     int* step);

}  // namespace talvex::iea
