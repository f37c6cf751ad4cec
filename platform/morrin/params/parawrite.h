// Writing parameters: their attributes, comments and values, the attributes of
// blocks and block types, generic parameters, connections and interface
// assignments, and the tags of parameters; with the server's input records
// (ParaAttrSetRecord, ParaAttrExtRecord, BlockAttrSetRecord, ConnectRecord).
//
// Where they live:
//   - a parameter's attributes and comment are named attributes of it
//     (values.h, srv_AttrSet): "attr1" .. "attr16", the texts "attr4.text" ..
//     "attr8.text", "attr15.text", "attr16.text", the second slots
//     "attr13.2" and "attr14.2", "ext1" .. "ext6" and "comment";
//   - a block's or block type's collected attributes likewise: "block.a0" ..
//     "block.a12" and "block.text";
//   - the pins of a generic parameter (a parameter whose type stands for
//     several pins) are its content children (LK_CONTENT), parameters of the
//     same parameter type;
//   - connections as connections.h tells; an interface assignment is a
//     connection object of type SRV_CONN_INTERFACE (or SRV_CONN_INTERFACE_2)
//     between a block's parameter and an interface item of the same chart.
#pragma once

#include <stdint.h>

#include "../core/attributes.h"  // srv_ParaCommGet
#include "../core/conn_types.h"
#include "../core/connection_reads.h"  // srv_ConnectExist
#include "../runtime/globalvar.h"  // SRV_GLOBAL_VAR_NEW, srv_GlobalVarNameCheck
#include "../core/tags.h"  // SRV_TAG_SIZE, SRV_TAG_NOT_FOUND, srv_ObjectId_2_Tag, srv_Tag_2_ObjectId

