// Connections between parameters (and from global variables and textual
// references), and the server's read record of a connection's partner
// (ConnectedParaInfo).
//
// Where a connection lives: a connection object (OK_CONNECTION) owned by its
// source and a child of it over LK_CONNECTION (a connection that writes a
// global variable is also its child over LK_GLOBAL_VAR_CONNECTION); the sink
// is tied to it by the inverse
// link ILK_CONNECTION_SINK and named in its record (otherEnd). An input has at
// most one connection feeding it.
#pragma once

#include <stdint.h>

#include "../core/conn_types.h"
#include "../core/connection_reads.h"  // the walks, srv_DummySelect, srv_TextualRefGet
#include "../runtime/connection_create.h"  // srv_ConnectionCreate, srv_TextualRefCreate

#ifdef __cplusplus
extern "C" {
#endif

// Removes a connection (and a textual reference's text object); either end of
// an inter-controller connection removes both ends. RES_NOT_FOUND for an id of
// no object, RES_WRONG_KIND for an object of another kind.
uint64_t srv_ConnectionDelete(uint16_t t, uint64_t connection);

// Global variables and programs (as the ends an output writes).
int32_t srv_SelectGlobalVarsAndPrograms(uint16_t t, uint64_t id);
// A visitor of the walks: called with the object, 0 and 0 (srv_ObjectSelect
// fits); an answer other than 0 ends the walk with it.
typedef uint64_t (*SrvVisitor)(uint16_t t, uint64_t object, uint64_t ordinal, int32_t flags);
// Counts the ends reached from an output, in preorder over its sinks: a sink
// that select takes is counted and handed to visit (null: none); a sink that
// is a chart's interface item (owned by a chart body) passes the value on, and
// its own sinks are followed when descend takes it. Each end is met once
// (cycles end). count saturates at 65535.
uint64_t srv_PassedOnOutVarsTraversInPreorder(uint16_t t, uint64_t para, uint16_t* count,
                                              int32_t (*select)(uint16_t, uint64_t),
                                              int32_t (*descend)(uint16_t, uint64_t), SrvVisitor visit);
// Output parameters from which a global variable or program is reached (as
// srv_PassedOnOutVarsTraversInPreorder counts them).
int32_t srv_SelectWithGlobVarOrProgramConnectedOutVars(uint16_t t, uint64_t id);
// Output parameters from which a global variable is reached (as
// srv_PassedOnOutVarsTraversInPreorder counts them).
int32_t srv_SelectWithGlobVarConnectedOutVars(uint16_t t, uint64_t id);
// Input parameters that a connection feeds.
int32_t srv_SelectConnectedInVars(uint16_t t, uint64_t id);

#define SRV_CONNECTED_PARA_INFO_SIZE 1044
// Fills ConnectedParaInfo for the partner parameter of a connection seen from
// own (a parameter or global variable): connType SRV_CONN_PARA; connWord the
// partner's direction; partnerText1 the partner's name; partnerText2 its
// block's (or chart's) name; partnerText3 the block type's name; partnerText4
// the block's comment; partnerText5 the chart's name; partnerWord1 the block's
// chart number; partnerText6 the partner's value in the chart notation;
// partnerWord2, partnerWord3 the block's position; partnerText7 the CPU's name;
// partnerText8 the partner's path (chart\block.parameter). partnerObject gets
// the partner's block (or chart body). ikFlag is left as preset. option
// chooses the notation of partnerText6: 0 the chart notation, else one of
// SRV_NOTATION_IEC, SRV_NOTATION_CHART, SRV_NOTATION_TOOLS (any other value is
// refused with RES_INVALID_VALUE).
uint64_t srv_ConnectedParaGet(uint16_t t, uint64_t partner, uint64_t own, void* info, uint64_t* partnerObject,
                              int32_t option);
// Gives the sink `to` a textual reference of the same text as the one that
// feeds `from`: RES_NOT_FOUND when none feeds `from`; `to` is refused as
// srv_TextualRefCreate refuses it.
uint64_t srv_TextualRefCopy(uint16_t t, uint64_t from, uint64_t to);
// The three texts of a global variable: its name (51), its comment (49 bytes)
// and its path (80); the representation byte chooses nothing yet beyond 0.
uint64_t srv_GlobalVarJixRepresentationGet(uint16_t t, uint64_t variable, uint8_t representation, char* first,
                                           char* second, char* third);
// Five texts of 257 bytes for a parameter's connector: the CPU, the chart, the
// block, the parameter and the connected partner's path (empty: none).
uint64_t srv_ConnectorPathGet(uint16_t t, uint64_t para, char* paths);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

// Field offsets of the ConnectedParaInfo record.
namespace talvex::rec::connected_para_info {
inline constexpr I32 connType{0};
inline constexpr I32 connWord{4};
inline constexpr Text partnerText1{8, 25};
inline constexpr Text partnerText2{33, 23};
inline constexpr Text partnerText3{56, 25};
inline constexpr Text partnerText4{81, 81};
inline constexpr Text partnerText5{162, 24};
inline constexpr U16 partnerWord1{186};
inline constexpr Text partnerText6{188, 258};
inline constexpr U16 partnerWord2{446};
inline constexpr U16 partnerWord3{448};
inline constexpr Text partnerText7{450, 23};
inline constexpr Text partnerText8{473, 257};
inline constexpr Text globalRepr1{730, 52};
inline constexpr Text globalRepr3{782, 81};
inline constexpr Text globalRepr2{863, 50};
inline constexpr Text taskName{913, 23};
inline constexpr Text groupName{936, 23};
inline constexpr Text groupComment{959, 81};
inline constexpr I32 ikFlag{1040};
static_assert(ikFlag.end() == SRV_CONNECTED_PARA_INFO_SIZE);
}  // namespace talvex::rec::connected_para_info
#endif
