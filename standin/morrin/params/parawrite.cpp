// Writing parameters: attributes, comments, value reset, block attributes,
// generic parameters, connections and interface assignments, variable paths.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/names.h"
#include "morrin/core/value_types.h"
#include "morrin/core/versions.h"
#include "morrin/control/ctrl_connect.h"
#include "morrin/sfc/sfc_elements.h"
#include "morrin/params/connections.h"
#include "morrin/params/generic_para.h"
#include "morrin/params/interface.h"
#include "morrin/params/parawrite.h"
#include "morrin/iec/iec_writes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/connection_records.h"
#include "morrin/core/tag_records.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/control/ctrl_store.h"
#include "morrin/core/name_index.h"
#include "morrin/params/pinwrite.h"
#include "morrin/runtime/globalvar_store.h"
#include "morrin/runtime/runseq_store.h"
#include "morrin/sfc/sfc_store.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/cpu.h"
#include "records/global_var.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/em_para_type.h"

namespace talvex::morrin {
namespace {

// These codes go to MORRIN_INJECT and, through fail() or answer(), into the returned error.
// Entries without a value count on from the one before, so F_PARAWRITE_ATTR_GET is 0xE0631 and
// F_COMM_RESET is 0xE0633. A name inserted in the middle shifts its successors up to the next
// explicit value, so the stated values have to stay where they are.
enum : std::int32_t {
  F_PARAWRITE_ATTR_SET = 0xE0630,
  F_PARAWRITE_ATTR_GET,
  F_COMM_SET,
  F_COMM_RESET,
  F_PARAWRITE_VALUE_RESET = 0xE0635,
  F_BLOCK_ATTR,
  F_GENERIC_ID,
  F_GENERIC_CHECK,
  F_GENERIC_SET,
  F_CONNECT_SET,
  F_CONNECT_CHECK,
  F_PARAWRITE_ASSIGN,
  F_MULTI_CONNECT,
  F_CONNECT_DELETE,
  F_ASSIGN_DELETE,
  F_TEXT_REF_CHANGE = 0xE0642,
  F_PARAWRITE_MOVE,
  F_IK_EXIST,
  F_GLOBAL_CONNECT_CHECK = 0xE0647,
  F_VAR_PATHS,
  F_VAR_PATH,
  F_TYPE_PATH,
  F_OPERAND_PATH,
  F_PROGRAMMABLE,
  F_TEXT_REFS_DELETE,
  F_MULTI_DELETE,
  F_TEXT_REFS_CONNECT,
  F_CTRL_TEXT_REFS_CONNECT,
  F_CONNECT_V811,
  F_GENERIC_GET,
  F_TEXT_REFS = 0xE150B,
};

namespace ps = rec::para_attr_set;
namespace pt = rec::para_type;
namespace cr = rec::connect_record;
namespace cn = rec::connection;

// ---- attributes -----------------------------------------------------------

// A numbered attribute with a value: its record fields, range and name.
struct NumberAttr {
  // Builds the stored attribute name through attrName(), so 4 becomes "attr4". Changing a number
  // here cuts the link to values already stored under the old name.
  int number;
  // The value field counts only when the set field holds exactly 1; attrCheck and attrApply skip
  // the row otherwise, and attrRead writes 1 back when it finds a stored value.
  rec::I32 set, value;
  // Both bounds are inclusive. An upper bound of 8191 also selects a different error code in
  // attrCheck, so it works as a marker as well as a limit.
  std::int32_t lo, hi;
  const rec::Text* text;  // its text field, or null
};
// The row order is the order of checking and of writing, so with two bad values the one listed
// first decides the error. The second slots of 13 and 14 are not rows here; attrApply and attrRead
// handle them by hand.
const NumberAttr kNumbers[] = {
    {1, ps::set1, ps::value1, 0, 1, nullptr},       {2, ps::set2, ps::value2, 0, 1, nullptr},
    {3, ps::set3, ps::value3, 0, 1, nullptr},       {9, ps::set9, ps::value9, 0, 8191, nullptr},
    {10, ps::set10, ps::value10, 0, 8191, nullptr}, {4, ps::set4, ps::value4, 0, 255, &ps::text4},
    {5, ps::set5, ps::value5, 0, 255, &ps::text5},  {6, ps::set6, ps::value6, 0, 255, &ps::text6},
    {7, ps::set7, ps::value7, 0, 255, &ps::text7},  {11, ps::set11, ps::value11, 0, 2, nullptr},
    {12, ps::set12, ps::value12, 0, 1, nullptr},    {13, ps::set13, ps::value13, 0, 1, nullptr},
    {14, ps::set14, ps::value14, 0, 1, nullptr},
};
// Text-only attributes: 8 (set 1), 15 and 16 (mode 3).
struct TextAttr {
  int number;
  rec::I32 set;
  // The value of the set field that means the text is given: 1 for attribute 8, 3 for 15 and 16.
  // attrRead stores the same value back, so a record that was read can be passed to attrApply
  // again.
  std::int32_t given;
  rec::Text text;
};
const TextAttr kTexts[] = {{8, ps::set8, 1, ps::text8}, {15, ps::mode15, 3, ps::text15}, {16, ps::mode16, 3, ps::text16}};

// The suffix separates the parts of one attribute: 4 gives "attr4" for the number and, with
// ".text", "attr4.text" for its text; 13 with ".2" gives "attr13.2" for the second slot.
std::string attrName(int number, const char* suffix = "") { return "attr" + std::to_string(number) + suffix; }

// A text field whose text ends inside it.
bool textFits(const void* record, const rec::Text& f) { return f.length(record) < f.width; }

// Numbers are stored as decimal text, so 8191 is written as "8191". eid() reduces the service's
// 64-bit answer to the error id, with 0 for success.
std::uint32_t setNumber(std::uint16_t t, std::uint64_t object, const std::string& name, std::int32_t v) {
  return eid(srv_AttrSet(t, object, name.c_str(), std::to_string(v).c_str()));
}
// Copies the field into a local buffer first, because the attribute service takes a C string.
// Callers test the field with textFits() beforehand, so the text is known to end inside its field.
std::uint32_t setText(std::uint16_t t, std::uint64_t object, const std::string& name, const void* record,
                      const rec::Text& f) {
  char text[260] = {};
  f.get(record, text, sizeof text);
  return eid(srv_AttrSet(t, object, name.c_str(), text));
}
// A failure of whatever sort comes back as false, so attrRead treats an attribute that could not
// be read like one that is not set.
bool getNumber(std::uint16_t t, std::uint64_t object, const std::string& name, std::int32_t* v) {
  return eid(srv_AttrGet(t, object, name.c_str(), v)) == 0;
}
// The size passed by attrRead is the width of the record field the text goes to next, not the size
// of its local buffer, so the text is fetched under the limit of its destination.
bool getText(std::uint16_t t, std::uint64_t object, const std::string& name, char* text, std::size_t size) {
  return eid(srv_AttrTextGet(t, object, name.c_str(), text, size)) == 0;
}

// ---- pins -----------------------------------------------------------------

bool isInput(const ParawritePin& p) { return p.direction == 1 || p.direction == 3; }
// Direction 3 satisfies both isInput and isOutput, so an in/out pin can be the source of one
// connection and the sink of another.
bool isOutput(const ParawritePin& p) { return p.direction == 2 || p.direction == 3; }

// The object a connection comes from: its parent over LK_CONNECTION (a
// textual reference has none).
std::uint64_t sourceOf(std::uint16_t t, std::uint64_t connection) { return parentOf(t, LK_CONNECTION, connection); }

// The mask drops the top bit of the stored byte, which is not part of the type code. When the
// record cannot be read as an OK_CONNECTION the result is 0, which callers then compare like a
// type code.
std::uint8_t typeOf(std::uint16_t t, std::uint64_t connection) {
  const void* r = nullptr;
  if (readRec(t, connection, OK_CONNECTION, cn::kSize, &r)) return 0;
  return cn::connType.get(r) & 0x7F;
}

// The owner of a parameter over LK_CONTENT above its structure elements.
std::uint64_t ownerOf(std::uint16_t t, std::uint64_t para) {
  // A structure element has another OK_PARA above it. For a leaf two levels down in a structured
  // parameter, the loop passes both enclosing parameters and stops at the first object that is not
  // one, such as a block or a chart body.
  std::uint64_t owner = parentOf(t, LK_CONTENT, para);
  while (kindOf(owner) == OK_PARA) owner = parentOf(t, LK_CONTENT, owner);
  return owner;
}

// An error of the call itself also reads as "not on the same CPU". paraCheck then refuses the
// connection, while ikCheck goes on to look up both CPUs itself.
bool sameCpu(std::uint64_t a, std::uint64_t b) { return eid(tms_NeighbourCheck(a, b)) == 0; }

// Makes a connection object of a type from source (its owner and LK_CONNECTION
// parent) to sink. A global variable's LK_CONNECTION children are the
// connections that read it; LK_GLOBAL_VAR_CONNECTION holds those that write it.
std::uint32_t makeConnection(std::uint16_t t, std::uint64_t source, std::uint64_t sink, std::uint8_t type,
                             std::uint64_t* connection) {
  // No kind, direction or feeding is tested in here; callers have run their check function first.
  // The steps share one nested transaction, and an early return leaves before commit(), so a
  // connection with only some of its links is not committed.
  Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t id = 0;
  // The object has to exist before the links can name it. Its owner is the source, the same object
  // that becomes its LK_CONNECTION parent in the next step; code that moves a connection has to
  // change both.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, cn::kSize, source, &id))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, id, 0, source, 0))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, id, sink))) return e;
  // The sink's wired mark is set in the same transaction as the link, so the mark and the feeding
  // connection change together.
  if (std::uint32_t e = markWired(n.t(), sink, true)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CONNECTION, cn::kSize, &r)) return e;
  cn::connType.set(r, type);
  // The sink is kept twice, in the inverse link and in the record.
  // srv_ConnectionsAndSfcAccessesMove updates both when it gives a connection a new sink.
  cn::otherEnd.set(r, sink);
  if (std::uint32_t e = n.commit()) return e;
  // The id is handed out after the commit, so a caller does not receive the id of a connection
  // that failed to be made.
  if (connection) *connection = id;
  return 0;
}

// The checks of a parameter-to-parameter connection (kinds 1, 3, 14).
std::uint32_t paraCheck(std::uint16_t t, std::uint64_t sink, std::uint64_t source) {
  // The order of the tests decides the answer: kind, same pin, CPU, direction, already fed, data
  // type. srv_TextualRef2ConnectionChange relies on direction being tested before feeding, because
  // it calls this while its textual reference still feeds the sink.
  std::uint16_t sinkKind = kindOf(sink);
  if ((sinkKind != OK_PARA && sinkKind != OK_PROC_GROUP) || kindOf(source) != OK_PARA) return SRV_CONN_REFUSED;
  if (sink == source) return SRV_CONN_SAME_PIN;
  if (!sameCpu(sink, source)) return SRV_CONN_OTHER_CPU;
  ParawritePin from;
  if (std::uint32_t e = parawritePinOf(t, source, &from)) return e;
  if (!isOutput(from)) return SRV_CONN_DIRECTION;
  if (sinkKind == OK_PROC_GROUP) {  // a group is enabled by a BOOL output
    // A group has no parameter record, so parawritePinOf is not asked about the sink here; a free
    // sink and a BOOL source are the whole test.
    if (feedingOf(t, sink)) return SRV_CONN_FED;
    return from.dataType == SRV_DT_BOOL ? 0 : SRV_CONN_TYPES_DIFFER;
  }
  ParawritePin to;
  if (std::uint32_t e = parawritePinOf(t, sink, &to)) return e;
  if (!isInput(to)) return SRV_CONN_DIRECTION;
  // A sink takes one feeding connection. To replace a connection, the old one has to be deleted
  // before this check runs.
  if (feedingOf(t, sink)) return SRV_CONN_FED;
  // The length counts for strings alone: a STRING of length 16 does not feed one of length 32,
  // while two pins of another equal type pass whatever their length fields hold.
  if (from.dataType != to.dataType || (from.dataType == SRV_DT_STRING && from.length != to.length))
    return SRV_CONN_TYPES_DIFFER;
  return 0;
}

// The checks of an inter-controller connection (kind 11): an output of one Y5
// CPU feeds an input of another Y5 CPU that nothing feeds yet.
std::uint32_t ikCheck(std::uint16_t t, std::uint64_t sink, std::uint64_t source) {
  if (kindOf(sink) != OK_PARA || kindOf(source) != OK_PARA) return SRV_CONN_REFUSED;
  if (sink == source) return SRV_CONN_SAME_PIN;
  // This is the opposite of the CPU test in paraCheck, so a given pair of parameters can pass one
  // of the two checks but not both.
  if (sameCpu(sink, source)) return SRV_CONN_REFUSED;  // a connection inside one CPU is kind 1
  // Both ends are looked up, because one CPU of another family is enough to refuse the connection.
  for (std::uint64_t end : {sink, source}) {
    std::uint64_t cpu = 0;
    if (std::uint32_t e = cpuGet(t, end, &cpu)) return e;
    const void* c = nullptr;
    if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c)) return e;
    if (rec::cpu::family.get(c) != CF_Y5) return SRV_CONN_REFUSED;
  }
  ParawritePin from, to;
  if (std::uint32_t e = parawritePinOf(t, source, &from)) return e;
  if (std::uint32_t e = parawritePinOf(t, sink, &to)) return e;
  if (!isOutput(from) || !isInput(to)) return SRV_CONN_DIRECTION;
  if (feedingOf(t, sink)) return SRV_CONN_FED;
  if (from.dataType != to.dataType || (from.dataType == SRV_DT_STRING && from.length != to.length))
    return SRV_CONN_TYPES_DIFFER;
  return 0;
}

