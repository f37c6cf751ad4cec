// Migration of a Jix chart into a control module of the host's plant view:
// the chart is copied into a plant-view folder, the host's service tells how
// the copy divides into control modules, control variables and messages, each
// of those becomes a control object tied to its counterpart in the copy, the
// top control module gets one message per alarm signal of the copy's function
// blocks, and the textual references of the chart's parameters are carried
// over to the copy. Every step records its result under the export's id.
#include <talvex/gl.h>
#include <talvex/iec.h>
#include <talvex/isa.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <bostrel.h>
#include <clemmit.h>
#include <dorvaun.h>
#include <ferrigo.h>
#include <gistrel.h>
#include <morrin.h>
#include <morrin/control/ctrl_attrs.h>
#include <morrin/control/ctrl_objects.h>
#include <morrin/control/ctrl_paths.h>
#include <morrin/declarations/declarations.h>
#include <morrin/charts/eleset.h>
#include <morrin/client/exchange.h>
#include <morrin/control/migration.h>
#include <morrin/client/ods.h>
#include <morrin/params/para_info.h>
#include <morrin/params/paras.h>
#include <morrin/client/selection.h>
#include <morrin/client/texts.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/block.h>

#include "DlVector.h"
#include "MigrationAlarmList.h"
#include "ai_alloc.h"
#include "dl_string.h"
#include "gl_error.h"
#include "text_copy.h"

namespace talvex::gl::migrate {
namespace {

// Results built here carry this id, through resultWord and calleeWord as well as through the Call
// that gl_MigrateToControlModule opens. The location number beside it tells which step produced
// the result.
constexpr std::int32_t kMigrate = 0x31db0;
constexpr std::uint32_t kNotHere = 0x1001B;       // kind or class not allowed here
constexpr std::uint32_t kNoCopy = 0x10017;        // no copy of the object found
constexpr std::uint32_t kTooDeep = 0xE9;          // source object too deep in the chart
constexpr std::uint32_t kPathTooLong = 0x1008C;   // variable path over 257 characters
constexpr std::uint32_t kServiceRefused = 0x503E5;
constexpr std::uint32_t kNoCounterpartType = RES_VALUE_SYNTAX;  // data type without control-variable counterpart
constexpr std::uint32_t kNoHostObject = RES_AUT_NO_OBJECT;  // no host object (or no copy) for the chart
// Buffers for a path of this length are declared one byte longer, so a path of exactly 257
// characters still fits with its closing zero.
constexpr std::size_t kPathMax = 257;
// The classes gl_PrivMigrationKindGet sorts service objects into. They are not the COK_ kinds of
// the control objects: gl_PrivMigrationWalk translates from one to the other, and 0 stands for a
// service object that fits none of them.
constexpr std::int32_t kClassModule = 109, kClassVariable = 110, kClassMessage = 62;

// ---- result words under the export's id ------------------------------------------

std::uint64_t resultWord(std::uint32_t code, std::uint16_t location) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, kMigrate, &w);
  return w;
}
// The callee's own word is handed to rms_ResultSet as the starting value, where resultWord starts
// from zero. Use this one whenever a called function failed, and resultWord when the step itself
// decides the outcome.
std::uint64_t calleeWord(std::uint64_t result, std::uint16_t location) {
  rms_ResultSet(RES_CALLEE_FAILED, location, kMigrate, &result);
  return result;
}

// ---- records ---------------------------------------------------------------------

using ChildVector = DlVector<AiServiceObjectRef, 1, ai_alloc>;
using AttributeVector = DlVector<AiServiceAttribute, 1, ai_alloc>;

// The service functions fill an array through an AiArrayHead pointer, and this lets them fill a
// DlVector directly. The asserts stop the build when data, capacity or count move apart in the two
// layouts; they compare offsets, not the types of the fields.
template <typename V>
AiArrayHead* headOf(V& vector) {
  static_assert(offsetof(V, data) == offsetof(AiArrayHead, data) &&
                offsetof(V, capacity) == offsetof(AiArrayHead, capacity) &&
                offsetof(V, count) == offsetof(AiArrayHead, count));
  return reinterpret_cast<AiArrayHead*>(&vector);
}

// What the attribute steps need to know about the service object being migrated. The walk zeroes
// the record, fills both names from the service and forces a zero into their last byte, because
// the names are later compared as C strings.
struct MigrationTypeRecord {
  std::int32_t top;
  std::uint64_t counterpart;  // the top object's only
  char typeName[AI_TYPE_NAME_SIZE];
  char specializedName[AI_TYPE_NAME_SIZE];
};

// The input of gl_PrivMigrateCtrlObject for one service object. The object reference is copied as
// it stands, so when it holds an address, the AiServiceAddress behind it has to stay valid for as
// long as the record is used.
struct MigrationObjectRecord {
  std::uint8_t context[8];
  std::uint32_t handle;
  std::uint8_t flag;
  AiServiceObjectRef object;
  std::uint64_t counterpart;
  std::uint64_t parent;  // the parent control object
  std::int32_t kind;     // COK_CTRL_MODULE, COK_CTRL_VARIABLE or COK_MESSAGE
  std::uint16_t t;
  std::int32_t top;
};

using AttributeStep = std::uint64_t (*)(std::uint16_t t, std::uint64_t ctrl, AttributeVector& attributes,
                                        const MigrationTypeRecord& type, std::int32_t assigned);

// ---- small helpers ---------------------------------------------------------------

std::uint16_t kindOfId(std::uint64_t id) {
  // A failed look-up and the id 0 both read as OK_NONE, so callers can compare the kind directly
  // without handling an error of their own.
  std::uint16_t k = OK_NONE;
  if (id == 0 || rms_ErrorIdGet(tms_ObjectTypeGet(id, &k)) != 0) return OK_NONE;
  return k;
}

// The LK_CONTENT parent (0 when there is none or the look-up failed).
std::uint64_t contentParent(std::uint16_t t, std::uint64_t object) {
  // Failure and "no parent" look the same here, which suits loops that climb until nothing is
  // left. Code that has to report a failed look-up calls tms_PcLinkParentGet itself.
  std::uint64_t parent = 0;
  if (rms_ErrorIdGet(tms_PcLinkParentGet(t, LK_CONTENT, object, &parent)) != 0) return 0;
  return parent;
}

// A parameter's name: the last part of its variable path.
std::string nameOfPath(const char* path) {
  std::string p(path);
  // Both separators count, whichever comes last: "DRIVE.CFG\SPEED" gives "SPEED". A path without a
  // separator is returned whole.
  std::size_t at = p.find_last_of(".\\");
  return at == std::string::npos ? p : p.substr(at + 1);
}

// ---- workers of the migration -------------------------------------------------

// Every '.' and backslash becomes '_'; at most 64 characters; the 65-byte
// destination ends with a zero. Source and destination may be one buffer.
void gl_PrivMigrationNameClean(const char* source, char* destination) {
  // The local array is what allows one buffer for both ends, as gl_PrivMigrateMessage uses it. All
  // 65 bytes are written back even for a short name, so the destination must really have that
  // size. "A.B\C" becomes "A_B_C".
  char cleaned[65] = {};
  std::memcpy(cleaned, source, strnlen(source, 64));
  for (char& c : cleaned)
    if (c == '.' || c == '\\') c = '_';
  std::memcpy(destination, cleaned, sizeof cleaned);
}

// The reference's value is either the object id itself or, under the address tag, a pointer to an
// AiServiceAddress that holds the id. An unknown tag or a null address gives 0.
std::uint64_t gl_PrivMigrationSourceIdGet(const AiServiceObjectRef* reference) {
  if (reference->tag == AI_REF_TAG_OBJECT) return reference->value;
  if (reference->tag == AI_REF_TAG_ADDRESS) {
    const auto* address = reinterpret_cast<const AiServiceAddress*>(static_cast<std::uintptr_t>(reference->value));
    return address ? address->object : 0;
  }
  return 0;
}

