// The logic-element readers: the children of a step, transition, trigger,
// sequence or logic element one per call, with the caller's position, in the
// records of six interface generations. Operands are resolved to the text
// the editor shows (a value, a variable's path, a textual reference or an
// enumeration text); statements and comparisons carry the operator station's
// text; the newest generation also walks function invocations.
#include <talvex/sfc.h>

#include <cstring>
#include <string>

#include <harlune.h>
#include <morrin.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/params/para_info.h>
#include <morrin/declarations/declarations.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_functions.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/block.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>
#include <records/connection.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/global_var.h>
#include <records/jix_body.h>
#include <records/prim_expr.h>
#include <records/proc_group.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "sfc_common.h"
#include "sfc_functions.h"
#include "stale_id.h"

namespace talvex::sfc::logic_readers {
namespace {

// The interface generation of a call. It selects the function code, the record layout, how
// operands are resolved and which parent and child kinds are accepted, so a new value has to be
// considered wherever g or g_ is compared.
enum class Gen { Base, V5_1, V6_0, V7_0, V7_1, V8_2 };

// Gives the function code that read() opens its Call with. V8_2 has no case of its own and is
// served by the default, so a generation added without a case would report under the 8.2 code.
constexpr std::int32_t fidOf(Gen g) {
  switch (g) {
    case Gen::Base: return 0x70258;
    case Gen::V5_1: return 0x7025A;
    case Gen::V6_0: return 0x7025B;
    case Gen::V7_0: return 0x7025C;
    case Gen::V7_1: return 0x7025D;
    default: return 0x7025E;
  }
}

// The number of bytes read() clears before it does anything else. The 7.0, 7.1 and 8.2 generations
// share one size, so a record handed in through the 7.0 or 7.1 entry must have at least the size
// of OutLEleV8_2.
constexpr std::size_t recordSize(Gen g) {
  return g == Gen::V8_2 || g == Gen::V7_1 || g == Gen::V7_0 ? sizeof(OutLEleV8_2)
         : g == Gen::V6_0                                 ? sizeof(OutLEleV6_0)
                                                          : sizeof(OutLEle);
}

// Base and 5.1 fill the same OutLEle record and share more restrictions: no translation of the
// parent's id, no filter on the children, a separate resolution of connected operands and a
// shorter list of accepted parents.
bool baseGen(Gen g) { return g == Gen::Base || g == Gen::V5_1; }

namespace pe = rec::prim_expr;
namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;

// Copies a text into a field of width bytes, cut to fit and always ended.
void putText(char* field, std::size_t width, const char* text, std::size_t length) {
  // The scan stops at length, so the source need not end with a zero byte. Width must be at least
  // 1, because width - 1 is computed unsigned. With width 23 and a text of 30 characters, 22 are
  // copied and one zero byte follows.
  std::size_t n = strnlen(text, length);
  if (n >= width) n = width - 1;
  std::memcpy(field, text, n);
  // Clearing the whole rest, not just one byte, ends the text and leaves nothing of an earlier
  // content behind it. Since n is at most width - 1, at least one byte is cleared.
  std::memset(field + n, 0, width - n);
}
// The size passed on is an upper bound: a zero byte inside the string still cuts the text there.
void putText(char* field, std::size_t width, const std::string& s) { putText(field, width, s.c_str(), s.size()); }

// What one child shows, gathered before the generation's record is filled.
struct Element {
  // An LEK_ code, set by Reader::child(). It decides which of the fields below emit() looks at,
  // and it is also what the caller receives as the kind.
  std::int32_t code = 0;
  std::uint64_t id = 0;
  // For an action, a statement or a boolean expression these hold the codes read from its record.
  // Statements and actions use only the first.
  std::uint32_t first = 0, second = 0;  // attributes; a comparison's operator and attribute
  char text[541] = {};                  // OS comment or comparison text
  // The second text, delivered from 7.0 on. The older generators have no argument for it, and
  // emit() does not hand it to the older records.
  char text2[513] = {};
  // 1 when the text was produced by an OS comment generator, 0 when a comparison supplied its own
  // stored text.
  std::uint32_t generated = 0;
  // Operand.
  std::uint32_t subKind = 0, marker = 0;
  // The operand's text. emit() copies it with memcpy over the full size of the record's field, so
  // no record's operand text may be larger than this buffer. It starts zeroed, which keeps the
  // bytes behind a short text defined.
  char operand[516] = {};
  std::uint32_t dataType = 0;
  std::int16_t detail = 0;
  // attr156 and attr154 are filled for 8.2 alone; otherCpu and otherCpuId for 7.1 and 8.2, and
  // there only when an instance was given.
  std::uint32_t attr156 = 0, attr154 = 0, otherCpu = 0;
  std::uint64_t otherCpuId = 0;
  // The names of the block or chart body and of the parameter behind a connected operand. Only the
  // base generations fill them, in connectedBase(); later ones put a complete path into operand
  // instead.
  char owner[23] = {};
  char parameter[24] = {};
  // Used by two kinds of element: the type of the source's block for a base operand, and the type
  // found for a function copy in 8.2.
  std::uint64_t blockType = 0;
  // Function copy and pin.
  char name[65] = {};
  // Complementary flags: child() sets one of them to 1 and the other to 0 for a function copy.
  std::uint32_t found = 0, notFound = 0;
  char typeName[65] = {};
  char operatorText[11] = {};
  std::int32_t integer = 0;
  std::uint32_t b996 = 0, b995 = 0, b538 = 0, b536 = 0, b494 = 0;
  // Four pin texts of 16 characters and a closing zero. The same 17 is used when the record is
  // read and when emit() copies them.
  char pinText[4][17] = {};
};

// Moves the gathered element into the caller's record for the generation. It writes just the
// member that belongs to e.code and relies on read() having cleared the record, so fields that are
// not assigned stay zero. A condition has no member of its own and delivers nothing but its id.
void emit(Gen g, const Element& e, void* out) {
  if (g == Gen::V8_2 || g == Gen::V7_1 || g == Gen::V7_0) {
    // 7.0 and 7.1 records are written through the 8.2 type as well. This depends on the id and the
    // members used here lying at the same offsets in these record types; the operand is the one
    // member that gets a separate layout below.
    auto* r = static_cast<OutLEleV8_2*>(out);
    r->id = e.id;
    switch (e.code) {
      case LEK_ACTION: r->u.action.attribute = e.first; break;
      case LEK_ASSIGNMENT_STATEMENT:
        r->u.statement.attribute = e.first;
        putText(r->u.statement.osComment, sizeof r->u.statement.osComment, e.text, sizeof e.text);
        putText(r->u.statement.osComment2, sizeof r->u.statement.osComment2, e.text2, sizeof e.text2);
        r->u.statement.generated = e.generated;
        break;
      case LEK_PRIM_EXPR:
        if (g == Gen::V8_2) {
          OutLEleV8_2Operand& o = r->u.operand;
          o.subKind = e.subKind;
          o.marker = e.marker;
          std::memcpy(o.text, e.operand, sizeof o.text);
          o.dataType = e.dataType;
          o.typeDetail = e.detail;
          o.attr156 = e.attr156;
          o.attr154 = e.attr154;
          o.otherCpu = e.otherCpu;
          o.otherCpuId = e.otherCpuId;
        } else {
          // The operand of 7.0 and 7.1 has no attr156 and attr154, so it must be written through
          // its own type. Using the 8.2 operand here would put the values in the wrong places.
          auto& o = reinterpret_cast<OutLEleV7_1*>(out)->u.operand;
          o.subKind = e.subKind;
          o.marker = e.marker;
          std::memcpy(o.text, e.operand, sizeof o.text);
          o.dataType = e.dataType;
          o.typeDetail = e.detail;
          // For 7.0 these two fields are left as read() cleared them; connected() does not
          // determine another CPU for that generation either.
          if (g == Gen::V7_1) {
            o.otherCpu = e.otherCpu;
            o.otherCpuId = e.otherCpuId;
          }
        }
        break;
      case LEK_BOOLEAN_EXPRESSION:
        r->u.boolean.first = e.first;
        r->u.boolean.second = e.second;
        break;
      case LEK_COMPARISON:
        r->u.comparison.op = e.first;
        r->u.comparison.attribute = e.second;
        putText(r->u.comparison.text, sizeof r->u.comparison.text, e.text, sizeof e.text);
        putText(r->u.comparison.text2, sizeof r->u.comparison.text2, e.text2, sizeof e.text2);
        r->u.comparison.generated = e.generated;
        break;
      case LEK_CTRL_MODULE_COPY: {
        OutLEleModuleCopy& m = r->u.module;
        putText(m.name, sizeof m.name, e.name, sizeof e.name);
        m.found = e.found;
        m.notFound = e.notFound;
        putText(m.typeName, sizeof m.typeName, e.typeName, sizeof e.typeName);
        putText(m.operatorText, sizeof m.operatorText, e.operatorText, sizeof e.operatorText);
        m.tableInteger = e.integer;
        m.blockType = e.blockType;
        break;
      }
      case LEK_CTRL_VARIABLE_COPY: {
        OutLEleVariableCopy& v = r->u.variable;
        putText(v.name, sizeof v.name, e.name, sizeof e.name);
        v.attribute996 = e.b996;
        v.pinKind = e.b995;
        v.attribute538 = e.b538;
        v.attribute536 = e.b536;
        std::memcpy(v.text1, e.pinText[0], 17);
        std::memcpy(v.text2, e.pinText[1], 17);
        std::memcpy(v.text3, e.pinText[2], 17);
        std::memcpy(v.text4, e.pinText[3], 17);
        v.attribute494 = e.b494;
        break;
      }
      default: break;
    }
    return;
  }
  // 6.0 has a single text for a comparison and none for a statement. Function copies and pins need
  // no case, because child() refuses them for generations other than 8.2.
  if (g == Gen::V6_0) {
    auto* r = static_cast<OutLEleV6_0*>(out);
    r->id = e.id;
    switch (e.code) {
      case LEK_ACTION: r->u.action.attribute = e.first; break;
      case LEK_ASSIGNMENT_STATEMENT: r->u.statement.attribute = e.first; break;
      case LEK_PRIM_EXPR:
        r->u.operand.subKind = e.subKind;
        r->u.operand.marker = e.marker;
        std::memcpy(r->u.operand.text, e.operand, sizeof r->u.operand.text);
        r->u.operand.dataType = e.dataType;
        r->u.operand.typeDetail = e.detail;
        break;
      case LEK_BOOLEAN_EXPRESSION:
        r->u.boolean.first = e.first;
        r->u.boolean.second = e.second;
        break;
      case LEK_COMPARISON:
        r->u.comparison.op = e.first;
        r->u.comparison.attribute = e.second;
        putText(r->u.comparison.text, sizeof r->u.comparison.text, e.text, sizeof e.text);
        break;
      default: break;
    }
    return;
  }
  // Base and 5.1. Here the operand is spread over three texts: the chart path or symbol in text,
  // the block or chart in owner, and the parameter's name.
  auto* r = static_cast<OutLEle*>(out);
  r->id = e.id;
  switch (e.code) {
    case LEK_ACTION: r->u.action.attribute = e.first; break;
    case LEK_ASSIGNMENT_STATEMENT: r->u.statement.attribute = e.first; break;
    case LEK_PRIM_EXPR:
      r->u.operand.subKind = e.subKind;
      r->u.operand.marker = e.marker;
      std::memcpy(r->u.operand.text, e.operand, sizeof r->u.operand.text);  // ended inside (see the base resolution)
      std::memcpy(r->u.operand.owner, e.owner, sizeof r->u.operand.owner);
      std::memcpy(r->u.operand.parameter, e.parameter, sizeof r->u.operand.parameter);
      r->u.operand.dataType = e.dataType;
      r->u.operand.typeDetail = e.detail;
      r->u.operand.blockType = e.blockType;
      break;
    case LEK_BOOLEAN_EXPRESSION:
      r->u.boolean.first = e.first;
      r->u.boolean.second = e.second;
      break;
    case LEK_COMPARISON:
      r->u.comparison.op = e.first;
      r->u.comparison.attribute = e.second;
      putText(r->u.comparison.text, sizeof r->u.comparison.text, e.text, sizeof e.text);
      break;
    default: break;
  }
}

// One call of a reader.
class Reader {
 public:
  // The Reader keeps a reference to the Call, so it must not outlive it. The last two arguments
  // are stored unchecked; valueTextMode is judged in constant(), when a constant operand is met.
  Reader(Call& c, Gen g, std::uint64_t instance, std::int32_t longOsComment, std::int32_t valueTextMode)
      : c_(c),
        g_(g),
        instance_(instance),
        long_(longOsComment),
        mode_(valueTextMode),
        registry_("Software\\Vendrel\\Tervik\\2.0", "\\Ferrigo", HKEY_CURRENT_USER) {}

