// Control objects: creation per kind, the depth of the control hierarchy, ties
// to chart objects, deep delete and copy with reconnection, and the filters
// over control objects and the chart objects tied to them.
#include "quassel.h"
#include "morrin/control/ctrl_objects.h"
#include "morrin/core/projects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/ctrl_assignment.h"
#include "records/ctrl_connection.h"
#include "records/ctrl_message.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/signal_connector.h"
#include "records/step.h"
#include "records/transition.h"

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {

namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;

// A size of 0 also serves as the test for "not a control object" in deletion, copy and attribute
// ties. A new kind has to be added here and in ctrlNameField alike.
std::size_t ctrlRecordSize(std::uint16_t kind) {
  switch (kind) {
    case OK_CTRL_MODULE: return cm::kSize;
    case OK_CTRL_VARIABLE: return cv::kSize;
    case OK_MESSAGE: return rec::ctrl_message::kSize;
    case OK_CTRL_MODULE_ASSIGNMENT: return rec::ctrl_assignment::kSize;
    default: return 0;
  }
}

// Gives the field that holds the name, since each kind keeps it in its own record. The array is
// static so that the returned pointer stays valid. create() and copyTree() use the result without
// a test for null, relying on both switches covering the same kinds.
const rec::Text* ctrlNameField(std::uint16_t kind) {
  static constexpr rec::Text names[] = {cm::name, cv::name, rec::ctrl_message::name, rec::ctrl_assignment::name};
  switch (kind) {
    case OK_CTRL_MODULE: return &names[0];
    case OK_CTRL_VARIABLE: return &names[1];
    case OK_MESSAGE: return &names[2];
    case OK_CTRL_MODULE_ASSIGNMENT: return &names[3];
    default: return nullptr;
  }
}

// Reads the name through the field for the object's kind, at most 64 characters. For a kind
// without a name field it gives RES_WRONG_KIND, which siblingNames tolerates.
std::uint32_t ctrlNameGet(std::uint16_t t, std::uint64_t id, std::string* name) {
  name->clear();
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  const rec::Text* field = ctrlNameField(kind);
  if (!field) return RES_WRONG_KIND;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, kind, ctrlRecordSize(kind), &r)) return e;
  char text[65] = {};
  field->get(r, text, sizeof text);
  *name = text;
  return 0;
}

// On failure the sub-kind stays -1, a value outside the range 0 to 4 that tieAllowed accepts.
std::uint32_t ctrlSubKindGet(std::uint16_t t, std::uint64_t id, std::int32_t* subKind) {
  *subKind = -1;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_CTRL_MODULE, cm::kSize, &r)) return e;
  *subKind = cm::subKind.get(r);
  return 0;
}

// Connections lie under two links, since ctrlSignalLink puts some signal connections under the
// second. The result has those of LK_CONNECTION first, then the others, each in link order;
// children of another kind are passed over.
std::uint32_t ctrlConnectionsGet(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* out) {
  out->clear();
  for (std::uint16_t link : {static_cast<std::uint16_t>(LK_CONNECTION), static_cast<std::uint16_t>(LK_GLOBAL_VAR_CONNECTION)}) {
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = childrenGet(t, link, object, &children)) return e;
    for (std::uint64_t c : children) {
      std::uint16_t k = OK_NONE;
      if (std::uint32_t e = kindGet(c, &k)) return e;
      if (k == OK_CTRL_CONNECTION) out->push_back(c);
    }
  }
  return 0;
}

// Makes one connection record at one end: creates it owned by from, appends it to the link, then
// fills it. For a pair the caller makes the second record itself. As it takes several steps, it
// belongs inside the caller's transaction.
std::uint32_t ctrlConnectionMake(std::uint16_t t, std::uint64_t from, std::uint16_t link, std::int32_t kind,
                                 std::uint64_t farEnd, const char* text, std::uint64_t* made) {
  namespace cc = rec::ctrl_connection;
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_CTRL_CONNECTION, cc::kSize, from, &id))) return e;
  std::vector<std::uint64_t> existing;
  if (std::uint32_t e = childrenGet(t, link, from, &existing)) return e;
  // Inserting after the last child keeps the order in which connections were made, which is the
  // order the walk shows.
  std::uint64_t after = existing.empty() ? 0 : existing.back();
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, link, id, after, from, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_CTRL_CONNECTION, cc::kSize, &r)) return e;
  cc::connectKind.set(r, kind);
  cc::farEndId.set(r, farEnd);
  // Null counts as an empty text, and a longer one is cut to the width of the field.
  std::string bounded(text ? text : "", text ? strnlen(text, cc::text.width) : 0);
  cc::text.set(r, bounded.c_str());
  if (made) *made = id;
  return 0;
}

// Class 2 goes to LK_CONNECTION, the others to LK_GLOBAL_VAR_CONNECTION. The range 1 to 3 is
// checked by the caller, not here.
std::uint16_t ctrlSignalLink(std::uint8_t signalClass) {
  return signalClass == 2 ? static_cast<std::uint16_t>(LK_CONNECTION)
                          : static_cast<std::uint16_t>(LK_GLOBAL_VAR_CONNECTION);
}

namespace {

// Place numbers for answer() and MORRIN_INJECT, from 0xE1200 to F_CTRL_OBJECTS_COPY_LINK =
// 0xE1211, apart from those of the connections at 0xE1500. All creating functions but the one for
// OUT variables share the first.
enum : std::int32_t {
  F_CTRL_OBJECTS_CREATE = 0xE1200,
  F_LEVELS,
  F_TECH_GET,
  F_TECH_SET,
  F_VARIANT,
  F_OWN_TYPE,
  F_SUB_MODULE,
  F_IS_ROOT,
  F_UPDATE,
  F_CTRL_OBJECTS_ATTR_UPDATE,
  F_GLOB_VAR,
  F_IS_SIGNAL,
  F_STEP,
  F_TRANSITION,
  F_OUT_VAR,
  F_CTRL_OBJECTS_DEEP_DELETE,
  F_CTRL_OBJECTS_COPY,
  F_CTRL_OBJECTS_COPY_LINK
};

// The copies the last control copy made: original, copy.
std::vector<std::pair<std::uint64_t, std::uint64_t>> g_copyLinks;

// The stem of a generated name; freeName adds the number. The array is indexed by the sub-kind, so
// its order has to follow the sub-kind numbers, and one outside 0 to 4 falls back to CM.
const char* defaultName(std::uint16_t kind, std::int32_t subKind) {
  switch (kind) {
    case OK_CTRL_VARIABLE: return "VAR";
    case OK_MESSAGE: return "MSG";
    case OK_CTRL_MODULE_ASSIGNMENT: return "ASSIGN";
    default: break;
  }
  static const char* const modules[] = {"CM", "EM", "CMD", "STAT", "EPH"};
  return subKind >= 0 && subKind <= 4 ? modules[subKind] : "CM";
}

// The names of the control children of a parent.
std::uint32_t siblingNames(std::uint16_t t, std::uint64_t parent, std::vector<std::string>* names) {
  names->clear();
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, parent, &children)) return e;
  for (std::uint64_t c : children) {
    std::string n;
    // A child without a name field enters the list as an empty string. That blocks nothing, since
    // freeName does not return an empty name.
    if (std::uint32_t e = ctrlNameGet(t, c, &n); e && e != RES_WRONG_KIND) return e;
    names->push_back(n);
  }
  return 0;
}