// The checks of an interface assignment: one end a parameter of a block, the
// other an interface item of the chart the block lies on, in the direction of
// the data.
std::uint32_t assignCheck(std::uint16_t t, std::uint64_t sink, std::uint64_t source) {
  if (kindOf(sink) != OK_PARA || kindOf(source) != OK_PARA) return SRV_CONN_REFUSED;
  if (sink == source) return SRV_CONN_SAME_PIN;
  // ownerOf climbs out of structure elements, so an element of a structured parameter is judged by
  // the block or chart body that holds the whole parameter.
  std::uint64_t sinkOwner = ownerOf(t, sink), sourceOwner = ownerOf(t, source);
  bool sinkIsItem = kindOf(sinkOwner) == OK_JIX_BODY, sourceIsItem = kindOf(sourceOwner) == OK_JIX_BODY;
  // Exactly one end has to be an interface item. Two block parameters give false and false, two
  // items give true and true; both pairs are equal and are refused.
  if (sinkIsItem == sourceIsItem) return SRV_CONN_REFUSED;
  std::uint64_t block = sinkIsItem ? sourceOwner : sinkOwner;
  std::uint64_t body = sinkIsItem ? sinkOwner : sourceOwner;
  // The block has to lie directly on the body that owns the item. A block on a different chart has
  // another parent over LK_CONTENT and is refused, even when both charts are on one CPU.
  if (kindOf(block) != OK_BLOCK || parentOf(t, LK_CONTENT, block) != body) return SRV_CONN_REFUSED;
  ParawritePin from, to;
  if (std::uint32_t e = parawritePinOf(t, source, &from)) return e;
  if (std::uint32_t e = parawritePinOf(t, sink, &to)) return e;
  // Data enter the chart through its input items and leave through its outputs.
  bool sourceOk = sourceIsItem ? isInput(from) : isOutput(from);
  // Unlike in paraCheck, the two ends share a direction. A chart input item (1) feeds a block
  // input (1), and a block output (2) feeds a chart output item (2). An output feeding a chart
  // input item fails here.
  bool sinkOk = sinkIsItem ? isOutput(to) : isInput(to);
  if (!sourceOk || !sinkOk) return SRV_CONN_DIRECTION;
  if (feedingOf(t, sink)) return SRV_CONN_FED;
  if (from.dataType != to.dataType || (from.dataType == SRV_DT_STRING && from.length != to.length))
    return SRV_CONN_TYPES_DIFFER;
  return 0;
}

// A connection between a parameter and an existing global variable named by
// id: direction 1 the variable feeds the parameter (an unfed input),
// direction 2 the parameter (an output) writes the variable. Both in one
// program, of one data type.
std::uint32_t globalIdCheck(std::uint16_t t, std::uint64_t para, std::uint64_t variable, std::int32_t direction) {
  if (kindOf(para) != OK_PARA || kindOf(variable) != OK_GLOBAL_VAR) return SRV_CONN_REFUSED;
  // The program is the common ground of both ends: the variable's owner has to be the program that
  // the parameter belongs to. A parameter without a program gives 0 and is refused, so 0 is not
  // compared as if it were a match.
  std::uint64_t program = parawriteProgramOf(t, para);
  std::uint64_t owner = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, variable, &owner))) return e;
  if (!program || owner != program) return SRV_CONN_OTHER_CPU;
  ParawritePin pin;
  if (std::uint32_t e = parawritePinOf(t, para, &pin)) return e;
  if (direction == 1 && !isInput(pin)) return SRV_CONN_DIRECTION;
  if (direction == 2 && !isOutput(pin)) return SRV_CONN_DIRECTION;
  // The feeding test follows the data. In direction 1 the parameter is the sink and must be free;
  // in direction 2 the variable is the sink, and how many other connections the parameter sends
  // does not matter.
  if (direction == 1 && feedingOf(t, para)) return SRV_CONN_FED;
  if (direction == 2 && feedingOf(t, variable)) return SRV_CONN_FED;  // a variable has one writer
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return e;
  return rec::global_var::dataType.get(r) == pin.dataType ? 0 : SRV_CONN_TYPES_DIFFER;
}

// Kind 2: the sink from a global variable (made first for state 2).
std::uint32_t connectGlobal(std::uint16_t t, std::uint64_t sink, void* record, std::uint64_t* connection) {
  char symbol[53] = {};
  cr::symbol.get(record, symbol, sizeof symbol);
  std::uint64_t variable = 0;
  std::uint32_t e = globalCheck(t, sink, symbol, &variable);
  // SRV_GLOBAL_VAR_NEW is not a failure yet. It says the symbol names no variable so far, and the
  // record decides further down whether one may be made.
  if (e != 0 && e != SRV_GLOBAL_VAR_NEW) return e;
  ParawritePin to;
  if (std::uint32_t pe = parawritePinOf(t, sink, &to)) return pe;
  // Direction and feeding are tested before the transaction opens, so a sink that cannot take the
  // connection does not cause a variable to be made.
  if (!isInput(to)) return SRV_CONN_DIRECTION;
  if (feedingOf(t, sink)) return SRV_CONN_FED;
  Nested n(t);
  if (n.begun()) return n.begun();
  if (e == SRV_GLOBAL_VAR_NEW) {
    // State 2 in the record is the caller's request to create the variable. With another state an
    // unknown symbol is refused, so a mistyped name does not turn into a new variable.
    if (cr::globalVarState.get(record) != 2) return SRV_CONN_REFUSED;  // the caller did not ask to make it
    std::uint64_t program = parawriteProgramOf(n.t(), sink);
    if (std::uint32_t ce = eid(tms_ObjectCreate(n.t(), OK_GLOBAL_VAR, rec::global_var::kSize, program, &variable)))
      return ce;
    void* r = nullptr;
    if (std::uint32_t we = writeRec(n.t(), variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return we;
    // A new variable takes its type and length from the sink. That is why the type comparison sits
    // in the other branch alone: here the two agree by construction.
    rec::global_var::dataType.set(r, to.dataType);
    rec::global_var::typeDetail.set(r, to.length);
    // The name is entered in the same transaction as the object. Without this entry the variable
    // would exist, but a lookup by its symbol would not find it.
    if (std::uint32_t ne = nameIndexAdd(n.t(), OK_GLOBAL_VAR, program, nameText(symbol, OK_GLOBAL_VAR), variable))
      return ne;
  } else {
    const void* r = nullptr;
    if (std::uint32_t re = readRec(n.t(), variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return re;
    // An existing variable keeps its type. A mismatch returns before commit(), and nothing has
    // been written in the transaction at this point.
    if (rec::global_var::dataType.get(r) != to.dataType) return SRV_CONN_TYPES_DIFFER;
  }
  // The variable is the source, so it owns the new connection, which joins the variable's
  // LK_CONNECTION children: the connections that read it.
  if (std::uint32_t me = makeConnection(n.t(), variable, sink, SRV_CONN_GLOBAL_VAR, connection)) return me;
  return n.commit();
}

// The pins of a generic parameter, in order.
std::vector<std::uint64_t> pinsOf(std::uint16_t t, std::uint64_t generic) {
  // Children of other kinds are left out, so an index in the result is a pin position.
  // srv_ParaMultiConnectSet and srv_ParaMultiConnectDelete also use this to pair two parameters
  // pin by pin.
  std::vector<std::uint64_t> pins;
  for (std::uint64_t p : childrenOf(t, LK_CONTENT, generic))
    if (kindOf(p) == OK_PARA) pins.push_back(p);
  return pins;
}

// A snapshot of a generic parameter taken by genericState. The type pointer refers to the type
// record found there and is not a copy; the struct owns nothing.
struct GenericState {
  // highestConnected is a position counted from 1, with 0 for no connected pin. It can therefore
  // be compared directly with a requested pin count.
  std::uint16_t current = 0, least = 0, highestConnected = 0;
  const void* type = nullptr;
  std::uint64_t typeId = 0;
};
std::uint32_t genericState(std::uint16_t t, std::uint64_t generic, GenericState* g) {
  ParawritePin pin;
  if (std::uint32_t e = parawritePinOf(t, generic, &pin)) return e == RES_WRONG_KIND ? RES_NOT_PARA : e;
  // Both fields of the type have to be 1. srv_GenericParaIdGet uses this refusal as its test for
  // which parameter of a block is the generic one.
  if (pt::multiPin.get(pin.type) != 1 || pt::visible.get(pin.type) != 1) return SRV_GENERIC_PARA_NONE;
  g->type = pin.type;
  g->typeId = rec::para::paraTypeId.get(pin.para);
  g->least = pt::pinCount.get(pin.type);
  auto pins = pinsOf(t, generic);
  // Until pins are made the parameter has the type's count of them.
  g->current = pins.empty() ? g->least : static_cast<std::uint16_t>(pins.size());
  // The loop runs to the end and keeps the last hit. With five pins of which the second and fourth
  // are connected the result is 4, so at least four pins have to stay.
  for (std::size_t i = 0; i < pins.size(); ++i)
    if (connected(t, pins[i])) g->highestConnected = static_cast<std::uint16_t>(i + 1);
  return 0;
}

// Opens no transaction of its own; srv_GenericParaSet calls it inside one, so a failure at a later
// pin also keeps the earlier new pins from being committed.
std::uint32_t addPin(std::uint16_t t, std::uint64_t generic, const GenericState& g) {
  std::uint64_t pin = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, generic, &pin))) return e;
  // The owner given at creation does not make the pin a content child. Without this link pinsOf
  // would not find it, and the parameter would seem to have fewer pins.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, pin, 0, generic, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, pin, OK_PARA, rec::para::kSize, &r)) return e;
  // The new pin refers to the parameter type of its generic parameter, so its data type and
  // direction are read from the same type record.
  rec::para::paraTypeId.set(r, g.typeId);
  rec::para::flags.set(r, 0x01);  // the value comes from its type; not wired yet
  char value[257];
  pt::iecValue.get(g.type, value, sizeof value);
  // The value text is copied from the type to match the flag set above, which says that the value
  // comes from there.
  rec::para::value.set(r, value);
  return 0;
}

}  // namespace