// 1 when the object lies deeper than the migrated chart's own level (an
// interface parameter of a chart placed directly in it still counts as in it).
std::int32_t gl_PrivMigrationDepthCheck(std::uint16_t t, std::uint64_t object) {
  // A parameter can lie inside other parameters, so the climb goes past them to the first object
  // of another kind. When that is a chart body, the parameter belongs to the chart's interface
  // rather than to a block.
  bool interfaceFlag = false;
  if (kindOfId(object) == OK_PARA) {
    std::uint64_t at = contentParent(t, object);
    while (at && kindOfId(at) == OK_PARA) at = contentParent(t, at);
    interfaceFlag = at && kindOfId(at) == OK_JIX_BODY;
  }
  // A body counts only if it has a content parent itself, so the outermost body adds nothing. A
  // block in the outermost body gives 1 and passes. A block in a body nested once gives 2 and is
  // too deep, while an interface parameter of that nested body also gives 2 but passes through the
  // flag.
  int levels = 1;
  for (std::uint64_t at = object;;) {
    std::uint64_t parent = contentParent(t, at);
    if (!parent) break;
    if (kindOfId(at) == OK_JIX_BODY) ++levels;
    at = parent;
  }
  return levels == 1 || (levels == 2 && interfaceFlag) ? 0 : 1;
}

// Finds the object in the copy that belongs to a service object of the source chart. The copy link
// is tried first, and a parameter without one is searched by name. Success with a counterpart of 0
// is possible and tells the walk to leave the object out, so callers must test the value as well
// as the result.
std::uint64_t gl_PrivMigrationCounterpartGet(const AiServiceObjectRef* reference, std::uint16_t t,
                                             std::int32_t serviceClass, std::uint64_t* counterpart) {
  *counterpart = 0;
  std::uint64_t source = gl_PrivMigrationSourceIdGet(reference);
  if (gl_PrivMigrationDepthCheck(t, source)) return resultWord(kTooDeep, 260);
  std::uint64_t copy = 0;
  std::int32_t found = 0;
  std::uint64_t r = srv_ObjectCopyLinkGet(t, source, &copy, &found);
  std::uint32_t e = rms_ErrorIdGet(r);
  if (e == 0 && found) {
    std::uint16_t k = kindOfId(copy);
    // A copy link can end at a parameter although a module is wanted; the module then belongs to
    // the object that contains this parameter. For a control variable the same parameter is the
    // counterpart itself.
    if (serviceClass == kClassModule && k == OK_PARA) {
      std::uint64_t parent = 0;
      if (std::uint64_t pr = tms_PcLinkParentGet(t, LK_CONTENT, copy, &parent); failed(pr))
        return calleeWord(pr, 270);
      *counterpart = parent;
    } else if (k == OK_CHART || (serviceClass == kClassModule && k == OK_BLOCK) ||
               (serviceClass == kClassVariable && k == OK_PARA)) {
      *counterpart = copy;
    } else {
      // Reached when the copy's kind does not suit the class, for example a block for a control
      // variable. A copied chart is accepted for whatever class was asked.
      return resultWord(kNotHere, 280);
    }
    return resultWord(RES_OK, 370);
  }
  if (e == 0) return resultWord(kNoCopy, 290);
  // Only RES_NO_ITEM leads on to the search by path. Another error is a real failure and goes back
  // to the caller unchanged.
  if (e != RES_NO_ITEM) return r;
  // No copy link: found through the variable path below the copy of the
  // parameter's owner.
  if (kindOfId(source) != OK_PARA) return resultWord(kNotHere, 300);
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t owner = 0;
  if (std::uint64_t pr = srv_ParaVarPathGet(t, source, path, &owner); failed(pr)) return calleeWord(pr, 310);
  // The length is tested before the path is put into the smaller buffer. The parameter's name
  // stands at the end of the path, so a shortened path could yield a wrong name.
  if (strnlen(path, sizeof path) > kPathMax) return resultWord(kPathTooLong, 320);
  char bounded[kPathMax + 1] = {};
  copyText(bounded, sizeof bounded, path);
  std::uint64_t parent = 0;
  // The copy link is looked up for the content parent of the owner that came with the path, and
  // the parameter is then searched below that parent's copy by the last part of its path.
  if (std::uint64_t pr = tms_PcLinkParentGet(t, LK_CONTENT, owner, &parent); failed(pr))
    return calleeWord(pr, 330);
  std::uint64_t parentCopy = 0;
  std::uint64_t pr = srv_ObjectCopyLinkGet(t, parent, &parentCopy, &found);
  if (failed(pr) && rms_ErrorIdGet(pr) != RES_NO_ITEM) return calleeWord(pr, 340);
  if (failed(pr) || !found) return resultWord(kNoCopy, 350);  // no copy link: no copy either
  switch (serviceClass) {
    case kClassModule: *counterpart = parentCopy; break;
    case kClassVariable:
      if (std::uint64_t ir = srv_ParaIdGet(t, nameOfPath(bounded).c_str(), parentCopy, 0, counterpart); failed(ir))
        return calleeWord(ir, 360);
      break;
    // The counterpart stays 0 and the result is still RES_OK, so the walk passes over such a
    // message without an error.
    case kClassMessage: break;
    default:
      return resultWord(kNotHere, 370);
  }
  return resultWord(RES_OK, 370);
}

namespace {

// Whether an object has a Ruv type: a parameter whose data type or string
// length the server names. An object that is no parameter has none.
std::uint64_t hasRuvType(std::uint16_t t, std::uint64_t object, bool* yes) {
  *yes = false;
  // Either number being other than 0 is enough for a yes. RES_WRONG_KIND is turned into a plain
  // no, so callers may ask about a parent without knowing that it is a parameter.
  std::int32_t a = 0, b = 0;
  std::uint64_t r = srv_RuvParaTypeGet(t, object, &a, &b);
  if (rms_ErrorIdGet(r) == RES_WRONG_KIND) return 0;
  if (failed(r)) return r;
  *yes = a != 0 || b != 0;
  return 0;
}

// Whether a control object is assigned to the object already.
std::uint64_t assignedCheck(std::uint16_t t, std::uint64_t object, bool* assigned) {
  // The call delivers the control object and its path as well, but just the outcome matters here:
  // success means assigned, SRV_ASSIGNED_NONE means free, and another error is handed back for the
  // caller to report.
  std::uint64_t ctrl = 0;
  char path[2049] = {};
  std::uint64_t r = srv_AssignedCtrlObjectGet(t, object, &ctrl, path);
  std::uint32_t e = rms_ErrorIdGet(r);
  *assigned = e == 0;
  return e == 0 || e == SRV_ASSIGNED_NONE ? 0 : r;
}

}  // namespace

