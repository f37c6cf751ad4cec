// Parameters (pins): the server's read record of a parameter (ParaAttributes)
// and the queries around structured parameters.
#pragma once

#include <stdint.h>

#include "../core/para_roots.h"  // srv_ValueSuppressCheck, srv_RootParaIdOfStructElemGet

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_PARA_ATTRIBUTES_SIZE 1536

// The read record of a block-type parameter type (SRV_PARA_TYPE_RECORD_SIZE
// bytes, cleared first): +0 name (24 characters), +25 direction, +27 visible
// flag, +28 multi-pin flag, +31 value in the chart notation (256), +290 data
// type (its low byte), +292 STRING length (u16), +319 force flag, +320
// parameter flag, +322 multi-pin count (u16). RES_WRONG_KIND for another
// object; a parameter gives the record of its parameter type.
#define SRV_PARA_TYPE_RECORD_SIZE 416
uint64_t srv_ParaTypeGet(uint16_t t, uint64_t paraType, void* record);
// The parameter of a block that stands for a parameter type of its block
// type: 0, SRV_NO_PARA_OF_TYPE when the block has none. reserved and
// reserved2: 0. owner (may be null) gets the parameter's owner (the block).
#define SRV_NO_PARA_OF_TYPE 21u
uint64_t srv_ParaTypeParaIdGet(uint16_t t, uint64_t paraType, uint64_t block, int32_t reserved, int32_t reserved2,
                               uint64_t* para, uint64_t* owner);

// Fills a ParaAttributes record (SRV_PARA_ATTRIBUTES_SIZE bytes, cleared first)
// for a parameter or a structure element:
//   paraClass the type's direction; dataType; paraWord the parameter's position
//   among its owner's parameters (1 the first); name the type's name;
//   attrWord1 the STRING length; attrWord2 1 when connected; attrWord3 the
//   flag byte; attrWord4 5 for an input that is wired and cannot take a value;
//   attrWord5 the type's visible flag; attrWord6 the multi-pin count;
//   attrWord12 1 when the parameter is a structure element; text1 the value's
//   data type as text; text2 the owner's comment; text3 the owner's name;
//   valueText1 the value cut to 20 characters and valueText the value, both in
//   the chart notation (values.h); valueWord its length; forcing fields from
//   the attributes "forceEnable", "forceActive", "forceActiveOnline" and
//   "forceValue" (values.h).
// Answers: 0; RES_NOT_PARA not a parameter.
uint64_t srv_ParaGet(uint16_t t, uint64_t para, void* attributes);
// srv_ParaGet for a walk over an owner's parameters (LK_CONTENT children), which
// knows the parameter's owner and its place (1 the first parameter) from its
// steps: they are taken as given, not found again. owner 0: found as
// srv_ParaGet finds it; position 0: counted as srv_ParaGet counts it.
uint64_t srv_ParaWalkGet(uint16_t t, uint64_t para, uint64_t owner, uint16_t position, void* attributes);
// Number of SFC accesses to a parameter and its elements (connections of the
// SFC access type, walked in preorder).
uint64_t srv_ParasWithSfcAccessesTraversInPreorder2(uint16_t t, uint64_t para, int32_t* accesses);
// The fail-safe parameter type of a structured parameter: its parameter type's
// STRUCT data type (0 when it has none).
uint64_t srv_FParaTypeGet(uint16_t t, uint64_t para, uint64_t* structType);
// Fills ParaAttributes for the first element of a structured parameter and
// gives the element. 80 when it has none.
#define SRV_STRUCT_NO_ELEMENT 80u
uint64_t srv_StructFirstValueGet(uint16_t t, uint64_t para, void* attributes, uint64_t* element);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

// Field offsets of the ParaAttributes record.
namespace talvex::rec::para_attributes {
inline constexpr I32 paraClass{0};
inline constexpr I32 dataType{4};
inline constexpr U16 paraWord{8};
inline constexpr Text name{10, 26};
inline constexpr I32 attrWord1{36};
inline constexpr I32 attrWord2{40};
inline constexpr I32 attrWord3{44};
inline constexpr I32 attrWord4{48};
inline constexpr I32 attrWord5{52};
inline constexpr I32 attrWord6{56};
inline constexpr I32 sfcAccess{60};
// attrWord8 .. attrWord22 at 64 + 4 * (n - 8)
constexpr I32 attrWord(int n) { return I32{static_cast<std::size_t>(64 + 4 * (n - 8))}; }
inline constexpr I32 attrWord12 = attrWord(12);
inline constexpr I32 attrWord13 = attrWord(13);
// attrText1..4 at 124 + 24 * (i - 1), attrValue1..4 20 bytes after
constexpr Text attrText(int i) { return Text{static_cast<std::size_t>(124 + 24 * (i - 1)), 20}; }
constexpr I32 attrValue(int i) { return I32{static_cast<std::size_t>(144 + 24 * (i - 1))}; }
inline constexpr Text text1{220, 257};
inline constexpr Text text2{477, 81};
inline constexpr Text valueText1{558, 22};
inline constexpr U16 valueWord{580};
inline constexpr Text valueText{582, 257};
inline constexpr Text text3{839, 25};
inline constexpr I32 attrWord23{864};
inline constexpr I32 attrWord24{868};
inline constexpr I32 attrWord25{872};
inline constexpr U16 attrHalf1{876};
inline constexpr I32 attrWord26{880};
inline constexpr I32 attrWord27{884};
inline constexpr I32 attrWord28{1176};
inline constexpr I32 attrWord29{1180};
inline constexpr I32 attrWord30{1184};
inline constexpr I32 valueKindWord{1188};
inline constexpr I32 forceEnable{1196};
inline constexpr I32 forceActive{1200};
inline constexpr I32 forceSpare{1204};
inline constexpr I32 forceActiveOnline{1208};
inline constexpr Text forceValue{1212, 256};
inline constexpr I32 attrWord31{1472};
inline constexpr I32 attrWord32{1476};
inline constexpr I32 attrWord33{1484};
inline constexpr Text text4{1488, 10};
inline constexpr I32 attrWord34{1500};
inline constexpr Text text5{1504, 28};
inline constexpr I32 attrWord35{1532};
static_assert(attrWord35.end() == SRV_PARA_ATTRIBUTES_SIZE);
}  // namespace talvex::rec::para_attributes
#endif