#ifdef __cplusplus
extern "C" {
#endif

// Server answers of the writers (values chosen by the server); those of
// connections stand in conn_types.h.
#define SRV_ATTR_NOTHING_SET 111u        // an attribute record with no set field
#define SRV_ATTR_TOO_LARGE 0x20200u      // a number attribute of 8192 or more
#define SRV_ATTR_RANGE 0x1000Du          // an attribute value outside its range
#define SRV_ATTR_TEXT_TOO_LONG 0x10258u  // an attribute text longer than its field
#define SRV_NOT_INSTANCE_SPECIFIC 0x10096u  // a block type's attributes were set; its blocks keep their own
#define SRV_GENERIC_COUNT_RANGE 0x1000Du    // more pins than a generic parameter takes, or fewer than its type has
#define SRV_GENERIC_PIN_IN_USE 0x10026u     // the pin count is already that, or a pin to go is connected
#define SRV_COMMENT_RESET 0x100C8u          // the comment or value was already reset
#define SRV_NO_IK_CONNECTION 0x1001Eu       // the same code as SRV_VALUE_NOT_SETTABLE: nothing of the kind asked for

// Record sizes.
#define SRV_PARA_ATTR_SET_SIZE 608
#define SRV_PARA_ATTR_EXT_SIZE 56
#define SRV_BLOCK_ATTR_SET_SIZE 120
#define SRV_CONNECT_RECORD_SIZE 7452

// Parameter attributes: sets those whose set field is given (1; 3 for
// attributes 15 and 16). Values: attributes 1, 2, 3, 12, 13, 14 take 0 or 1,
// 11 takes 0 to 2, 4 to 7 take 0 to 255 (SRV_ATTR_RANGE otherwise), 9 and 10
// take 0 to 8191 (SRV_ATTR_TOO_LARGE from 8192 on). Texts must end inside
// their fields (SRV_ATTR_TEXT_TOO_LONG). notify 1 also sets the second slots
// of 13 and 14. The i32 at +40 set to 1 removes the named attributes of the
// import/export client ("Ptv_..."). SRV_ATTR_NOTHING_SET when neither a set
// field nor +40 is given. para may also be a parameter type.
uint64_t srv_ParaAttributesSet(uint16_t t, uint64_t para, const void* record, int32_t notify);
// The parameter's current attributes as a ParaAttrSetRecord (608 bytes):
// a set field is 1 (3 for 15 and 16) for every attribute it has.
uint64_t srv_ParaAttributesGet(uint16_t t, uint64_t para, void* record);

// The parameter's comment (80 characters; buffer 81 bytes).
uint64_t srv_ParaCommSet(uint16_t t, uint64_t para, const char* comment);
// Removes the comment; SRV_COMMENT_RESET when it has none.
uint64_t srv_ParaCommReset(uint16_t t, uint64_t para);

// Gives the parameter its type's value again (the value comes from the type).
// SRV_VALUE_NOT_SETTABLE for a wired input (unless unrestricted),
// SRV_COMMENT_RESET when it already has the type's value. A parameter type
// gets its data type's default (SRV_COMMENT_RESET when it has it already).
uint64_t srv_ValueReset(uint16_t t, uint64_t para, int32_t unrestricted);

// The collected attributes of a block or block type from a BlockAttrSetRecord:
// a2 = 1 sets a3 and a4 = 1 sets a5 (each 0 or 1, SRV_ATTR_RANGE otherwise);
// likewise the switch pairs at +16/+20 and +32/+36 (a set flag of 1 keeps the
// value as "block.s16" and "block.s32"); the other numbers and the text are
// kept as given. A block type that has
// blocks answers SRV_NOT_INSTANCE_SPECIFIC after the change.
uint64_t srv_BlockAttributesSet(uint16_t t, uint64_t object, const void* record);

// The generic parameter of a block: its parameter whose type stands for
// several pins (para_type multiPin and visible both 1). SRV_GENERIC_PARA_NONE
// when it has none.
uint64_t srv_GenericParaIdGet(uint16_t t, uint64_t block, uint64_t* generic);
// Checks a new pin count: limits gets the current count, the type's count
// (the least), the highest pin that is connected (0: none) and the most
// (SRV_GENERIC_PINS_MAX). SRV_GENERIC_COUNT_RANGE above the most,
// SRV_GENERIC_PIN_IN_USE when the count is the current one.
#define SRV_GENERIC_PINS_MAX 64
uint64_t srv_GenericParaCheck(uint16_t t, uint64_t generic, uint16_t count, uint16_t limits[4]);
// Sets the pin count: pins are added or the last ones removed.
// SRV_GENERIC_COUNT_RANGE below the type's count or above the most,
// SRV_GENERIC_PIN_IN_USE when a pin to go is connected.
uint64_t srv_GenericParaSet(uint16_t t, uint64_t generic, uint16_t count);

// Connects by a ConnectRecord (its kind at offset 0):
//   1, 3, 14: sink (a parameter) from source (an output parameter);
//   2: sink from the global variable named by the symbol text; the record's
//      global-variable state 2 makes the variable first (in the sink's program,
//      of the sink's data type);
//   8, 15: an interface assignment between a block parameter and an interface
//      item of the same chart (source -> sink in the direction of the data);
//   9: sink from a textual reference, the text at offset 224;
//   11: an inter-controller connection: sink (an input of a Y5 CPU) from
//      source (an output of another Y5 CPU), made as srv_ConnectionCreate
//      makes one of type SRV_CONN_IK (SRV_CONN_REFUSED for pins of one CPU or
//      of a CPU of another family).
// The opaque pointer is the caller's and is not read. Answers: 0 (connection
// gets the connection object, the record's i32 at 1256 the connection type);
// SRV_CONN_SAME_PIN, SRV_CONN_FED, SRV_CONN_OTHER_CPU, SRV_CONN_DIRECTION,
// SRV_CONN_TYPES_DIFFER, SRV_CONN_REFUSED (kinds 4 to 7, 10, 12, 13, or objects
// of other kinds); for kind 2 the global-variable check's codes.
uint64_t srv_ParaConnectSet(uint16_t t, uint64_t sink, uint64_t source, int32_t flags, void* record, void* opaque,
                            uint64_t* connection);
// The checks of srv_ParaConnectSet without the change (same answers).
uint64_t srv_ConnectCheck(uint16_t t, uint64_t sink, uint64_t source, void* record, int32_t a, int32_t b, int32_t c);
// For kind 2 with the record's variant (offset 4) 1 or 2 the ends are a
// parameter and an existing global variable by id: 1 the variable (source)
// feeds the parameter (sink), 2 the parameter (source) writes the variable
// (sink); both of one program and one data type; an input or a variable
// already fed answers SRV_CONN_FED.
// Makes the connection srv_ConnectCheck approves for the same record (same
// answers): kind 2 with the record's variant 1 or 2 joins a parameter and a
// global variable by id (1 the variable feeds the parameter sink, 2 the
// parameter source writes the variable sink, which takes one writer: a
// connection of type 1 filed under the variable over LK_GLOBAL_VAR_CONNECTION); every
// other kind as srv_ParaConnectSet (kind 3: an output enables a runtime
// group). The record's i32 at 1256 gets the connection type. Kinds 17 to 24
// join control objects (ctrl_connect.h; first and second for sink and
// source). a, b: as the callers pass them (0).
uint64_t srv_ConnectV811(uint16_t t, uint64_t sink, uint64_t source, void* record, int32_t a, int32_t b);
// A parameter's check against the global variable its ConnectRecord (kind 2)
// names by symbol: the parameter must be an unfed input of the variable's data
// type. newAllowed 1: a symbol naming no variable yet passes (the connection
// would make it); 0: it is refused with SRV_CONN_REFUSED. The name check's
// codes pass unchanged.
uint64_t srv_ParaGlobalVarConnectCheck(uint16_t t, uint64_t para, void* record, int32_t newAllowed);
// An interface assignment (the record's kind 8 or 15).
uint64_t srv_ParaInterfaceAssign(uint16_t t, uint64_t sink, uint64_t source, void* record);
// Connects each pin of a structured or generic source to the pin of the same
// place of the sink (a plain pair as srv_ParaConnectSet); kinds 1 and 14.
uint64_t srv_ParaMultiConnectSet(uint16_t t, uint64_t sink, uint64_t source, void* record, void* opaque);
// Deletes connections: the one feeding sink (from source when given); with no
// sink, all of source's; a global variable's one to source; a connection given as
// sink, that connection; a runtime group given as sink without source, every
// connection it sends or receives. An inter-controller connection goes with
// both its ends (a sink fed from another CPU names its source by the
// parameter that sends). SRV_NO_CONNECTION when there is none.
uint64_t srv_ConnectDelete(uint16_t t, uint64_t sink, uint64_t source, int32_t a, int32_t b, int32_t c, int32_t d);
// Deletes the textual references of a program (or of a CPU's program); with
// object not 0, only those whose sink is that object or lies in it.
uint64_t srv_TextualReferencesDeleteAll(uint16_t t, uint64_t programOrCpu, uint64_t object);
// Turns the textual references of an object's program into connections where
// their text names an existing output of the CPU (see
// srv_TextualRef2ConnectionChange); a CPU or program: all of them, another
// object: those of sinks lying in it. count gets how many were connected;
// references of SFC operands and texts naming nothing yet stay as they are.
uint64_t srv_TextualReferencesConnectAll(uint16_t t, uint64_t object, int32_t* count);
// The same for the references lying in a control module; option 0 (any other
// value: RES_INVALID_VALUE); RES_WRONG_KIND for another kind of object.
uint64_t srv_CtrlTextualReferencesConnectAll(uint16_t t, uint64_t object, int32_t option, int32_t* count);
// Deletes the connections between the pins of two structured or generic
// parameters, pin by pin (as srv_ParaMultiConnectSet made them; two plain
// parameters: their one connection). mode 1 also deletes a connection between
// the two parameters themselves. SRV_NO_CONNECTION when nothing was deleted;
// RES_INVALID_VALUE for another mode.
uint64_t srv_ParaMultiConnectDelete(uint16_t t, uint64_t sink, uint64_t source, int32_t mode);
// Deletes the interface assignment between the two (either way round).
uint64_t srv_ParaInterfaceAssignmentDelete(uint16_t t, uint64_t sink, uint64_t source);
// Turns the textual reference feeding sink into a connection when its text
// names an output of the sink's CPU ("chart\block.parameter", or
// "block.parameter" on the sink's chart): changed gets 1 and connection the new
// connection. RES_NOT_FOUND (changed 0) when the text names no such pin.
uint64_t srv_TextualRef2ConnectionChange(uint16_t t, uint64_t sink, uint64_t* connection, uint64_t* source,
                                         void* opaque, int32_t* changed);
// Moves the connections of from onto to (same CPU, same direction and data
// type). mode 1: the outgoing ones, 2: the one feeding it, 3: both; SFC
// accesses move in every mode (0: only they). SRV_CONN_MOVE_REFUSED when to
// cannot take them (already fed, other direction or type).
uint64_t srv_ConnectionsAndSfcAccessesMove(uint16_t t, uint64_t from, uint64_t to, int32_t mode, int32_t a, int32_t b);
// Whether an inter-controller connection (type SRV_CONN_IK) joins the two
// parameters, either way: 0 (connection and the two ends given, count the
// number found) or SRV_NO_IK_CONNECTION.
uint64_t srv_CpuCpuIkConnectExist(uint16_t t, uint64_t a, uint64_t b, uint64_t* connection, uint64_t* source,
                                  uint64_t* sink, int32_t* count);

// Variable paths. A path names a parameter from a start object: from a chart or
// its body "block.parameter[.element...]" or an interface item, from a block
// "parameter[.element...]". A path that leads nowhere answers SRV_TAG_NOT_FOUND,
// a start of another kind RES_WRONG_KIND.
#define SRV_VAR_PATH_INFO_SIZE 142   // VarPathInfoRecord
#define SRV_TYPE_PATH_UNKNOWN 0x10211u  // no parameter type at that path of a type
// The objects along the path (the block, when named, then each parameter down
// to the last) into objects (room for capacity ids; the rest are left out);
// count gets the number of objects along the path. reserved must be 0.
uint64_t srv_VarPath2ObjectIds(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                               int32_t reserved, int32_t* count);
// As srv_VarPath2ObjectIds, and info (SRV_VAR_PATH_INFO_SIZE bytes) describes
// the last object: +0 its tag (129 bytes), +129 u16 data type, +131 u16
// data-type length, +133 u16 object kind, +135 u8 direction (1 in, 2 out, 3 both).
uint64_t srv_VarPath2ObjectIdsV6_0(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                                   int32_t reserved, void* info, int32_t* count);
// As srv_VarPath2ObjectIdsV6_0; reserved2 must be 0.
uint64_t srv_VarPath2ObjectIdsV7_1(uint16_t t, uint64_t start, const char* path, uint64_t* objects, uint16_t capacity,
                                   int32_t reserved, void* info, int32_t* count, int32_t reserved2);
// The object at the end of a path: its tag into text (SRV_TAG_SIZE bytes), the
// object, its kind (kind), its direction (direction) and the number of objects
// along the path (depth); info as for srv_VarPath2ObjectIdsV6_0. Started at an
// SFC chart body the path is an SFC operand's text (sfc_write.h): text gets it
// as far as it fits, info only its kind and data type; an unknown text that
// may name a new global variable fills creation (the program) and
// creationRecord (SRV_GLOBAL_VAR_RECORD_SIZE bytes). creation and creationRecord may
// be null.
uint64_t srv_VarPath2ObjectId(uint16_t t, uint64_t start, const char* path, char* text, uint64_t* object,
                              int32_t* kind, int32_t* direction, void* info, int32_t* depth, uint64_t* creation,
                              void* creationRecord);
uint64_t srv_VarPath2ObjectIdV7_1(uint16_t t, uint64_t start, const char* path, char* text, uint64_t* object,
                                  int32_t* kind, int32_t* direction, void* info, int32_t* depth);
// The parameter type a path names in a block type ("parameter type"): its tag
// ("block type.parameter type", SRV_TAG_SIZE bytes) into text, the id into
// object, its data type into dataType. SRV_TYPE_PATH_UNKNOWN when none.
uint64_t srv_VarTypePath2ObjectId(uint16_t t, uint64_t type, const char* path, char* text, uint64_t* object,
                                  int32_t* dataType);
// The path of the variable an SFC operand accesses: the parameter's tag or the
// global variable's name, into path (size bytes, at least 2), its separator
// between names replaced by separator (0 keeps '.'); variable gets the
// variable. SRV_TAG_NOT_FOUND when the operand accesses nothing.
uint64_t srv_OperandPathGet(uint16_t t, uint64_t operand, char* path, int32_t size, int32_t separator,
                            uint64_t* variable);
// Whether a variable may be given a value: a global variable, or a parameter
// that is neither wired nor read from its type, nor an output.
uint64_t srv_VarProgrammableCheck(uint16_t t, uint64_t variable, int32_t* programmable);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

namespace talvex::rec {

// ParaAttrSetRecord: attributes numbered 1 to 16; the texts end inside their
// fields (a text of width n holds n - 1 characters).
namespace para_attr_set {
inline constexpr I32 set1{0}, value1{4}, set2{8}, value2{12}, set3{16}, value3{20};
inline constexpr I32 set9{24}, value9{28}, set10{32}, value10{36};
// 1: the import/export client's attributes of the parameter ("Ptv_...") go.
inline constexpr I32 exchangeReset{40};
inline constexpr I32 set4{48}, value4{52};
inline constexpr Text text4{56, 17};
inline constexpr I32 set5{76}, value5{80};
inline constexpr Text text5{84, 17};
inline constexpr I32 set6{104}, value6{108};
inline constexpr Text text6{112, 17};
inline constexpr I32 set7{132}, value7{136};
inline constexpr Text text7{140, 17};
inline constexpr I32 setComment{160};
inline constexpr Text comment{164, 81};
inline constexpr I32 set8{248};
inline constexpr Text text8{252, 257};
inline constexpr I32 set11{512}, value11{516}, set12{520}, value12{524};
inline constexpr I32 set14{528}, value14{532}, set13{536}, value13{540};
inline constexpr I32 set14b{544}, value14b{548}, set13b{552}, value13b{556};
inline constexpr I32 mode15{560};
inline constexpr Text text15{564, 11};
inline constexpr I32 mode16{576};
inline constexpr Text text16{580, 25};
inline constexpr std::size_t kSize = SRV_PARA_ATTR_SET_SIZE;
static_assert(text16.off + text16.width <= kSize);
}  // namespace para_attr_set

// ParaAttrExtRecord: ext1 .. ext6.
namespace para_attr_ext {
constexpr I32 ext(int i) { return I32{static_cast<std::size_t>(4 * (i - 1))}; }
inline constexpr std::size_t kSize = SRV_PARA_ATTR_EXT_SIZE;
}  // namespace para_attr_ext

// BlockAttrSetRecord.
namespace block_attr_set {
constexpr I32 a(int i) {
  return I32{static_cast<std::size_t>(i < 4 ? 4 * i : i < 6 ? 24 + 4 * (i - 4) : i < 12 ? 40 + 4 * (i - 6) : 80)};
}
inline constexpr Text text{84, 25};
// The two switch pairs (set flag, value) between the numbered fields.
inline constexpr I32 switch16{16}, value20{20}, switch32{32}, value36{36};
inline constexpr std::size_t kSize = SRV_BLOCK_ATTR_SET_SIZE;
}  // namespace block_attr_set

// ConnectRecord.
namespace connect_record {
inline constexpr I32 kind{0}, variant{4}, value3{8}, globalVarState{12};
inline constexpr Text symbol{16, 52};  // 51 bytes used
inline constexpr Text text80{68, 80};
inline constexpr Text text49{149, 49};
inline constexpr Text text22{199, 22};
inline constexpr Text text512{224, 512};
inline constexpr I32 requestMark{1252};     // 1 from the driver tool's connection writer
inline constexpr I32 connectionValue{1256};
inline constexpr std::size_t kSize = SRV_CONNECT_RECORD_SIZE;
}  // namespace connect_record

}  // namespace talvex::rec
#endif