// ---- shared with the interface items ------------------------------------------

std::uint32_t attrCheck(const void* record, bool item, bool* nothing) {
  *nothing = true;
  // Reads without writing, so a caller can refuse the whole record before it opens a transaction.
  // The nothing flag goes false at the first given part, which lets the caller tell an empty
  // record from a valid one.
  for (const NumberAttr& a : kNumbers) {
    if (a.set.get(record) != 1) continue;
    *nothing = false;
    std::int32_t v = a.value.get(record);
    if (v < a.lo) return SRV_ATTR_RANGE;
    // With 9000 in attribute 9, a parameter gets SRV_ATTR_TOO_LARGE while an interface item gets
    // SRV_ATTR_RANGE. With 300 in attribute 4, both get SRV_ATTR_RANGE, because the bound there is
    // 255.
    if (v > a.hi) return a.hi == 8191 && !item ? SRV_ATTR_TOO_LARGE : SRV_ATTR_RANGE;
    // A text that fills the whole field has no end inside it and is refused, so the longest
    // accepted text is one byte shorter than the field.
    if (a.text && !textFits(record, *a.text)) return SRV_ATTR_TEXT_TOO_LONG;
  }
  for (const TextAttr& a : kTexts) {
    // The comparison is with the row's own value, so a 1 in the mode field of attribute 15 or 16
    // does not count as given.
    if (a.set.get(record) != a.given) continue;
    *nothing = false;
    if (!textFits(record, a.text)) return SRV_ATTR_TEXT_TOO_LONG;
  }
  if (ps::setComment.get(record) == 1) {
    *nothing = false;
    if (!textFits(record, ps::comment)) return SRV_ATTR_TEXT_TOO_LONG;
  }
  return 0;
}

// Writes without checking; attrCheck has to have accepted the record first. It writes on the
// transaction handed in and may stop halfway at an error, so the caller should hold a nested
// transaction around it.
std::uint32_t attrApply(std::uint16_t t, std::uint64_t para, const void* record, std::int32_t notify,
                        const void* ext) {
  for (const NumberAttr& a : kNumbers) {
    if (a.set.get(record) != 1) continue;
    if (std::uint32_t e = setNumber(t, para, attrName(a.number), a.value.get(record))) return e;
    if (a.text)
      if (std::uint32_t e = setText(t, para, attrName(a.number, ".text"), record, *a.text)) return e;
  }
  // The second slots of 13 and 14 are written only for a notifying caller.
  if (notify == 1) {
    if (ps::set13b.get(record) == 1)
      if (std::uint32_t e = setNumber(t, para, attrName(13, ".2"), ps::value13b.get(record))) return e;
    if (ps::set14b.get(record) == 1)
      if (std::uint32_t e = setNumber(t, para, attrName(14, ".2"), ps::value14b.get(record))) return e;
  }
  for (const TextAttr& a : kTexts)
    if (a.set.get(record) == a.given)
      if (std::uint32_t e = setText(t, para, attrName(a.number, ".text"), record, a.text)) return e;
  if (ps::setComment.get(record) == 1)
    if (std::uint32_t e = setText(t, para, "comment", record, ps::comment)) return e;
  // The extension record has no set fields: when one is passed, its six numbers are written as
  // they are, zeros included. srv_ParaAttributesSet passes null and leaves stored ones alone.
  if (ext)
    for (int i = 1; i <= 6; ++i)
      if (std::uint32_t e = setNumber(t, para, "ext" + std::to_string(i), rec::para_attr_ext::ext(i).get(ext)))
        return e;
  return 0;
}

std::uint32_t attrRead(std::uint16_t t, std::uint64_t para, void* record) {
  // The record is cleared before the kind is tested, so a refused call also leaves an empty record
  // and not the caller's old contents.
  std::memset(record, 0, ps::kSize);
  const std::uint16_t kind = kindOf(para);
  // Parameter types are accepted here, although srv_ParaAttributesGet turns them away before it
  // calls this function.
  if (kind != OK_PARA && kind != OK_PARA_TYPE) return kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA;
  char text[260];
  for (const NumberAttr& a : kNumbers) {
    std::int32_t v = 0;
    if (!getNumber(t, para, attrName(a.number), &v)) continue;
    a.set.set(record, 1);
    a.value.set(record, v);
    // The text is looked up only after its number was found, so a stored text without a number
    // does not appear in the record. A missing text leaves the field empty and is not an error.
    if (a.text && getText(t, para, attrName(a.number, ".text"), text, a.text->width)) a.text->set(record, text);
  }
  std::int32_t v = 0;
  // The second slots are read whenever they exist, whereas attrApply writes them only for a
  // notifying caller. Copying attributes through a record therefore needs notify 1 to carry them
  // over.
  if (getNumber(t, para, attrName(13, ".2"), &v)) {
    ps::set13b.set(record, 1);
    ps::value13b.set(record, v);
  }
  if (getNumber(t, para, attrName(14, ".2"), &v)) {
    ps::set14b.set(record, 1);
    ps::value14b.set(record, v);
  }
  for (const TextAttr& a : kTexts)
    if (getText(t, para, attrName(a.number, ".text"), text, a.text.width)) {
      // Stores 1 or 3 according to the row, the same value that attrCheck and attrApply look for.
      a.set.set(record, a.given);
      a.text.set(record, text);
    }
  if (getText(t, para, "comment", text, ps::comment.width)) {
    ps::setComment.set(record, 1);
    ps::comment.set(record, text);
  }
  return 0;
}

std::uint32_t connectCheck(std::uint16_t t, std::int32_t kind, std::uint64_t sink, std::uint64_t source) {
  // Kind 2, the global variable, is not handled here and ends in the default refusal;
  // srv_ConnectCheck and srv_ParaConnectSet branch off for it before they call this.
  switch (kind) {
    case 1:
    case 3:
    case 14:
      return paraCheck(t, sink, source);
    case 8:
    case 15:
      return assignCheck(t, sink, source);
    case 11:
      return ikCheck(t, sink, source);
    // A textual reference has a sink and a text but no source object yet, so the source argument
    // is not looked at. Types cannot be compared until the text has been resolved, which
    // srv_TextualRef2ConnectionChange does.
    case 9: {
      ParawritePin to;
      if (kindOf(sink) != OK_PARA) return SRV_CONN_REFUSED;
      if (std::uint32_t e = parawritePinOf(t, sink, &to)) return e;
      if (!isInput(to)) return SRV_CONN_DIRECTION;
      return feedingOf(t, sink) ? SRV_CONN_FED : 0;
    }
    default:
      return SRV_CONN_REFUSED;
  }
}

std::uint32_t assign(std::uint16_t t, std::uint64_t sink, std::uint64_t source, std::uint8_t type,
                     std::uint64_t* connection) {
  // The argument order turns round: this function takes the sink first, makeConnection the source.
  // The checks are the caller's task, through assignCheck or connectCheck.
  return makeConnection(t, source, sink, type, connection);
}

}  // namespace talvex::morrin

namespace talvex::morrin {
namespace {

// VarPathInfoRecord of the parameter at the end of a path.
std::uint32_t pathInfo(std::uint16_t t, std::uint64_t para, std::uint8_t* info) {
  // The record is cleared first, because the tag is copied without a terminator. A tag of 128
  // bytes or more fills bytes 0 to 127, and byte 128 stays 0 and ends it.
  std::memset(info, 0, SRV_VAR_PATH_INFO_SIZE);
  ParawritePin pin;
  if (std::uint32_t e = parawritePinOf(t, para, &pin)) return e;
  std::string tag;
  if (std::uint32_t e = tagOf(t, para, &tag)) return e;
  std::memcpy(info, tag.data(), std::min<std::size_t>(tag.size(), 128));
  std::uint16_t length = static_cast<std::uint16_t>(pin.length);
  std::uint16_t kind = OK_PARA;
  // The numbers stand at odd offsets: the type at 129, the length at 131, the object kind at 133
  // and the direction byte at 135. memcpy stores them without needing an aligned address.
  std::memcpy(info + 129, &pin.dataType, 2);
  std::memcpy(info + 131, &length, 2);
  std::memcpy(info + 133, &kind, 2);
  info[135] = pin.direction;
  return 0;
}

std::uint32_t pathIds(std::uint16_t t, std::uint64_t start, const char* path, std::uint64_t* objects,
                      std::uint16_t capacity, std::int32_t reserved, void* info, std::int32_t* count) {
  // A null array is accepted together with capacity 0, so a caller can ask for the count alone and
  // size its array for a second call.
  if (!path || !count || (capacity && !objects) || reserved != 0) return TMS_BAD_ARGUMENT;
  *count = 0;
  std::vector<std::uint64_t> along;
  if (std::uint32_t e = walkPath(t, start, path, &along)) return e;
  // The info describes the last object on the path. Taking back() relies on walkPath putting at
  // least one object in the list when it succeeds.
  if (info)
    if (std::uint32_t e = pathInfo(t, along.back(), static_cast<std::uint8_t*>(info))) return e;
  // The array is filled up to its capacity, but the count is that of the whole path. With three
  // objects and room for two, two ids are written and the count is 3, which tells the caller that
  // the array was too small.
  for (std::size_t i = 0; i < along.size() && i < capacity; ++i) objects[i] = along[i];
  *count = static_cast<std::int32_t>(along.size());
  return 0;
}

std::uint32_t pathId(std::uint16_t t, std::uint64_t start, const char* path, char* text, std::uint64_t* object,
                     std::int32_t* kind, std::int32_t* direction, void* info, std::int32_t* depth) {
  // Unlike in pathIds the info record is required here, because the tag text and the direction are
  // taken out of it afterwards.
  if (!path || !text || !object || !kind || !direction || !info || !depth) return TMS_BAD_ARGUMENT;
  std::memset(text, 0, SRV_TAG_SIZE);
  *object = 0;
  *kind = *direction = *depth = 0;
  std::vector<std::uint64_t> along;
  if (std::uint32_t e = walkPath(t, start, path, &along)) return e;
  auto* rec = static_cast<std::uint8_t*>(info);
  if (std::uint32_t e = pathInfo(t, along.back(), rec)) return e;
  std::size_t n = strnlen(reinterpret_cast<const char*>(rec), 128);
  // The tag needs room for its terminator. Memory behind the text was cleared above, so a tag
  // shorter than SRV_TAG_SIZE ends properly, and a longer one is refused rather than cut.
  if (n >= SRV_TAG_SIZE) return RES_INVALID_VALUE;
  std::memcpy(text, rec, n);
  *object = along.back();
  *kind = OK_PARA;
  *direction = rec[135];
  *depth = static_cast<std::int32_t>(along.size());
  return 0;
}

}  // namespace
// Whether an object lies in (or is) a container, following owners.
std::uint32_t liesWithin(std::uint16_t t, std::uint64_t id, std::uint64_t container, bool* within) {
  *within = false;
  // Climbs from the object to its owners and also matches the starting object itself. The limit of
  // 256 steps ends the climb if the owners should form a ring; the answer is then "not within".
  for (int depth = 0; id && depth < 256; ++depth) {
    if (id == container) {
      *within = true;
      return 0;
    }
    std::uint64_t owner = 0;
    std::uint32_t e = eid(tms_ObjectOwnerGet(t, id, &owner));
    // Having no owner is the normal end of the climb at the top object, so it gives "not within"
    // and no error. Other errors are passed on.
    if (e) return isNone(e) ? 0 : e;
    id = owner;
  }
  return 0;
}

// The textual references of a program (connections of type 9 below it);
// with object not 0, those whose connection lies in that object.
std::uint32_t textualRefsIn(std::uint16_t t, std::uint64_t program, std::uint64_t object,
                            std::vector<std::uint64_t>* out) {
  out->clear();
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  // The first round asks with MODE_FIRST and the later ones with MODE_NEXT; the cursor carries the
  // position between them. RES_NO_ITEM is the ordinary end and also the answer for a program
  // without connections.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_CONNECTION, cursor, &id));
    if (e == RES_NO_ITEM) return 0;
    if (e) return e;
    const void* r = nullptr;
    if (std::uint32_t er = readRec(t, id, OK_CONNECTION, cn::kSize, &r)) return er;
    // The same mask as in typeOf, but a record that cannot be read is an error here. Skipping it
    // would make the result look complete when it is not.
    if ((cn::connType.get(r) & 0x7F) != SRV_CONN_TEXTUAL_REF) continue;
    bool within = true;
    if (object)
      if (std::uint32_t ew = liesWithin(t, id, object, &within)) return ew;
    if (within) out->push_back(id);
  }
}

