// What the generator's readers of block calls ask of the server: the
// selections over blocks, parameters and parameter types that their walks
// pass to the store, and the checks of structured types.
//
// The names of the selections tell what they take: "Select..." takes what it
// names, "Filter..." takes everything but what it names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Run-sequence elements that run a block.
int32_t srv_SelectProcSeqElemBlocks(uint16_t t, uint64_t id);

// Parameter types of a block type by direction (4: static variables).
int32_t srv_SelectStaticVarTypes(uint16_t t, uint64_t id);
// Every parameter type but those named "EN" and "ENO".
int32_t srv_FilterVarTypesENAndENO(uint16_t t, uint64_t id);
// Parameter types of one direction without EN and ENO, ordinary parameter
// types only (the "...FilterEnable" selections) or with the equipment-module
// parameter types (parameter type kind 2) as well (the "Em..." selections).
int32_t srv_SelectInVarTypesFilterEnable(uint16_t t, uint64_t id);
int32_t srv_SelectOutVarTypesFilterEnable(uint16_t t, uint64_t id);
int32_t srv_SelectInOutVarTypesFilterEnable(uint16_t t, uint64_t id);
int32_t srv_SelectStaticVarTypesFilterEnable(uint16_t t, uint64_t id);
int32_t srv_SelectEmInVarTypes(uint16_t t, uint64_t id);
int32_t srv_SelectEmOutVarTypes(uint16_t t, uint64_t id);
int32_t srv_SelectEmInOutVarTypes(uint16_t t, uint64_t id);
int32_t srv_SelectEmStaticVarTypes(uint16_t t, uint64_t id);

// Parameters of a block: outputs that feed at least one connection, and
// in/outs that no connection feeds.
int32_t srv_Y5SelectConnectedOutVarsAndNotConnectedInOutVars(uint16_t t, uint64_t id);
// Parameters of a block: outputs other than "ENO" and "RET_VAL", and in/outs
// that no connection feeds.
int32_t srv_Y5SelectFunctionOutVarsAndNotConnectedInOutVars(uint16_t t, uint64_t id);

// Outputs of a block whose block type is a function block (type kind 1), EN
// and ENO aside; the V6_0 twin takes the in/outs of such blocks as well.
int32_t srv_Y5FilterOutVarsWhereBlockTypeIsFB(uint16_t t, uint64_t id);
int32_t srv_Y5FilterOutVarsWhereBlockTypeIsFBV6_0(uint16_t t, uint64_t id);
// The parameters "EN" and "ENO" of a block; the second takes those of an SFC
// chart's body as well.
int32_t srv_SelectBlockVarENAndENO(uint16_t t, uint64_t id);
int32_t srv_SelectFunctionBlockVarENAndENO(uint16_t t, uint64_t id);
// Every parameter but "RET_VAL".
int32_t srv_FilterRetVal(uint16_t t, uint64_t id);

// The first sink an output feeds (over its connections, in the order made)
// that filter takes; 0 when there is none.
uint64_t srv_FirstConnectingSinkOfOutVarFind(uint16_t t, uint64_t para, uint64_t* sink,
                                             int32_t (*filter)(uint16_t, uint64_t));

// Whether the DB of a number in the program of object (a block or SFC body)
// is loaded in delta mode: answer 1 for a parameter DB. SRV_NOT_FOUND (21)
// when the program has no such DB or it is of another kind: not supported.
// reserved: 0.
uint64_t srv_Y5DeltaModeSupported(uint16_t t, uint64_t object, int32_t reserved, uint16_t dbNumber,
                                  int32_t* answer);

// The server's record of a function parameter of a block
// (SRV_Y5_FUNCTION_PARA_SIZE bytes, zeroed first): +0 u64 the parameter,
// +8 i32 io kind, +12 the name (24), +40 i32 data type, +44 u16 length, +48
// i32 "inverted", +52 i32 source flag (1: its value comes through a resource,
// its connection source's or its own), +56 i32 resource flag, +60 the
// parameter's resource as the generator hands it over (864 bytes; its form-0
// access kind the io kind), +924 i32 1 when a textual reference feeds it,
// +928 its value text in notation 5 (256), +1185 in notation 4 (256). flag:
// 1 also reports a forced value's resource of a connected input. Answers 0;
// RES_NOT_PARA for a parameter that is not one of the block's.
#define SRV_Y5_FUNCTION_PARA_SIZE 1448
uint64_t srv_Y5FunctionParasGet(uint16_t t, uint64_t block, uint64_t para, void* record, int32_t flag);

// The external-resource record of a parameter (element) of a block or SFC
// body (object), SRV_Y5_EXT_RESRC_SIZE bytes zeroed first: +0 u64 the
// parameter, +8 i32 io kind, +12 the name (24), +40 i32 data type, +44 u16
// length, +56 i32 resource flag (1: it has a resource), +60 that resource as
// the generator hands it over (864 bytes): the resource of its connection's
// source (srv_ConnectingSourceGet) when that has one, else its own. element may be an
// element of one of the object's parameters. flag: 1 with the resource's head
// text, 0 without. Answers 0; RES_NOT_PARA for a parameter of another owner.
#define SRV_Y5_EXT_RESRC_SIZE 928
uint64_t srv_Y5ExtResrcsGet(uint16_t t, uint64_t object, uint64_t element, void* record, int32_t flag);

// Checks a STRUCT data type that a parameter type names: 0 when it is a
// STRUCT data type whose members are all parameter types; RES_WRONG_KIND for
// another object, RES_NOT_FOUND for none, RES_DB_INCONSISTENT for a member of
// another kind.
uint64_t srv_StructParaCheck(uint16_t t, uint64_t structType);

#ifdef __cplusplus
}
#endif
