// Connections of control objects with their checks, references, signal
// connectors, the walk over an object's connections, the optional control
// modules of a module and the textual references of control modules.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/control/ctrl_attrs.h"
#include "morrin/control/ctrl_connect.h"
#include "morrin/control/ctrl_paths.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/ctrl_connection.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/signal_connector.h"

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

namespace cc = rec::ctrl_connection;
namespace cv = rec::ctrl_variable;

// Each exported function passes its own number to MORRIN_INJECT and answer(), which names the
// place an error came from. The values run on from 0xE1500 to F_SIGNAL_DELETE = 0xE150A, so an
// entry put in the middle shifts the numbers after it; new ones belong at the end.
enum : std::int32_t {
  F_CHECK = 0xE1500,
  F_ELE_CHECK,
  F_CONNECT,
  F_CTRL_CONNECT_DELETE,
  F_CONNECTED,
  F_PROPAGATE,
  F_WALK,
  F_OPTIONAL,
  F_QUOTES,
  F_SIGNAL_CREATE,
  F_SIGNAL_DELETE
};

// A decoded copy of one connection record. It owns its text, so a list of these stays usable while
// records are written or deleted.
struct Connection {
  std::uint64_t id;
  std::int32_t kind;
  // The object at the other end, or 0 for the kinds 20 to 22, which carry a text instead.
  std::uint64_t far;
  std::string text;
};

// Reads the connections of an object in the order ctrlConnectionsGet gives them, which is also the
// order the walk and the deletion rely on. A read failure ends the list early, so the content of
// out counts only when 0 is returned.
std::uint32_t connectionsOf(std::uint16_t t, std::uint64_t object, std::vector<Connection>* out) {
  out->clear();
  std::vector<std::uint64_t> ids;
  if (std::uint32_t e = ctrlConnectionsGet(t, object, &ids)) return e;
  for (std::uint64_t id : ids) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_CTRL_CONNECTION, cc::kSize, &r)) return e;
    // 2048 characters and the terminating zero, the same bound requestText uses for the text of a
    // request.
    char text[2049] = {};
    cc::text.get(r, text, sizeof text);
    out->push_back({id, cc::connectKind.get(r), cc::farEndId.get(r), text});
  }
  return 0;
}

// The signal class decides whether a variable may take signal connections (1 to 3) and, through
// ctrlSignalLink, which link holds a connector's connection. On failure it stays 0, which is
// outside that range.
std::uint32_t signalClassOf(std::uint16_t t, std::uint64_t variable, std::uint8_t* signalClass) {
  *signalClass = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, variable, OK_CTRL_VARIABLE, cv::kSize, &r)) return e;
  *signalClass = cv::signalClass.get(r);
  return 0;
}

// A request keeps the text of each kind at its own offset. Whatever is not 20 or 21 falls to the
// slot of 22, so callers have to sort out the kinds without a text first.
std::size_t textSlot(std::int32_t kind) {
  return kind == 20 ? SRV_CONNECT_TEXT_20 : kind == 21 ? SRV_CONNECT_TEXT_21 : SRV_CONNECT_TEXT_22;
}

// Takes the text up to its zero or 2048 characters, so a slot filled to the end needs no
// terminator.
std::string requestText(const void* request, std::int32_t kind) {
  const char* p = static_cast<const char*>(request) + textSlot(kind);
  return std::string(p, strnlen(p, 2048));
}