// Turns the textual references of the program an object lies in (only those
// lying in the object unless it is the CPU or the program) into connections
// where their text names an existing output; count gets how many.
std::uint32_t connectTextualRefs(std::uint16_t t, std::uint64_t object, std::int32_t* count) {
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  // A program stands for itself; for other objects the program representing them is looked up,
  // because the connections are listed below the program.
  std::uint64_t program = object;
  if (kind != OK_PROGRAM)
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program))) return e;
  std::vector<std::uint64_t> refs;
  // The references are collected before the first one changes. Converting deletes a connection and
  // creates another, which would otherwise happen underneath the cursor that is listing them.
  // Object 0 asks for the whole program.
  if (std::uint32_t e = textualRefsIn(t, program, kind == OK_CPU || kind == OK_PROGRAM ? 0 : object, &refs)) return e;
  // One transaction spans the whole run. An error other than an unresolved name returns before
  // commit(), so the conversions done up to then are not committed on their own.
  Nested n(t);
  if (n.begun()) return n.begun();
  std::int32_t made = 0;
  for (std::uint64_t ref : refs) {
    std::uint64_t sink = 0;
    if (std::uint32_t e = eid(tms_InverseLinkGet(n.t(), ILK_CONNECTION_SINK, ref, &sink))) return e;
    std::uint16_t sinkKind = OK_NONE;
    if (std::uint32_t e = kindGet(sink, &sinkKind)) return e;
    if (sinkKind != OK_PARA) continue;  // only parameters are connected by name
    std::int32_t changed = 0;
    // The conversion starts from the sink and not from the reference, as a sink has one feeding
    // connection. It opens its own transaction inside this one through n.t().
    std::uint64_t r = srv_TextualRef2ConnectionChange(n.t(), sink, nullptr, nullptr, nullptr, &changed);
    // A text that names no output yet stays a textual reference.
    if (eid(r) == RES_NOT_FOUND) continue;
    if (eid(r)) return eid(r);
    // The service sets changed to 1 for a conversion, so the sum is the number of references
    // turned into connections; those that stay textual add nothing.
    made += changed;
  }
  // The count reaches the caller after the commit. With an error the caller keeps what was there,
  // which the two services set to 0 beforehand.
  if (std::uint32_t e = n.commit()) return e;
  *count = made;
  return 0;
}

extern "C" {

uint64_t srv_ParaAttributesSet(uint16_t t, uint64_t para, const void* record, int32_t notify) {
  MORRIN_INJECT("srv_ParaAttributesSet", F_PARAWRITE_ATTR_SET);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_PARAWRITE_ATTR_SET);
  // A parameter, or a parameter type (the type updates write their comments).
  if (kindOf(para) != OK_PARA && kindOf(para) != OK_PARA_TYPE)
    return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_PARAWRITE_ATTR_SET);
  bool nothing = true;
  if (std::uint32_t e = attrCheck(record, false, &nothing)) return fail(e, F_PARAWRITE_ATTR_SET);
  // The reset of the exchange attributes is a task of its own: a record that gives no attribute is
  // still accepted when this field is 1, and refused as empty otherwise.
  const bool exchangeReset = ps::exchangeReset.get(record) == 1;
  if (nothing && !exchangeReset) return fail(SRV_ATTR_NOTHING_SET, F_PARAWRITE_ATTR_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PARAWRITE_ATTR_SET);
  if (!nothing)
    if (std::uint32_t e = attrApply(n.t(), para, record, notify, nullptr)) return fail(e, F_PARAWRITE_ATTR_SET);
  if (exchangeReset)
    for (const char* name : {"Ptv_Name", "Ptv_Type", "Ptv_Category", "Ptv_IeaId", "Ptv_IeaSfcId"}) {
      // A null value removes the attribute. One that is already absent is no error, so the reset
      // can be repeated and also works when only some of the five names are stored.
      std::uint32_t e = eid(srv_AttrSet(n.t(), para, name, nullptr));
      if (e && e != SRV_ATTR_ABSENT) return fail(e, F_PARAWRITE_ATTR_SET);
    }
  // A commit result of 0 goes through fail() as success. The other services that end with fail()
  // around a call rely on the same behaviour.
  return fail(n.commit(), F_PARAWRITE_ATTR_SET);
}

uint64_t srv_ParaAttributesGet(uint16_t t, uint64_t para, void* record) {
  MORRIN_INJECT("srv_ParaAttributesGet", F_PARAWRITE_ATTR_GET);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_PARAWRITE_ATTR_GET);
  if (kindOf(para) == OK_PARA_TYPE) {  // a parameter's reader: types have their own
    // Cleared here because attrRead, which clears the record in the other cases, is not reached
    // for a type.
    std::memset(record, 0, ps::kSize);
    return fail(RES_NOT_PARA, F_PARAWRITE_ATTR_GET);
  }
  return fail(attrRead(t, para, record), F_PARAWRITE_ATTR_GET);
}

uint64_t srv_ParaCommSet(uint16_t t, uint64_t para, const char* comment) {
  MORRIN_INJECT("srv_ParaCommSet", F_COMM_SET);
  if (!comment) return fail(TMS_BAD_ARGUMENT, F_COMM_SET);
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_COMM_SET);
  // The scan stops after 81 bytes, so an unterminated or very long text is not read further. A
  // comment of 80 characters passes, one of 81 is refused.
  if (strnlen(comment, 81) > 80) return fail(SRV_ATTR_TEXT_TOO_LONG, F_COMM_SET);
  return srv_AttrSet(t, para, "comment", comment);
}

uint64_t srv_ParaCommReset(uint16_t t, uint64_t para) {
  MORRIN_INJECT("srv_ParaCommReset", F_COMM_RESET);
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_COMM_RESET);
  std::uint64_t r = srv_AttrSet(t, para, "comment", nullptr);
  // Removing a comment that does not exist is reported with a code of its own, so the caller can
  // tell "was already reset" from "has been reset now".
  if (eid(r) == SRV_ATTR_ABSENT) return fail(SRV_COMMENT_RESET, F_COMM_RESET);
  return r;
}

uint64_t srv_ValueReset(uint16_t t, uint64_t para, int32_t unrestricted) {
  MORRIN_INJECT("srv_ValueReset", F_PARAWRITE_VALUE_RESET);
  if (kindOf(para) == OK_PARA_TYPE) {
    // A parameter type goes back to its data type's default (an empty stored text).
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, para, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PARAWRITE_VALUE_RESET);
    char value[257];
    pt::iecValue.get(r, value, sizeof value);
    // An empty text already stands for the default, so there is nothing to write and the caller is
    // told that the value was reset before.
    if (value[0] == '\0') return fail(SRV_COMMENT_RESET, F_PARAWRITE_VALUE_RESET);
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, para, OK_PARA_TYPE, pt::kSize, &w)) return fail(e, F_PARAWRITE_VALUE_RESET);
    pt::iecValue.set(w, "");
    return 0;
  }
  ParawritePin pin;
  if (std::uint32_t e = parawritePinOf(t, para, &pin))
    return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_PARAWRITE_VALUE_RESET);
  // A connected parameter gets its value from the connection, so a reset is refused unless the
  // caller asks for it with a nonzero unrestricted.
  if (!unrestricted && feedingOf(t, para)) return fail(SRV_VALUE_NOT_SETTABLE, F_PARAWRITE_VALUE_RESET);
  // Catches the repeated reset: the first one marks the value as coming from the type, and the
  // second stops here without writing.
  if (valueFromType(pin.para)) return fail(SRV_COMMENT_RESET, F_PARAWRITE_VALUE_RESET);
  char value[257];
  pt::iecValue.get(pin.type, value, sizeof value);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, para, OK_PARA, rec::para::kSize, &r)) return fail(e, F_PARAWRITE_VALUE_RESET);
  // The text and the mark change together. The mark alone would leave the old text in the record;
  // the text alone would let the value still count as set on the parameter itself.
  rec::para::value.set(r, value);
  markFromType(r, true);
  return 0;
}