// Decides which object of the copy the new control object is tied to. That can be the counterpart,
// the parameter containing it, or nothing at all (target 0). The choice rests on the address in
// the service reference and on which of the two parameters has a Ruv type. When alreadyAssigned
// comes back as 1, no control object may be created.
std::uint64_t gl_PrivMigrationTargetGet(const MigrationObjectRecord* record, std::uint64_t* target,
                                        std::int32_t* alreadyAssigned) {
  const std::uint16_t t = record->t;
  const std::uint64_t counterpart = record->counterpart;
  *target = 0;
  *alreadyAssigned = 0;
  // The address stays null for a reference that carries a plain object id, and the later tests
  // rely on that. Such objects, and addresses of anything but a parameter, keep their counterpart
  // as target, except that a module below the top one is tied to nothing.
  const AiServiceAddress* address = nullptr;
  if (record->object.tag == AI_REF_TAG_ADDRESS)
    address = reinterpret_cast<const AiServiceAddress*>(static_cast<std::uintptr_t>(record->object.value));
  bool check = false;
  if (!address || address->objectKind != OK_PARA) {
    *target = record->kind == COK_CTRL_MODULE && !record->top ? 0 : counterpart;
  } else if (address->elementClass == 0) {
    *target = counterpart;
    // At depth 1 the counterpart is the target if it has a Ruv type, otherwise its parent
    // parameter if that one has. If neither has, the counterpart stays the target and is not
    // checked for an existing assignment. At other depths it is taken without these look-ups.
    if (address->depth == 1) {
      bool ruv = false;
      if (std::uint64_t r = hasRuvType(t, counterpart, &ruv); failed(r)) return calleeWord(r, 380);
      check = ruv;
      if (!ruv) {
        std::uint64_t parent = 0;
        if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, counterpart, &parent); failed(r))
          return calleeWord(r, 390);
        bool parentRuv = false;
        if (kindOfId(parent) == OK_PARA)
          if (std::uint64_t r = hasRuvType(t, parent, &parentRuv); failed(r)) return calleeWord(r, 400);
        if (parentRuv) {
          *target = parent;
          check = true;
        }
      }
    }
  } else if (address->elementClass >= 1 && address->elementClass <= 3) {
    // With level equal to depth the counterpart itself is meant. Otherwise the target is the
    // parent, provided it has a Ruv type, or nothing. This branch leaves check off, so an existing
    // assignment is not looked for.
    if (address->level == address->depth) {
      *target = counterpart;
    } else {
      std::uint64_t parent = 0;
      if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, counterpart, &parent); failed(r))
        return calleeWord(r, 420);
      bool ruv = false;
      if (std::uint64_t r = hasRuvType(t, parent, &ruv); failed(r)) return calleeWord(r, 430);
      *target = ruv ? parent : 0;
    }
  } else if (address->elementClass == 4) {
    // The parent takes precedence when it has a Ruv type, and the assignment check is switched on
    // just for that case. Without such a parent the counterpart is used unchecked.
    std::uint64_t parent = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, counterpart, &parent); failed(r))
      return calleeWord(r, 440);
    bool ruv = false;
    if (std::uint64_t r = hasRuvType(t, parent, &ruv); failed(r)) return calleeWord(r, 450);
    *target = ruv ? parent : counterpart;
    check = ruv;
  }
  // Several elements can share one parent as target. If elements X and Y both lead to parameter P
  // and a control object is assigned to P by the time Y is handled, Y comes back with target 0 and
  // alreadyAssigned 1, and P does not get a second one.
  if (check && *target) {
    bool assigned = false;
    std::uint16_t at = address && address->elementClass == 4 ? 460 : 410;
    if (std::uint64_t r = assignedCheck(t, *target, &assigned); failed(r)) return calleeWord(r, at);
    if (assigned) {
      *target = 0;
      *alreadyAssigned = 1;
    }
  }
  return resultWord(RES_OK, 470);
}

// Removes the global-variable connections of a parameter: its sources
// (sources 1) or its sinks (sources 0).
std::uint64_t gl_PrivMigrationGlobalConnectsDelete(std::uint16_t t, std::uint64_t para, std::int32_t sources) {
  // Each round starts again with MODE_FIRST and a zeroed state, because the connection found in
  // the round before has been deleted and a kept position would refer to a changed list. With
  // three connections the loop finds and deletes the first one three times.
  for (;;) {
    std::uint8_t state[64] = {};
    std::uint64_t other = 0;
    std::int32_t type = 0, kind = 0;
    std::uint64_t r = sources ? srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_SelectGlobalVars, state, &other, &type, &kind)
                              : srv_ConnectSinksGet(t, MODE_FIRST, para, srv_SelectGlobalVars, state, &other, &type,
                                                    &kind, 0);
    std::uint32_t e = rms_ErrorIdGet(r);
    if (e == RES_NO_CONNECTION) break;
    if (e != 0 && e != RES_LAST_CONNECTION) return calleeWord(r, 800);
    // The receiving parameter comes first and the source second, so the two directions swap the
    // arguments.
    std::uint64_t d = sources ? srv_ConnectDelete(t, para, other, 0, 0, 0, 0) : srv_ConnectDelete(t, other, para, 0, 0, 0, 0);
    if (failed(d)) return calleeWord(d, 790);
    // RES_LAST_CONNECTION still delivers a connection, so the loop may end only after that one has
    // been deleted. RES_NO_CONNECTION delivers none and ends the loop at once.
    if (e == RES_LAST_CONNECTION) break;
  }
  return resultWord(RES_OK, 810);
}

namespace {

// The attributes of the import/export client and the kinds they apply to.
struct PtvAttribute {
  // The flags tell for which object kinds the attribute is cleared. The name field has to hold the
  // longest name with its zero; the size assert below the table holds the record to 26 + 3 bytes
  // without padding.
  char name[26];
  std::uint8_t chart, block, para;
};
// The entry with the empty name ends the table: the loop in gl_PrivMigrationPtvAttrsClear stops
// there, so new attributes go in front of it.
constexpr PtvAttribute kPtvAttributes[] = {{"Ptv_Name", 0, 1, 1},    {"Ptv_Type", 1, 0, 0}, {"Ptv_Category", 0, 0, 1},
                                           {"Ptv_IeaId", 1, 1, 1},   {"Ptv_IeaSfcId", 1, 0, 0}, {"", 0, 0, 0}};
static_assert(sizeof(PtvAttribute) == 29);

// A chart's body takes the same attributes as the chart. Kinds not listed get none, which keeps
// the clearing loop without effect for messages, for example.
bool applies(const PtvAttribute& a, std::uint16_t kind) {
  switch (kind) {
    case OK_CHART:
    case OK_JIX_BODY: return a.chart;
    case OK_BLOCK: return a.block;
    case OK_PARA: return a.para;
    default: return false;
  }
}

}  // namespace

// Blanks what the copy took over from the source for the import/export client. The object's kind
// selects the steps: the named attributes according to the table, an attribute record for
// parameters and messages, and one byte in the stored record of a block. For other kinds it
// succeeds without a change.
std::uint64_t gl_PrivMigrationPtvAttrsClear(std::uint16_t t, std::uint64_t object) {
  std::uint16_t kind = kindOfId(object);
  for (const PtvAttribute* a = kPtvAttributes; a->name[0]; ++a) {
    if (!applies(*a, kind)) continue;
    char empty[256] = {};
    std::uint64_t r = srv_ObjectAttrUpdate(t, object, 1, a->name, 0, empty, sizeof empty, 1);
    if (rms_ErrorIdGet(r) == RES_NOT_SUPPORTED) continue;  // the server keeps no such attribute here
    if (failed(r)) return calleeWord(r, 840);
  }
  if (kind == OK_PARA || kind == OK_MESSAGE) {
    // The record is zero apart from the 32-bit 1 at offset 40. It is written with memcpy because a
    // byte buffer guarantees no alignment for an int32.
    std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
    std::int32_t one = 1;
    std::memcpy(record + 40, &one, sizeof one);
    if (std::uint64_t r = srv_ParaAttributesSet(t, object, record, 0); failed(r)) return calleeWord(r, 850);
  }
  if (kind == OK_BLOCK) {
    // tms_ObjectWrite hands out a pointer to the block's record under the transaction, and the
    // byte is changed in place through it.
    void* record = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(t, object, &record); failed(r)) return calleeWord(r, 860);
    rec::block::byte218.set(record, 0);
  }
  return resultWord(RES_OK, 830);
}