// A name no sibling has: the wanted one (or the kind's default), numbered
// from 1 when it is taken (or empty); at most 64 characters.
std::string freeName(const std::vector<std::string>& taken, std::string wanted, const char* base) {
  bool numbered = wanted.empty();
  if (numbered) wanted = base;
  auto used = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  // A wanted name is kept when free, but a default name gets a number even if nothing is taken: no
  // name and the stem VAR give VAR1, or VAR2 when VAR1 exists.
  if (!numbered && !used(wanted)) return wanted;
  for (std::size_t i = 1;; ++i) {
    std::string suffix = std::to_string(i);
    // The stem gives way to the number: a taken name of 64 characters keeps 63 and gets 1, and
    // from 10 on it keeps 62. The list of taken names is finite, so the loop ends.
    std::string n = wanted.substr(0, 64 - suffix.size()) + suffix;
    if (!used(n)) return n;
  }
}

// Modules and variables can have control objects below them; messages and assignments are leaves
// of the hierarchy.
bool isControlParent(std::uint16_t kind) { return kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE; }

// Creates a control object in one of three places: below a control parent, as a root owned by a
// CPU given as parent, or, when the parent does not exist, as a root owned by cpu. name is both
// input and output and receives the name really given.
std::uint32_t create(std::uint16_t t, std::uint64_t parent, std::uint64_t cpu, std::uint16_t kind,
                     std::int32_t subKind, char* name, std::int32_t direction, std::uint64_t* id) {
  *id = 0;
  std::uint16_t parentKind = OK_NONE;
  if (std::uint32_t e = kindGet(parent, &parentKind)) return e;
  std::uint64_t owner = parent;
  // Just objects below a control parent enter the hierarchy link; for a root the owner is its sole
  // tie to the CPU.
  bool linked = isControlParent(parentKind);
  if (!linked) {
    if (parentKind != OK_NONE && parentKind != OK_CPU) return RES_WRONG_CONTAINER;
    if (parentKind == OK_NONE) {
      std::uint16_t cpuKind = OK_NONE;
      if (std::uint32_t e = kindGet(cpu, &cpuKind)) return e;
      if (cpuKind != OK_CPU) return RES_INVALID_VALUE;
      owner = cpu;
    }
  }
  std::string wanted;
  if (name) wanted.assign(name, strnlen(name, 64));
  // For a root this stays empty, so a wanted name is taken as it stands and an unnamed module
  // becomes CM1 each time. Names are kept apart among siblings, not among roots.
  std::vector<std::string> taken;
  if (linked)
    if (std::uint32_t e = siblingNames(t, parent, &taken)) return e;
  std::string made = kind == OK_CTRL_MODULE_ASSIGNMENT && wanted.empty()
                         ? freeName(taken, "", defaultName(kind, subKind))
                         : freeName(taken, wanted, defaultName(kind, subKind));
  Nested n(t);
  if (n.begun()) return n.begun();
  std::size_t size = ctrlRecordSize(kind);
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, static_cast<std::uint32_t>(size), owner, id))) return e;
  if (linked) {
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = childrenGet(n.t(), LK_CTRL_HIERARCHY, parent, &children)) return e;
    // New children go to the end, so the order below a parent is the order of creation.
    std::uint64_t after = children.empty() ? 0 : children.back();
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CTRL_HIERARCHY, *id, after, parent, 0))) return e;
  }
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), *id, kind, size, &r)) return e;
  ctrlNameField(kind)->set(r, made.c_str());
  if (kind == OK_CTRL_MODULE) cm::subKind.set(r, static_cast<std::uint8_t>(subKind));
  if (kind == OK_CTRL_VARIABLE) {
    cv::direction.set(r, static_cast<std::uint8_t>(direction));
    // A new variable starts with a class in the range 1 to 3, so check() accepts signal
    // connections for it right away.
    cv::signalClass.set(r, 1);
    // Set when the direct parent is a module. A variable below another variable gets no module id,
    // and copyTree keeps to the same rule.
    if (parentKind == OK_CTRL_MODULE) cv::moduleId.set(r, parent);
  }
  // When the commit fails, the id goes back to 0 and the caller's name buffer is not touched.
  if (std::uint32_t e = n.commit()) {
    *id = 0;
    return e;
  }
  // The buffer must hold SRV_CTRL_NAME_BUFFER bytes, as it is cleared over that length; the name
  // itself has at most 64 characters.
  if (name) {
    std::memset(name, 0, SRV_CTRL_NAME_BUFFER);
    std::memcpy(name, made.data(), made.size());
  }
  return 0;
}

// Shared by the creating functions below. id is tested here because create() writes to it before
// anything else.
std::uint64_t createAnswer(std::uint16_t t, std::uint64_t parent, std::uint64_t cpu, std::uint16_t kind,
                           std::int32_t subKind, char* name, std::int32_t direction, uint64_t* id) {
  if (!id) return answer(TMS_BAD_ARGUMENT, F_CTRL_OBJECTS_CREATE);
  return answer(create(t, parent, cpu, kind, subKind, name, direction, id), F_CTRL_OBJECTS_CREATE);
}

// The levels of control objects from the root down to an object (0 for none).
std::uint32_t levelsOf(std::uint16_t t, std::uint64_t object, int* levels) {
  *levels = 0;
  // Climbs from the object itself, which counts as the first level: a variable in a module in a
  // module gives 3, a chart gives 0.
  std::uint64_t at = object;
  while (true) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return e;
    // The climb ends at the first thing that is not a control object, which includes the missing
    // parent of a root.
    if (!isControlParent(k) && k != OK_MESSAGE && k != OK_CTRL_MODULE_ASSIGNMENT) return 0;
    ++*levels;
    // A parent chain that leads back to itself would run forever; more than 4096 levels is taken
    // as a damaged hierarchy.
    if (*levels > 4096) return RES_DB_INCONSISTENT;
    if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, at, &at)) return e;
  }
}

// Whether a control object may be tied to a chart object of a kind.
bool tieAllowed(std::uint16_t ctrlKind, std::int32_t subKind, std::uint16_t objectKind) {
  // Variables go with parameters alone. Modules go with charts, blocks and SFC elements but not
  // with parameters, and an assignment cannot be tied at all.
  switch (ctrlKind) {
    case OK_CTRL_MODULE:
      if (subKind < 0 || subKind > 4) return false;
      return objectKind == OK_CHART || objectKind == OK_BLOCK || objectKind == OK_JIX_BODY ||
             objectKind == OK_STEP || objectKind == OK_TRANSITION;
    case OK_CTRL_VARIABLE: return objectKind == OK_PARA;
    // A message without a control parent stands for a chart as a whole.
    case OK_MESSAGE: return objectKind == OK_PARA || objectKind == OK_BLOCK || objectKind == OK_CHART;
    default: return false;
  }
}