uint64_t srv_BlockAttributesSet(uint16_t t, uint64_t object, const void* record) {
  MORRIN_INJECT("srv_BlockAttributesSet", F_BLOCK_ATTR);
  namespace ba = rec::block_attr_set;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_BLOCK_ATTR);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_BLOCK && kind != OK_BLOCK_TYPE) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_BLOCK, F_BLOCK_ATTR);
  // Ties a switch's set flag and value to its attribute name, so the check loop and the write loop
  // below run over the same table and cannot drift apart.
  struct Switch {
    rec::I32 flag, value;
    const char* name;
  };
  // The first switch is the block's m_c flag, kept as the attribute its
  // readers ask for.
  const Switch switches[] = {{ba::a(2), ba::a(3), "Y5_m_c"},
                             {ba::a(4), ba::a(5), "block.a5"},
                             {ba::switch16, ba::value20, "block.s16"},
                             {ba::switch32, ba::value36, "block.s32"}};
  // The values are checked before the transaction opens, so a bad fourth switch does not leave the
  // first three written. A value outside 0 and 1 does no harm while its flag is not 1, because it
  // is not stored then.
  for (const Switch& s : switches) {
    std::int32_t v = s.value.get(record);
    if (s.flag.get(record) == 1 && v != 0 && v != 1) return fail(SRV_ATTR_RANGE, F_BLOCK_ATTR);
  }
  if (!textFits(record, ba::text)) return fail(SRV_ATTR_TEXT_TOO_LONG, F_BLOCK_ATTR);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BLOCK_ATTR);
  // The plain numbers have no set flags: a0, a1 and a6 to a12 are overwritten on each successful
  // call, so a caller has to fill them all, including those it does not mean to change.
  for (int i = 0; i <= 12; ++i) {
    if (i >= 2 && i <= 5) continue;  // the switch pairs a2/a3 and a4/a5
    if (std::uint32_t e = setNumber(n.t(), object, "block.a" + std::to_string(i), ba::a(i).get(record)))
      return fail(e, F_BLOCK_ATTR);
  }
  // A switch keeps its value only when its set flag is 1.
  for (const Switch& s : switches) {
    if (s.flag.get(record) != 1) continue;
    if (std::uint32_t e = setNumber(n.t(), object, s.name, s.value.get(record))) return fail(e, F_BLOCK_ATTR);
  }
  if (std::uint32_t e = setText(n.t(), object, "block.text", record, ba::text)) return fail(e, F_BLOCK_ATTR);
  if (std::uint32_t e = n.commit()) return fail(e, F_BLOCK_ATTR);
  // A block type's blocks keep the attributes they have.
  std::uint8_t cursor[TMS_KEY_CURSOR];
  std::uint64_t block = 0;
  if (kind == OK_BLOCK_TYPE) {
    // The type's attributes are committed by now. The result says that the type has blocks which
    // keep their own values; it does not undo the write, so a caller must not take it to mean that
    // nothing happened. One found block is enough, hence a single MODE_FIRST call.
    std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, object, KK_BLOCK_OF_TYPE, nullptr, cursor, nullptr, &block));
    if ((e == TMS_KEY_ITEM || e == TMS_KEY_LAST) && block) return fail(SRV_NOT_INSTANCE_SPECIFIC, F_BLOCK_ATTR);
  }
  return 0;
}

uint64_t srv_GenericParaIdGet(uint16_t t, uint64_t block, uint64_t* generic) {
  MORRIN_INJECT("srv_GenericParaIdGet", F_GENERIC_ID);
  if (!generic) return fail(TMS_BAD_ARGUMENT, F_GENERIC_ID);
  *generic = 0;
  if (kindOf(block) != OK_BLOCK) return fail(kindOf(block) == OK_NONE ? RES_NOT_FOUND : RES_NOT_BLOCK, F_GENERIC_ID);
  for (std::uint64_t p : childrenOf(t, LK_CONTENT, block)) {
    GenericState g;
    // genericState serves as the test here, so a child for which it fails for whatever reason is
    // passed over. The first child that passes is the answer.
    if (kindOf(p) == OK_PARA && genericState(t, p, &g) == 0) {
      *generic = p;
      return 0;
    }
  }
  return fail(SRV_GENERIC_PARA_NONE, F_GENERIC_ID);
}

uint64_t srv_GenericParaGet(uint16_t t, uint64_t generic, void* scratch, uint16_t* value) {
  MORRIN_INJECT("srv_GenericParaGet", F_GENERIC_GET);
  if (!scratch || !value) return fail(TMS_BAD_ARGUMENT, F_GENERIC_GET);
  *value = 0;
  std::memset(scratch, 0, SRV_GENERIC_PARA_SCRATCH);
  GenericState g;
  if (std::uint32_t e = genericState(t, generic, &g)) return fail(e, F_GENERIC_GET);
  // The scratch memory is used as four 16-bit numbers in the same order as the limits of
  // srv_GenericParaCheck: current, least, highest connected, maximum. The caller provides
  // SRV_GENERIC_PARA_SCRATCH bytes.
  auto* limits = static_cast<std::uint16_t*>(scratch);
  limits[0] = g.current;
  limits[1] = g.least;
  limits[2] = g.highestConnected;
  limits[3] = SRV_GENERIC_PINS_MAX;
  *value = g.current;
  return 0;
}

uint64_t srv_GenericParaCheck(uint16_t t, uint64_t generic, uint16_t count, uint16_t limits[4]) {
  MORRIN_INJECT("srv_GenericParaCheck", F_GENERIC_CHECK);
  if (!limits) return fail(TMS_BAD_ARGUMENT, F_GENERIC_CHECK);
  GenericState g;
  if (std::uint32_t e = genericState(t, generic, &g)) return fail(e, F_GENERIC_CHECK);
  // The limits are filled in before the count is judged, so a caller whose count is refused still
  // learns which counts are possible.
  limits[0] = g.current;
  limits[1] = g.least;
  limits[2] = g.highestConnected;
  limits[3] = SRV_GENERIC_PINS_MAX;
  if (count > SRV_GENERIC_PINS_MAX) return fail(SRV_GENERIC_COUNT_RANGE, F_GENERIC_CHECK);
  // An unchanged count is turned down so that the caller can skip a pointless set. The lower
  // bounds are given to the caller in the limits; srv_GenericParaSet is where they are enforced.
  if (count == g.current) return fail(SRV_GENERIC_PIN_IN_USE, F_GENERIC_CHECK);
  return 0;
}

uint64_t srv_GenericParaSet(uint16_t t, uint64_t generic, uint16_t count) {
  MORRIN_INJECT("srv_GenericParaSet", F_GENERIC_SET);
  GenericState g;
  if (std::uint32_t e = genericState(t, generic, &g)) return fail(e, F_GENERIC_SET);
  if (count < g.least || count > SRV_GENERIC_PINS_MAX) return fail(SRV_GENERIC_COUNT_RANGE, F_GENERIC_SET);
  // Pins are removed from the end. If the fourth pin is connected, a count of 3 would delete it
  // with its connection, so this is refused, while 4 is accepted.
  if (count < g.highestConnected) return fail(SRV_GENERIC_PIN_IN_USE, F_GENERIC_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_GENERIC_SET);
  auto pins = pinsOf(n.t(), generic);
  // Counts from the pins that exist, not from g.current. A parameter whose pins were not made yet
  // reports the type's count, say 2, but has none, so a request for 5 creates five pins and not
  // three.
  for (std::size_t i = pins.size(); i < count; ++i)
    if (std::uint32_t e = addPin(n.t(), generic, g)) return fail(e, F_GENERIC_SET);
  // Runs from the last pin down to the requested count: with six pins and a count of 4 it deletes
  // index 5, then index 4. The remaining pins keep their positions. When pins were added, the loop
  // does not run.
  for (std::size_t i = pins.size(); i-- > count;)
    if (std::uint32_t e = deleteParaTree(n.t(), pins[i])) return fail(e, F_GENERIC_SET);
  return fail(n.commit(), F_GENERIC_SET);
}

uint64_t srv_ConnectCheck(uint16_t t, uint64_t sink, uint64_t source, void* record, int32_t a, int32_t b, int32_t c) {
  MORRIN_INJECT("srv_ConnectCheck", F_CONNECT_CHECK);
  (void)a, (void)b, (void)c;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_CONNECT_CHECK);
  std::int32_t kind = cr::kind.get(record);
  // For kind 2 this field says how the variable is named: 1 and 2 mean by id, with the direction
  // of the data; other values mean by the symbol in the record.
  std::int32_t direction = cr::variant.get(record);
  if (kind == 2 && (direction == 1 || direction == 2))
    return fail(globalIdCheck(t, direction == 1 ? sink : source, direction == 1 ? source : sink, direction),
                F_CONNECT_CHECK);
  if (kind == 2) {
    char symbol[53] = {};
    cr::symbol.get(record, symbol, sizeof symbol);
    std::uint64_t variable = 0;
    std::uint32_t e = globalCheck(t, sink, symbol, &variable);
    // A name that does not exist yet is no obstacle, since connectGlobal can create the variable.
    // Only the result of globalCheck is reported here; the sink's direction and feeding are tested
    // when connecting.
    return fail(e == SRV_GLOBAL_VAR_NEW ? 0 : e, F_CONNECT_CHECK);
  }
  return fail(connectCheck(t, kind, sink, source), F_CONNECT_CHECK);
}

uint64_t srv_ParaGlobalVarConnectCheck(uint16_t t, uint64_t para, void* record, int32_t newAllowed) {
  MORRIN_INJECT("srv_ParaGlobalVarConnectCheck", F_GLOBAL_CONNECT_CHECK);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_GLOBAL_CONNECT_CHECK);
  if (cr::kind.get(record) != 2) return fail(SRV_CONN_REFUSED, F_GLOBAL_CONNECT_CHECK);
  char symbol[53] = {};
  cr::symbol.get(record, symbol, sizeof symbol);
  std::uint64_t variable = 0;
  std::uint32_t e = globalCheck(t, para, symbol, &variable);
  // Turns the answer "new name" into success or refusal as the caller wishes, so that the tests of
  // the sink below are shared by both cases.
  if (e == SRV_GLOBAL_VAR_NEW) e = newAllowed ? 0 : SRV_CONN_REFUSED;
  if (e) return fail(e, F_GLOBAL_CONNECT_CHECK);
  ParawritePin to;
  if (std::uint32_t pe = parawritePinOf(t, para, &to)) return fail(pe, F_GLOBAL_CONNECT_CHECK);
  if (!isInput(to)) return fail(SRV_CONN_DIRECTION, F_GLOBAL_CONNECT_CHECK);
  if (feedingOf(t, para)) return fail(SRV_CONN_FED, F_GLOBAL_CONNECT_CHECK);
  // With a new name there is no variable whose type could differ; connectGlobal would give it the
  // sink's type.
  if (variable) {
    const void* r = nullptr;
    if (std::uint32_t re = readRec(t, variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r))
      return fail(re, F_GLOBAL_CONNECT_CHECK);
    if (rec::global_var::dataType.get(r) != to.dataType) return fail(SRV_CONN_TYPES_DIFFER, F_GLOBAL_CONNECT_CHECK);
  }
  return 0;
}