// Collects the service's attributes into one record and sends it with a single call. Attributes
// that were not delivered, or whose names are not handled here, leave their part of the record
// zero. With assigned set, meaning the module is tied to an object, LocationIdentifier and
// SampleTime are left out as well.
std::uint64_t gl_PrivMigrateCtrlModuleAttrs(std::uint16_t t, std::uint64_t module, AttributeVector& attributes,
                                            const MigrationTypeRecord& type, std::int32_t assigned) {
  std::uint8_t record[SRV_CTRL_MODULE_ATTR_SET] = {};
  // A value in the record is preceded by a 32-bit state word that marks it for writing. The
  // offsets follow from the widths: Comment has its state at 72 and its text at 76, the 257 bytes
  // end at 333, and the next state word follows at the multiple of four, 336.
  auto put = [&](std::size_t state, std::size_t value, std::size_t width, const char* text) {
    std::int32_t write = ATTR_WRITE;
    std::memcpy(record + state, &write, sizeof write);
    copyText(reinterpret_cast<char*>(record + value), width, text);
  };
  for (std::int32_t i = 0; i < attributes.Size(); ++i) {
    const AiServiceAttribute& a = attributes[i];
    // The length is bounded by the field, so a name that fills it completely without a closing
    // zero is still read correctly.
    const std::string name(a.name, strnlen(a.name, sizeof a.name));
    const char* value = a.value;
    if (name == "Name") {
      char cleaned[65] = {};
      // The service describes the source chart, but the top module stands for the copy. Its name
      // is therefore read from the copied chart, and the module is linked to that chart before the
      // attributes are set. Lower modules use the name from the service.
      if (type.top) {
        char chartName[SRV_OBJECT_NAME_SIZE + 13] = {};
        if (std::uint64_t r = srv_ObjectNameGet(t, type.counterpart, chartName); failed(r))
          return calleeWord(r, 200);
        gl_PrivMigrationNameClean(chartName, cleaned);
        if (std::uint64_t r = srv_CtrlEleAttrUpdate(t, 1, module, type.counterpart, 1); failed(r))
          return calleeWord(r, 210);
      } else {
        gl_PrivMigrationNameClean(value, cleaned);
      }
      put(0, 4, 65, cleaned);
    } else if (name == "Comment") {
      put(72, 76, 257, value);
    } else if (name == "Author") {
      put(336, 340, 41, value);
    } else if (name == "Version") {
      put(384, 388, 17, value);
    } else if (name == "FunctionIdentifiert") {
      put(408, 412, 257, value);
    } else if (name == "HMIIcon") {
      put(792, 796, 65, value);
    } else if (name == "Optional") {
      // "true" in any mixture of upper and lower case gives 1 and any other text gives 0. The
      // value is marked for writing in both cases.
      std::int32_t write = ATTR_WRITE, on = equalsAsciiNoCase(value, "true") ? 1 : 0;
      std::memcpy(record + 784, &write, sizeof write);
      std::memcpy(record + 788, &on, sizeof on);
    } else if (name == "LocationIdentifier" && !assigned) {
      put(672, 676, 33, value);
    } else if (name == "SampleTime" && !assigned) {
      put(712, 716, 65, value);
    }
  }
  std::uint8_t messages[SRV_ATTR_MESSAGES] = {}, echo[SRV_CTRL_MODULE_ATTR_SET] = {};
  if (std::uint64_t r = srv_CtrlModuleAttrSet(t, module, record, messages, echo, 0); failed(r))
    return calleeWord(r, 220);
  return resultWord(RES_OK, 190);
}

// Works like the module step, with a record layout of its own. The name, comment and data type are
// considered in any case; the other service attributes are taken over only when the variable is
// tied to no object of the copy.
std::uint64_t gl_PrivMigrateCtrlVariableAttrs(std::uint16_t t, std::uint64_t variable, AttributeVector& attributes,
                                              const MigrationTypeRecord& type, std::int32_t assigned) {
  std::uint8_t record[SRV_CTRL_VARIABLE_ATTR_SET] = {};
  std::int32_t write = ATTR_WRITE;
  auto put = [&](std::size_t state, std::size_t value, std::size_t width, const char* text) {
    std::memcpy(record + state, &write, sizeof write);
    copyText(reinterpret_cast<char*>(record + value), width, text);
  };
  auto putNumber = [&](std::size_t state, std::size_t value, std::int32_t number) {
    std::memcpy(record + state, &write, sizeof write);
    std::memcpy(record + value, &number, sizeof number);
  };
  const std::string special(type.specializedName, strnlen(type.specializedName, sizeof type.specializedName));
  // The direction comes from the specialized type name and not from an attribute, so it is written
  // even if the service delivers no attributes: VarInput gives 1, VarOutput 2 and VarInOut 3.
  putNumber(704, 708, special == "VarInput" ? 1 : special == "VarOutput" ? 2 : special == "VarInOut" ? 3 : 0);
  for (std::int32_t i = 0; i < attributes.Size(); ++i) {
    const AiServiceAttribute& a = attributes[i];
    const std::string name(a.name, strnlen(a.name, sizeof a.name));
    const char* value = a.value;
    if (name == "Name") {
      char cleaned[65] = {};
      gl_PrivMigrationNameClean(value, cleaned);
      put(0, 4, 65, cleaned);
    } else if (name == "Comment") {
      put(72, 76, 257, value);
    } else if (name == "DataType") {
      // A type name that EMDataTypeFromString cannot convert is passed over here and does not stop
      // the migration.
      std::int32_t code = 0;
      if (EMDataTypeFromString(value, &code) == 0) putNumber(712, 716, code);
    } else if (!assigned) {
      if (name == "Value") put(368, 372, 257, value);
      else if (name == "Enumeration") put(632, 636, 17, value);
      else if (name == "UnitOfMeasurement") put(656, 660, 17, value);
      else if (name == "ID") put(680, 684, 17, value);
      else if (name == "SignalName") put(336, 340, 25, value);
      else if (name == "VariableType")
        putNumber(720, 724, std::strcmp(value, "Parameter") == 0 ? 1 : std::strcmp(value, "Signal") == 0 ? 2 : 0);
    }
  }
  if (!assigned) putNumber(712, 716, 19);
  std::uint8_t messages[SRV_ATTR_MESSAGES] = {}, echo[SRV_CTRL_VARIABLE_ATTR_SET] = {};
  if (std::uint64_t r = srv_CtrlVariableAttrSet(t, variable, record, messages, echo, 0); failed(r))
    return calleeWord(r, 230);
  return resultWord(RES_OK, 230);
}