// Appends the chart object as a child of the control object. An object has one parent over this
// link, so callers remove an existing tie first.
std::uint32_t tie(std::uint16_t t, std::uint64_t ctrl, std::uint64_t object) {
  std::vector<std::uint64_t> tied;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, ctrl, &tied)) return e;
  std::uint64_t after = tied.empty() ? 0 : tied.back();
  return eid(tms_PcLinkInsert(t, LK_CTRL_TIE, object, after, ctrl, 0));
}

// The first further message of a chart object whose message over
// LK_CTRL_TIE is gone takes that place.
std::uint32_t promoteFurtherMessage(std::uint16_t t, std::uint64_t object) {
  std::vector<std::uint64_t> further;
  if (std::uint32_t e = childrenGet(t, LK_FURTHER_MESSAGE, object, &further)) return e;
  if (further.empty()) return 0;
  // The two links run in opposite directions: over LK_FURTHER_MESSAGE the message is the child of
  // the chart object, over LK_CTRL_TIE the chart object is the child of the message. So the
  // message is unlinked here and the object is linked below it. With further messages M2 and M3,
  // M2 moves up and M3 stays.
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_FURTHER_MESSAGE, further.front(), nullptr))) return e;
  return tie(t, further.front(), object);
}

// Ties a message to a chart object that carries a message already.
std::uint32_t tieFurtherMessage(std::uint16_t t, std::uint64_t message, std::uint64_t object) {
  std::uint64_t current = 0;
  if (std::uint32_t e = furtherMessageTieGet(t, message, &current)) return e;
  // A message can be a further message of one object. Repeating the same tie succeeds without a
  // change, while another object is refused.
  if (current == object) return 0;
  if (current) return SRV_CTRL_ALREADY_TIED;
  std::vector<std::uint64_t> further;
  if (std::uint32_t e = childrenGet(t, LK_FURTHER_MESSAGE, object, &further)) return e;
  return eid(tms_PcLinkInsert(t, LK_FURTHER_MESSAGE, message, further.empty() ? 0 : further.back(), object, 0));
}

// Unties a message from a chart object: over LK_CTRL_TIE (the first further
// message moves up) or as a further message.
std::uint32_t untieMessage(std::uint16_t t, std::uint64_t message, std::uint64_t object, std::uint64_t current) {
  Nested n(t);
  if (n.begun()) return n.begun();
  // current is the message holding the main place. If that is the one to untie, the link at the
  // object goes and the place is filled again; otherwise the message may still be among the
  // further ones.
  if (current == message) {
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CTRL_TIE, object, nullptr))) return e;
    if (std::uint32_t e = promoteFurtherMessage(n.t(), object)) return e;
  } else {
    std::uint64_t further = 0;
    if (std::uint32_t e = furtherMessageTieGet(n.t(), message, &further)) return e;
    // The message is not tied to this object in either way, so there is nothing to undo and the
    // call succeeds.
    if (further != object) return 0;
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_FURTHER_MESSAGE, message, nullptr))) return e;
  }
  return n.commit();
}

// Mode 0 unties, 1 ties when the place is free, and 2 also replaces an existing tie. Untying what
// is not tied and tying what is already tied both succeed without a change.
std::uint32_t update(std::uint16_t t, std::uint64_t ctrl, std::uint64_t object, std::int32_t mode) {
  std::uint16_t ctrlKind = OK_NONE, objectKind = OK_NONE;
  if (std::uint32_t e = kindGet(ctrl, &ctrlKind)) return e;
  if (std::uint32_t e = kindGet(object, &objectKind)) return e;
  if (ctrlKind == OK_NONE || objectKind == OK_NONE) return RES_NOT_FOUND;
  std::int32_t subKind = 0;
  if (ctrlKind == OK_CTRL_MODULE)
    if (std::uint32_t e = ctrlSubKindGet(t, ctrl, &subKind)) return e;
  // Applies to untying as well, so a pair of kinds that cannot be tied is reported in each mode.
  if (!tieAllowed(ctrlKind, subKind, objectKind)) return SRV_CTRL_TIE_REFUSED;
  std::uint64_t current = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, object, &current)) return e;
  if (mode == 0) {
    // Messages have their own way because a further message may have to move up.
    if (ctrlKind == OK_MESSAGE) return untieMessage(t, ctrl, object, current);
    if (current != ctrl) return 0;
    return eid(tms_PcLinkDelete(t, LK_CTRL_TIE, object, nullptr));
  }
  if (current == ctrl) return 0;
  if (current && mode != 2) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(current, &k)) return e;
    // A second message does not displace the first but queues behind it. Any other combination is
    // an error, with a code of its own for a module meeting a module.
    if (k == OK_MESSAGE && ctrlKind == OK_MESSAGE) return tieFurtherMessage(t, ctrl, object);
    return k == OK_CTRL_MODULE && ctrlKind == OK_CTRL_MODULE ? SRV_CTRL_HAS_MODULE : SRV_CTRL_ALREADY_TIED;
  }
  Nested n(t);
  if (n.begun()) return n.begun();
  // Here the mode is 2 or the place is free. The old tie has to go first, since the object can
  // have one parent over this link.
  if (current)
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CTRL_TIE, object, nullptr))) return e;
  if (std::uint32_t e = tie(n.t(), ctrl, object)) return e;
  return n.commit();
}

// An SFC element made for a command or status: owned by it and tied to it.
std::uint32_t makeElement(std::uint16_t t, std::uint64_t owner, std::uint16_t kind, std::size_t size,
                          std::uint64_t* made) {
  // Ownership is what tells a made element from one a chart already had: deleteOne compares the
  // owner with the control object and deletes or releases just the former. Creating and tying
  // share one transaction, so no untied element is committed.
  Nested n(t);
  if (n.begun()) return n.begun();
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, static_cast<std::uint32_t>(size), owner, made))) return e;
  if (std::uint32_t e = tie(n.t(), owner, *made)) return e;
  return n.commit();
}

// The filter of a chart object tied to a control object of a kind (sub-kind
// -1: any).
std::int32_t tiedTo(std::uint16_t t, std::uint64_t id, std::uint16_t objectKind, std::uint16_t ctrlKind,
                    std::int32_t subKind) {
  // Goes from the chart object up to its control object and compares both kinds. guardedFilter
  // turns the yes or no into the filter's answer.
  return guardedFilter([&] {
    if (kindOf(id) != objectKind) return false;
    std::uint64_t ctrl = parentOf(t, LK_CTRL_TIE, id);
    if (kindOf(ctrl) != ctrlKind) return false;
    // Without this the sub-kind would be read from variables and messages, whose records have
    // none.
    if (subKind < 0) return true;
    std::int32_t sk = -1;
    if (std::uint32_t e = ctrlSubKindGet(t, ctrl, &sk)) {
      // A filter has no way to return an error code of its own from here, so the failure is noted
      // and the object counts as not selected.
      noteFailure(e);
      return false;
    }
    return sk == subKind;
  });
}

// The filter of a chart object carrying an attribute tie.
std::int32_t attributeTied(std::uint16_t t, std::uint64_t id, std::uint8_t attribute) {
  return guardedFilter([&] {
    std::uint8_t bytes[8] = {};
    std::uint64_t ctrl = 0;
    // The attribute tie is looked up at the chart object itself; 0 as control object means there
    // is none, which is not a failure.
    std::uint32_t e = ctrlAttrTieGet(t, id, attribute, &ctrl, bytes);
    if (e) {
      noteFailure(e);
      return false;
    }
    return ctrl != 0;
  });
}