uint64_t srv_ParaConnectSet(uint16_t t, uint64_t sink, uint64_t source, int32_t flags, void* record, void* opaque,
                            uint64_t* connection) {
  MORRIN_INJECT("srv_ParaConnectSet", F_CONNECT_SET);
  (void)flags, (void)opaque;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_CONNECT_SET);
  std::uint64_t made = 0;
  std::int32_t kind = cr::kind.get(record);
  std::uint8_t type = 0;
  if (kind == 2) {
    // The source argument plays no part here, because the variable comes from the symbol in the
    // record. connectGlobal does its own checks, which is why connectCheck is called in the other
    // branch alone.
    if (std::uint32_t e = connectGlobal(t, sink, record, &made)) return fail(e, F_CONNECT_SET);
    type = SRV_CONN_GLOBAL_VAR;
  } else {
    if (std::uint32_t e = connectCheck(t, kind, sink, source)) return fail(e, F_CONNECT_SET);
    std::uint64_t r = 0;
    if (kind == 8 || kind == 15) {
      // For interface assignments the kind number is also the stored connection type, so 8 and 15
      // stay distinguishable later on.
      type = static_cast<std::uint8_t>(kind);
      if (std::uint32_t e = assign(t, sink, source, type, &made)) return fail(e, F_CONNECT_SET);
    } else if (kind == 9) {
      char text[513] = {};
      cr::text512.get(record, text, sizeof text);
      type = SRV_CONN_TEXTUAL_REF;
      r = srv_TextualRefCreate(t, sink, text, &made);
    } else if (kind == 11) {
      type = SRV_CONN_IK;
      r = srv_ConnectionCreate(t, source, sink, type, &made);
    } else if (kindOf(sink) == OK_PROC_GROUP) {
      type = SRV_CONN_PARA;
      // A group as sink gets its connection straight from makeConnection, not from
      // srv_ConnectionCreate, which the parameter sinks below go through.
      if (std::uint32_t e = makeConnection(t, source, sink, type, &made)) return fail(e, F_CONNECT_SET);
    } else {
      // What remains are kinds 1, 3 and 14, as connectCheck has refused the rest. The three are
      // stored with one type, so the kind cannot be told from the connection afterwards.
      type = SRV_CONN_PARA;
      r = srv_ConnectionCreate(t, source, sink, type, &made);
    }
    // The services return complete answers, so r is passed on without a second fail() around it.
    // In the branches that call assign or makeConnection r is still 0.
    if (eid(r)) return r;
  }
  // The record is an output too: the caller reads the type that was made from it. It is written on
  // success, so after an error the field holds what the caller put there.
  cr::connectionValue.set(record, type);
  if (connection) *connection = made;
  return 0;
}

uint64_t srv_ConnectV811(uint16_t t, uint64_t sink, uint64_t source, void* record, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ConnectV811", F_CONNECT_V811);
  (void)a, (void)b;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_CONNECT_V811);
  const std::int32_t kind = cr::kind.get(record);
  if (kind >= 17 && kind <= 24) return ctrlConnect(t, sink, source, record);  // control objects
  const std::int32_t direction = cr::variant.get(record);
  // Everything except a variable named by id goes the ordinary way, including kind 2 by symbol.
  // Both ways write the resulting type into the record.
  if (kind != 2 || (direction != 1 && direction != 2)) {
    std::uint64_t r = srv_ParaConnectSet(t, sink, source, 0, record, nullptr, nullptr);
    return eid(r) ? r : 0;
  }
  // A global variable by id: 1 it feeds the parameter sink, 2 the parameter
  // source writes it.
  const std::uint64_t para = direction == 1 ? sink : source;
  // The two lines have to mirror each other: with direction 1 the source is the variable, with
  // direction 2 the sink is. globalIdCheck takes the ends by role and not by position.
  const std::uint64_t variable = direction == 1 ? source : sink;
  if (std::uint32_t e = globalIdCheck(t, para, variable, direction)) return fail(e, F_CONNECT_V811);
  // A connection that writes a variable is also filed under the variable.
  const std::uint8_t type = direction == 1 ? SRV_CONN_GLOBAL_VAR : SRV_CONN_PARA;
  Nested n(t);
  // Creation and the extra link for a written variable belong to one transaction. Otherwise a
  // failure of the second step could leave a writing connection that the variable does not list.
  if (n.begun()) return fail(n.begun(), F_CONNECT_V811);
  std::uint64_t made = 0;
  if (std::uint32_t e = makeConnection(n.t(), source, sink, type, &made)) return fail(e, F_CONNECT_V811);
  if (direction == 2)
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_GLOBAL_VAR_CONNECTION, made, 0, variable, 0)))
      return fail(e, F_CONNECT_V811);
  if (std::uint32_t e = n.commit()) return fail(e, F_CONNECT_V811);
  cr::connectionValue.set(record, type);
  return 0;
}

uint64_t srv_ParaInterfaceAssign(uint16_t t, uint64_t sink, uint64_t source, void* record) {
  MORRIN_INJECT("srv_ParaInterfaceAssign", F_PARAWRITE_ASSIGN);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_PARAWRITE_ASSIGN);
  std::int32_t kind = cr::kind.get(record);
  if (kind != 8 && kind != 15) return fail(SRV_CONN_REFUSED, F_PARAWRITE_ASSIGN);
  if (std::uint32_t e = assignCheck(t, sink, source)) return fail(e, F_PARAWRITE_ASSIGN);
  // The kind, limited to 8 or 15 above, is stored as the connection type.
  // srv_ParaInterfaceAssignmentDelete finds its assignments by type.
  return fail(assign(t, sink, source, static_cast<std::uint8_t>(kind), nullptr), F_PARAWRITE_ASSIGN);
}

uint64_t srv_ParaMultiConnectSet(uint16_t t, uint64_t sink, uint64_t source, void* record, void* opaque) {
  MORRIN_INJECT("srv_ParaMultiConnectSet", F_MULTI_CONNECT);
  (void)opaque;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_MULTI_CONNECT);
  std::int32_t kind = cr::kind.get(record);
  if (kind != 1 && kind != 14) return fail(SRV_CONN_REFUSED, F_MULTI_CONNECT);
  if (kindOf(sink) != OK_PARA || kindOf(source) != OK_PARA) return fail(SRV_CONN_REFUSED, F_MULTI_CONNECT);
  auto sinks = pinsOf(t, sink), sources = pinsOf(t, source);
  // If either side has no pins of its own, pairing is impossible and the two parameters themselves
  // are connected as a single pair.
  if (sinks.empty() || sources.empty()) {
    sinks = {sink};
    sources = {source};
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_MULTI_CONNECT);
  // Pairs run up to the shorter side: four sink pins and three source pins give three connections,
  // and the fourth sink pin is left as it was.
  for (std::size_t i = 0; i < sinks.size() && i < sources.size(); ++i) {
    // The check reads through n.t() and so sees the connections made in earlier rounds. One
    // refused pair ends the call before commit(), so there is no partly connected result.
    if (std::uint32_t e = paraCheck(n.t(), sinks[i], sources[i])) return fail(e, F_MULTI_CONNECT);
    std::uint64_t made = 0;
    std::uint64_t r = srv_ConnectionCreate(n.t(), sources[i], sinks[i], SRV_CONN_PARA, &made);
    if (eid(r)) return r;
  }
  return fail(n.commit(), F_MULTI_CONNECT);
}

uint64_t srv_ConnectDelete(uint16_t t, uint64_t sink, uint64_t source, int32_t a, int32_t b, int32_t c, int32_t d) {
  MORRIN_INJECT("srv_ConnectDelete", F_CONNECT_DELETE);
  (void)a, (void)b, (void)c, (void)d;
  // Interface assignments and SFC accesses are kept out of this service. They are skipped quietly,
  // and if nothing else is left the call ends with SRV_NO_CONNECTION.
  auto deletable = [&](std::uint64_t conn) {
    std::uint8_t type = typeOf(t, conn);
    return type != SRV_CONN_INTERFACE && type != SRV_CONN_INTERFACE_2 && type != SRV_CONN_SFC_ACCESS;
  };
  // The connections are collected before the first is removed, because removing them changes the
  // child lists that are being walked.
  std::vector<std::uint64_t> doomed;
  if (kindOf(sink) == OK_CONNECTION || kindOf(sink) == OK_IK_CONNECTION) {
    // A connection or an inter-controller connection end named directly (a
    // textual reference has no source).
    if (deletable(sink)) doomed.push_back(sink);
  } else if (!sink) {
    // Without a sink the source alone is given, and every deletable connection it sends goes.
    for (std::uint64_t conn : childrenOf(t, LK_CONNECTION, source))
      if (deletable(conn)) doomed.push_back(conn);
  } else if (kindOf(sink) == OK_PROC_GROUP && !source) {
    // A runtime group alone: every connection it sends or receives.
    for (std::uint64_t conn : childrenOf(t, LK_CONNECTION, sink))
      if (deletable(conn)) doomed.push_back(conn);
    std::uint64_t conn = feedingOf(t, sink);
    if (conn && deletable(conn)) doomed.push_back(conn);
  } else {
    // A parameter, or a global variable that an output writes: the one
    // connection feeding it, from the source when one is named.
    // A sink fed from another CPU: its source is the parameter of the
    // partner end.
    std::uint64_t conn = feedingOf(t, sink);
    std::uint64_t from = 0;
    if (conn && kindOf(conn) == OK_IK_CONNECTION) {
      std::uint8_t type = 0;
      // An inter-controller end has no usable LK_CONNECTION parent for this comparison, so the
      // partner's parameter is fetched instead of calling sourceOf.
      if (std::uint32_t e = connectionSourceGet(t, conn, &from, &type)) return fail(e, F_CONNECT_DELETE);
    } else if (conn) {
      from = sourceOf(t, conn);
    }
    // Source 0 matches whatever feeds the sink. With a source named, a connection from elsewhere
    // stays and the answer is SRV_NO_CONNECTION. A textual reference has source 0, so it is
    // reached with no source or by its own id.
    if (conn && deletable(conn) && (!source || from == source)) doomed.push_back(conn);
  }
  if (doomed.empty()) return fail(SRV_NO_CONNECTION, F_CONNECT_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CONNECT_DELETE);
  for (std::uint64_t conn : doomed)
    if (std::uint32_t e = disconnect(n.t(), conn)) return fail(e, F_CONNECT_DELETE);
  return fail(n.commit(), F_CONNECT_DELETE);
}

uint64_t srv_ParaMultiConnectDelete(uint16_t t, uint64_t sink, uint64_t source, int32_t mode) {
  MORRIN_INJECT("srv_ParaMultiConnectDelete", F_MULTI_DELETE);
  if (mode != 0 && mode != 1) return fail(RES_INVALID_VALUE, F_MULTI_DELETE);
  if (kindOf(sink) != OK_PARA || (source && kindOf(source) != OK_PARA)) return fail(SRV_CONN_REFUSED, F_MULTI_DELETE);
  auto sinks = pinsOf(t, sink);
  auto sources = source ? pinsOf(t, source) : std::vector<std::uint64_t>{};
  // Working pin by pin needs pins on the sink and, if a source is named, on the source as well.
  // Otherwise the two parameters are treated as one pair, the same fallback as when connecting.
  bool pinwise = !sinks.empty() && (!source || !sources.empty());
  std::vector<std::uint64_t> doomed;
  auto take = [&](std::uint64_t s, std::uint64_t from) {
    std::uint64_t conn = feedingOf(t, s);
    if (!conn) return;
    std::uint8_t type = typeOf(t, conn);
    // Limited to the types that join parameters; global variable reads, textual references and
    // interface assignments on the same pins remain.
    if (type != SRV_CONN_PARA && type != 14) return;
    if (from && sourceOf(t, conn) != from) return;
    doomed.push_back(conn);
  };
  if (pinwise) {
    // From 0 means that the source is not compared. This holds for each pin when no source is
    // named, and for sink pins past the end of the source's pins.
    for (std::size_t i = 0; i < sinks.size(); ++i) take(sinks[i], i < sources.size() ? sources[i] : 0);
    // Mode 1 adds the connection of the parameter as a whole to those of its pins; mode 0 leaves
    // it in place.
    if (mode == 1) take(sink, source);
  } else {
    take(sink, source);
  }
  if (doomed.empty()) return fail(SRV_NO_CONNECTION, F_MULTI_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_MULTI_DELETE);
  for (std::uint64_t conn : doomed)
    if (std::uint32_t e = deleteConnection(n.t(), conn)) return fail(e, F_MULTI_DELETE);
  return fail(n.commit(), F_MULTI_DELETE);
}