// Turns one service object into a control object. The order matters: the target is settled first,
// its global connections go before the control object is created on it, and the attribute step
// needs the id of the finished object. The made id stays 0 if the target was assigned already.
std::uint64_t gl_PrivMigrateCtrlObject(const MigrationObjectRecord* record, AttributeStep step,
                                       const MigrationTypeRecord* type, std::uint64_t* made) {
  const std::uint16_t t = record->t;
  *made = 0;
  std::uint64_t target = 0;
  std::int32_t already = 0;
  if (std::uint64_t r = gl_PrivMigrationTargetGet(record, &target, &already); failed(r))
    return calleeWord(r, 490);
  // An assigned target skips reading the attributes and creating the object, but not the clearing
  // at the end, since the counterpart in the copy has to lose its client attributes either way.
  if (!already) {
    AttributeVector attributes;
    std::uint8_t context[8];
    // The service gets a copy of the context, because the record is const here and must not change
    // under the caller.
    std::memcpy(context, record->context, sizeof context);
    if (AI_GetAttributesService(context, record->handle, &record->object, headOf(attributes), record->flag) != 0)
      return resultWord(kServiceRefused, 500);
    CtrlEle e;
    // The zeroed structure leaves the name empty if the service delivers no "Name".
    // gl_PrivMigrationNameClean writes 65 bytes, so the name field must not become smaller than
    // that.
    std::memset(&e, 0, sizeof e);
    for (std::int32_t i = 0; i < attributes.Size(); ++i)
      if (std::strcmp(attributes[i].name, "Name") == 0) {
        gl_PrivMigrationNameClean(attributes[i].value, e.name);
        break;
      }
    e.kind = record->kind;
    // Just parameters have such connections to remove. Sources and sinks need a call each, because
    // gl_PrivMigrationGlobalConnectsDelete handles one direction at a time.
    if (target && kindOfId(target) == OK_PARA) {
      if (std::uint64_t r = gl_PrivMigrationGlobalConnectsDelete(t, target, 1); failed(r))
        return calleeWord(r, 510);
      if (std::uint64_t r = gl_PrivMigrationGlobalConnectsDelete(t, target, 0); failed(r))
        return calleeWord(r, 520);
    }
    TvObjectId id = 0;
    std::uint64_t r = isa_CtrlObjectCreate(record->parent, target, &e, &id, t);
    // This error gets a message that names the variable and its data type. If one of the look-ups
    // for the message fails, the message is dropped but the same error code is returned; only the
    // location tells how far it came.
    if (rms_ErrorIdGet(r) == kNoCounterpartType) {
      // Tell which variable and data type have no control-variable counterpart.
      char symbol[257] = {};
      if (failed(srv_ObjectSymbolicAddressGet(t, target, symbol, 1))) return resultWord(kNoCounterpartType, 530);
      std::uint8_t paraType[SRV_PARA_TYPE_RECORD_SIZE] = {};
      if (failed(srv_ParaTypeGet(t, target, paraType))) return resultWord(kNoCounterpartType, 540);
      char typeName[40] = {};
      if (failed(srv_DataTypeConvertToString(t, paraType[290], typeName)))
        return resultWord(kNoCounterpartType, 550);
      // The first three characters of the converted type name are left out of the message.
      srv_ErrorMessageWrite(t, 0x10201, symbol, typeName + 3, "", 0);
      return resultWord(kNoCounterpartType, 560);
    }
    if (failed(r)) return calleeWord(r, 570);
    *made = id;
    // Messages come without a step. The last argument says whether the new object is tied to a
    // target, which is a different question from already above: that one asks whether the target
    // had a control object before.
    if (step)
      if (std::uint64_t sr = step(t, id, attributes, *type, target != 0 ? 1 : 0); failed(sr))
        return calleeWord(sr, 580);
  }
  // It is the counterpart that is cleared and not the target, since the target can be its parent
  // or 0.
  if (std::uint64_t r = gl_PrivMigrationPtvAttrsClear(t, record->counterpart); failed(r))
    return calleeWord(r, 590);
  return resultWord(RES_OK, 480);
}

// ---- messages from block alarms ---------------------------------------------------

namespace {

// A signal handed out by the alarm reader.
struct AlarmSignal {
  std::string name;  // "SIG<n>"
  std::string text;  // the signal's text
  std::uint64_t alarm = 0;
};

// The texts are compared byte for byte. The \xfa is the letter ú as a single byte, so the entry
// matches text in a one-byte Western code page but not in UTF-8.
constexpr const char* kNoMessage[] = {"< Keine Meldung >", "< no message >", "< Aucun message >",
                                      "< Ning\xfan aviso >", "< senza messaggio >"};

bool placeholder(const char* text) {
  for (const char* p : kNoMessage)
    if (std::strcmp(text, p) == 0) return true;
  return false;
}

// Host objects and arrays released on every way out.
struct HostObject {
  // A null handle is allowed and is simply not released. Copying is forbidden because two owners
  // would release the same object twice.
  AUTOBJECT h;
  explicit HostObject(AUTOBJECT o) : h(o) {}
  ~HostObject() {
    if (h) AUTReleaseObject(h);
  }
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
};
// Creating the array can fail, so users test a for null before passing it on.
struct HostArray {
  AUTOBJARRAY a = AUTObjectArrayCreate();
  ~HostArray() {
    if (a) AUTObjectArrayDelete(a);
  }
};

// The signal count the host keeps for an alarm of a block (0 when it keeps none).
std::int32_t signalCount(AUTOBJARRAY array, const OutAlarm& alarm) {
  // Goes from the block's host object to the first object linked to it, and from there to the
  // linked object whose name equals the alarm's type name; that one holds the count. A failure on
  // the way also gives 0, which gl_PrivMigrationAlarmNext reads as a single signal.
  HostObject self(AUTGetObject(alarm.owner.objectType, alarm.owner.objectId, alarm.owner.unitType,
                               alarm.owner.unitId, alarm.owner.environmentType, alarm.owner.environmentId));
  if (!self.h) return 0;
  AUTObjectArrayRemoveAll(array);
  if (AUTGetLinkedObjects(self.h, 88, 0, array) < 0 || AUTObjectArraySize(array) == 0) return 0;
  AUTOBJECT first = AUTObjectArrayGetAt(array, 0);
  HostArray linked;
  if (!linked.a || AUTGetLinkedObjects(first, 106, 0, linked.a) < 0) return 0;
  AUTObjectArrayRemoveAll(array);
  for (std::int32_t i = 0, n = AUTObjectArraySize(linked.a); i < n; ++i) {
    AUTOBJECT o = AUTObjectArrayGetAt(linked.a, i);
    CBstr name;
    if (AUTGetStringAttribute(o, 4097, name) != 0 || std::strcmp(name.Text(), alarm.typeName) != 0) continue;
    std::int32_t count = 0;
    if (AUTGetLongAttribute(o, 7107, &count) != 0) return 0;
    return count;
  }
  return 0;
}

}  // namespace