// take decides on the sub-kind alone, after the object has been found to be a module. It is a
// plain function pointer, so a lambda passed here cannot capture anything.
std::int32_t subKindFilter(std::uint16_t t, std::uint64_t id, bool (*take)(std::int32_t)) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_CTRL_MODULE) return false;
    std::int32_t sk = -1;
    if (std::uint32_t e = ctrlSubKindGet(t, id, &sk)) {
      noteFailure(e);
      return false;
    }
    return take(sk);
  });
}

// Deletes one control object's own parts: its connections (and their twins
// at the far end), its signal connectors, and (removeMade) the SFC elements
// made for it; then the object.
std::uint32_t deleteOne(std::uint16_t t, std::uint64_t id, bool removeMade) {
  namespace cc = rec::ctrl_connection;
  // The ids are collected before anything is deleted, so the loop does not depend on links that
  // change under it.
  std::vector<std::uint64_t> connections;
  if (std::uint32_t e = ctrlConnectionsGet(t, id, &connections)) return e;
  for (std::uint64_t c : connections) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_CTRL_CONNECTION, cc::kSize, &r)) return e;
    std::uint64_t far = cc::farEndId.get(r);
    // The kind of the far end decides what goes with the connection: a signal connector is deleted
    // itself, another control object just loses its record pointing here, and for OK_NONE nothing
    // is left to do.
    std::uint16_t farKind = OK_NONE;
    if (std::uint32_t e = kindGet(far, &farKind)) return e;
    if (farKind == OK_SIGNAL_CONNECTOR) {
      if (std::uint32_t e = eid(tms_ObjectDelete(t, far))) return e;
    } else if (farKind != OK_NONE) {
      if (std::uint32_t e = ctrlConnectionTwinDelete(t, far, id)) return e;
    }
    // The far end is handled first, while this record still tells which object it is.
    if (std::uint32_t e = eid(tms_ObjectDelete(t, c))) return e;
  }
  std::vector<std::uint64_t> tied, untied;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, id, &tied)) return e;
  for (std::uint64_t x : tied) {
    std::uint64_t owner = 0;
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, x, &owner))) return e;
    if (owner != id) {  // a chart object of its own: only untied (the object's delete does it)
      untied.push_back(x);
      continue;
    }
    // An element made for the object is owned by it. Without removeMade it is kept, and its owner
    // is set to 0 so that it no longer belongs to the object about to go.
    std::uint32_t e = removeMade ? eid(tms_ObjectDelete(t, x)) : eid(tms_ObjectOwnerSet(t, x, 0));
    if (e) return e;
  }
  // On each chart object a deleted message was tied to, the first further
  // message takes its place.
  if (kindOf(id) == OK_MESSAGE)
    for (std::uint64_t x : untied) {
      // The tie is removed here, ahead of the object's own delete, because the promoted message
      // needs the place free. With M1 deleted and M2 waiting, the chart object ends up tied to M2.
      if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CTRL_TIE, x, nullptr))) return e;
      if (std::uint32_t e = promoteFurtherMessage(t, x)) return e;
    }
  return eid(tms_ObjectDelete(t, id));
}

// Works from the leaves upwards, so an object is deleted after the children the filter let
// through. The filter is asked about children, not about the object the call starts with.
std::uint32_t deepDelete(std::uint16_t t, std::uint64_t id, TmsFilter filter, bool removeMade) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, id, &children)) return e;
  for (std::uint64_t c : children) {
    std::int32_t a = filter ? filter(t, c) : TMS_FILTER_TAKE;
    // A negative answer is an error code with its sign turned: -5 ends the deletion with error 5.
    // Going through 64 bits keeps the negation defined for the smallest 32-bit value too.
    if (a < 0) return static_cast<std::uint32_t>(-static_cast<std::int64_t>(a));
    // A skipped child is not entered, so nothing below it is deleted by this recursion either.
    if (a == TMS_FILTER_SKIP) continue;
    if (std::uint32_t e = deepDelete(t, c, filter, removeMade)) return e;
  }
  return deleteOne(t, id, removeMade);
}

// Copies one object (its record, a free name below the new parent) and what
// lies below it.
std::uint32_t copyTree(std::uint16_t t, std::uint64_t source, std::uint64_t parent, std::uint64_t owner,
                       TmsFilter filter, std::uint64_t* copy) {
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(source, &kind)) return e;
  std::size_t size = ctrlRecordSize(kind);
  // Ends the copy for anything that is not a control object, before its name field, which would be
  // null, is used.
  if (!size) return RES_WRONG_KIND;
  const void* src = nullptr;
  if (std::uint32_t e = readRec(t, source, kind, size, &src)) return e;
  // The record is copied out first, so the steps below do not depend on a pointer into the store
  // while objects are created and written.
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(src), static_cast<const std::uint8_t*>(src) + size);
  char wanted[65] = {};
  ctrlNameField(kind)->get(bytes.data(), wanted, sizeof wanted);
  std::vector<std::string> taken;
  if (parent)
    if (std::uint32_t e = siblingNames(t, parent, &taken)) return e;
  // A name already present below the new parent gets a number: a copy of P1 next to P1 becomes
  // P11. An empty name turns into CM and a number, whatever the kind.
  std::string name = freeName(taken, wanted, "CM");
  // owner counts just for a copy without a parent; below a parent the parent owns the copy, as in
  // create().
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, static_cast<std::uint32_t>(size), parent ? parent : owner, copy)))
    return e;
  if (parent) {
    std::vector<std::uint64_t> siblings;
    if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, parent, &siblings)) return e;
    std::uint64_t after = siblings.empty() ? 0 : siblings.back();
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CTRL_HIERARCHY, *copy, after, parent, 0))) return e;
  }
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, *copy, kind, size, &r)) return e;
  // The first two bytes keep what the new record has, and the rest comes from the source. Name and
  // module id depend on the new place, so they have to be set after this copy, which would
  // overwrite them.
  std::memcpy(static_cast<std::uint8_t*>(r) + 2, bytes.data() + 2, size - 2);
  ctrlNameField(kind)->set(r, name.c_str());
  // The source's module id would point at the old module, so it is replaced by the new parent or,
  // below a variable, by 0.
  if (kind == OK_CTRL_VARIABLE) cv::moduleId.set(r, kindOf(parent) == OK_CTRL_MODULE ? parent : 0);
  // Recorded as soon as the object exists, parent before children. reconnect() works through these
  // entries once the tree is complete.
  g_copyLinks.emplace_back(source, *copy);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, source, &children)) return e;
  for (std::uint64_t c : children) {
    // The filter can leave out a child with all that lies below it, or end the copy with a
    // negative answer, as in deepDelete. It is not asked about the source itself.
    std::int32_t a = filter ? filter(t, c) : TMS_FILTER_TAKE;
    if (a < 0) return static_cast<std::uint32_t>(-static_cast<std::int64_t>(a));
    if (a == TMS_FILTER_SKIP) continue;
    std::uint64_t child = 0;
    if (std::uint32_t e = copyTree(t, c, *copy, 0, filter, &child)) return e;
  }
  return 0;
}