  // Fills e for a child; 0 or the call's failure word.
  std::uint64_t child(std::uint64_t id, std::uint64_t origin, Element* e);

 private:
  std::uint64_t operand(const void* r, Element* e);
  std::uint64_t constant(const void* r, Element* e, char* text, std::size_t width);
  std::uint64_t connected(const void* r, Element* e);
  std::uint64_t connectedBase(const void* r, Element* e);
  std::uint64_t assignedGet(std::uint64_t object, TmsFilter filter, std::uint64_t* found, std::uint32_t* answer,
                            std::uint16_t at);
  std::uint64_t ownerMarker(std::uint64_t source, std::uint32_t subKind, Element* e);
  // Yields 1 or 0 from the user's setting for 6.0 and 7.0, and the caller's own value for the
  // others. connected() compares the result with 1, so another nonzero value from a caller counts
  // as off there, although the comment generators receive it unchanged.
  std::int32_t longOsComment() {
    // The older readers ask the user's setting for every operand of an instance.
    if (g_ == Gen::V6_0 || g_ == Gen::V7_0)
      return registry_.ProfileIntGet("Settings", "Long_OS_Comment", 0, "Wendask") != 0 ? 1 : 0;
    return long_;
  }

  Call& c_;
  Gen g_;
  std::uint64_t instance_;
  std::int32_t long_;
  // How a constant is shown: 0 gives the value itself, 1 looks for an enumeration text for each
  // data type, 2 does so for data type 1 alone.
  std::int32_t mode_;
  CRegistryAccess registry_;
};

// Looks up the first object assigned to object that passes the filter. Returning 0 does not mean
// that something was found: "nothing assigned" also returns 0 and is told apart by *answer, which
// the caller must test before using *found.
std::uint64_t Reader::assignedGet(std::uint64_t object, TmsFilter filter, std::uint64_t* found,
                                       std::uint32_t* answer, std::uint16_t at) {
  std::uint8_t cursor[8] = {};
  *found = 0;
  // The search starts from a zeroed cursor that is dropped afterwards, so it does not touch the
  // position of the walk over the children.
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c_.t(), MODE_FIRST, object, filter, cursor, found, 0);
  *answer = errorId(r);
  // RES_LAST_ITEM comes with a usable object: it says that the first one is also the last. The two
  // "none" answers are left to the caller, since operand() treats them as a failure in one place
  // and as an empty text in another.
  if (isAnyOf(*answer, {0, RES_LAST_ITEM, SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) return 0;
  return c_.callee(r, at);
}

// Shows an unconnected operand: fetches the stored value, brings data type 1 into a uniform
// spelling, then replaces it by an enumeration text if mode_ asks for one and one exists. e->id
// must be set beforehand, which child() does first.
std::uint64_t Reader::constant(const void* r, Element* e, char* text, std::size_t width) {
  // The mode is checked here and not at the start of the call, so a call that delivers no constant
  // does not fail on it at this point.
  if (mode_ < 0 || mode_ > 2) return c_.fail(RES_INVALID_VALUE, 30);
  e->dataType = pe::dataType.get(r);
  e->detail = pe::typeDetail.get(r);
  char value[257] = {};
  if (std::uint64_t w = srv_ValueGet(c_.t(), e->id, value, 0, 0); failed(w)) return c_.callee(w, 31);
  // Ends the buffer by hand, because the value is used below as a zero-terminated text even if it
  // fills the buffer completely.
  value[256] = 0;
  if (e->dataType == 1) {
    // Only the first character counts: "0", "f" and "False" become FALSE, while "1", "true" and an
    // empty value become TRUE. The replacement happens before the enumeration lookup, which
    // therefore receives one of these two words for data type 1.
    bool isFalse = value[0] == '0' || value[0] == 'f' || value[0] == 'F';
    std::strcpy(value, isFalse ? "FALSE" : "TRUE");
  }
  if (mode_ == 1 || (mode_ == 2 && e->dataType == 1)) {
    unsigned char record[SRV_ENUM_RECORD_SIZE] = {};
    std::uint64_t w = srv_IecValueToEnumText(c_.t(), e->id, value, record);
    if (!failed(w)) {
      // The record is cut before its text is read. The text lies at byte 37 and is taken with at
      // most 16 characters.
      if (std::uint64_t x = srv_EnumCut(c_.t(), record); failed(x)) return c_.callee(x, 33);
      putText(text, width, reinterpret_cast<const char*>(record) + 37, 16);
      return 0;
    }
    // A missing enumeration text is no failure: the plain value is delivered instead. Another
    // error ends the call.
    if (errorId(w) != SRV_UDA_NOT_FOUND) return c_.callee(w, 32);
  }
  putText(text, width, value, 256);
  return 0;
}

// Finds the marker of a connected operand's source when no instance is given. Depending on the
// sub-kind, the flag is stored in the source itself (1, 2, 3) or in the object that contains it
// (0, 5). Other sub-kinds leave the marker at the 0 that operand() set.
std::uint64_t Reader::ownerMarker(std::uint64_t source, std::uint32_t subKind, Element* e) {
  const void* r = nullptr;
  std::uint32_t code = 0;
  // A source with no container is reported as an inconsistent database, not passed on as the
  // lookup's own error, because for these sub-kinds there has to be one.
  auto ownerOf = [&](std::uint64_t* owner) -> std::uint64_t {
    std::uint64_t w = tms_PcLinkParentGet(c_.t(), LK_CONTENT, source, owner);
    if (errorId(w) == TMS_NO_PARENT) return c_.fail(RES_DB_INCONSISTENT, 60);
    if (failed(w)) return c_.callee(w, 60);
    return 0;
  };
  switch (subKind) {
    case 0: {
      std::uint64_t block = 0;
      if (std::uint64_t w = ownerOf(&block)) return w;
      // A container that is not a block has no marker to read here; the operand is still
      // delivered, with its marker unchanged.
      if (kindOf(block) != OK_BLOCK) return 0;
      if (std::uint64_t w = sfc::readAs(c_.t(), block, OK_BLOCK, rec::block::kSize, &r, &code); failed(w))
        return c_.callee(w, 61);
      if (code) return c_.fail(code, 61);
      // Of the block's marker only the value 1 is taken over; the other cases copy the stored
      // value as it is.
      e->marker = rec::block::marker.get(r) == 1 ? 1 : e->marker;
      return 0;
    }
    case 1:
      if (std::uint64_t w = sfc::readAs(c_.t(), source, OK_GLOBAL_VAR, rec::global_var::kSize, &r, &code); failed(w))
        return c_.callee(w, 62);
      if (code) return c_.fail(code, 62);
      e->marker = rec::global_var::marker.get(r);
      return 0;
    case 2:
    case 3: {
      // Sub-kinds 2 and 3 may refer to either of two object kinds with different records, so the
      // kind in the id decides which record is read.
      std::uint16_t k = kindOf(source);
      if (k == OK_PROC_GROUP) {
        if (std::uint64_t w = sfc::readAs(c_.t(), source, k, rec::proc_group::kSize, &r, &code); failed(w))
          return c_.callee(w, 63);
        if (code) return c_.fail(code, 63);
        e->marker = rec::proc_group::marker.get(r);
      } else if (k == OK_SFC_BODY) {
        if (std::uint64_t w = sfc::readAs(c_.t(), source, k, rec::sfc_body::kSize, &r, &code); failed(w))
          return c_.callee(w, 63);
        if (code) return c_.fail(code, 63);
        e->marker = rec::sfc_body::marker.get(r);
      } else {
        return c_.fail(RES_DB_INCONSISTENT, 64);
      }
      return 0;
    }
    case 5: {
      std::uint64_t body = 0;
      if (std::uint64_t w = ownerOf(&body)) return w;
      if (std::uint64_t w = sfc::readAs(c_.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &r, &code); failed(w))
        return c_.callee(w, 65);
      if (code) return c_.fail(code, 65);
      e->marker = rec::jix_body::marker.get(r);
      return 0;
    }
    default: return 0;
  }
}

// An operand fed through a connection, in the generations from 6.0 on.
std::uint64_t Reader::connected(const void* r, Element* e) {
  // The operand is the sink of the connection, so the connection is found by the inverse link and
  // the source afterwards as the connection's parent.
  std::uint64_t connection = 0;
  std::uint64_t w = tms_InverseLinkGet(c_.t(), ILK_CONNECTION_SINK, e->id, &connection);
  if (failed(w) && errorId(w) != TMS_LINK_NONE) return c_.callee(w, 40);
  // "No link" passes the test above on purpose and ends here: an operand with one of these
  // sub-kinds but no connection is reported as an inconsistent database.
  if (!connection) return c_.fail(RES_DB_INCONSISTENT, 41);
  const void* cr = nullptr;
  std::uint32_t code = 0;
  if (w = sfc::readAs(c_.t(), connection, OK_CONNECTION, rec::connection::kSize, &cr, &code); failed(w))
    return c_.callee(w, 42);
  if (code) return c_.fail(code, 42);
  // Only the low seven bits hold the type, so 0x09 and 0x89 both match. Such a connection has a
  // textual reference in place of a source object; the text is delivered with marker 1 and without
  // a data type, and the search for a source must not be tried.
  if ((rec::connection::connType.get(cr) & 0x7F) == 9) {
    e->marker = 1;
    char text[512] = {};
    if (w = srv_TextualRefGet(c_.t(), rec::connection::textRefId.get(cr), text); failed(w)) return c_.callee(w, 43);
    putText(e->operand, sizeof e->operand, text, sizeof text);
    e->dataType = 0;
    e->detail = 0;
    return 0;
  }
  std::uint64_t source = 0;
  w = tms_PcLinkParentGet(c_.t(), LK_CONNECTION, connection, &source);
  if (errorId(w) == TMS_NO_PARENT) return c_.fail(RES_DB_INCONSISTENT, 44);
  if (failed(w)) return c_.callee(w, 44);
  std::uint64_t master = 0;
  w = srv_MasterObjectIdGet(c_.t(), source, &master);
  if (errorId(w) == TMS_LINK_NONE) return c_.fail(RES_DB_INCONSISTENT, 45);
  if (failed(w)) return c_.callee(w, 45);
  // From here on the master object stands for the source, in the path, the data type and the
  // marker alike.
  source = master;
  char path[SRV_VAR_PATH_SIZE] = {};
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  // With an instance, the operand is shown as seen from that instance. This part returns by
  // itself, so ownerMarker() is not reached and the marker stays 0.
  if (instance_) {
    std::int32_t io = 0;
    if (w = srv_IoTypeOfParaGet(c_.t(), source, &io); failed(w)) return c_.callee(w, 46);
    // Keeps the source inside the SFC, since the long form replaces source by the object connected
    // outside, and the CPU check needs both.
    std::uint64_t before = source;
    if (longOsComment() == 1) {
      // The way out of the instance needs a block as the instance and a source whose I/O type is 1
      // to 4; anything else is refused as an invalid value.
      if (kindOf(instance_) != OK_BLOCK || io < 1 || io > 4) return c_.fail(RES_INVALID_VALUE, 47);
      std::uint64_t external = 0;
      char scratch[SRV_VAR_PATH_SIZE] = {};
      char text[SRV_VAR_PATH_SIZE] = {};
      // Besides the external object and its text, this call overwrites the sub-kind, so the record
      // describes what is connected outside the instance and not the parameter inside it.
      if (w = srv_ExternConnectionOfSfcInstanceGet(c_.t(), source, instance_, &external, scratch, text, &e->subKind);
          failed(w))
        return c_.callee(w, 48);
      putText(e->operand, sizeof e->operand, text, sizeof text);
      std::uint32_t dt = 0;
      std::int16_t detail = 0;
      // The data type is asked of the external object, to match the text shown.
      if (w = srv_DataTypeCodeGet(c_.t(), external, &dt, &detail); failed(w)) return c_.callee(w, 49);
      e->dataType = dt;
      e->detail = detail;
      source = external;
    } else {
      if (w = srv_VarPathGet(c_.t(), source, path, &owner, &ownerKind); failed(w)) return c_.callee(w, 50);
      putText(e->operand, sizeof e->operand, path, sizeof path);
    }
    if (g_ == Gen::V7_1 || g_ == Gen::V8_2) {
      w = tms_NeighbourCheck(before, source);
      // This error id is an answer, not a failure: it marks the source as belonging to another
      // CPU, whose id is then fetched. It has to be tested before the general failure check, which
      // would otherwise end the call.
      if (errorId(w) == 0x10015u) {
        e->otherCpu = 1;
        if (w = srv_RelatedCpuIdGet(c_.t(), source, &e->otherCpuId); failed(w)) return c_.callee(w, 52);
      } else if (failed(w)) {
        return c_.callee(w, 51);
      }
    }
    return 0;
  }
  std::uint32_t dt = 0;
  std::int16_t detail = 0;
  if (w = srv_DataTypeCodeGet(c_.t(), source, &dt, &detail); failed(w)) return c_.callee(w, 53);
  e->dataType = dt;
  e->detail = detail;
  if (w = srv_VarPathGet(c_.t(), source, path, &owner, &ownerKind); failed(w)) return c_.callee(w, 54);
  putText(e->operand, sizeof e->operand, path, sizeof path);
  (void)r;
  // Without an instance the marker comes from the source or its container, chosen by the sub-kind
  // stored in the operand.
  return ownerMarker(source, e->subKind, e);
}

// An operand fed through a connection, in the base generations: the names of
// its block and parameter, the path of the charts around it.
std::uint64_t Reader::connectedBase(const void* r, Element* e) {
  (void)r;
  // Same search as in connected(), but there is no test for a textual reference and no change to a
  // master object: the direct parent of the connection is used as the source.
  std::uint64_t connection = 0;
  std::uint64_t w = tms_InverseLinkGet(c_.t(), ILK_CONNECTION_SINK, e->id, &connection);
  if (failed(w) && errorId(w) != TMS_LINK_NONE) return c_.callee(w, 40);
  if (!connection) return c_.fail(RES_DB_INCONSISTENT, 41);
  std::uint64_t source = 0;
  w = tms_PcLinkParentGet(c_.t(), LK_CONNECTION, connection, &source);
  if (errorId(w) == TMS_NO_PARENT) return c_.fail(RES_DB_INCONSISTENT, 44);
  if (failed(w)) return c_.callee(w, 44);
  const void* x = nullptr;
  std::uint32_t code = 0;
  char text[257] = {};
  std::uint64_t chart = 0;  // the chart body the path of enclosing charts starts above
  switch (e->subKind) {
    case 0:
    case 5: {
      unsigned char info[SRV_PARA_SHORT_INFO_SIZE] = {};
      if (w = srv_ParaShortInfoGet(c_.t(), source, info); failed(w)) return c_.callee(w, 70);
      // The short info is a flat byte record: the parameter's name is taken from byte 24, the data
      // type from byte 4 and the detail from byte 8. memcpy is used for the numbers because the
      // buffer is a plain character array without their alignment.
      putText(e->parameter, sizeof e->parameter, reinterpret_cast<const char*>(info) + 24, 24);
      std::uint32_t dt = 0;
      std::int16_t detail = 0;
      std::memcpy(&dt, info + 4, 4);
      std::memcpy(&detail, info + 8, 2);
      e->dataType = dt;
      e->detail = detail;
      std::uint64_t owner = 0;
      w = tms_PcLinkParentGet(c_.t(), LK_CONTENT, source, &owner);
      if (errorId(w) == TMS_NO_PARENT) return c_.fail(RES_DB_INCONSISTENT, 71);
      if (failed(w)) return c_.callee(w, 71);
      if (e->subKind == 0) {
        if (w = sfc::readAs(c_.t(), owner, OK_BLOCK, rec::block::kSize, &x, &code); failed(w)) return c_.callee(w, 72);
        if (code) return c_.fail(code, 72);
        rec::block::name.get(x, e->owner, sizeof e->owner);
        e->marker = rec::block::marker.get(x) == 1 ? 1 : 0;
        e->blockType = rec::block::blockTypeId.get(x);
        // The walk below starts above the owner, whose own name is already in e->owner and so does
        // not appear in the path.
        chart = owner;
      } else {
        if (w = sfc::readAs(c_.t(), owner, OK_JIX_BODY, rec::jix_body::kSize, &x, &code); failed(w))
          return c_.callee(w, 72);
        if (code) return c_.fail(code, 72);
        rec::jix_body::name.get(x, e->owner, sizeof e->owner);
        e->marker = rec::jix_body::marker.get(x) == 1 ? 1 : 0;
        chart = owner;
      }
      // The charts around it, outermost first, each name put in front; the
      // path is cut at its field and always ended.
      std::string path;
      // Climbs from the owner as long as the container is a chart body. For a block in B, which
      // lies in A, the first round gives "B" and the second "A\B". A missing parent or one of
      // another kind is the normal end; a block outside such charts gets an empty path.
      for (std::uint64_t at = chart;;) {
        std::uint64_t up = 0;
        w = tms_PcLinkParentGet(c_.t(), LK_CONTENT, at, &up);
        if (errorId(w) == TMS_NO_PARENT) break;
        if (failed(w)) return c_.callee(w, 73);
        if (kindOf(up) != OK_JIX_BODY) break;
        if (w = sfc::readAs(c_.t(), up, OK_JIX_BODY, rec::jix_body::kSize, &x, &code); failed(w))
          return c_.callee(w, 74);
        if (code) return c_.fail(code, 74);
        char name[23] = {};
        rec::jix_body::name.get(x, name, sizeof name);
        path = path.empty() ? std::string(name) : std::string(name) + "\\" + path;
        // The marker adds up along the way: one marked chart around the owner is enough to set it,
        // and an unmarked one does not clear it.
        if (rec::jix_body::marker.get(x) == 1) e->marker = 1;
        at = up;
      }
      // The path is cut at 256 characters. As the outermost chart stands in front, the innermost
      // names are the ones lost.
      putText(text, sizeof text, path);
      break;
    }
    case 1: {
      if (w = sfc::readAs(c_.t(), source, OK_GLOBAL_VAR, rec::global_var::kSize, &x, &code); failed(w))
        return c_.callee(w, 75);
      if (code) return c_.fail(code, 75);
      // A global variable carries its data type and marker in its own record, so no container is
      // looked up. owner and parameter stay empty, and the symbol is the whole text.
      e->dataType = rec::global_var::dataType.get(x);
      e->detail = rec::global_var::typeDetail.get(x);
      e->marker = rec::global_var::marker.get(x);
      char symbol[51] = {};
      w = srv_GlobalVarSfcRepresentationGet(c_.t(), source, rec::global_var::representation.get(x), symbol);
      if (failed(w)) return c_.callee(w, 76);
      putText(text, sizeof text, symbol, sizeof symbol);
      break;
    }
    case 2:
    case 3: {
      // These sources are sequences or groups, not parameters with a stored type, so data type 1
      // is set directly.
      e->dataType = 1;
      e->detail = 0;
      std::uint16_t k = kindOf(source);
      char name[23] = {};
      if (k == OK_PROC_GROUP) {
        if (w = sfc::readAs(c_.t(), source, k, rec::proc_group::kSize, &x, &code); failed(w)) return c_.callee(w, 77);
        if (code) return c_.fail(code, 77);
        rec::proc_group::name.get(x, name, sizeof name);
        e->marker = rec::proc_group::marker.get(x);
      } else if (k == OK_SFC_BODY) {
        if (w = sfc::readAs(c_.t(), source, k, rec::sfc_body::kSize, &x, &code); failed(w)) return c_.callee(w, 77);
        if (code) return c_.fail(code, 77);
        rec::sfc_body::name.get(x, name, sizeof name);
        e->marker = rec::sfc_body::marker.get(x);
      } else {
        return c_.fail(RES_DB_INCONSISTENT, 78);
      }
      // Two texts at fixed places: the name in bytes 0 to 21, a zero at byte 22 that is left from
      // the initialisation, and "EN" from byte 23. For the name "A" the field reads "A", then
      // zeros up to byte 22, then "EN".
      std::memcpy(text, name, 22);
      std::memcpy(text + 23, "EN", 3);
      break;
    }
    default: return c_.fail(RES_INVALID_VALUE, 79);
  }
  // The whole buffer is copied with memcpy. putText() would stop at the first zero byte and clear
  // the "EN" that sub-kinds 2 and 3 place behind the name.
  std::memcpy(e->operand, text, sizeof text);
  return 0;
}

// Sorts an operand by its sub-kind: constants go to constant(), formal parameters and function
// calls are answered here, and the rest follows its connection in connected() or connectedBase().
// The sub-kind and a marker of 0 are set first because those methods read or keep them.
std::uint64_t Reader::operand(const void* r, Element* e) {
  e->subKind = pe::operandKind.get(r);
  e->marker = 0;
  if (g_ == Gen::V8_2) {
    e->attr156 = pe::attr1.get(r);
    e->attr154 = pe::attr2.get(r);
  }
  // The limit of 257 allows 256 characters, the most that constant() holds, although the field
  // itself is larger.
  if (e->subKind == 4) return constant(r, e, e->operand, 257);
  if (baseGen(g_)) {
    if (e->subKind > 5) {
      // Sub-kinds the base readers do not know still need their connection.
      std::uint64_t connection = 0;
      std::uint64_t w = tms_InverseLinkGet(c_.t(), ILK_CONNECTION_SINK, e->id, &connection);
      if (failed(w) && errorId(w) != TMS_LINK_NONE) return c_.callee(w, 40);
      if (!connection) return c_.fail(RES_DB_INCONSISTENT, 41);
      return c_.fail(RES_INVALID_VALUE, 79);
    }
    return connectedBase(r, e);
  }
  // Which special sub-kinds a generation knows: 8.2 and 6.0 handle 9, 10 and 11, 7.1 handles 9
  // alone and 7.0 none. A sub-kind not covered for the generation falls through to connected() and
  // is treated like an ordinary connected operand.
  bool formalBranch = g_ == Gen::V8_2 || g_ == Gen::V7_1 || g_ == Gen::V6_0;
  bool callBranches = g_ == Gen::V8_2 || g_ == Gen::V6_0;
  if (e->subKind == 9 && formalBranch) {
    std::uint64_t formal = 0;
    std::uint32_t answer = 0;
    if (std::uint64_t w = assignedGet(e->id, srv_SelectAssignedPrimExprsAndFormalParas, &formal, &answer, 34)) return w;
    // Here an assigned formal parameter is required: finding none fails the call, since the
    // operand would have no name to show.
    if (answer != 0 && answer != RES_LAST_ITEM) return c_.fail(RES_CALLEE_FAILED, 34);
    const void* v = nullptr;
    std::uint32_t code = 0;
    if (std::uint64_t w = sfc::readAs(c_.t(), formal, OK_CTRL_VARIABLE, cv::kSize, &v, &code); failed(w))
      return c_.callee(w, 35);
    if (code) return c_.fail(code, 35);
    cv::name.get(v, e->operand, sizeof e->operand);
    std::uint32_t dt = 0;
    std::int16_t detail = 0;
    if (std::uint64_t w = srv_DataTypeCodeGet(c_.t(), formal, &dt, &detail); failed(w)) return c_.callee(w, 36);
    e->dataType = dt;
    e->detail = detail;
    return 0;
  }
  if ((e->subKind == 10 || e->subKind == 11) && callBranches) {
    e->dataType = pe::dataType.get(r);
    e->detail = pe::typeDetail.get(r);
    // Sub-kind 10 delivers its data type and an empty text; for 11 the name of the assigned module
    // is added.
    if (e->subKind == 10) return 0;
    std::uint64_t module = 0;
    std::uint32_t answer = 0;
    if (std::uint64_t w = assignedGet(e->id, srv_SelectAssignedPrimExprsAndCtrlModules, &module, &answer, 37)) return w;
    // A call without an assigned module is still delivered, with its data type and an empty name.
    if (answer == SRV_ASSIGNED_NONE || answer == SRV_UDA_NOT_FOUND) return 0;
    const void* m = nullptr;
    std::uint32_t code = 0;
    if (kindOf(module) != OK_CTRL_MODULE) return c_.fail(RES_INVALID_VALUE, 38);
    if (std::uint64_t w = sfc::readAs(c_.t(), module, OK_CTRL_MODULE, cm::kSize, &m, &code); failed(w))
      return c_.callee(w, 39);
    if (code) return c_.fail(code, 39);
    cm::name.get(m, e->operand, sizeof e->operand);
    return 0;
  }
  return connected(r, e);
}

// Reads one child and fills e according to its object kind. origin is the call operand from which
// read() reached a function copy; it is needed just for that kind and is 0 for other parents.
std::uint64_t Reader::child(std::uint64_t id, std::uint64_t origin, Element* e) {
  e->id = id;
  std::uint16_t kind = kindOf(id);
  const void* r = nullptr;
  std::uint32_t code = 0;
  // Reads the child's record into the shared r. Two results have to be checked: a failed call, and
  // a code that readAs() reports separately. r may be used only after this has returned 0.
  auto read = [&](std::size_t size) -> std::uint64_t {
    if (std::uint64_t w = sfc::readAs(c_.t(), id, kind, size, &r, &code); failed(w)) return c_.callee(w, 20);
    if (code) return c_.fail(code, 20);
    return 0;
  };
  bool newest = g_ == Gen::V8_2 || g_ == Gen::V7_1 || g_ == Gen::V7_0;
  switch (kind) {
    case OK_ACTION:
      if (std::uint64_t w = read(rec::action::kSize)) return w;
      e->code = LEK_ACTION;
      e->first = rec::action::actionKind.get(r);
      return 0;
    case OK_ASSIGNMENT_STATEMENT: {
      if (std::uint64_t w = read(rec::assignment_statement::kSize)) return w;
      e->code = LEK_ASSIGNMENT_STATEMENT;
      e->first = rec::assignment_statement::qualifier.get(r);
      // Up to 6.0 the record has no text for a statement, so the OS comment is not generated at
      // all.
      if (!newest) return 0;
      char text[SRV_OS_COMMENT_SIZE] = {}, text2[SRV_OS_COMMENT_SIZE] = {};
      // The generators differ by generation. The one for 7.0 has no argument for the long form, so
      // long_ is not passed there.
      std::uint64_t w = g_ == Gen::V8_2   ? srv_OsCommentGenerateV8_2(c_.t(), id, instance_, long_, text, text2, mode_)
                        : g_ == Gen::V7_1 ? srv_OsCommentGenerateV7_1(c_.t(), id, instance_, long_, text, text2, mode_)
                                          : srv_OsCommentGenerateV7_0(c_.t(), id, instance_, text, text2, mode_);
      if (failed(w)) return c_.callee(w, 21);
      putText(e->text, sizeof e->text, text, sizeof text);
      putText(e->text2, sizeof e->text2, text2, sizeof text2);
      e->generated = 1;
      return 0;
    }
    case OK_PRIM_EXPR:
      if (std::uint64_t w = read(pe::kSize)) return w;
      e->code = LEK_PRIM_EXPR;
      return operand(r, e);
    case OK_CONDITION:
      // A condition has nothing to deliver besides its kind and id, so its record is not read.
      e->code = LEK_CONDITION;
      return 0;
    case OK_BOOLEAN_EXPRESSION:
      if (std::uint64_t w = read(rec::boolean_expression::kSize)) return w;
      e->code = LEK_BOOLEAN_EXPRESSION;
      e->first = rec::boolean_expression::opCode.get(r);
      e->second = rec::boolean_expression::secondCode.get(r);
      return 0;
    case OK_COMPARISON: {
      if (std::uint64_t w = read(rec::comparison::kSize)) return w;
      e->code = LEK_COMPARISON;
      e->first = rec::comparison::opCode.get(r);
      e->second = rec::comparison::attribute.get(r);
      // A length other than 0 means that the comparison has a stored text, which takes precedence
      // over a generated one.
      std::uint16_t stored = rec::comparison::commentLen.get(r);
      char text[SRV_OS_COMMENT_SIZE] = {}, text2[SRV_OS_COMMENT_SIZE] = {};
      if (stored) {
        // The stored text may be longer than the field: at most 512 bytes of
        // it are read, and the field is always ended.
        std::uint32_t count = stored < sizeof text - 1 ? stored : sizeof text - 1;
        if (std::uint64_t w = srv_VarStringGet(c_.t(), id, count, text); failed(w)) return c_.callee(w, 22);
        // The separators are changed before the copy to text2, so both texts carry the same
        // result.
        if (std::uint64_t w = srv_HelmoSeparatorChange(c_.t(), text, sizeof text); failed(w)) return c_.callee(w, 23);
        std::memcpy(text2, text, sizeof text);
        e->generated = 0;
      } else {
        std::uint64_t w = 0;
        // For 6.0 and the base generations text2 stays empty. The base generations also pass 0 as
        // the instance.
        if (g_ == Gen::V8_2)
          w = srv_OsCommentGenerateV8_2(c_.t(), id, instance_, long_, text, text2, mode_);
        else if (g_ == Gen::V7_1)
          w = srv_OsCommentGenerateV7_1(c_.t(), id, instance_, long_, text, text2, mode_);
        else if (g_ == Gen::V7_0)
          w = srv_OsCommentGenerateV7_0(c_.t(), id, instance_, text, text2, mode_);
        else
          w = srv_OsCommentGenerate(c_.t(), id, g_ == Gen::V6_0 ? instance_ : 0, 0, text, mode_);
        if (failed(w)) return c_.callee(w, 24);
        e->generated = 1;
      }
      putText(e->text, sizeof e->text, text, sizeof text);
      putText(e->text2, sizeof e->text2, text2, sizeof text2);
      return 0;
    }
    case OK_CTRL_MODULE: {
      // Older generations leave the switch here and end in the failure at the bottom, as for an
      // unknown kind. Their records have no member for a function copy.
      if (g_ != Gen::V8_2) break;
      if (std::uint64_t w = read(cm::kSize)) return w;
      e->code = LEK_CTRL_MODULE_COPY;
      cm::name.get(r, e->name, sizeof e->name);
      cm::functionTypeName.get(r, e->typeName, sizeof e->typeName);
      std::uint64_t topo = 0, body = 0;
      std::int32_t topoKind = 0;
      // The function type is looked up in the context of the SFC that holds the call: from origin
      // to its topology element, from there to the SFC body. Without a valid origin the type
      // cannot be resolved.
      std::uint64_t w = srv_LEleTopoEleGet(c_.t(), origin, &topo, &topoKind);
      if (errorId(w) == SRV_NO_TOPO_ELEMENT) return c_.fail(RES_INVALID_VALUE, 25);
      if (failed(w)) return c_.callee(w, 25);
      w = srv_TopoEleSfcGet(c_.t(), topo, &body);
      if (isAnyOf(errorId(w), {40u, RES_DB_INCONSISTENT})) return c_.fail(RES_DB_INCONSISTENT, 26);
      if (failed(w)) return c_.callee(w, 26);
      std::uint64_t related = 0;
      std::int32_t found = 0;
      sfc::functionTypeInfoGet(c_.t(), body, e->typeName, e->typeName, &e->blockType, e->operatorText, &e->integer,
                               &related, &found);
      // An unknown function type is no failure: the copy is delivered with notFound set, so the
      // caller can still show its name.
      e->found = found ? 1 : 0;
      e->notFound = found ? 0 : 1;
      return 0;
    }
    case OK_CTRL_VARIABLE: {
      if (g_ != Gen::V8_2) break;
      if (std::uint64_t w = read(cv::kSize)) return w;
      e->code = LEK_CTRL_VARIABLE_COPY;
      cv::name.get(r, e->name, sizeof e->name);
      e->b996 = cv::attrByte996.get(r);
      e->b995 = cv::pinKind.get(r);
      e->b538 = cv::attrByte538.get(r);
      e->b536 = cv::attrByte536.get(r);
      e->b494 = cv::attribute.get(r);
      cv::text1.get(r, e->pinText[0], 17);
      cv::text2.get(r, e->pinText[1], 17);
      cv::text3.get(r, e->pinText[2], 17);
      cv::text4.get(r, e->pinText[3], 17);
      return 0;
    }
    default: break;
  }
  // Reached by a child kind with no case above, and by function copies and pins in generations
  // before 8.2.
  return c_.fail(RES_DB_INCONSISTENT, 27);
}

// The common body of the exported readers. It translates the parent into the object that really
// holds the children, with the link and filter to use, takes one step from the caller's position,
// and has the Reader gather the child for emit().
std::uint64_t read(Gen g, std::int32_t mode, std::uint64_t instance, std::uint64_t parent, std::int32_t longOsComment,
                   std::int32_t* kind, void* out, std::uint64_t* position, std::int32_t valueTextMode,
                   std::uint16_t t) {
  // Cleared before the call begins, so the record is zero also when the call fails at once or
  // finds no child. emit() depends on this for the fields it does not set.
  if (out) std::memset(out, 0, recordSize(g));
  Call c(fidOf(g), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // Tested after the call has begun, so that the refusal is reported under the call's function
  // code.
  if (!kind || !out || !position) return c.fail(RES_INVALID_VALUE, 2);
  // An instance that is not there is refused where an instance is judged,
  // also when the parent has no child to read through it.
  if (instance)
    if (std::uint64_t w = refuseGone(c, instance, 47)) return w;
  Reader reader(c, g, instance, longOsComment, valueTextMode);
  std::uint8_t cursor[8];
  // The step works on a copy of the position. Only done() writes it back, so a failing call leaves
  // the caller's position as it was.
  std::memcpy(cursor, position, sizeof cursor);
  auto done = [&](std::uint32_t end, std::uint16_t at) {
    std::memcpy(position, cursor, sizeof cursor);
    return c.end(end, at);
  };
  // Changes parent in place, before its type is asked for, so the switch below judges the
  // translated object.
  if (!baseGen(g))
    if (std::uint64_t w = srv_SSeqId2SeqId(c.t(), &parent); failed(w)) return c.callee(w, 3);
  std::uint16_t parentKind = 0;
  if (std::uint64_t w = tms_ObjectTypeGet(parent, &parentKind); failed(w)) return c.callee(w, 4);
  TmsFilter filter = srv_NoFilter;
  std::uint16_t link = LK_ELEMENT;
  std::uint64_t origin = 0;
  switch (parentKind) {
    case OK_CONDITION:
    case OK_ASSIGNMENT_STATEMENT:
    case OK_BOOLEAN_EXPRESSION:
    case OK_COMPARISON:
    case OK_ACTION:
    case OK_TRANSITION:
    case OK_STEP:
      // A null filter makes the step below use the plain walk without a filter; that is how the
      // base generations are read.
      filter = baseGen(g) ? nullptr : srv_NoFilter;
      break;
    case OK_SEQ_TRIGGER:
      if (baseGen(g)) return c.fail(RES_WRONG_CONTAINER, 5);
      break;
    case OK_S_SEQ:
    case OK_SEQ:
    case OK_BLOCK_TYPE:
      if (baseGen(g)) return c.fail(RES_WRONG_CONTAINER, 5);
      filter = srv_SelectActions;
      break;
    case OK_CHART: {
      if (baseGen(g)) return c.fail(RES_WRONG_CONTAINER, 5);
      std::uint64_t body = 0;
      if (std::uint64_t w = srv_ReplicationIdGet(c.t(), parent, &body); failed(w)) return c.callee(w, 6);
      // A chart is accepted only if the object behind it is an SFC body; that body then takes the
      // chart's place as the parent.
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 7);
      parent = body;
      filter = srv_SelectActions;
      break;
    }
    case OK_BLOCK: {
      if (baseGen(g)) return c.fail(RES_WRONG_CONTAINER, 5);
      const void* r = nullptr;
      std::uint32_t code = 0;
      if (std::uint64_t w = sfc::readAs(c.t(), parent, OK_BLOCK, rec::block::kSize, &r, &code); failed(w))
        return c.callee(w, 8);
      if (code) return c.fail(code, 8);
      // A block has no elements of its own here: its actions are read from its block type.
      parent = rec::block::blockTypeId.get(r);
      filter = srv_SelectActions;
      break;
    }
    case OK_PRIM_EXPR: {
      if (g != Gen::V8_2) return c.fail(RES_WRONG_SFC_ELEMENT, 9);
      const void* r = nullptr;
      std::uint32_t code = 0;
      if (std::uint64_t w = sfc::readAs(c.t(), parent, OK_PRIM_EXPR, pe::kSize, &r, &code); failed(w))
        return c.callee(w, 10);
      if (code) return c.fail(code, 10);
      // Of the operands only sub-kind 11, a function invocation, has children. For another one the
      // answer is "no item" and not a failure, so a caller may try to descend into each operand.
      if (pe::operandKind.get(r) != 11) return done(RES_NO_ITEM, 11);
      std::uint8_t scratch[8] = {};
      std::uint64_t found = 0;
      link = LK_CTRL_HIERARCHY;
      if (pe::ref.get(r)) {
        // A subroutine call: its children are the copies made for it.
        origin = parent;
        std::uint64_t w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parent,
                                                            srv_SelectAssignedPrimExprsAndCtrlModules, scratch, &found, 0);
        std::uint32_t e = errorId(w);
        if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 12);
        if (e != 0 && e != RES_LAST_ITEM) return c.callee(w, 12);
        if (kindOf(found) != OK_CTRL_MODULE) return c.fail(RES_INVALID_VALUE, 13);
        parent = found;
        filter = srv_SelectCtrlModuleWhichIsAssignedToSubRoutine;
      } else {
        // A function parameter: the nested copy made for its pin under the
        // subroutine of the invocation's root.
        std::uint64_t w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parent,
                                                            srv_SelectAssignedPrimExprsAndCtrlVariables, scratch, &found, 0);
        std::uint32_t e = errorId(w);
        if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 14);
        if (e != 0 && e != RES_LAST_ITEM) return c.callee(w, 14);
        if (kindOf(found) != OK_CTRL_VARIABLE) return c.fail(RES_INVALID_VALUE, 15);
        // Two objects are needed: the pin that this nested call feeds, and the root of the
        // invocation, whose module is the parent under which the nested copies lie. found is
        // reused for the second search, so the pin is saved first.
        std::uint64_t pin = found, root = 0;
        if (w = srv_PrimExprRootGet(c.t(), parent, &root); failed(w)) return c.callee(w, 16);
        origin = root;
        // The first search may have changed the scratch cursor; the second one has to start from
        // zero again.
        std::memset(scratch, 0, sizeof scratch);
        w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, root, srv_SelectAssignedPrimExprsAndCtrlModules, scratch,
                                              &found, 0);
        e = errorId(w);
        if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 17);
        if (e != 0 && e != RES_LAST_ITEM) return c.callee(w, 17);
        if (kindOf(found) != OK_CTRL_MODULE) return c.fail(RES_INVALID_VALUE, 18);
        parent = found;
        // The filter has no argument for the pin, so it is set beforehand. This must come before
        // the step at the end of read(), and with the pin of this very call.
        if (w = srv_SetFunctionParameterForSelection(c.t(), pin); failed(w)) return c.callee(w, 19);
        filter = srv_SelectCtrlModuleWhichIsAssignedToFunctionParameter;
      }
      break;
    }
    case OK_CTRL_MODULE:
      if (g != Gen::V8_2) return c.fail(RES_WRONG_CONTAINER, 5);
      // The pins of a function copy hang on the hierarchy link, not on the element link that the
      // other parents use.
      link = LK_CTRL_HIERARCHY;
      filter = srv_SelectCtrlVariable;
      break;
    case OK_CTRL_VARIABLE: {
      if (g != Gen::V8_2) return c.fail(RES_WRONG_CONTAINER, 5);
      // A pin has one operand, delivered as the last child on MODE_FIRST.
      if (mode != MODE_FIRST) return done(RES_NO_ITEM, 28);
      // Scratch cursor for the lookup, so that done() writes the caller's position back unchanged.
      std::uint8_t scratch[8] = {};
      std::uint64_t found = 0;
      std::uint64_t w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parent,
                                                          srv_SelectAssignedPrimExprsAndCtrlVariables, scratch, &found, 0);
      std::uint32_t e = errorId(w);
      if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return done(RES_NO_ITEM, 28);
      if (e != 0 && e != RES_LAST_ITEM) return c.callee(w, 29);
      if (kindOf(found) != OK_PRIM_EXPR) return c.fail(RES_INVALID_VALUE, 29);
      Element el;
      if (std::uint64_t x = reader.child(found, origin, &el)) return x;
      emit(g, el, out);
      *kind = el.code;
      return done(RES_LAST_ITEM, 4095);
    }
    default: return c.fail(RES_WRONG_CONTAINER, 5);
  }
  std::uint64_t next = 0;
  // The cursor carries the place from one call to the next, and mode says whether to start or to
  // go on.
  std::uint64_t w = filter ? tms_PcLinkNextWithFilter(c.t(), mode, link, parent, filter, cursor, &next)
                           : tms_PcLinkNext(c.t(), mode, link, parent, cursor, &next);
  std::uint32_t e = errorId(w);
  // No child left: the position is stored, while kind keeps its old value and the record stays
  // zero.
  if (e == TMS_LINK_NONE) return done(RES_NO_ITEM, 4095);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(w, 19);
  Element el;
  // If the child cannot be read, the call ends before done() and the position is not advanced.
  if (std::uint64_t x = reader.child(next, origin, &el)) return x;
  emit(g, el, out);
  *kind = el.code;
  // The last child is already announced together with its own data, so the caller can stop without
  // a further call that finds nothing.
  return done(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 4095);
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_LEleGet(int32_t mode, TvObjectId parent, int32_t* kind, OutLEle* out, uint64_t* position,
                                int32_t enumeration, TvTransaction t) {
  // The flag is reduced to mode 1 or 0, so a value of 2 means enumeration texts for each data type
  // here, and not the restriction that mode 2 has in the later readers.
  return read(Gen::Base, mode, 0, parent, 0, kind, out, position, enumeration ? 1 : 0, t);
}