// Tells whether a connection may be made, without changing anything; connect() runs it first, so
// both give the same verdict. The caller must pass a request that is not null, as its first four
// bytes are read at once.
std::uint32_t check(std::uint16_t t, std::uint64_t first, std::uint64_t second, const void* request) {
  std::int32_t kind = 0;
  // The kind is copied out, so the request needs no alignment.
  std::memcpy(&kind, request, 4);
  std::uint16_t a = OK_NONE, b = OK_NONE;
  if (std::uint32_t e = kindGet(first, &a)) return e;
  if (std::uint32_t e = kindGet(second, &b)) return e;
  std::vector<Connection> existing;
  switch (kind) {
    case 17:
      // Kind 17 joins two different variables; a variable cannot be connected to itself.
      if (a != OK_CTRL_VARIABLE || b != OK_CTRL_VARIABLE || first == second) return SRV_CTRL_NOT_CONNECTABLE;
      break;
    case 19: {
      // The module and its assignment may come in either order, so both are tried here and the
      // order is worked out again in connect().
      bool pair = (a == OK_CTRL_MODULE && b == OK_CTRL_MODULE_ASSIGNMENT) ||
                  (a == OK_CTRL_MODULE_ASSIGNMENT && b == OK_CTRL_MODULE);
      if (!pair) return SRV_CTRL_NOT_CONNECTABLE;
      // Just the assignment is searched for a kind 19 connection: it can belong to one module,
      // while a module may have several assignments.
      std::uint64_t assignment = a == OK_CTRL_MODULE_ASSIGNMENT ? first : second;
      std::vector<Connection> ofAssignment;
      if (std::uint32_t e = connectionsOf(t, assignment, &ofAssignment)) return e;
      for (const Connection& c : ofAssignment)
        if (c.kind == 19) return SRV_CTRL_CONNECTED;
      break;
    }
    case 20:
    case 21:
    case 22:
    case 24: {
      // These kinds have no second control object, so a second id other than 0 is refused instead
      // of being ignored.
      if (a != OK_CTRL_VARIABLE || second != 0) return SRV_CTRL_NOT_CONNECTABLE;
      std::uint8_t signalClass = 0;
      if (std::uint32_t e = signalClassOf(t, first, &signalClass)) return e;
      if (signalClass < 1 || signalClass > 3) return SRV_CTRL_BAD_ATTR;
      // Kind 24 has no text in the request, so the text checks below do not apply to it. A
      // positive answer here does not mean that connect() makes it.
      if (kind == 24) return 0;
      std::string text = requestText(request, kind);
      if (text.empty()) return SRV_CTRL_BAD_SIGNAL;
      if (std::uint32_t e = connectionsOf(t, first, &existing)) return e;
      // Kind and text must both be equal to count as a duplicate: the same text may stand once as
      // kind 20 and once as kind 21.
      for (const Connection& c : existing)
        if (c.kind == kind && c.text == text) return SRV_CTRL_CONNECTED;
      return 0;
    }
    default:
      return RES_INVALID_VALUE;
  }
  // Reached by the kinds 17 and 19. Looking at the first object is enough, because connect()
  // writes a record at both ends. Two objects can be joined once, whatever the kind of the
  // connection already there.
  if (std::uint32_t e = connectionsOf(t, first, &existing)) return e;
  for (const Connection& c : existing)
    if (c.far == second) return SRV_CTRL_CONNECTED;
  return 0;
}

// Makes the connection inside a nested transaction. A return before commit() leaves the
// transaction uncommitted, so the two records of a pair and the sink link belong together.
std::uint32_t connect(std::uint16_t t, std::uint64_t first, std::uint64_t second, const void* request) {
  if (std::uint32_t e = check(t, first, second, request)) return e;
  std::int32_t kind = 0;
  std::memcpy(&kind, request, 4);
  Nested n(t);
  if (n.begun()) return n.begun();
  if (kind >= 20 && kind <= 22) {
    // A text connection is one record at the variable, with far end 0 and no counterpart
    // elsewhere.
    if (std::uint32_t e = ctrlConnectionMake(n.t(), first, LK_CONNECTION, kind, 0, requestText(request, kind).c_str(),
                                             nullptr))
      return e;
    return n.commit();
  }
  if (kind == 24) return SRV_CTRL_NOT_CONNECTABLE;  // made by srv_CtrlSignalConnectorCreate
  std::uint64_t there = 0, back = 0;
  // Connecting A with B makes a record at A with far end B and one at B with far end A.
  // deleteBetween and deleteOne look for this counterpart, so neither may be made alone.
  if (std::uint32_t e = ctrlConnectionMake(n.t(), first, LK_CONNECTION, kind, second, "", &there)) return e;
  if (std::uint32_t e = ctrlConnectionMake(n.t(), second, LK_CONNECTION, kind, first, "", &back)) return e;
  if (kind == 19) {
    bool firstIsModule = kindOf(first) == OK_CTRL_MODULE;
    // The sink link starts at the record that lies at the module. With the module first that is
    // the record made first (there), otherwise the second one (back); its target is the assignment
    // in both cases.
    std::uint64_t sink = firstIsModule ? there : back;
    std::uint64_t assignment = firstIsModule ? second : first;
    if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, sink, assignment))) return e;
  }
  return n.commit();
}