uint64_t srv_TextualReferencesDeleteAll(uint16_t t, uint64_t programOrCpu, uint64_t object) {
  MORRIN_INJECT("srv_TextualReferencesDeleteAll", F_TEXT_REFS_DELETE);
  std::uint64_t program = programOrCpu;
  // A CPU is replaced by the program that represents it, since textualRefsIn lists the connections
  // below a program. Other kinds are refused rather than searched.
  if (kindOf(programOrCpu) == OK_CPU) {
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, programOrCpu, TMS_REPRESENTATIVE_PROGRAM, &program)))
      return fail(e, F_TEXT_REFS_DELETE);
  } else if (kindOf(programOrCpu) != OK_PROGRAM) {
    return fail(RES_NOT_CPU, F_TEXT_REFS_DELETE);
  }
  std::vector<std::uint64_t> doomed;
  // With object 0 the references of the whole program are taken, otherwise those lying in the
  // object. An empty result is not an error: the call then commits with nothing deleted.
  if (std::uint32_t e = textualRefsIn(t, program, object, &doomed)) return fail(e, F_TEXT_REFS_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TEXT_REFS_DELETE);
  for (std::uint64_t conn : doomed)
    if (std::uint32_t e = deleteConnection(n.t(), conn)) return fail(e, F_TEXT_REFS_DELETE);
  return fail(n.commit(), F_TEXT_REFS_DELETE);
}

uint64_t srv_TextualReferencesConnectAll(uint16_t t, uint64_t object, int32_t* count) {
  MORRIN_INJECT("srv_TextualReferencesConnectAll", F_TEXT_REFS_CONNECT);
  if (!count) return fail(TMS_BAD_ARGUMENT, F_TEXT_REFS_CONNECT);
  *count = 0;
  return fail(connectTextualRefs(t, object, count), F_TEXT_REFS_CONNECT);
}

uint64_t srv_CtrlTextualReferencesConnectAll(uint16_t t, uint64_t object, int32_t option, int32_t* count) {
  MORRIN_INJECT("srv_CtrlTextualReferencesConnectAll", F_CTRL_TEXT_REFS_CONNECT);
  if (!count) return fail(TMS_BAD_ARGUMENT, F_CTRL_TEXT_REFS_CONNECT);
  *count = 0;
  // Option 0 is the one accepted value; others are refused before the object is looked at.
  if (option != 0) return fail(RES_INVALID_VALUE, F_CTRL_TEXT_REFS_CONNECT);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return fail(e, F_CTRL_TEXT_REFS_CONNECT);
  if (kind != OK_CTRL_MODULE) return fail(RES_WRONG_KIND, F_CTRL_TEXT_REFS_CONNECT);
  return fail(connectTextualRefs(t, object, count), F_CTRL_TEXT_REFS_CONNECT);
}

uint64_t srv_CtrlTextualReferenceConnect(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_CtrlTextualReferenceConnect", F_TEXT_REFS);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return answer(e, F_TEXT_REFS);
  // ctrlRecordSize gives 0 for a kind that is no control object, so this one test separates the
  // control objects from the rest.
  if (!ctrlRecordSize(kind)) return answer(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_TEXT_REFS);
  std::uint64_t module = object;
  // Climbs the hierarchy to its top and keeps the last object found, which may be the starting
  // object itself. The references of the whole tree are then connected, not just those of the
  // given object.
  for (std::uint64_t up = object; up; up = parentOf(t, LK_CTRL_HIERARCHY, up)) module = up;
  if (kindOf(module) != OK_CTRL_MODULE) return 0;  // no module above: no references to connect
  // The number of connections made is required by the service but not passed on; a caller who
  // needs it has to use srv_CtrlTextualReferencesConnectAll.
  std::int32_t count = 0;
  return srv_CtrlTextualReferencesConnectAll(t, module, 0, &count);
}

uint64_t srv_ParaInterfaceAssignmentDelete(uint16_t t, uint64_t sink, uint64_t source) {
  MORRIN_INJECT("srv_ParaInterfaceAssignmentDelete", F_ASSIGN_DELETE);
  // Tries the ends as given and then swapped, so the caller need not know which end receives the
  // data. If one end is 0, the assignment feeding the other is taken whatever its source.
  for (auto [to, from] : {std::pair{sink, source}, std::pair{source, sink}}) {
    std::uint64_t conn = to ? feedingOf(t, to) : 0;
    std::uint8_t type = conn ? typeOf(t, conn) : 0;
    if (conn && (type == SRV_CONN_INTERFACE || type == SRV_CONN_INTERFACE_2) && (!from || sourceOf(t, conn) == from))
      return fail(deleteConnection(t, conn), F_ASSIGN_DELETE);
  }
  return fail(SRV_NO_CONNECTION, F_ASSIGN_DELETE);
}

uint64_t srv_TextualRef2ConnectionChange(uint16_t t, uint64_t sink, uint64_t* connection, uint64_t* source,
                                         void* opaque, int32_t* changed) {
  MORRIN_INJECT("srv_TextualRef2ConnectionChange", F_TEXT_REF_CHANGE);
  (void)opaque;
  // The outputs are cleared before anything can fail. connectTextualRefs adds up changed, so a
  // stale value there would falsify its count.
  if (connection) *connection = 0;
  if (source) *source = 0;
  if (changed) *changed = 0;
  std::uint64_t ref = feedingOf(t, sink);
  if (!ref || typeOf(t, ref) != SRV_CONN_TEXTUAL_REF) return fail(SRV_NO_CONNECTION, F_TEXT_REF_CHANGE);
  char text[513] = {};
  if (std::uint64_t r = srv_TextualRefGet(t, ref, text); eid(r)) return r;
  // "chart\block.parameter" names a pin of the chart of that name in the
  // sink's CPU; "block.parameter" one on the sink's own chart.
  std::string tag = text;
  std::uint64_t body = ownerOf(t, sink);
  // Without a chart name the tag is looked up on the sink's own chart: for a block's pin that is
  // the body the block lies on; for an interface item the owner is already the body.
  if (kindOf(body) == OK_BLOCK) body = parentOf(t, LK_CONTENT, body);
  // Splits at the last backslash, so in "a\b\blk.IN1" the chart name is "a\b" and the tag
  // "blk.IN1".
  if (std::size_t slash = tag.rfind('\\'); slash != std::string::npos) {
    std::uint64_t chart = 0;
    std::uint64_t cpu = cpuOf(t, sink);
    // The name service reports a hit with the code SRV_NAME_EXISTS, so here that code is the good
    // case and 0 is not.
    if (eid(srv_ObjectNameExist(t, tag.substr(0, slash).c_str(), OK_CHART, cpu, &chart)) != SRV_NAME_EXISTS)
      return fail(RES_NOT_FOUND, F_TEXT_REF_CHANGE);
    body = bodyOf(t, chart);
    tag = tag.substr(slash + 1);
  }
  std::uint64_t from = body ? resolveTag(t, body, tag) : 0;
  // The reference still feeds the sink, so paraCheck is expected to answer SRV_CONN_FED and only
  // its direction result is used. RES_NOT_FOUND matters to connectTextualRefs, which keeps such a
  // reference and goes on.
  if (!from || paraCheck(t, sink, from) == SRV_CONN_DIRECTION || cpuOf(t, from) != cpuOf(t, sink))
    return fail(RES_NOT_FOUND, F_TEXT_REF_CHANGE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TEXT_REF_CHANGE);
  // The reference has to go before the full check, which would otherwise find the sink fed by it.
  // Both happen in one transaction, so if the types differ the call returns without committing the
  // deletion.
  if (std::uint32_t e = deleteConnection(n.t(), ref)) return fail(e, F_TEXT_REF_CHANGE);
  if (std::uint32_t e = paraCheck(n.t(), sink, from)) return fail(e, F_TEXT_REF_CHANGE);
  std::uint64_t made = 0;
  if (std::uint64_t r = srv_ConnectionCreate(n.t(), from, sink, SRV_CONN_PARA, &made); eid(r)) return r;
  if (std::uint32_t e = n.commit()) return fail(e, F_TEXT_REF_CHANGE);
  if (connection) *connection = made;
  if (source) *source = from;
  if (changed) *changed = 1;
  return 0;
}

uint64_t srv_ConnectionsAndSfcAccessesMove(uint16_t t, uint64_t from, uint64_t to, int32_t mode, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ConnectionsAndSfcAccessesMove", F_PARAWRITE_MOVE);
  (void)a, (void)b;
  ParawritePin pf, pto;
  if (std::uint32_t e = parawritePinOf(t, from, &pf))
    return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_PARAWRITE_MOVE);
  if (std::uint32_t e = parawritePinOf(t, to, &pto))
    return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_PARAWRITE_MOVE);
  // The target has to match in type, direction and CPU, because the moved connections are not
  // checked one by one against their other ends.
  if (from == to || pf.dataType != pto.dataType || pf.direction != pto.direction || !sameCpu(from, to))
    return fail(SRV_CONN_MOVE_REFUSED, F_PARAWRITE_MOVE);
  if (mode < 0 || mode > 3) mode = 0;
  // Bit 0 of the mode moves what the parameter sends, bit 1 what feeds it. SFC accesses move in
  // every mode, so mode 0 moves them alone, mode 1 adds the outgoing ones, and mode 3 moves
  // everything.
  auto moves = [&](std::uint64_t conn, bool outgoing) {
    bool access = typeOf(t, conn) == SRV_CONN_SFC_ACCESS;
    return access || (outgoing ? (mode & 1) : (mode & 2));
  };
  std::vector<std::uint64_t> outgoing;
  for (std::uint64_t conn : childrenOf(t, LK_CONNECTION, from))
    if (moves(conn, true)) outgoing.push_back(conn);
  std::uint64_t feeding = feedingOf(t, from);
  if (feeding && !moves(feeding, false)) feeding = 0;
  // The target may have one feeding connection. If it has one and another is to be moved there,
  // the call is refused before anything is changed.
  if (feeding && feedingOf(t, to)) return fail(SRV_CONN_MOVE_REFUSED, F_PARAWRITE_MOVE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PARAWRITE_MOVE);
  for (std::uint64_t conn : outgoing) {
    std::uint64_t old = 0;
    // Parent link and owner are both changed to the new source, as makeConnection sets them to one
    // object. The record needs no change, since otherEnd holds the sink, which stays the same.
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CONNECTION, conn, &old))) return fail(e, F_PARAWRITE_MOVE);
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, conn, 0, to, 0))) return fail(e, F_PARAWRITE_MOVE);
    if (std::uint32_t e = eid(tms_ObjectOwnerSet(n.t(), conn, to))) return fail(e, F_PARAWRITE_MOVE);
  }
  if (feeding) {
    // The feeding connection keeps its source and gets a new sink, so the inverse link, the wired
    // marks of both parameters and otherEnd in the record all have to follow.
    if (std::uint32_t e = eid(tms_InverseLinkDelete(n.t(), ILK_CONNECTION_SINK, feeding)))
      return fail(e, F_PARAWRITE_MOVE);
    if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, feeding, to)))
      return fail(e, F_PARAWRITE_MOVE);
    if (std::uint32_t e = markWired(n.t(), from, false)) return fail(e, F_PARAWRITE_MOVE);
    if (std::uint32_t e = markWired(n.t(), to, true)) return fail(e, F_PARAWRITE_MOVE);
    void* r = nullptr;
    if (std::uint32_t e = writeRec(n.t(), feeding, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_PARAWRITE_MOVE);
    cn::otherEnd.set(r, to);
  }
  return fail(n.commit(), F_PARAWRITE_MOVE);
}