// Searches from a given entry on, so a caller can keep to the current run. The first match wins:
// from 0, an original copied twice yields the older copy.
std::uint64_t copyOf(std::uint64_t original, std::size_t from) {
  for (std::size_t i = from; i < g_copyLinks.size(); ++i)
    if (g_copyLinks[i].first == original) return g_copyLinks[i].second;
  return 0;
}

// Makes again, between the copies, the connections of the originals whose
// far end was copied too, and their references.
std::uint32_t reconnect(std::uint16_t t, std::size_t from) {
  namespace cc = rec::ctrl_connection;
  // Each original's own records are made again at its copy. If A and B are connected and both
  // copied, A's record gives A' to B' and B's gives B' to A', so no counterpart has to be made
  // here.
  std::size_t end = g_copyLinks.size();
  for (std::size_t i = from; i < end; ++i) {
    auto [original, copy] = g_copyLinks[i];
    // The links are read one by one instead of through ctrlConnectionsGet, because the copy's
    // connection has to go under the same link as the original's.
    for (std::uint16_t link :
         {static_cast<std::uint16_t>(LK_CONNECTION), static_cast<std::uint16_t>(LK_GLOBAL_VAR_CONNECTION)}) {
      std::vector<std::uint64_t> children;
      if (std::uint32_t e = childrenGet(t, link, original, &children)) return e;
      for (std::uint64_t c : children) {
        if (kindOf(c) != OK_CTRL_CONNECTION) continue;
        const void* r = nullptr;
        if (std::uint32_t e = readRec(t, c, OK_CTRL_CONNECTION, cc::kSize, &r)) return e;
        std::int32_t kind = cc::connectKind.get(r);
        std::uint64_t far = cc::farEndId.get(r);
        char text[2049] = {};
        cc::text.get(r, text, sizeof text);
        // A text connection has no far end to translate and is taken over with its text.
        if (far == 0) {
          if (std::uint32_t e = ctrlConnectionMake(t, copy, link, kind, 0, text, nullptr)) return e;
        } else if (std::uint64_t farCopy = copyOf(far, from)) {
          if (std::uint32_t e = ctrlConnectionMake(t, copy, link, kind, farCopy, text, nullptr)) return e;
        }
      }
    }
  }
  return 0;
}

}  // namespace

// Looks up which control object an attribute of a chart object is tied to. A missing entry gives 0
// and success, so callers test ctrl, not the error.
std::uint32_t ctrlAttrTieGet(std::uint16_t t, std::uint64_t object, std::uint8_t attribute, std::uint64_t* ctrl,
                             void* scratch) {
  *ctrl = 0;
  // The key is one digit, so attribute 3 becomes "3". This holds for 0 to 9; srv_CtrlEleAttrUpdate
  // lets 1 to 4 through.
  char key[2] = {static_cast<char>('0' + attribute), '\0'};
  std::uint8_t data[TMS_KEY_DATA];
  (void)scratch;
  std::uint64_t r = tms_KeyFind(t, object, KK_CTRL_ATTR_TIE, key, data, ctrl);
  if (eid(r) && isNone(eid(r))) {
    *ctrl = 0;
    return 0;
  }
  return eid(r);
}

// Replaces the tie of one attribute: the present entry is deleted, then the new one set. With ctrl
// = 0 it stops after the deletion, which is how a tie is removed.
std::uint32_t ctrlAttrTieSet(std::uint16_t t, std::uint64_t object, std::uint8_t attribute, std::uint64_t ctrl) {
  char key[2] = {static_cast<char>('0' + attribute), '\0'};
  std::uint64_t current = 0;
  std::uint8_t scratch[8];
  if (std::uint32_t e = ctrlAttrTieGet(t, object, attribute, &current, scratch)) return e;
  if (current)
    if (std::uint32_t e = eid(tms_KeyDelete(t, object, KK_CTRL_ATTR_TIE, key, current))) return e;
  if (!ctrl) return 0;
  return eid(tms_KeySet(t, object, KK_CTRL_ATTR_TIE, key, ctrl));
}

// Deletes the first record at one end that points to farEnd. Finding none is a success, so a
// connection that lost one half can still be removed from the other side.
std::uint32_t ctrlConnectionTwinDelete(std::uint16_t t, std::uint64_t at, std::uint64_t farEnd) {
  namespace cc = rec::ctrl_connection;
  std::vector<std::uint64_t> connections;
  if (std::uint32_t e = ctrlConnectionsGet(t, at, &connections)) return e;
  for (std::uint64_t c : connections) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_CTRL_CONNECTION, cc::kSize, &r)) return e;
    if (cc::farEndId.get(r) == farEnd) return eid(tms_ObjectDelete(t, c));
  }
  return 0;
}

namespace cm = talvex::rec::ctrl_module;
namespace cv = talvex::rec::ctrl_variable;

extern "C" {

// This and the four functions after it differ in the sub-kind alone. name may be null; otherwise
// it also receives the final name.
uint64_t srv_CtrlModuleCreateV802(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t,
                                  int32_t) {
  MORRIN_INJECT("srv_CtrlModuleCreateV802", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_MODULE, CMS_CTRL_MODULE, name, 0, id);
}
uint64_t srv_EquipModuleCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t,
                               int32_t) {
  MORRIN_INJECT("srv_EquipModuleCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_MODULE, CMS_EQUIP_MODULE, name, 0, id);
}
uint64_t srv_CommandCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t, int32_t) {
  MORRIN_INJECT("srv_CommandCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_MODULE, CMS_COMMAND, name, 0, id);
}
uint64_t srv_StatusCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t, int32_t) {
  MORRIN_INJECT("srv_StatusCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_MODULE, CMS_STATUS, name, 0, id);
}
uint64_t srv_EquipPhaseCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t,
                              int32_t) {
  MORRIN_INJECT("srv_EquipPhaseCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_MODULE, CMS_EQUIP_PHASE, name, 0, id);
}
// The one creating function that passes a direction; it is stored in the record as one byte.
uint64_t srv_CtrlVariableCreateV802(uint16_t t, uint64_t parent, uint64_t cpu, int32_t direction, char* name,
                                    uint64_t* id, int32_t) {
  MORRIN_INJECT("srv_CtrlVariableCreateV802", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, cpu, OK_CTRL_VARIABLE, 0, name, direction, id);
}
// There is no CPU argument, and create() gets 0 for it. A message therefore needs an existing
// control object or a CPU as parent.
uint64_t srv_MessageCreate(uint16_t t, uint64_t parent, char* name, uint64_t* id) {
  MORRIN_INJECT("srv_MessageCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, 0, OK_MESSAGE, 0, name, 0, id);
}
// An assignment takes no name from the caller, so create() makes one from ASSIGN and a number, and
// the caller learns just the id.
uint64_t srv_CtrlModuleAssignmentCreate(uint16_t t, uint64_t parent, uint64_t* id, int32_t) {
  MORRIN_INJECT("srv_CtrlModuleAssignmentCreate", F_CTRL_OBJECTS_CREATE);
  return createAnswer(t, parent, 0, OK_CTRL_MODULE_ASSIGNMENT, 0, nullptr, 0, id);
}

// Tells whether the parent lies too deep; the number of levels itself is not returned. A parent at
// exactly SRV_CTRL_MAX_LEVELS still passes.
uint64_t srv_CtrlLevelCount(uint16_t t, uint16_t kind, uint64_t reserved, uint64_t parent) {
  MORRIN_INJECT("srv_CtrlLevelCount", F_LEVELS);
  (void)kind;
  (void)reserved;
  int levels = 0;
  if (std::uint32_t e = levelsOf(t, parent, &levels)) return answer(e, F_LEVELS);
  return levels > SRV_CTRL_MAX_LEVELS ? answer(SRV_CTRL_TOO_DEEP, F_LEVELS) : 0;
}

uint64_t srv_CtrlModuleTechBlockTypeGet(uint16_t t, uint64_t module, char* name) {
  MORRIN_INJECT("srv_CtrlModuleTechBlockTypeGet", F_TECH_GET);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_TECH_GET);
  // The buffer must hold 25 bytes and is cleared first, so it is an empty string when the read
  // fails.
  std::memset(name, 0, 25);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, module, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_TECH_GET);
  cm::techBlockType.get(r, name, 25);
  return 0;
}

