// Equipment properties: the types of a project's declaration pool and the
// properties that plant objects of the host's automation object model carry.
//
// Objects (owners as the store keeps them):
//   types folder (OK_EQUIP_PROP_TYPES_FOLDER): under the pool over
//     LK_DECL_FOLDER, one per pool.
//   type (OK_EQUIP_PROP_TYPE): owned by the pool and keyed under it by name
//     (KK_EQUIP_PROP_TYPE); hangs under the types folder over LK_CONTENT. Its
//     record keeps the data type code, the name, the display name and the
//     measurement unit.
//   properties folder (OK_EQUIP_PROPS_FOLDER): the database's side of a host
//     object of type SRV_OD_TYPE_EQUIP_PROPS_FOLDER created below a plant
//     object. Owned by the project that is the plant object's environment and
//     keyed under it by the plant object's descriptor
//     (KK_EQUIP_PROPS_OF_PLANT) and by its own (KK_EQUIP_PROPS_FOLDER_OD).
//   property (OK_EQUIP_PROP): owned by its folder, child of it over
//     LK_EQUIP_PROPS and keyed under it by name (KK_EQUIP_PROP); its type is
//     its parent over LK_EQUIP_PROP_TYPE. Its record keeps the name, the
//     location mark, the display name and the value.
//
// Data type codes of a type: 1 BOOL, 2 INT, 3 DINT, 4 REAL, 5 STRING and the
// location data types 9 to 16; 0 while none is set.
//
// Location values: the next location value of a property is "L<n>" with the
// lowest n from 1 that no other property of its type holds as its value.
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The host object type of a properties folder (the host's own number).
#define SRV_OD_TYPE_EQUIP_PROPS_FOLDER 0x01101038

// The host's model tells the server the parent of one of its objects: the
// resolver answers 0 with the six integers of the parent's descriptor, or -1
// when the object is unknown in that object set or has no parent. The host's
// object model registers it when it is loaded; without one, descriptors of
// properties folders name no database object.
typedef int32_t (*SrvHostParentResolver)(int32_t objectSet, const int32_t child[6], int32_t parent[6]);
void srv_HostParentResolverSet(SrvHostParentResolver resolver);

#define SRV_EQUIP_NAME_SIZE 25     // names and display names: 24 characters and the terminator
#define SRV_EQUIP_UNIT_SIZE 17     // measurement units: 16 characters
#define SRV_EQUIP_VALUE_SIZE 257   // values: 256 characters

#define SRV_EQUIP_PROP_NO_TYPE 0x10066u   // the property has no type
#define SRV_EQUIP_VALUE_SYNTAX 0x100CEu   // the value is no value of the type's data type
#define SRV_EQUIP_VALUE_TOO_LONG 0x10258u // a value of 257 bytes or more
#define SRV_EQUIP_LOCATION_TAKEN 0x103E0u // another property of the type holds that location value
#define SRV_EQUIP_TYPE_REFUSED 0x10014u   // the property's value does not suit the type
#define SRV_EQUIP_NO_VALUE 80u            // the property holds no value

// ---- Creation -------------------------------------------------------------------

// The types folder of a pool (second: 0). RES_EXISTS when the pool has one.
uint64_t srv_EquipPropTypesCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder);
// An unnamed type in a types folder (second: 0), keyed by the empty name until
// it is named (srv_ObjectCompleteRename).
uint64_t srv_EquipPropTypeCreate(uint16_t t, uint64_t folder, uint64_t second, uint64_t* type);
// An unnamed property in a properties folder, last of its properties; second,
// a, b, c and d are reserved and must be 0 (else RES_INVALID_VALUE).
uint64_t srv_EquipPropCreate(uint16_t t, uint64_t folder, uint64_t second, int32_t a, int32_t b, uint64_t* property,
                             int32_t c, int32_t d);

// ---- Types ----------------------------------------------------------------------