// Removes one connection. With a second object the far end decides and the text is ignored; with
// second = 0 the text decides among the connections without a far end.
std::uint32_t deleteBetween(std::uint16_t t, std::uint64_t first, std::uint64_t second, const std::string& text) {
  std::vector<Connection> existing;
  if (std::uint32_t e = connectionsOf(t, first, &existing)) return e;
  for (const Connection& c : existing) {
    // Kind 24 is left out because its connector object has to go with it, which
    // srv_CtrlSignalConnectorDelete does. The kind is not compared for texts: if the same text
    // stands as kind 20 and 21, one call removes the one listed first.
    bool match = second ? c.far == second && c.kind != 24 : c.far == 0 && c.text == text;
    if (!match) continue;
    Nested n(t);
    if (n.begun()) return n.begun();
    if (second)
      if (std::uint32_t e = ctrlConnectionTwinDelete(n.t(), second, first)) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), c.id))) return e;
    return n.commit();
  }
  return SRV_CTRL_NO_CONNECTION;
}

// The walk over an object's connections the server keeps.
struct Walk {
  // The object the walk was started for; a continuing call with another object is refused.
  std::uint64_t object = 0;
  // A position in the list, which is read anew at each call, not the id of a connection.
  // Connections added or deleted between two calls can therefore shift what comes next.
  std::size_t next = 0;
};
// One walk per thread: a walk has to be continued on the thread that started it, and starting
// another one there replaces it.
alignas(8) thread_local Walk g_walk;

// Maps the class a caller asks for to kinds: 0 takes all, 1 the pairs of control objects, 2 the
// texts, 3 the signal connectors. An unknown class matches nothing, so the walk then ends with
// TMS_LINK_NONE instead of an error for the argument.
bool inClass(std::int32_t connectionClass, std::int32_t kind) {
  switch (connectionClass) {
    case 0: return true;
    case 1: return kind == 17 || kind == 19;
    case 2: return kind >= 20 && kind <= 22;
    case 3: return kind == 24;
    default: return false;
  }
}

}  // namespace

// The entry for other parts of the server. It does not test the request, so the caller must not
// pass null.
uint64_t ctrlConnect(std::uint16_t t, std::uint64_t first, std::uint64_t second, const void* request) {
  return answer(connect(t, first, second, request), F_CONNECT);
}

namespace cc = talvex::rec::ctrl_connection;
namespace cv = talvex::rec::ctrl_variable;
namespace sc = talvex::rec::signal_connector;