TALVEX_API TvResult sfc_LEleGetV5_1(int32_t mode, TvObjectId parent, int32_t* kind, OutLEle* out, uint64_t* position,
                                    int32_t valueTextMode, TvTransaction t) {
  return read(Gen::V5_1, mode, 0, parent, 0, kind, out, position, valueTextMode, t);
}

TALVEX_API TvResult sfc_LEleGetV6_0(int32_t mode, TvObjectId instance, TvObjectId parent, int32_t* kind,
                                    OutLEleV6_0* out, uint64_t* position, int32_t valueTextMode, TvTransaction t) {
  // No argument for the long OS comment: 0 is passed, and the Reader takes the user's setting
  // instead when it resolves an operand for an instance.
  return read(Gen::V6_0, mode, instance, parent, 0, kind, out, position, valueTextMode, t);
}

TALVEX_API TvResult sfc_LEleGetV7_0(int32_t mode, TvObjectId instance, TvObjectId parent, int32_t* kind,
                                    OutLEleV7_0* out, uint64_t* position, int32_t valueTextMode, TvTransaction t) {
  return read(Gen::V7_0, mode, instance, parent, 0, kind, out, position, valueTextMode, t);
}

TALVEX_API TvResult sfc_LEleGetV7_1(int32_t mode, TvObjectId instance, TvObjectId parent, int32_t longOsComment,
                                    int32_t* kind, OutLEleV7_1* out, uint64_t* position, int32_t valueTextMode,
                                    TvTransaction t) {
  // From here on the caller decides on the long OS comment, and the user's setting is not read.
  return read(Gen::V7_1, mode, instance, parent, longOsComment, kind, out, position, valueTextMode, t);
}

TALVEX_API TvResult sfc_LEleGetV8_2(int32_t mode, TvObjectId instance, TvObjectId parent, int32_t longOsComment,
                                    int32_t* kind, OutLEleV8_2* out, uint64_t* position, int32_t valueTextMode,
                                    TvTransaction t) {
  return read(Gen::V8_2, mode, instance, parent, longOsComment, kind, out, position, valueTextMode, t);
}

}  // extern "C"

}  // namespace talvex::sfc::logic_readers