uint64_t srv_CpuCpuIkConnectExist(uint16_t t, uint64_t a, uint64_t b, uint64_t* connection, uint64_t* source,
                                  uint64_t* sink, int32_t* count) {
  MORRIN_INJECT("srv_CpuCpuIkConnectExist", F_IK_EXIST);
  if (connection) *connection = 0;
  if (source) *source = 0;
  if (sink) *sink = 0;
  if (count) *count = 0;
  std::int32_t found = 0;
  // Looks in both directions, as each of the two parameters may be the receiving one. The order a
  // to b comes first and so decides which connection is reported when both exist.
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    std::uint64_t conn = feedingOf(t, to), feeder = 0;
    std::uint8_t type = 0;
    if (conn) {
      // The receiving end of an inter-controller connection, or a connection of that type.
      std::uint32_t e = connectionSourceGet(t, conn, &feeder, &type);
      // RES_WRONG_KIND means that the feeding object has no source to give in this sense. The pair
      // then simply does not count, while other errors end the search.
      if (e && e != RES_WRONG_KIND) return fail(e, F_IK_EXIST);
    }
    if (conn && (type & 0x7F) == SRV_CONN_IK && feeder == from) {
      // The first hit fills the outputs; a second one raises the count alone, so a count of 2 says
      // that there is a further connection the other way round.
      if (!found) {
        if (connection) *connection = conn;
        if (source) *source = from;
        if (sink) *sink = to;
      }
      ++found;
    }
  }
  if (count) *count = found;
  return found ? 0 : fail(SRV_NO_IK_CONNECTION, F_IK_EXIST);
}

uint64_t srv_VarPath2ObjectIds(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                               int32_t reserved, int32_t* count) {
  MORRIN_INJECT("srv_VarPath2ObjectIds", F_VAR_PATHS);
  // Passes null for the info, which pathIds takes as "not wanted". The two later variants insist
  // on the record and otherwise share the same way.
  return fail(pathIds(t, start, path, objects, capacity, reserved, nullptr, count), F_VAR_PATHS);
}

uint64_t srv_VarPath2ObjectIdsV6_0(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                                   int32_t reserved, void* info, int32_t* count) {
  MORRIN_INJECT("srv_VarPath2ObjectIdsV6_0", F_VAR_PATHS);
  if (!info) return fail(TMS_BAD_ARGUMENT, F_VAR_PATHS);
  return fail(pathIds(t, start, path, objects, capacity, reserved, info, count), F_VAR_PATHS);
}

uint64_t srv_VarPath2ObjectIdsV7_1(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                                   int32_t reserved, void* info, int32_t* count, int32_t reserved2) {
  MORRIN_INJECT("srv_VarPath2ObjectIdsV7_1", F_VAR_PATHS);
  if (!info || reserved2 != 0) return fail(TMS_BAD_ARGUMENT, F_VAR_PATHS);
  return fail(pathIds(t, start, path, objects, capacity, reserved, info, count), F_VAR_PATHS);
}

uint64_t srv_VarPath2ObjectId(uint16_t t, uint64_t start, const char* path, char* text, uint64_t* object,
                              int32_t* kind, int32_t* direction, void* info, int32_t* depth, uint64_t* creation,
                              void* creationRecord) {
  MORRIN_INJECT("srv_VarPath2ObjectId", F_VAR_PATH);
  if (creation) *creation = 0;
  if (creationRecord) std::memset(creationRecord, 0, SRV_GLOBAL_VAR_RECORD_SIZE);
  // The start object chooses the way: below an SFC body the text is an operand and is resolved by
  // sfcVarResolve; elsewhere it is a path of names for walkPath.
  if (kindOf(start) != OK_SFC_BODY)
    return fail(pathId(t, start, path, text, object, kind, direction, info, depth), F_VAR_PATH);
  // An SFC operand's text.
  if (!path || !text || !object || !kind || !direction || !info || !depth) return fail(TMS_BAD_ARGUMENT, F_VAR_PATH);
  std::memset(text, 0, SRV_TAG_SIZE);
  std::memset(info, 0, SRV_VAR_PATH_INFO_SIZE);
  *object = 0;
  *kind = *direction = *depth = 0;
  // The length is bounded before the string is built, so a path without an end is not read beyond
  // SRV_VAR_PATH_SIZE - 1 bytes.
  std::string given(path, strnlen(path, SRV_VAR_PATH_SIZE - 1));
  if (std::uint32_t e = sfcVarResolve(t, start, given, object, creation, creationRecord)) return fail(e, F_VAR_PATH);
  std::size_t n = std::min<std::size_t>(given.size(), SRV_TAG_SIZE - 1);
  // The text returned is the operand as it was given, cut to the tag size if need be, and not a
  // tag rebuilt from the object as pathId returns. The buffer was cleared, so it ends properly.
  std::memcpy(text, given.data(), n);
  *kind = kindOf(*object);
  *depth = 1;
  std::uint32_t code = 0;
  std::int16_t detail = 0;
  if (std::uint32_t e = eid(srv_DataTypeCodeGet(t, *object, &code, &detail))) return fail(e, F_VAR_PATH);
  auto* r = static_cast<std::uint8_t*>(info);
  const std::uint16_t type = static_cast<std::uint16_t>(code), kind16 = static_cast<std::uint16_t>(*kind);
  // Same offsets as in pathInfo. The tag at the start and the direction at 135 stay 0 for an SFC
  // operand, so a reader of the record cannot rely on them here.
  std::memcpy(r + 129, &type, 2);
  std::memcpy(r + 131, &detail, 2);
  std::memcpy(r + 133, &kind16, 2);
  return 0;
}

uint64_t srv_VarPath2ObjectIdV7_1(uint16_t t, uint64_t start, const char* path, char* text, uint64_t* object,
                                  int32_t* kind, int32_t* direction, void* info, int32_t* depth) {
  MORRIN_INJECT("srv_VarPath2ObjectIdV7_1", F_VAR_PATH);
  // Goes to pathId whatever the start object is, so there is no treatment of SFC operands and no
  // creation proposal as in srv_VarPath2ObjectId.
  return fail(pathId(t, start, path, text, object, kind, direction, info, depth), F_VAR_PATH);
}

uint64_t srv_VarTypePath2ObjectId(uint16_t t, uint64_t type, const char* path, char* text, uint64_t* object,
                                  int32_t* dataType) {
  MORRIN_INJECT("srv_VarTypePath2ObjectId", F_TYPE_PATH);
  if (!path || !text || !object || !dataType) return fail(TMS_BAD_ARGUMENT, F_TYPE_PATH);
  std::memset(text, 0, SRV_TAG_SIZE);
  *object = 0;
  *dataType = 0;
  if (kindOf(type) != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_TYPE_PATH);
  std::size_t n = strnlen(path, SRV_TAG_SIZE);
  // An empty name and one that does not end within SRV_TAG_SIZE bytes are not looked up; both lead
  // to the same answer as an unknown name.
  std::uint64_t found = n && n < SRV_TAG_SIZE ? paraTypeNamed(t, type, std::string(path, n)) : 0;
  if (!found) return fail(SRV_TYPE_PATH_UNKNOWN, F_TYPE_PATH);
  std::uint64_t r = srv_ObjectId_2_Tag(t, found, text);
  if (eid(r)) return r;
  const void* rec = nullptr;
  // The record is read before the object id is handed out, so after an error the id and the data
  // type are still 0.
  if (std::uint32_t e = readRec(t, found, OK_PARA_TYPE, pt::kSize, &rec)) return fail(e, F_TYPE_PATH);
  *object = found;
  *dataType = pt::dataType.get(rec);
  return 0;
}

uint64_t srv_OperandPathGet(uint16_t t, uint64_t operand, char* path, int32_t size, int32_t separator,
                            uint64_t* variable) {
  MORRIN_INJECT("srv_OperandPathGet", F_OPERAND_PATH);
  // The separator has to be a 7-bit character, with 0 meaning that the dots stay. A size below 2
  // could not hold even one character and its end.
  if (!path || size < 2 || !variable || separator < 0 || separator > 0x7F) return fail(TMS_BAD_ARGUMENT, F_OPERAND_PATH);
  std::memset(path, 0, static_cast<std::size_t>(size));
  *variable = 0;
  if (kindOf(operand) != OK_PRIM_EXPR) return fail(RES_WRONG_KIND, F_OPERAND_PATH);
  // An operand stores no path of its own. The path is rebuilt from the object at the source of the
  // connection feeding it, so an operand without a connection, or with a textual reference, gives
  // SRV_TAG_NOT_FOUND.
  std::uint64_t conn = feedingOf(t, operand);
  std::uint64_t source = conn ? sourceOf(t, conn) : 0;
  std::string text;
  if (kindOf(source) == OK_PARA) {
    if (std::uint32_t e = tagOf(t, source, &text)) return fail(e, F_OPERAND_PATH);
  } else if (kindOf(source) == OK_GLOBAL_VAR) {
    if (std::uint32_t e = hierarchyNameGet(t, source, &text)) return fail(e, F_OPERAND_PATH);
  } else {
    return fail(SRV_TAG_NOT_FOUND, F_OPERAND_PATH);
  }
  // A text of 9 characters needs a size of 10, for the terminating 0 left by the clearing above. A
  // longer one is refused, as a cut path would name something else.
  if (text.size() >= static_cast<std::size_t>(size)) return fail(RES_INVALID_VALUE, F_OPERAND_PATH);
  if (separator)
    for (char& c : text)
      if (c == '.') c = static_cast<char>(separator);
  std::memcpy(path, text.data(), text.size());
  *variable = source;
  return 0;
}

uint64_t srv_VarProgrammableCheck(uint16_t t, uint64_t variable, int32_t* programmable) {
  MORRIN_INJECT("srv_VarProgrammableCheck", F_PROGRAMMABLE);
  if (!programmable) return fail(TMS_BAD_ARGUMENT, F_PROGRAMMABLE);
  *programmable = 0;
  std::uint16_t kind = kindOf(variable);
  if (kind == OK_GLOBAL_VAR) {
    *programmable = 1;
    return 0;
  }
  if (kind != OK_PARA) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PROGRAMMABLE);
  ParawritePin pin;
  if (std::uint32_t e = parawritePinOf(t, variable, &pin)) return fail(e, F_PROGRAMMABLE);
  std::uint8_t flags = rec::para::flags.get(pin.para);
  // A parameter passes when bit 0x04 of its flags is clear and it is not a pure output. Flags 0x01
  // with direction 1 give 1, flags 0x05 give 0, and an in/out pin with direction 3 is accepted
  // like an input.
  bool settable = (flags & 0x97) != 4 && (flags & 0x04) == 0 && pin.direction != 2;
  *programmable = settable ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