uint64_t srv_CtrlModuleTechBlockTypeSet(uint16_t t, uint64_t module, const char* name) {
  MORRIN_INJECT("srv_CtrlModuleTechBlockTypeSet", F_TECH_SET);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_TECH_SET);
  std::string text(name, strnlen(name, 25));
  // A name too long for the field is refused instead of being cut, and the record is not opened
  // for writing in that case.
  if (text.size() > cm::techBlockType.width) return answer(RES_INVALID_VALUE, F_TECH_SET);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, module, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_TECH_SET);
  cm::techBlockType.set(r, text.c_str());
  return 0;
}

uint64_t srv_CtrlModuleVarianteGet(uint16_t t, uint64_t module, int32_t* variant) {
  MORRIN_INJECT("srv_CtrlModuleVarianteGet", F_VARIANT);
  if (!variant) return answer(TMS_BAD_ARGUMENT, F_VARIANT);
  *variant = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, module, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_VARIANT);
  // A module without a variant gives an error of its own, because 0 can also be the number of a
  // variant.
  if (!cm::hasVariant.get(r)) return answer(SRV_CTRL_NO_VARIANT, F_VARIANT);
  *variant = cm::variant.get(r);
  return 0;
}

// Just the value 1 in the record counts as yes; the result is 0 or 1.
uint64_t srv_HasOwnType(uint16_t t, uint64_t object, int32_t* yes) {
  MORRIN_INJECT("srv_HasOwnType", F_OWN_TYPE);
  if (!yes) return answer(TMS_BAD_ARGUMENT, F_OWN_TYPE);
  *yes = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, object, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_OWN_TYPE);
  *yes = cm::ownType.get(r) == 1;
  return 0;
}

// Looks at direct children and stops at the first whose sub-kind is CMS_CTRL_MODULE. Other
// sub-kinds, such as equipment modules or commands, do not count, nor do modules further down.
uint64_t srv_HasSubCtrlModule(uint16_t t, uint64_t object, int32_t* yes) {
  MORRIN_INJECT("srv_HasSubCtrlModule", F_SUB_MODULE);
  if (!yes) return answer(TMS_BAD_ARGUMENT, F_SUB_MODULE);
  *yes = 0;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, object, &children)) return answer(e, F_SUB_MODULE);
  for (std::uint64_t c : children) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(c, &k)) return answer(e, F_SUB_MODULE);
    if (k != OK_CTRL_MODULE) continue;
    std::int32_t sk = -1;
    if (std::uint32_t e = ctrlSubKindGet(t, c, &sk)) return answer(e, F_SUB_MODULE);
    if (sk == CMS_CTRL_MODULE) {
      *yes = 1;
      break;
    }
  }
  return 0;
}

// Gives three flags. A module with a parent has notRoot = 1 and rootInfo = 0; a root outside a
// library has 0 and 1; a root in a library has 0 in both and inLibrary = 1.
uint64_t srv_CtrlModuleIsRootObject(uint16_t t, uint64_t module, int32_t* notRoot, int32_t* rootInfo,
                                    int32_t* inLibrary) {
  MORRIN_INJECT("srv_CtrlModuleIsRootObject", F_IS_ROOT);
  if (!notRoot || !rootInfo || !inLibrary) return answer(TMS_BAD_ARGUMENT, F_IS_ROOT);
  *notRoot = *rootInfo = *inLibrary = 0;
  const void* r = nullptr;
  // The content is not used; the read makes the call fail for an object that cannot be read as a
  // module.
  if (std::uint32_t e = readRec(t, module, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_IS_ROOT);
  std::uint64_t parent = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, module, &parent)) return answer(e, F_IS_ROOT);
  std::int32_t library = 0;
  if (std::uint64_t e = srv_IsLibraryObject(t, module, &library); eid(e)) return e;
  *notRoot = parent ? 1 : 0;
  *inLibrary = library ? 1 : 0;
  *rootInfo = !parent && !library ? 1 : 0;
  return 0;
}

uint64_t srv_CtrlEleUpdate(uint16_t t, uint64_t ctrl, uint64_t chartObject, int32_t mode, int32_t reserved) {
  MORRIN_INJECT("srv_CtrlEleUpdate", F_UPDATE);
  std::uint16_t objectKind = OK_NONE;
  if (std::uint32_t e = kindGet(chartObject, &objectKind)) return answer(e, F_UPDATE);
  // Operands are handed on before the mode is checked, so the called function gets mode and
  // reserved as they came and answers for itself.
  if (objectKind == OK_PRIM_EXPR) return morrin_CtrlEleOperandBind(t, ctrl, chartObject, mode, reserved);
  if (mode < 0 || mode > 2) return answer(RES_INVALID_VALUE, F_UPDATE);
  return answer(update(t, ctrl, chartObject, mode), F_UPDATE);
}

