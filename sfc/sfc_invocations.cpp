// Function invocations of the newest generation's logic: the copy of a
// function type that a subroutine operand (or the pin feeding a nested call)
// calls, and the pins of that copy with the operands that feed them. Each node
// is laid over what is stored: a copy is kept, renamed or copied anew from its
// function type; a pin is kept, brought into line, moved to its place or
// copied from the type's pin of that name.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/names.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/core/stamps.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>

#include "gl_error.h"
#include "sfc_functions.h"
#include "sfc_tree_write.h"

namespace talvex::sfc::invocations {
namespace {

namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;

constexpr std::int32_t kModuleWrite = 0x704AB, kModuleFind = 0x704AC;
constexpr std::int32_t kVariableWrite = 0x704AD, kVariableFind = 0x704AE;

// Names are compared over at most 64 characters.
constexpr std::size_t kNameWidth = 64;

// The kinds of element that may own a function copy. A control variable among them means a nested
// call, whose copy serves that pin; the other two mean the subroutine's own copy.
bool operandParent(std::uint16_t kind) {
  return kind == OK_ASSIGNMENT_STATEMENT || kind == OK_COMPARISON || kind == OK_CTRL_VARIABLE;
}

// Returns 0 with the record readable, or a recorded failure carrying the step number at. The kind
// and size checks protect the field accessors, which would otherwise read a foreign or short
// record.
std::uint64_t readOrRefuse(const Recorder& f, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                         const void** record, std::uint16_t at) {
  if (std::uint64_t r = tms_ObjectRead(t, id, record); failed(r)) return f.callee(r, at);
  if (kindOf(id) != kind || !recordHolds(id, size)) return f.fail(RES_INVALID_VALUE, at);
  return 0;
}
// The counterpart for changing a record. Callers here open one only when they are about to set a
// field.
std::uint64_t openRecord(const Recorder& f, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                         void** record, std::uint16_t at) {
  if (std::uint64_t r = tms_ObjectWrite(t, id, record); failed(r)) return f.callee(r, at);
  if (kindOf(id) != kind || !recordHolds(id, size)) return f.fail(RES_INVALID_VALUE, at);
  return 0;
}

// A stored or given name as a zero-ended text of at most 64 characters.
struct Name {
  char text[kNameWidth + 1] = {};
  Name() = default;
  // At most 64 characters are copied into 65 zeroed bytes, so the text always ends. A longer name
  // is cut, and two names differing only after the 64th character compare equal. The pointer must
  // not be null.
  explicit Name(const char* from) { std::memcpy(text, from, strnlen(from, kNameWidth)); }
  bool operator==(const Name& o) const { return std::strcmp(text, o.text) == 0; }
  bool operator!=(const Name& o) const { return !(*this == o); }
  bool empty() const { return text[0] == 0; }
};
Name moduleName(const void* r) {
  Name n;
  cm::name.get(r, n.text, sizeof n.text);
  return n;
}
// The name of the function type stored in the copy. It decides whether an existing copy can be
// kept, and later which type its missing pins are copied from.
Name moduleTypeName(const void* r) {
  Name n;
  cm::functionTypeName.get(r, n.text, sizeof n.text);
  return n;
}
std::uint64_t variableName(const Recorder& f, std::uint16_t t, std::uint64_t id, Name* name, std::uint16_t at) {
  const void* r = nullptr;
  if (std::uint64_t w = readOrRefuse(f, t, id, OK_CTRL_VARIABLE, cv::kSize, &r, at)) return w;
  *name = Name();
  cv::name.get(r, name->text, sizeof name->text);
  return 0;
}

// The control module of a function type, by its name, from the catalogue of
// the container's CPU; 0 when the catalogue does not know it.
std::uint64_t functionTypeModule(std::uint16_t t, std::uint64_t container, const Name& type) {
  // The look-up's own result is ignored, since every failure shows as module 0. The type is also
  // passed as the related name, but that id is not used. The look-up may refill the shared table.
  std::uint64_t module = 0, related = 0;
  char operatorText[11] = {};
  std::int32_t integer = 0, found = 0;
  functionTypeInfoGet(t, container, type.text, type.text, &module, operatorText, &integer, &related, &found);
  return module;
}

}  // namespace
}  // namespace talvex::sfc::invocations