// Hands out one signal per call. Mode 1 builds the list of all alarms below the chart and returns
// the first signal; another mode continues from there and ignores the chart. RES_NO_ITEM is the
// regular end, and the list is empty afterwards.
std::uint64_t gl_PrivMigrationAlarmNext(std::uint16_t t, std::int32_t mode, std::uint64_t chart, AlarmSignal* out) {
  // The list and the position outlive the call, separately for each thread. A run must therefore
  // stay on one thread, and a new start with mode 1 discards a run that is still in progress.
  alignas(8) static thread_local MigrationAlarmList list;
  alignas(8) static thread_local std::int32_t index = 0, signal = 1;
  std::int32_t objectSet = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(t, &objectSet); failed(r)) return calleeWord(r, 1060);
  AUTSetCurrentObjectSet(objectSet);
  if (mode == 1) {
    list.Clear();
    // The blocks are collected completely before any alarm is read, so the block walk and the
    // alarm walk do not run inside each other.
    std::vector<std::uint64_t> blocks;
    std::uint8_t cursor[IEC_LINK_STATE_SIZE] = {};
    for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
      TvObjectId block = 0;
      std::int32_t iecKind = 0;
      std::uint64_t r = iec_JixBlocksGet(walk, ISEL_FB_INSTANCES, chart, cursor, &block, &iecKind, t);
      std::uint32_t e = rms_ErrorIdGet(r);
      if (e == RES_NO_ITEM) break;
      if (e != 0 && e != RES_LAST_ITEM) return calleeWord(r, 1065);  // a failed walk is no end
      std::int32_t selected = 0;
      if (std::uint64_t sr = srv_SelectBlocksWithPtvAlarm(t, block, &selected); failed(sr))
        return calleeWord(sr, 1070);
      if (selected) blocks.push_back(block);
      // RES_LAST_ITEM comes together with a valid block, so the loop ends after that block has
      // been handled, whereas RES_NO_ITEM above brings none. The alarm walk below follows the same
      // pattern.
      if (e == RES_LAST_ITEM) break;
    }
    HostArray array;
    for (std::uint64_t block : blocks) {
      char name[SRV_OBJECT_NAME_SIZE] = {};
      if (std::uint64_t r = gl_ObjectNameGet(block, name, t); failed(r)) return calleeWord(r, 1080);
      for (std::int32_t walk = MODE_FIRST;; walk = MODE_NEXT) {
        OutAlarm alarm;
        TvObjectId alarmId = 0;
        std::uint64_t r = gl_AlarmsGetV6_0(walk, block, &alarmId, &alarm, t);
        std::uint32_t e = rms_ErrorIdGet(r);
        if (e == RES_NO_PARA) break;
        if (e != 0 && e != RES_LAST_PARA) return calleeWord(r, 1090);
        std::int32_t count = array.a ? signalCount(array.a, alarm) : 0;  // each alarm counts its own signals
        // The list stores 32-bit values, so the 64-bit alarm id is split into its lower and upper
        // half, with the signal count as the third value.
        if (!list.Add("", "", static_cast<std::int32_t>(alarmId & 0xFFFFFFFFu), static_cast<std::int32_t>(alarmId >> 32),
                      count))
          return resultWord(RES_NO_MEMORY, 1095);
        if (e == RES_LAST_PARA) break;
      }
    }
    index = 0;
    signal = 1;
  }
  while (index < list.Size()) {
    const AlarmInfo& entry = list.At(index);
    // Both halves go through uint32 before they are joined. For the id 0x180000002 the lower half
    // 0x80000002 is stored as a negative number; widened directly, its sign would fill the upper
    // half with ones and destroy the id.
    std::uint64_t alarm = static_cast<std::uint32_t>(entry.values[0]) |
                          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.values[1])) << 32);
    // The number is kept and the position moved on before the signal is read, so a skipped signal
    // cannot come up again. A count of 3 yields the numbers 1, 2 and 3 and then the next alarm; a
    // count of 0 or 1 yields just number 1.
    std::int32_t number = signal;
    std::int32_t count = entry.values[2];
    if (signal < count) {
      ++signal;
    } else {
      ++index;
      signal = 1;
    }
    std::uint8_t record[SRV_SUB_ALARM_SIZE] = {};
    if (std::uint64_t r = srv_SubAlarmAttributesReadUpdate(t, alarm, static_cast<std::uint8_t>(number), 0, record);
        failed(r)) {
      list.Clear();
      return calleeWord(r, 1100);
    }
    const char* message = reinterpret_cast<const char*>(record + SRV_SUB_ALARM_MESSAGE);
    // Signals with a placeholder text get no message. If the skipped one was the last in the list,
    // the run ends here in the same way as after the loop.
    if (placeholder(message)) {
      if (index >= list.Size()) {
        list.Clear();
        return resultWord(RES_NO_ITEM, 1110);
      }
      continue;
    }
    // The number is the signal's own position in the alarm, so gaps remain: with signal 2 skipped,
    // SIG1 is followed by SIG3.
    out->name = "SIG" + std::to_string(number);
    out->text = reinterpret_cast<const char*>(record + SRV_SUB_ALARM_TEXT);
    out->alarm = alarm;
    return resultWord(RES_OK, 1050);
  }
  list.Clear();
  return resultWord(RES_NO_ITEM, 1120);
}

// Creates one message under record->parent for each signal the alarm reader delivers and ties it
// to the signal's alarm. The message argument receives the id of the latest one and is left
// untouched if there are no signals. The first failure ends the loop, and messages created before
// it are not removed here.
std::uint64_t gl_PrivMigrateMessage(const MigrationObjectRecord* record, const MigrationTypeRecord* type,
                                    std::uint64_t chart, std::uint64_t* message) {
  (void)type;
  const std::uint16_t t = record->t;
  // The first round starts the reader with mode 1 and the later ones continue it with mode 2.
  for (std::int32_t mode = 1;; mode = 2) {
    AlarmSignal s;
    std::uint64_t r = gl_PrivMigrationAlarmNext(t, mode, chart, &s);
    if (rms_ErrorIdGet(r) == RES_NO_ITEM) return resultWord(RES_OK, 650);
    if (failed(r)) return calleeWord(r, 660);
    CtrlEle e;
    std::memset(&e, 0, sizeof e);
    e.kind = COK_MESSAGE;
    TvObjectId id = 0;
    if (std::uint64_t cr = isa_CtrlObjectCreate(record->parent, s.alarm, &e, &id, t); failed(cr))
      return calleeWord(cr, 610);
    *message = id;
    // The signal's text supplies the name, but it can contain separators, so the buffer is cleaned
    // in place just before the rename.
    char name[65] = {};
    copyText(name, sizeof name, s.text.c_str());
    if (std::uint64_t nr = srv_MessageDefaultNameGet(t, id, name); failed(nr)) return calleeWord(nr, 615);
    gl_PrivMigrationNameClean(name, name);
    std::uint64_t rr = srv_ObjectCompleteRename(t, name, id, 0, 0);
    // A name that is refused, in use or too long does not stop the migration: the message stays
    // under the name it had. An error outside this list does stop it.
    if (!isAnyOf(rms_ErrorIdGet(rr), {0, 23, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_NAME_IN_USE, SRV_NAME_TOO_LONG}))
      return calleeWord(rr, 616);
    std::uint8_t attributes[SRV_MESSAGE_ATTR_SET] = {};
    std::int32_t write = ATTR_WRITE;
    std::memcpy(attributes + 192, &write, sizeof write);
    copyText(reinterpret_cast<char*>(attributes + 196), 25, s.name.c_str());
    std::int32_t out1 = 0, out2 = 0;
    if (std::uint64_t ar = srv_MessageAttrSet(t, id, attributes, &out1, &out2, 0); failed(ar))
      return calleeWord(ar, 620);
    if (std::uint64_t ur = srv_CtrlEleUpdate(t, id, s.alarm, 1, 0); failed(ur)) return calleeWord(ur, 630);
    if (std::uint64_t pr = gl_PrivMigrationPtvAttrsClear(t, s.alarm); failed(pr)) return calleeWord(pr, 640);
  }
}

// ---- the walk over the service objects -------------------------------------------

std::int32_t gl_PrivMigrationKindGet(const char* typeName, const char* specializedName) {
  // Modules and variables need both names to match, while a message is recognised by its type name
  // alone. The 0 for anything else is not skipped over: the walk ends with an error for such an
  // object.
  if (std::strcmp(typeName, "PlantHierarchyFolder") == 0 && std::strcmp(specializedName, "ControlModule") == 0)
    return kClassModule;
  if (std::strcmp(typeName, "ControlVariable") == 0 &&
      (std::strcmp(specializedName, "VarInOut") == 0 || std::strcmp(specializedName, "VarInput") == 0 ||
       std::strcmp(specializedName, "VarOutput") == 0))
    return kClassVariable;
  if (std::strcmp(typeName, "Message") == 0) return kClassMessage;
  return 0;
}