extern "C" {

uint64_t srv_CtrlConnectCheckV811(uint16_t t, uint64_t first, uint64_t second, const void* request) {
  MORRIN_INJECT("srv_CtrlConnectCheckV811", F_CHECK);
  if (!request) return answer(TMS_BAD_ARGUMENT, F_CHECK);
  return answer(check(t, first, second, request), F_CHECK);
}

// Two elements can be connected when cpuGet gives the same result for both; two elements for which
// it gives 0 count as equal too.
uint64_t srv_CtrlEleConnectCheck(uint16_t t, uint64_t first, uint64_t second) {
  MORRIN_INJECT("srv_CtrlEleConnectCheck", F_ELE_CHECK);
  std::uint64_t a = 0, b = 0;
  if (std::uint32_t e = cpuGet(t, first, &a)) return answer(e, F_ELE_CHECK);
  if (std::uint32_t e = cpuGet(t, second, &b)) return answer(e, F_ELE_CHECK);
  return a == b ? 0 : answer(SRV_CTRL_NOT_CONNECTABLE, F_ELE_CHECK);
}

// The request comes by value and is read as a plain text of at most 2048 characters. It matters
// just for second = 0; the unnamed numbers are not used.
uint64_t srv_ConnectDeleteV811(uint16_t t, uint64_t first, uint64_t second, SrvCtrlDeleteRecord request, int32_t,
                               int32_t, int32_t, int32_t, int32_t) {
  MORRIN_INJECT("srv_ConnectDeleteV811", F_CTRL_CONNECT_DELETE);
  const char* p = reinterpret_cast<const char*>(request.bytes);
  std::string text(p, strnlen(p, 2048));
  return answer(deleteBetween(t, first, second, text), F_CTRL_CONNECT_DELETE);
}

// Gives the far end of the first kind 19 connection. For an assignment there can be no other, as
// check() refuses a second; for a module with several assignments it is the first in link order.
// Without one, other stays 0.
uint64_t srv_ConnectedCtrlObjectGet(uint16_t t, uint64_t object, uint64_t* other) {
  MORRIN_INJECT("srv_ConnectedCtrlObjectGet", F_CONNECTED);
  if (!other) return answer(TMS_BAD_ARGUMENT, F_CONNECTED);
  *other = 0;
  std::vector<Connection> existing;
  if (std::uint32_t e = connectionsOf(t, object, &existing)) return answer(e, F_CONNECTED);
  for (const Connection& c : existing)
    if (c.kind == 19) {
      *other = c.far;
      return 0;
    }
  return answer(SRV_CTRL_NO_CONNECTION, F_CONNECTED);
}

// Carries data type, direction and comment of the parameter tied to a variable over to the
// variable. All values are fetched and checked before the transaction begins, so a refused data
// type leaves the variable as it was.
uint64_t srv_JixObjectToCtrlVariableAttrPropagateAndWrite(uint16_t t, uint8_t which, uint64_t variable,
                                                          int32_t reserved) {
  MORRIN_INJECT("srv_JixObjectToCtrlVariableAttrPropagateAndWrite", F_PROPAGATE);
  // An unknown bit is refused as a whole instead of carrying over just the known ones.
  if (reserved != 0 || (which & ~SRV_PROPAGATE_ALL)) return answer(TMS_BAD_ARGUMENT, F_PROPAGATE);
  // 0 stands for the data type alone, not for nothing.
  const std::uint8_t wanted = which ? which : SRV_PROPAGATE_DATA_TYPE;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, variable, OK_CTRL_VARIABLE, cv::kSize, &r)) return answer(e, F_PROPAGATE);
  std::vector<std::uint64_t> tied;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_TIE, variable, &tied)) return answer(e, F_PROPAGATE);
  std::uint64_t para = 0;
  // A variable may have several ties; the first parameter among them is the source.
  for (std::uint64_t object : tied) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(object, &k)) return answer(e, F_PROPAGATE);
    if (k == OK_PARA) {
      para = object;
      break;
    }
  }
  if (!para) return answer(SRV_CTRL_BAD_ATTR, F_PROPAGATE);
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, talvex::rec::para::kSize, &p)) return answer(e, F_PROPAGATE);
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, talvex::rec::para::paraTypeId.get(p), OK_PARA_TYPE, talvex::rec::para_type::kSize, &type))
    return answer(e, F_PROPAGATE);
  // As a variable made for the parameter takes them.
  std::uint8_t dataType = 0;
  if ((wanted & SRV_PROPAGATE_DATA_TYPE) && !cv::dataTypeOfParaType(talvex::rec::para_type::dataType.get(type), &dataType))
    return answer(SRV_CTRL_DATA_TYPE_REFUSED, F_PROPAGATE);
  // The variable knows two directions here: 2 stays 2, and each other value becomes 1, so 0 or 3
  // in the type both give 1.
  const std::uint8_t direction = talvex::rec::para_type::direction.get(type) == 2 ? 2 : 1;
  // A parameter keeps its comment (80 characters) as its own attribute.
  char comment[SRV_COMMENT_SIZE] = {};
  if (wanted & SRV_PROPAGATE_COMMENT)
    if (std::uint64_t e = srv_ParaCommGet(t, para, comment); eid(e)) return e;
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_PROPAGATE);
  // The record is opened for writing just when one of its fields is wanted; a call for the comment
  // alone does not touch it.
  if (wanted & (SRV_PROPAGATE_DATA_TYPE | SRV_PROPAGATE_DIRECTION)) {
    void* w = nullptr;
    if (std::uint32_t e = writeRec(n.t(), variable, OK_CTRL_VARIABLE, cv::kSize, &w)) return answer(e, F_PROPAGATE);
    if (wanted & SRV_PROPAGATE_DATA_TYPE) cv::dataType.set(w, dataType);
    if (wanted & SRV_PROPAGATE_DIRECTION) cv::direction.set(w, direction);
  }
  if (wanted & SRV_PROPAGATE_COMMENT)
    if (std::uint64_t e = srv_ObjectCommentSet(n.t(), variable, comment); eid(e)) return e;
  return answer(n.commit(), F_PROPAGATE);
}