// Ties one attribute of a chart object to a control object. Mode 0 unties, and any other mode
// ties.
uint64_t srv_CtrlEleAttrUpdate(uint16_t t, uint8_t attribute, uint64_t ctrl, uint64_t chartObject, int32_t mode) {
  MORRIN_INJECT("srv_CtrlEleAttrUpdate", F_CTRL_OBJECTS_ATTR_UPDATE);
  if (attribute < 1 || attribute > 4) return answer(RES_INVALID_VALUE, F_CTRL_OBJECTS_ATTR_UPDATE);
  std::uint16_t ctrlKind = OK_NONE;
  if (std::uint32_t e = kindGet(ctrl, &ctrlKind)) return answer(e, F_CTRL_OBJECTS_ATTR_UPDATE);
  if (!ctrlRecordSize(ctrlKind)) return answer(SRV_CTRL_TIE_REFUSED, F_CTRL_OBJECTS_ATTR_UPDATE);
  std::uint64_t tiedTo = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_TIE, chartObject, &tiedTo)) return answer(e, F_CTRL_OBJECTS_ATTR_UPDATE);
  // An attribute can be tied only when the chart object as a whole is tied to some control object,
  // which need not be the one given here. This is asked for when untying too.
  if (!tiedTo) return answer(SRV_CTRL_TIE_REFUSED, F_CTRL_OBJECTS_ATTR_UPDATE);
  std::uint64_t current = 0;
  std::uint8_t scratch[8] = {};
  if (std::uint32_t e = ctrlAttrTieGet(t, chartObject, attribute, &current, scratch))
    return answer(e, F_CTRL_OBJECTS_ATTR_UPDATE);
  if (mode == 0) {
    // A tie to a different control object is left as it is, and the call succeeds.
    if (current != ctrl) return 0;
    return answer(ctrlAttrTieSet(t, chartObject, attribute, 0), F_CTRL_OBJECTS_ATTR_UPDATE);
  }
  // An attribute tied elsewhere is not taken over; the caller has to untie it first. Tying to the
  // same object again just writes the entry anew.
  if (current && current != ctrl) return answer(SRV_CTRL_ALREADY_TIED, F_CTRL_OBJECTS_ATTR_UPDATE);
  return answer(ctrlAttrTieSet(t, chartObject, attribute, ctrl), F_CTRL_OBJECTS_ATTR_UPDATE);
}

// Decides by the kind of the object alone: parameters, charts, blocks, JIX bodies, steps and
// transitions are selected. No connection is read.
uint64_t srv_FilterWithGlobVarConnectedVars(uint16_t t, uint64_t object, int32_t* selected) {
  MORRIN_INJECT("srv_FilterWithGlobVarConnectedVars", F_GLOB_VAR);
  (void)t;
  if (!selected) return answer(TMS_BAD_ARGUMENT, F_GLOB_VAR);
  *selected = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return answer(e, F_GLOB_VAR);
  *selected = k == OK_PARA || k == OK_CHART || k == OK_BLOCK || k == OK_JIX_BODY || k == OK_STEP ||
              k == OK_TRANSITION;
  return 0;
}

uint64_t srv_IsSignal(uint16_t t, uint64_t para, char* name, int32_t* isSignal) {
  MORRIN_INJECT("srv_IsSignal", F_IS_SIGNAL);
  if (!name || !isSignal) return answer(TMS_BAD_ARGUMENT, F_IS_SIGNAL);
  std::memset(name, 0, 25);
  *isSignal = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(para, &k)) return answer(e, F_IS_SIGNAL);
  if (k != OK_PARA) return answer(RES_NOT_SUPPORTED, F_IS_SIGNAL);
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, talvex::rec::para::kSize, &p)) return answer(e, F_IS_SIGNAL);
  const void* pt = nullptr;
  if (std::uint32_t e = readRec(t, talvex::rec::para::paraTypeId.get(p), OK_PARA_TYPE, talvex::rec::para_type::kSize,
                                &pt))
    return answer(e, F_IS_SIGNAL);
  *isSignal = talvex::rec::para_type::direction.get(pt) == 2 ? 1 : 0;
  return 0;
}

// Only a command gets a step, as only a status gets a transition below. The step is owned by the
// command, so a deep delete with removeMade takes it along.
uint64_t srv_StepCreateAndAssign(uint16_t t, uint64_t command, uint64_t* step) {
  MORRIN_INJECT("srv_StepCreateAndAssign", F_STEP);
  if (!step) return answer(TMS_BAD_ARGUMENT, F_STEP);
  *step = 0;
  std::int32_t sk = -1;
  if (std::uint32_t e = ctrlSubKindGet(t, command, &sk)) return answer(e, F_STEP);
  if (sk != CMS_COMMAND) return answer(RES_WRONG_KIND, F_STEP);
  return answer(makeElement(t, command, OK_STEP, talvex::rec::step::kSize, step), F_STEP);
}

// The counterpart for a status: the transition is owned by it and tied to it, which
// srv_SelectAssignedTransitionsAndStatus then finds.
uint64_t srv_TransitionCreateAndAssign(uint16_t t, uint64_t status, uint64_t* transition) {
  MORRIN_INJECT("srv_TransitionCreateAndAssign", F_TRANSITION);
  if (!transition) return answer(TMS_BAD_ARGUMENT, F_TRANSITION);
  *transition = 0;
  std::int32_t sk = -1;
  if (std::uint32_t e = ctrlSubKindGet(t, status, &sk)) return answer(e, F_TRANSITION);
  if (sk != CMS_STATUS) return answer(RES_WRONG_KIND, F_TRANSITION);
  return answer(makeElement(t, status, OK_TRANSITION, talvex::rec::transition::kSize, transition), F_TRANSITION);
}

uint64_t srv_StatusOUTCtrlVariableCreate(uint16_t t, uint64_t status) {
  MORRIN_INJECT("srv_StatusOUTCtrlVariableCreate", F_OUT_VAR);
  std::int32_t sk = -1;
  if (std::uint32_t e = ctrlSubKindGet(t, status, &sk)) return answer(e, F_OUT_VAR);
  if (sk != CMS_STATUS) return answer(RES_WRONG_KIND, F_OUT_VAR);
  // create() writes the final name back over the full buffer size, so a plain literal would not
  // do. If the status already has a child OUT, the new variable is called OUT1; the id is not
  // handed out.
  char name[SRV_CTRL_NAME_BUFFER] = "OUT";
  std::uint64_t id = 0;
  return answer(create(t, status, 0, OK_CTRL_VARIABLE, 0, name, 2, &id), F_OUT_VAR);
}

int32_t srv_SelectEquipPhase(uint16_t t, uint64_t id) {
  return subKindFilter(t, id, [](std::int32_t sk) { return sk == CMS_EQUIP_PHASE; });
}
int32_t srv_SelectCommandOrStatus(uint16_t t, uint64_t id) {
  return subKindFilter(t, id, [](std::int32_t sk) { return sk == CMS_COMMAND || sk == CMS_STATUS; });
}
// Selects variables whose record has the value 1 in formalParam; where they lie in the hierarchy
// plays no part.
int32_t srv_SelectFormalParas(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_CTRL_VARIABLE) return false;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_CTRL_VARIABLE, cv::kSize, &r)) {
      noteFailure(e);
      return false;
    }
    return cv::formalParam.get(r) == 1;
  });
}
// Selects variables directly below an equipment phase. A variable below another variable has no
// module as parent and is not taken.
int32_t srv_SelectEPHParameter(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_CTRL_VARIABLE) return false;
    std::uint64_t parent = parentOf(t, LK_CTRL_HIERARCHY, id);
    if (kindOf(parent) != OK_CTRL_MODULE) return false;
    std::int32_t sk = -1;
    if (std::uint32_t e = ctrlSubKindGet(t, parent, &sk)) {
      noteFailure(e);
      return false;
    }
    return sk == CMS_EQUIP_PHASE;
  });
}