// Migrates one service object and then, by recursion, its children. The parent has to come first
// because the id of its control object becomes the parent of the children. The first failure ends
// the whole walk.
std::uint64_t gl_PrivMigrationWalk(std::uint8_t* context, std::uint16_t t, std::uint32_t handle,
                                   const AiServiceObjectRef* reference, std::uint8_t flag, std::uint64_t parent,
                                   std::int32_t top, int depth) {
  // The root has depth 0, so 65 levels are accepted.
  if (depth > 64) return resultWord(RES_INVALID_VALUE, 745);  // the service's tree loops or is too deep
  MigrationTypeRecord type;
  std::memset(&type, 0, sizeof type);
  if (AI_GetTypeNameService(context, handle, reference, type.typeName, flag) != 0)
    return resultWord(kServiceRefused, 680);
  if (AI_GetSpecializedTypeNameService(context, handle, reference, type.specializedName, flag) != 0)
    return resultWord(kServiceRefused, 690);
  type.typeName[AI_TYPE_NAME_SIZE - 1] = type.specializedName[AI_TYPE_NAME_SIZE - 1] = '\0';
  std::int32_t serviceClass = gl_PrivMigrationKindGet(type.typeName, type.specializedName);
  std::uint64_t counterpart = 0;
  if (std::uint64_t r = gl_PrivMigrationCounterpartGet(reference, t, serviceClass, &counterpart); failed(r))
    return calleeWord(r, 700);
  // Without a counterpart there is nothing to tie a control object to. The object is left out with
  // success, and its children are not visited either.
  if (!counterpart) return resultWord(RES_OK, 750);
  std::int32_t kind = 0;
  AttributeStep step = nullptr;
  std::uint64_t under = parent;
  switch (serviceClass) {
    case kClassModule:
      kind = COK_CTRL_MODULE;
      step = gl_PrivMigrateCtrlModuleAttrs;
      // The top module is created without a parent control object, whatever parent the caller
      // passed in.
      if (top) under = 0;
      break;
    case kClassVariable:
      kind = COK_CTRL_VARIABLE;
      step = gl_PrivMigrateCtrlVariableAttrs;
      break;
    case kClassMessage: kind = COK_MESSAGE; break;
    default:
      return resultWord(kNotHere, 710);
  }
  type.top = top;
  // Filled for the top object alone, where the module step reads the chart's name from it.
  type.counterpart = top ? counterpart : 0;
  MigrationObjectRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.context, context, sizeof record.context);
  record.handle = handle;
  record.flag = flag;
  record.object = *reference;
  record.counterpart = counterpart;
  record.parent = under;
  record.kind = kind;
  record.t = t;
  record.top = top;
  std::uint64_t made = 0;
  if (std::uint64_t r = gl_PrivMigrateCtrlObject(&record, step, &type, &made); failed(r))
    return calleeWord(r, 720);
  if (top) {
    // The alarm messages belong below the new top module, so a copy of the record gets that module
    // as parent. They are created before the children are walked.
    MigrationObjectRecord messages = record;
    messages.parent = made;
    std::uint64_t message = 0;
    if (std::uint64_t r = gl_PrivMigrateMessage(&messages, &type, counterpart, &message); failed(r))
      return calleeWord(r, 730);
  }
  // Each level of the recursion has its own list, which must stay alive until its last child has
  // been walked. The child reference is copied out before the call.
  ChildVector children;
  if (AI_GetChildObjectsService(context, handle, reference, headOf(children), flag) != 0)
    return resultWord(kServiceRefused, 740);
  for (std::int32_t i = 0; i < children.Size(); ++i) {
    AiServiceObjectRef child = children[i];
    if (std::uint64_t r = gl_PrivMigrationWalk(context, t, handle, &child, flag, made, 0, depth + 1); failed(r))
      return calleeWord(r, 750);
  }
  return resultWord(RES_OK, 750);
}

std::uint64_t gl_PrivMigrationWalkStart(std::uint16_t t, std::uint32_t handle, const AiServiceObjectRef* root,
                                        std::uint8_t flag, std::uint64_t parent) {
  // One zeroed context serves the service calls of the whole walk, so it must live until the walk
  // returns.
  std::uint8_t context[8] = {};
  if (std::uint64_t r = gl_PrivMigrationWalk(context, t, handle, root, flag, parent, 1, 0); failed(r))
    return calleeWord(r, 770);
  return resultWord(RES_OK, 760);
}

// ---- textual references -----------------------------------------------------------

namespace {

// Describes the source side of a textual reference: the parameter carrying it, that parameter's
// owner and the chart. otherEnvironment is 1 when the copy lies in another environment than the
// source.
struct ReferenceHolder {
  std::uint64_t para;
  std::uint64_t owner;
  std::uint64_t chart;
  std::int32_t otherEnvironment;
};

}  // namespace

// Finds the copy of the parameter and carries the reference over to it. If a control variable is
// assigned to the copy, the reference's text goes into the variable's comment. Otherwise the
// reference itself is copied, but just within one environment; across environments such a
// reference is passed over with success.
std::uint64_t gl_PrivMigrateTextualRefs(std::uint16_t t, const OutTextualRef* reference, const ReferenceHolder* h) {
  std::uint64_t copy = 0;
  std::int32_t found = 0;
  std::uint64_t r = srv_ObjectCopyLinkGet(t, h->para, &copy, &found);
  std::uint32_t e = rms_ErrorIdGet(r);
  if (e == 0) {
    if (!found || kindOfId(copy) != OK_PARA) return resultWord(kNoCopy, 880);
  } else if (e == RES_NO_ITEM) {
    // Here the parameter is searched directly below the copy of its owner, whereas
    // gl_PrivMigrationCounterpartGet goes through the content parent of the owner found with the
    // path.
    std::uint64_t ownerCopy = 0;
    std::uint64_t lr = srv_ObjectCopyLinkGet(t, h->owner, &ownerCopy, &found);
    if (failed(lr) && rms_ErrorIdGet(lr) != RES_NO_ITEM) return calleeWord(lr, 890);
    if (failed(lr) || !found) return resultWord(kNoCopy, 900);  // no copy link: no copy either
    char path[SRV_PATH_SIZE] = {};
    std::uint64_t pathObject = 0;
    if (std::uint64_t pr = srv_ParaVarPathGet(t, h->para, path, &pathObject); failed(pr))
      return calleeWord(pr, 920);
    if (strnlen(path, sizeof path) > kPathMax) return resultWord(kPathTooLong, 910);
    char bounded[kPathMax + 1] = {};
    copyText(bounded, sizeof bounded, path);
    if (std::uint64_t ir = srv_ParaIdGet(t, nameOfPath(bounded).c_str(), ownerCopy, 0, &copy); failed(ir))
      return calleeWord(ir, 920);
  } else {
    return calleeWord(r, 930);
  }
  std::uint64_t variable = 0;
  char path[2049] = {};
  std::uint64_t ar = srv_AssignedCtrlObjectGet(t, copy, &variable, path);
  if (failed(ar) && rms_ErrorIdGet(ar) != SRV_ASSIGNED_NONE) return calleeWord(ar, 940);
  // Not being assigned is an ordinary case and leads to the branch that copies the reference.
  if (failed(ar)) variable = 0;
  if (variable && kindOfId(variable) == OK_CTRL_VARIABLE) {
    std::uint8_t record[SRV_CTRL_VARIABLE_ATTR_SET] = {};
    std::uint8_t messages[SRV_ATTR_MESSAGES] = {}, echo[SRV_CTRL_VARIABLE_ATTR_SET] = {};
    // The record is read first and written back whole, so the other values go back as they were
    // read and only the comment changes.
    if (std::uint64_t gr = srv_CtrlVariableAttrGet(t, variable, record, messages, echo, 0); failed(gr))
      return calleeWord(gr, 950);
    char old[257] = {};
    copyText(old, sizeof old, reinterpret_cast<const char*>(record + 76));
    char text[514] = {};
    copyText(text, sizeof text, reference->text);
    CBstr comment;
    // The reference's text goes in front of an existing comment: "Valve open" with the reference
    // "M1.0" becomes "M1.0; Valve open". An empty comment is replaced by the text without a
    // separator.
    if (old[0]) comment.Format("%s; %s", text, old);
    else comment.Format("%s", text);
    std::int32_t write = ATTR_WRITE;
    std::memcpy(record + 72, &write, sizeof write);
    copyText(reinterpret_cast<char*>(record + 76), 257, comment.Text());
    if (std::uint64_t sr = srv_CtrlVariableAttrSet(t, variable, record, messages, echo, 0); failed(sr))
      return calleeWord(sr, 960);
    // In another environment the copy's connection is removed once its text is kept in the
    // comment. The source argument is 0 here, as no partner is named.
    if (h->otherEnvironment)
      if (std::uint64_t dr = srv_ConnectDelete(t, copy, 0, 0, 0, 0, 0); failed(dr)) return calleeWord(dr, 970);
  } else if (!h->otherEnvironment) {
    if (std::uint64_t cr = srv_TextualRefCopy(t, h->para, copy); failed(cr)) return calleeWord(cr, 980);
  }
  return resultWord(RES_OK, 990);
}