namespace talvex::sfc {

std::uint64_t sfc_CtrlModuleCopyFind(std::uint16_t t, std::uint64_t subroutine, std::uint64_t parent,
                                     std::uint64_t* copy, std::uint64_t* last) {
  using namespace invocations;
  const Recorder f(kModuleFind);
  *copy = 0;
  *last = 0;
  if (kindOf(subroutine) != OK_CTRL_MODULE || !operandParent(kindOf(parent))) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  std::uint8_t cursor[16] = {};
  // In this branch last stays 0, which makes the writer put a new copy directly after the
  // subroutine itself.
  if (kindOf(parent) != OK_CTRL_VARIABLE) {
    // The copy the subroutine calls: its child that serves no pin.
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(t, MODE_FIRST, LK_CTRL_HIERARCHY, subroutine,
                                               srv_SelectCtrlModuleWhichIsAssignedToSubRoutine, cursor, &child);
    // No copy yet is a normal answer: success with copy 0, which tells the writer to make one.
    if (errorId(r) == TMS_LINK_NONE) return f.ok();
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return f.callee(r, 6);
    if (kindOf(child) != OK_CTRL_MODULE) return f.fail(RES_INVALID_VALUE, 5);
    *copy = child;
    return f.ok();
  }
  // A nested copy: the one made for the pin; the last child is where a new
  // one goes.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_CTRL_HIERARCHY, subroutine, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (failed(r) && e != TMS_LINK_LAST) return f.callee(r, 12);
    // Every child of the subroutine is expected to be a control module, so anything else is
    // refused and not skipped.
    if (kindOf(child) != OK_CTRL_MODULE) return f.fail(RES_INVALID_VALUE, 11);
    const void* m = nullptr;
    if (std::uint64_t w = readOrRefuse(f, t, child, OK_CTRL_MODULE, cm::kSize, &m, 10)) return w;
    // A copy belongs to the pin whose id it stores. The writer supplies that id when it makes the
    // copy.
    if (!*copy && cm::nestedCopyVar.get(m) == parent) *copy = child;
    if (e == TMS_LINK_LAST) {
      *last = child;
      break;
    }
  }
  return f.ok();
}