// Gives one connection per call. Kinds 17, 20, 19 with class 1: the first call gives the 17 and 0,
// the second gives the 19 and TMS_LINK_LAST, a third gives TMS_LINK_NONE. TMS_LINK_LAST thus comes
// with valid data.
uint64_t srv_CtrlConnectionsGetV811(uint16_t t, int32_t mode, int32_t connectionClass, uint64_t object,
                                    int32_t option1, char* text, int32_t option2, int32_t* kind) {
  MORRIN_INJECT("srv_CtrlConnectionsGetV811", F_WALK);
  (void)option1;
  (void)option2;
  if (!text || !kind) return answer(TMS_BAD_ARGUMENT, F_WALK);
  // The caller's buffer must hold 2049 bytes. Clearing it first also supplies the terminator for
  // the copy at the end.
  std::memset(text, 0, 2049);
  *kind = 0;
  // MODE_FIRST starts over at position 0; any other mode goes on where the last call stopped.
  if (mode == MODE_FIRST) g_walk = Walk{object, 0};
  if (g_walk.object != object) return answer(RES_INVALID_VALUE, F_WALK);
  std::vector<Connection> all;
  if (std::uint32_t e = connectionsOf(t, object, &all)) return answer(e, F_WALK);
  std::vector<std::size_t> taken;
  // Looks for two matches: the first is the answer, the second merely tells whether a further call
  // would find something.
  for (std::size_t i = g_walk.next; i < all.size() && taken.size() < 2; ++i)
    if (inClass(connectionClass, all[i].kind)) taken.push_back(i);
  if (taken.empty()) {
    g_walk.next = all.size();
    return answer(TMS_LINK_NONE, F_WALK);
  }
  const Connection& c = all[taken[0]];
  std::string shown = c.text;
  // Where there is a far end, its name or path is shown instead of the stored text, which
  // connect() leaves empty for such connections.
  if (c.far) {
    if (kindOf(c.far) == OK_SIGNAL_CONNECTOR) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, c.far, OK_SIGNAL_CONNECTOR, sc::kSize, &r)) return answer(e, F_WALK);
      char name[25] = {};
      sc::name.get(r, name, sizeof name);
      shown = name;
    } else {
      char path[SRV_CTRL_PATH_SIZE] = {};
      if (std::uint64_t e = srv_CtrlPathGet(t, c.far, 0, path); eid(e)) return e;
      shown = path;
    }
  }
  std::memcpy(text, shown.data(), std::min<std::size_t>(shown.size(), 2048));
  *kind = c.kind;
  // The position moves on only after the far end has been resolved, so a failure above leaves the
  // walk at the same connection.
  g_walk.next = taken[0] + 1;
  return taken.size() == 2 ? 0 : answer(TMS_LINK_LAST, F_WALK);
}

// Lists the direct child modules marked optional. count gives how many there are, even beyond
// capacity, so a call with capacity 0 and no buffer asks for the size needed.
uint64_t srv_OptionalCtrlModulesGet(uint16_t t, uint64_t module, void* elements, int32_t capacity, int32_t* count) {
  MORRIN_INJECT("srv_OptionalCtrlModulesGet", F_OPTIONAL);
  namespace cm = talvex::rec::ctrl_module;
  if (!count || (capacity > 0 && !elements)) return answer(TMS_BAD_ARGUMENT, F_OPTIONAL);
  *count = 0;
  if (kindOf(module) != OK_CTRL_MODULE) return answer(RES_WRONG_KIND, F_OPTIONAL);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, module, &children)) return answer(e, F_OPTIONAL);
  std::int32_t n = 0;
  for (std::uint64_t c : children) {
    if (kindOf(c) != OK_CTRL_MODULE) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_CTRL_MODULE, cm::kSize, &r)) return answer(e, F_OPTIONAL);
    const std::uint8_t* attrs = cm::attributes.get(r);
    std::int32_t optionalState = 0, optional = 0;
    // Both values lie inside a byte field and are copied out, so their offsets need no alignment.
    std::memcpy(&optionalState, attrs + 784, 4);
    std::memcpy(&optional, attrs + 788, 4);
    if (optional != 1) continue;
    if (n < capacity) {
      // Entries lie one after the other, SRV_OPTIONAL_MODULE_SIZE bytes each. In an entry the name
      // takes up to 65 bytes from 0, and the eight numbers fill bytes 72 to 103; the gap between
      // stays zero.
      std::uint8_t* e = static_cast<std::uint8_t*>(elements) + static_cast<std::size_t>(n) * SRV_OPTIONAL_MODULE_SIZE;
      std::memset(e, 0, SRV_OPTIONAL_MODULE_SIZE);
      cm::name.get(r, reinterpret_cast<char*>(e), 65);
      std::int32_t values[8] = {optionalState, optional, cm::subKind.get(r), cm::hasVariant.get(r),
                                cm::variant.get(r), 0, 0, 0};
      std::memcpy(e + 72, values, sizeof values);
    }
    ++n;
  }
  *count = n;
  return n == 0 ? answer(SRV_OPTIONAL_NONE, F_OPTIONAL) : 0;
}