std::uint64_t gl_PrivMigrationTextualRefsWalk(std::uint16_t t, std::uint64_t chart, std::int32_t otherEnvironment) {
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, chart, &cpu); failed(r)) return calleeWord(r, 1010);
  // The references are collected first: the repair adds references to the
  // CPU that the listing would deliver again.
  struct Found {
    // The reference is held by value, because f is zeroed and filled anew in each round of the
    // listing. The memset requires that both parts remain plain data.
    OutTextualRef reference;
    ReferenceHolder holder;
  };
  std::vector<Found> found;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Found f;
    std::memset(&f, 0, sizeof f);
    TvObjectId sink = 0, owner = 0, inChart = 0;
    std::uint64_t r = gl_TextualReferencesGetAll(mode, cpu, TEXTUAL_REFS_OF_PARAS, &f.reference, &sink, &owner, &inChart, t);
    std::uint32_t e = rms_ErrorIdGet(r);
    if (e == RES_NO_ITEM) break;
    if (e != 0 && e != RES_LAST_ITEM) return calleeWord(r, 1020);
    // The listing covers the chart's whole CPU, so references that belong to other charts are
    // dropped here.
    if (inChart == chart) {
      f.holder = ReferenceHolder{sink, owner, inChart, otherEnvironment};
      found.push_back(f);
    }
    if (e == RES_LAST_ITEM) break;
  }
  for (const Found& f : found)
    if (std::uint64_t r = gl_PrivMigrateTextualRefs(t, &f.reference, &f.holder); failed(r))
      return calleeWord(r, 1030);
  return resultWord(RES_OK, 1040);
}

}  // namespace

namespace {

// The service registration of one migration: released by every way out.
class AiServiceRegistration {
 public:
  // A result of 0 from AI_RegisterService means success, and nothing is unregistered unless it
  // succeeded. Release clears the flag, so the destructor does nothing after an explicit release.
  explicit AiServiceRegistration(std::int32_t language) : registered_(AI_RegisterService(language) == 0) {}
  ~AiServiceRegistration() { Release(); }
  AiServiceRegistration(const AiServiceRegistration&) = delete;
  AiServiceRegistration& operator=(const AiServiceRegistration&) = delete;
  bool IsRegistered() const { return registered_; }
  void Release() {
    if (registered_) AI_UnRegisterService();
    registered_ = false;
  }

 private:
  bool registered_;
};

struct HostHandle {
  AUTOBJECT h;
  explicit HostHandle(AUTOBJECT o) : h(o) {}
  ~HostHandle() {
    if (h) AUTReleaseObject(h);
  }
  HostHandle(const HostHandle&) = delete;
  HostHandle& operator=(const HostHandle&) = delete;
};

}  // namespace

// Copies the chart, clears the copy's client attributes, walks the service's tree to create the
// control objects, and carries the textual references over last. newChart is 0 until the copy has
// an id and keeps that id if a later step fails, so callers must look at the result and not at
// newChart to learn whether the migration succeeded.
extern "C" TALVEX_API TvResult gl_MigrateToControlModule(TvObjectId chart, tagTOD destination, TvObjectId* newChart,
                                                         TvTransaction t) {
  const Serial serial;
  if (!newChart) return resultWord(RES_INVALID_VALUE, 5);
  *newChart = 0;
  if (kindOfId(chart) != OK_CHART || destination.objectType != TOD_TYPE_THC) return resultWord(kNotHere, 10);
  Call c(kMigrate, t, TM_WRITE, Via::Server, 20);
  if (!c.begun()) return c.result();
  c.endLocations(170, 180);
  OD chartOd{};
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), chart, &chartOd); failed(r)) return c.callee(r, 30);
  // The host handles are released by their destructors, so the early returns below need no
  // clean-up of their own.
  HostHandle original(AUTGetObject(chartOd.objectType, chartOd.objectId, chartOd.unitType, chartOd.unitId,
                                            chartOd.environmentType, chartOd.environmentId));
  if (!original.h) return c.fail(kNoHostObject, 40);
  HostHandle folder(AUTGetObject(destination.objectType, destination.objectId, destination.unitType,
                                          destination.unitId, destination.environmentType, destination.environmentId));
  if (!folder.h) return c.fail(kNoHostObject, 50);
  const std::int32_t* copied = AUTCopyObject(original.h, 1, folder.h);
  if (!copied) return c.fail(kNoHostObject, 60);
  // The seven numbers are taken over by position, so their order has to match the order of the
  // fields in tagTOD.
  tagTOD copyOd{copied[0], copied[1], copied[2], copied[3], copied[4], copied[5], copied[6]};
  std::uint64_t copy = 0;
  if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), &copyOd, &copy); failed(r)) return c.callee(r, 70);
  *newChart = copy;
  std::uint64_t body = 0;
  // The client attributes are cleared on the object this delivers for the copy, not on the chart's
  // own id.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), copy, &body); failed(r)) return c.callee(r, 80);
  if (std::uint64_t r = gl_PrivMigrationPtvAttrsClear(c.t(), body); failed(r)) return c.callee(r, 90);
  std::int32_t language = 0;
  if (std::uint64_t r = srv_CurrentLanguageGet(c.t(), copyOd, &language); failed(r)) return c.callee(r, 100);
  HostHandle copyObject(AUTGetObject(copyOd.objectType, copyOd.objectId, copyOd.unitType, copyOd.unitId,
                                              copyOd.environmentType, copyOd.environmentId));
  HostHandle environment(copyObject.h ? AUTGetEnvObject(copyObject.h) : nullptr);
  // The registration has to be in place before the first service call that follows.
  AiServiceRegistration registration(language);
  if (!registration.IsRegistered()) return c.fail(kServiceRefused, 140);
  // The service is pointed at the source chart and not at the copy. gl_PrivMigrationCounterpartGet
  // relies on this when it follows the copy links from source objects to their copies.
  AiObjectHandle handle{chart, 8};
  std::uint8_t reference[AI_WORKING_CONTEXT_REF_SIZE] = {};
  if (AI_ObjectHandle2ObjectReferenceService(&handle, reference, 0) != 0) return c.fail(kServiceRefused, 110);
  AiServiceClient client;
  std::memset(&client, 0, sizeof client);
  std::strcpy(client.product, "Ostra");
  std::strcpy(client.version, "V2.3.1");
  AiServiceObjectRef root;
  std::memset(&root, 0, sizeof root);
  std::uint32_t context = 0;
  if (AI_OpenAutomationWorkingContextService(reference, 2, &client, 0, &root, &context, 0) == 0) {
    std::uint64_t walked = gl_PrivMigrationWalkStart(c.t(), context, &root, 0, copy);
    // The context is closed on every way out, a failed walk included.
    std::int32_t closed = AI_CloseAutomationWorkingContextService(context, 0);
    // The walk's failure is reported ahead of a failed close, so that the first cause is not
    // hidden.
    if (failed(walked)) return c.callee(walked, 120);
    if (closed != 0) return c.fail(kServiceRefused, 130);
  }
  registration.Release();
  std::int32_t otherEnvironment = chartOd.environmentId != copyOd.environmentId ? 1 : 0;
  // This must follow the walk, because the references are written into control variables that have
  // to exist and be assigned by then.
  if (std::uint64_t r = gl_PrivMigrationTextualRefsWalk(c.t(), chart, otherEnvironment); failed(r))
    return c.callee(r, 150);
  return c.end(RES_OK, 160);
}

}  // namespace talvex::gl::migrate