std::uint64_t sfc_CtrlModuleCopyWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c,
                                          std::uint64_t* out, std::int32_t* changed) {
  using namespace invocations;
  const Recorder f(kModuleWrite);
  *out = 0;
  *changed = 0;
  if (!operandParent(kindOf(c.parent))) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  const LEleModuleCopyV8_2& p = node->u.module;
  // Texts without an end mark inside their field are refused before anything is looked up or
  // changed, so the names below are never cut.
  if (!textEnds(p.name, kNameWidth + 1) || !textEnds(p.typeName, sizeof p.typeName))
    return f.fail(RES_INVALID_VALUE, 30);
  const Name wantedName(p.name), wantedType(p.typeName);
  SubroutineStatics& s = subroutineStatics();
  // The side chosen by the node becomes the current subroutine in the shared statics. Its left and
  // right entries must therefore already be set when this runs.
  s.current = p.side ? s.left : s.right;
  std::uint64_t copy = 0, last = 0;
  if (std::uint64_t r = sfc_CtrlModuleCopyFind(t, s.current, c.parent, &copy, &last); failed(r))
    return f.callee(r, 10);
  // Means that a stored copy was found and its name dealt with, even when no rename was needed. It
  // is what keeps the naming step near the end for new copies only.
  bool renamed = false;
  if (copy) {
    const void* m = nullptr;
    if (std::uint64_t w = readOrRefuse(f, t, copy, OK_CTRL_MODULE, cm::kSize, &m, 11)) return w;
    const Name storedName = moduleName(m);
    // The type is compared before the name, since renaming cannot turn one function into another.
    // If ADD is stored and MUL is wanted, the ADD copy is deleted and a new one made below.
    if (moduleTypeName(m) != wantedType) {
      // Another function: the copy goes with everything below it.
      if (std::uint64_t r = srv_LEleDeepDelete(t, copy); failed(r)) return f.callee(r, 15);
      copy = 0;
      *changed = 1;
    } else if (!wantedName.empty() && storedName != wantedName) {
      if (std::uint64_t r = srv_ObjectRename(t, wantedName.text, copy, 0, 0, 1); failed(r)) return f.callee(r, 12);
      *changed = 1;
    }
    renamed = true;
  }
  if (!copy) {
    const std::uint64_t type = functionTypeModule(t, c.container, wantedType);
    // Without a module for the type there is nothing to copy from. This covers unknown names as
    // well as functions the CPU's library lacks.
    if (!type) return f.fail(RES_DB_INCONSISTENT, 23);
    // A nested copy names the pin it serves, so that the next write finds it.
    std::uint8_t options[SRV_COPY_OPTIONS_SIZE] = {};
    const bool nested = kindOf(c.parent) == OK_CTRL_VARIABLE;
    // The pin's id occupies the first bytes of the options and the rest stay zero. For a copy that
    // is not nested, all of them are zero.
    if (nested) std::memcpy(options, &c.parent, sizeof c.parent);
    if (std::uint64_t r = srv_CtrlModuleCopy(t, type, s.current, last ? last : s.current, options, &copy); failed(r))
      return f.callee(r, 21);
    // Links the pin to its copy. This can only follow the copying, which supplies the new id.
    if (nested)
      if (std::uint64_t r = tms_InverseLinkSet(t, ILK_CTRL_OBJECT, c.parent, copy); failed(r)) return f.callee(r, 22);
    *changed = 1;
    renamed = false;
  }
  *out = copy;
  if (!renamed && !wantedName.empty()) {
    // A new copy takes the node's name at once rather than the server's.
    const void* m = nullptr;
    if (std::uint64_t w = readOrRefuse(f, t, copy, OK_CTRL_MODULE, cm::kSize, &m, 11)) return w;
    // The record is read again because the name was given during copying. The rename is left out
    // when that name already fits.
    if (moduleName(m) != wantedName)
      if (std::uint64_t r = srv_ObjectRename(t, wantedName.text, copy, 0, 0, 1); failed(r)) return f.callee(r, 12);
  }
  // A node that matches what is stored leaves changed at 0, and so its timestamp is not touched.
  if (*changed && *out)
    if (std::uint64_t r = srv_TimestampUpdate(t, *out, 0, 0); failed(r)) return f.callee(r, 25);
  return f.ok();
}

std::uint64_t sfc_CtrlVariableCopyFind(std::uint16_t t, const LEleVariableCopyV8_2& payload, std::uint64_t module,
                                       std::uint64_t predecessor, std::uint64_t* variable, std::int32_t* inPosition,
                                       std::uint64_t* first) {
  using namespace invocations;
  const Recorder f(kVariableFind);
  *variable = 0;
  *inPosition = 0;
  *first = 0;
  const std::uint16_t before = kindOf(predecessor);
  // The predecessor is either a pin or a module. Passing the module itself asks for the first
  // place.
  if (kindOf(module) != OK_CTRL_MODULE || (before != OK_CTRL_MODULE && before != OK_CTRL_VARIABLE))
    return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  const Name wanted(payload.name);
  std::uint8_t cursor[16] = {};
  std::uint64_t previous = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_CTRL_HIERARCHY, module, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (failed(r) && e != TMS_LINK_LAST) return f.callee(r, 15);
    if (kindOf(child) == OK_CTRL_VARIABLE) {
      // Set only if the very first child is a pin. The writer uses it to tell a type that has pins
      // from one without.
      if (mode == MODE_FIRST) *first = child;
      Name name;
      if (std::uint64_t w = variableName(f, t, child, &name, 10)) return w;
      if (name == wanted) {
        *variable = child;
        // Position is judged once the wanted pin is found. With pins IN1, IN2, OUT and IN2 wanted,
        // predecessor IN1 gives 1, while the module as predecessor gives 0, because IN1 stands
        // before it.
        const bool atStart = predecessor == 0 || predecessor == module;
        if (!previous) {
          *inPosition = atStart ? 1 : 0;
        } else if (!atStart) {
          Name a, b;
          // The neighbours are compared by name and not by id.
          if (std::uint64_t w = variableName(f, t, previous, &a, 11)) return w;
          if (std::uint64_t w = variableName(f, t, predecessor, &b, 12)) return w;
          *inPosition = a == b ? 1 : 0;
        }
        break;
      }
      // Only pins are remembered here, so children of other kinds between two pins do not affect
      // the position.
      previous = child;
    }
    if (e == TMS_LINK_LAST) break;
  }
  return f.ok();
}