// -1 leaves out the sub-kind test, which applies to modules alone; the filters for commands and
// status below give a sub-kind.
int32_t srv_SelectAssignedParasAndCtrlVariables(uint16_t t, uint64_t id) {
  return tiedTo(t, id, OK_PARA, OK_CTRL_VARIABLE, -1);
}
int32_t srv_SelectAssignedParasAndMessages(uint16_t t, uint64_t id) { return tiedTo(t, id, OK_PARA, OK_MESSAGE, -1); }
int32_t srv_SelectAssignedStepsAndCommands(uint16_t t, uint64_t id) {
  return tiedTo(t, id, OK_STEP, OK_CTRL_MODULE, CMS_COMMAND);
}
int32_t srv_SelectAssignedTransitionsAndStatus(uint16_t t, uint64_t id) {
  return tiedTo(t, id, OK_TRANSITION, OK_CTRL_MODULE, CMS_STATUS);
}
// The numbers 1 to 4 in these four filters are the attribute numbers srv_CtrlEleAttrUpdate stores
// ties under, so both have to stay in step.
int32_t srv_SelectLinkedAttributName(uint16_t t, uint64_t id) { return attributeTied(t, id, 1); }
int32_t srv_SelectLinkedAttributFKZ(uint16_t t, uint64_t id) { return attributeTied(t, id, 2); }
int32_t srv_SelectLinkedAttributComment(uint16_t t, uint64_t id) { return attributeTied(t, id, 3); }
int32_t srv_SelectLinkedAttributIcon(uint16_t t, uint64_t id) { return attributeTied(t, id, 4); }

// Deletes a control object with what lies below it in one nested transaction. Without a filter all
// children are taken; with removeMade = 0 steps and transitions made for commands and status are
// kept.
uint64_t srv_CtrlEleDeepDelete(uint16_t t, uint64_t id, TmsFilter filter, int32_t removeMade) {
  MORRIN_INJECT("srv_CtrlEleDeepDelete", F_CTRL_OBJECTS_DEEP_DELETE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return answer(e, F_CTRL_OBJECTS_DEEP_DELETE);
  // An id without an object gives RES_NOT_FOUND, an object that is not a control object
  // RES_WRONG_KIND.
  if (!ctrlRecordSize(k)) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_CTRL_OBJECTS_DEEP_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_CTRL_OBJECTS_DEEP_DELETE);
  if (std::uint32_t e = deepDelete(n.t(), id, filter, removeMade != 0)) return answer(e, F_CTRL_OBJECTS_DEEP_DELETE);
  return answer(n.commit(), F_CTRL_OBJECTS_DEEP_DELETE);
}

// Copies a control object with its subtree to a chart, a module or a variable, then restores the
// connections among the copies. The checks all run before the transaction begins.
uint64_t srv_IsaCtrlCopyAndConnect(uint16_t t, uint64_t source, TmsFilter filter, uint64_t target,
                                   const void* request, uint64_t* copy) {
  MORRIN_INJECT("srv_IsaCtrlCopyAndConnect", F_CTRL_OBJECTS_COPY);
  if (!request || !copy) return answer(TMS_BAD_ARGUMENT, F_CTRL_OBJECTS_COPY);
  *copy = 0;
  std::uint16_t sourceKind = OK_NONE, targetKind = OK_NONE;
  if (std::uint32_t e = kindGet(source, &sourceKind)) return answer(e, F_CTRL_OBJECTS_COPY);
  if (std::uint32_t e = kindGet(target, &targetKind)) return answer(e, F_CTRL_OBJECTS_COPY);
  if (!ctrlRecordSize(sourceKind)) return answer(RES_WRONG_KIND, F_CTRL_OBJECTS_COPY);
  std::uint64_t parent = 0, owner = 0;
  switch (targetKind) {
    case OK_CHART:
      if (sourceKind != OK_CTRL_MODULE) return answer(SRV_CTRL_COPY_REFUSED, F_CTRL_OBJECTS_COPY);
      // A copy for a chart has no control parent: it becomes a root owned by the chart's CPU, so a
      // chart without one is refused.
      if (std::uint32_t e = cpuGet(t, target, &owner)) return answer(e, F_CTRL_OBJECTS_COPY);
      if (!owner) return answer(SRV_CTRL_COPY_REFUSED, F_CTRL_OBJECTS_COPY);
      break;
    case OK_CTRL_MODULE: parent = target; break;
    case OK_CTRL_VARIABLE:
      if (sourceKind != OK_CTRL_VARIABLE) return answer(SRV_CTRL_COPY_REFUSED, F_CTRL_OBJECTS_COPY);
      parent = target;
      break;
    default:
      return answer(SRV_CTRL_COPY_REFUSED, F_CTRL_OBJECTS_COPY);
  }
  int levels = 0;
  if (std::uint32_t e = levelsOf(t, target, &levels)) return answer(e, F_CTRL_OBJECTS_COPY);
  // The same limit as in srv_CtrlLevelCount: a target at exactly SRV_CTRL_MAX_LEVELS passes, one
  // level more is refused. A chart counts 0 levels.
  if (levels >= SRV_CTRL_MAX_LEVELS + 1) return answer(SRV_CTRL_TOO_DEEP, F_CTRL_OBJECTS_COPY);
  // A source may not be copied below itself.
  for (std::uint64_t at = target; at; at = parentOf(t, LK_CTRL_HIERARCHY, at))
    if (at == source) return answer(SRV_CTRL_COPY_REFUSED, F_CTRL_OBJECTS_COPY);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_CTRL_OBJECTS_COPY);
  // Links of earlier copies stay in the list until ctrlCopyLinksReset. This mark separates the
  // current run from them, for reconnect() and for taking back its entries on failure.
  std::size_t from = g_copyLinks.size();
  std::uint64_t made = 0;
  std::uint32_t e = copyTree(n.t(), source, parent, owner, filter, &made);
  // Waits for the whole tree, since a connection may lead to an object that is copied later than
  // the one it starts from.
  if (!e) e = reconnect(n.t(), from);
  if (!e && targetKind == OK_CHART) {
    std::uint64_t tiedTo = 0;
    e = parentGet(n.t(), LK_CTRL_TIE, target, &tiedTo);
    // The copy is tied to the chart only if the chart has no control object yet; an existing tie
    // stays and the copy is made without one.
    if (!e && !tiedTo) e = tie(n.t(), made, target);
  }
  if (!e) e = n.commit();
  if (e) {
    // The links of a failed run are dropped, so srv_CtrlCopyLinkGet does not offer copies that
    // were not committed.
    g_copyLinks.resize(from);
    return answer(e, F_CTRL_OBJECTS_COPY);
  }
  *copy = made;
  return 0;
}

// Tells which copy an original got; 0 with success means that none is recorded. It searches from
// the start of the list, so copies of earlier runs are found as well.
uint64_t srv_CtrlCopyLinkGet(uint16_t t, uint64_t original, uint64_t* copy) {
  MORRIN_INJECT("srv_CtrlCopyLinkGet", F_CTRL_OBJECTS_COPY_LINK);
  (void)t;
  if (!copy) return answer(TMS_BAD_ARGUMENT, F_CTRL_OBJECTS_COPY_LINK);
  *copy = copyOf(original, 0);
  if (*copy && kindOf(*copy) == OK_NONE) *copy = 0;  // the copy was undone since
  return 0;
}

}  // extern "C"

// Forgets the control copies' links (srv_ObjectCopyLinkReset, sfc_copy.cpp).
void ctrlCopyLinksReset() { g_copyLinks.clear(); }

}  // namespace talvex::morrin