// Removes one pair of enclosing quotation marks in place.
uint64_t srv_StringQuotationMarksRemove(uint16_t t, char* text) {
  MORRIN_INJECT("srv_StringQuotationMarksRemove", F_QUOTES);
  (void)t;
  if (!text) return answer(TMS_BAD_ARGUMENT, F_QUOTES);
  std::size_t n = std::strlen(text);
  // Two characters are needed, so a lone mark is not taken for both ends. "AB" with its marks has
  // n = 4: two characters move to the front and the zero goes to index 2. A text of just two marks
  // becomes empty.
  if (n >= 2 && text[0] == '"' && text[n - 1] == '"') {
    // Source and target overlap, which memcpy does not allow.
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = '\0';
  }
  return 0;
}

// Makes a connector object owned by the variable and one kind 24 connection to it. The connector
// gets no record pointing back, unlike the pairs connect() makes.
uint64_t srv_CtrlSignalConnectorCreate(uint16_t t, uint64_t variable, const char* name, int32_t mode,
                                       int32_t reserved) {
  MORRIN_INJECT("srv_CtrlSignalConnectorCreate", F_SIGNAL_CREATE);
  (void)reserved;
  if (!name) return answer(TMS_BAD_ARGUMENT, F_SIGNAL_CREATE);
  // The name is cut to 24 characters before the comparison, so two names that differ only after
  // the 24th count as the same signal.
  std::string signal(name, strnlen(name, 24));
  if (signal.empty()) return answer(SRV_CTRL_BAD_SIGNAL, F_SIGNAL_CREATE);
  std::uint8_t signalClass = 0;
  if (std::uint32_t e = signalClassOf(t, variable, &signalClass)) return answer(e, F_SIGNAL_CREATE);
  if (signalClass < 1 || signalClass > 3) return answer(SRV_CTRL_BAD_ATTR, F_SIGNAL_CREATE);
  std::vector<Connection> existing;
  if (std::uint32_t e = connectionsOf(t, variable, &existing)) return answer(e, F_SIGNAL_CREATE);
  for (const Connection& c : existing) {
    if (c.kind != 24 || kindOf(c.far) != OK_SIGNAL_CONNECTOR) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c.far, OK_SIGNAL_CONNECTOR, sc::kSize, &r)) return answer(e, F_SIGNAL_CREATE);
    if (sc::name.equals(r, signal.c_str())) return answer(SRV_CTRL_CONNECTED, F_SIGNAL_CREATE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_SIGNAL_CREATE);
  std::uint64_t connector = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_SIGNAL_CONNECTOR, sc::kSize, variable, &connector)))
    return answer(e, F_SIGNAL_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), connector, OK_SIGNAL_CONNECTOR, sc::kSize, &r))
    return answer(e, F_SIGNAL_CREATE);
  sc::mode.set(r, mode);
  sc::name.set(r, signal.c_str());
  // The text stays empty, as the walk takes the name from the connector. The link depends on the
  // signal class; ctrlConnectionsGet reads both links and finds it either way.
  if (std::uint32_t e = ctrlConnectionMake(n.t(), variable, ctrlSignalLink(signalClass), 24, connector, "", nullptr))
    return answer(e, F_SIGNAL_CREATE);
  return answer(n.commit(), F_SIGNAL_CREATE);
}

// Removes the connection first and then the connector. A connector not joined to this variable by
// kind 24 is left alone and reported as SRV_CTRL_NO_CONNECTION.
uint64_t srv_CtrlSignalConnectorDelete(uint16_t t, uint64_t variable, uint64_t connector) {
  MORRIN_INJECT("srv_CtrlSignalConnectorDelete", F_SIGNAL_DELETE);
  std::vector<Connection> existing;
  if (std::uint32_t e = connectionsOf(t, variable, &existing)) return answer(e, F_SIGNAL_DELETE);
  for (const Connection& c : existing) {
    if (c.kind != 24 || c.far != connector) continue;
    Nested n(t);
    if (n.begun()) return answer(n.begun(), F_SIGNAL_DELETE);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), c.id))) return answer(e, F_SIGNAL_DELETE);
    // A connector that no longer exists does not stop its leftover connection from being removed.
    if (kindOf(connector) == OK_SIGNAL_CONNECTOR)
      if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), connector))) return answer(e, F_SIGNAL_DELETE);
    return answer(n.commit(), F_SIGNAL_DELETE);
  }
  return answer(SRV_CTRL_NO_CONNECTION, F_SIGNAL_DELETE);
}

}  // extern "C"

}  // namespace talvex::morrin