// The data type code of a type. The setter takes 0 to 16 but 6, 7 and 8
// (RES_INVALID_VALUE) and touches neither the properties nor their marks.
uint64_t srv_EquipPropDataTypeGet(uint16_t t, uint64_t type, int32_t* code);
uint64_t srv_EquipPropDataTypeSet(uint16_t t, uint64_t type, int32_t code);
// The measurement unit of a type (SRV_EQUIP_UNIT_SIZE bytes; a longer text:
// RES_INVALID_VALUE).
uint64_t srv_EquipPropMeasurementUnitGet(uint16_t t, uint64_t type, char* unit);
uint64_t srv_EquipPropMeasurementUnitSet(uint16_t t, uint64_t type, const char* unit);
// The type of that name in the object's project: 0, or 21 with type 0.
uint64_t srv_EquipPropTypeIdGet(uint16_t t, const char* name, uint64_t object, uint64_t* type);
// The display name of a type or property (SRV_EQUIP_NAME_SIZE bytes).
uint64_t srv_EquipPropTextGet(uint16_t t, uint64_t object, char* text);
uint64_t srv_EquipPropTextUpdate(uint16_t t, uint64_t object, const char* text);
// Whether a property's type has a location data type: answer 1 or 0 (0 for a
// property without type).
uint64_t srv_SelectEquipPropTypeWhereDataTypeIsLocation(uint16_t t, uint64_t property, int32_t* answer);

// ---- Properties -----------------------------------------------------------------

// Whether the type of that name may be given to the property: 21 for a name
// no type of the property's project bears; SRV_EQUIP_TYPE_REFUSED when the
// property holds a value that is no value of the type's data type. The
// _V7_0_12 form lets a location data type take any value.
uint64_t srv_EquipPropTypeOfEquipPropCheck(uint16_t t, const char* name, uint64_t property);
uint64_t srv_EquipPropTypeOfEquipPropCheck_V7_0_12(uint16_t t, const char* name, uint64_t property);
// Gives a property a type (0: none). flag is reserved and must be 0.
uint64_t srv_EquipPropToEquipPropTypeAssign(uint16_t t, uint64_t property, uint64_t type, int32_t flag);
// The value of a property (SRV_EQUIP_VALUE_SIZE bytes); SRV_EQUIP_NO_VALUE
// while it holds none.
uint64_t srv_EquipPropValueGet(uint16_t t, uint64_t property, char* value);
// Sets a property's value, checked against its type's data type: BOOL "0",
// "1", "TRUE", "FALSE"; INT and DINT decimal numbers in their ranges; REAL a
// number; STRING and the location data types any text, a location value
// being unique within the type. An empty text removes the value. checkOnly
// non-zero checks and changes nothing.
uint64_t srv_EquipPropValueSet(uint16_t t, uint64_t property, const char* value, int32_t checkOnly);
// The next location value of a property (see above) into value.
uint64_t srv_EquipPropLocationNextValueGet(uint16_t t, uint64_t property, char* value);
// The name of a property (SRV_EQUIP_NAME_SIZE bytes).
uint64_t srv_EquipPropNameGet(uint16_t t, uint64_t property, char* name);

// The properties folder of a plant object (its descriptor, six integers):
// 0, or 21 with folder 0.
uint64_t srv_EquipPropsIdGet(uint16_t t, const OD* plant, uint64_t* folder);

// ---- Number range -----------------------------------------------------------------

// The number range of the types of an object's project: two integers, both 0
// while none is set up. Init sets up the range 1 to 32767 and gives it.
// RES_NO_DECL_POOL for a project without pool.
uint64_t srv_EquipPropTypesNumberRangeGet(uint16_t t, uint64_t object, int32_t* range);
uint64_t srv_EquipPropTypesNumberRangeInit(uint16_t t, uint64_t object, int32_t* range);
uint64_t srv_EquipPropTypesNumberRangeSet(uint16_t t, uint64_t object, int32_t first, int32_t second);

#ifdef __cplusplus
}
#endif