std::uint64_t sfc_CtrlVariableCopyWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c,
                                            std::uint64_t* out, std::int32_t* changed) {
  using namespace invocations;
  const Recorder f(kVariableWrite);
  *out = 0;
  *changed = 0;
  if (kindOf(c.parent) != OK_CTRL_MODULE) return f.fail(RES_WRONG_SFC_ELEMENT, 1);
  const std::uint16_t before = kindOf(c.predecessor);
  if (before != OK_CTRL_MODULE && before != OK_CTRL_VARIABLE) return f.fail(RES_POSITION_NOT_ALLOWED, 2);
  const LEleVariableCopyV8_2& p = node->u.variable;
  if (!textEnds(p.value, 513) || !textEnds(p.name, kNameWidth + 1)) return f.fail(RES_INVALID_VALUE, 30);
  SfcOperandInfo info{};
  // The operand is resolved before the pin is searched, moved or made, so a value that cannot be
  // resolved fails with the stored pins unchanged.
  if (std::uint64_t r = sfc_OperandResolveV8_2(t, c.container, c.element, p.value, p.dataType, p.typeDetail,
                                               p.valueIsCall, p.dataType, &info);
      failed(r))
    return f.callee(r, 5);
  std::uint64_t variable = 0, first = 0;
  std::int32_t inPosition = 0;
  if (std::uint64_t r = sfc_CtrlVariableCopyFind(t, p, c.parent, c.predecessor, &variable, &inPosition, &first);
      failed(r))
    return f.callee(r, 10);
  std::uint64_t operand = 0, subroutine = 0;
  if (variable && !inPosition) {
    // The pin stands elsewhere among the copy's pins: it moves to its place
    // (a second pin of the same name would be made otherwise).
    std::uint64_t old = 0;
    // The pin has to leave its old place in the hierarchy before it is inserted at the new one.
    // Its id stays the same, so the steps below continue with the same variable.
    if (std::uint64_t r = tms_PcLinkDelete(t, LK_CTRL_HIERARCHY, variable, &old); failed(r)) return f.callee(r, 14);
    // After the predecessor; the copy itself as predecessor: first.
    if (std::uint64_t r = tms_PcLinkInsert(t, LK_CTRL_HIERARCHY, variable, c.predecessor, c.parent, 0); failed(r))
      return f.callee(r, 14);
    *changed = 1;
    inPosition = 1;
  }
  if (variable) {
    *out = variable;
    const void* r = nullptr;
    if (std::uint64_t w = readOrRefuse(f, t, variable, OK_CTRL_VARIABLE, cv::kSize, &r, 11)) return w;
    // Compared on the record as read, and opened for writing only when it differs, so an unchanged
    // pin causes no write.
    if (cv::attribute.get(r) != p.attribute) {
      void* w = nullptr;
      if (std::uint64_t x = openRecord(f, t, variable, OK_CTRL_VARIABLE, cv::kSize, &w, 12)) return x;
      cv::attribute.set(w, p.attribute);
      *changed = 1;
    }
    std::int32_t flag = 0;
    // Brings the stored operand into line and reports through flag whether it changed. The flag is
    // joined with |= so that an earlier move or attribute change is not lost.
    if (std::uint64_t x = sfc_OperandUpdateV8_2(t, info, p.attribute1, p.attribute2, c.container, c.sequence,
                                                variable, variable, &operand, &subroutine, &flag);
        failed(x))
      return f.callee(x, 13);
    *changed |= flag;
  } else {
    const void* m = nullptr;
    if (std::uint64_t w = readOrRefuse(f, t, c.parent, OK_CTRL_MODULE, cm::kSize, &m, 20)) return w;
    // The type comes from the name stored in the copy, not from the node, so the copy must already
    // have been written when its pins are.
    const std::uint64_t type = functionTypeModule(t, c.container, moduleTypeName(m));
    if (!type) return f.fail(RES_DB_INCONSISTENT, 40);
    std::uint64_t pin = 0, typeFirst = 0;
    std::int32_t ignored = 0;
    // The same search runs over the type's pins. The type stands in as its own predecessor only to
    // satisfy the check there, and the position it yields is ignored.
    if (std::uint64_t r = sfc_CtrlVariableCopyFind(t, p, type, type, &pin, &ignored, &typeFirst); failed(r))
      return f.callee(r, 25);
    const std::uint8_t options[SRV_COPY_OPTIONS_SIZE] = {};
    if (pin) {
      if (std::uint64_t r = srv_CtrlVariableCopy(t, pin, c.parent, c.predecessor, options, &variable); failed(r))
        return f.callee(r, 29);
    } else if (typeFirst) {
      // A pin the function type does not have: an empty one with the node's name.
      if (std::uint64_t r = srv_CtrlVariableCopy(t, 0, c.parent, c.predecessor, options, &variable); failed(r))
        return f.callee(r, 26);
      char name[kNameWidth + 1] = {};
      std::memcpy(name, p.name, strnlen(p.name, kNameWidth));
      if (std::uint64_t r = srv_Expand(name, 0, sizeof name); failed(r)) return f.callee(r, 28);
      // A name already in use is not an error: the rename is skipped and the pin keeps the name it
      // was created with.
      std::uint64_t r = srv_ObjectCompleteRenameCheck(t, name, variable);
      if (errorId(r) != SRV_NAME_IN_USE) {
        if (failed(r)) return f.callee(r, 28);
        r = srv_ObjectCompleteRename(t, name, variable, 0, 0);
        const std::uint32_t e = errorId(r);
        // These refusals of the name are accepted too and the pin is kept. Other failures end the
        // write.
        if (failed(r) && e != 23 && e != SRV_NAME_REFUSED && e != SRV_NAME_REFUSED_B && e != SRV_NAME_TOO_LONG) return f.callee(r, 27);
      }
    } else {
      // A type whose first child is no pin offers nothing to copy and nothing to model a pin on.
      return f.fail(RES_DB_INCONSISTENT, 35);
    }
    void* w = nullptr;
    if (std::uint64_t x = openRecord(f, t, variable, OK_CTRL_VARIABLE, cv::kSize, &w, 30)) return x;
    // Set without comparing, since the pin is new and counts as changed in any case.
    cv::attribute.set(w, p.attribute);
    *out = variable;
    if (std::uint64_t x = sfc_OperandWriteV8_2(t, info, p.attribute1, p.attribute2, c.container, c.sequence,
                                               variable, variable, &operand, &subroutine);
        failed(x))
      return f.callee(x, 31);
    *changed = 1;
  }
  // Covers both branches: a moved, altered or new pin gets a fresh timestamp, and one found fully
  // in line keeps its old one.
  if (*changed && *out)
    if (std::uint64_t r = srv_TimestampUpdate(t, *out, 0, 0); failed(r)) return f.callee(r, 45);
  return f.ok();
}

}  // namespace talvex::sfc
