/* Exports of the gl_ family: equipment properties. Their types are shared
   declarations of a project (under its declaration pool) that give properties
   a data type, a measurement unit and a display name; the properties belong to
   plant objects of the host's automation object model, each plant object
   holding them in one properties folder. Included by gl.h.

   Texts: names and display names at most 24 characters in 25-byte buffers,
   measurement units at most 16 characters in 17 bytes, values at most 256
   characters in 257 bytes. A longer text is refused with RES_INVALID_VALUE
   before anything changes; a caller's text is never written to except where
   it is an output. Outputs are cleared first and always end with a zero
   byte inside their buffer.

   Data type codes: 1 BOOL, 2 INT, 3 DINT, 4 REAL, 5 STRING and the location
   data types 9 to 16 (gl_EmDataTypesGet names them). */
#pragma once

#include "export.h"
#include "gl_records.h"

#include <stdint.h>

/* The sizes of the text outputs, in bytes with the closing zero: names
   (generated ones too), type names and display names; measurement units;
   values. The caller's buffer must hold that many bytes. */
#define GL_EQUIP_NAME_SIZE 25
#define GL_EQUIP_UNIT_SIZE 17
#define GL_EQUIP_VALUE_SIZE 257

/* Creation: the types folder of a pool, a type in a types folder, the
   properties folder of a plant object (given by its descriptor; made in the
   host's object model below the plant object and known to the database by its
   descriptor) and a property in a properties folder. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypesCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeCreate(TvObjectId folder, TvObjectId* type, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropsCreate(const OD* plant, TvObjectId* folder, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropCreate(TvObjectId folder, TvObjectId* property, TvTransaction t);

/* The type of a property and its name; 0x201FE for a property without type. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeGet(TvObjectId property, TvObjectId* type, char typeName[GL_EQUIP_NAME_SIZE],
                                                        TvTransaction t);

/* Display names of types and properties (25 bytes). The setters check the text
   as a name (0x1000A, 0x1000B, 0x1008D) and stamp the object. The second
   argument of gl_EquipPropDisplayNameGet is not used. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeDisplayNameGet(TvObjectId type, char displayName[GL_EQUIP_NAME_SIZE],
                                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeDisplayNameSet(TvObjectId type, const char* displayName,
                                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropDisplayNameGet(TvObjectId property, const char* unused,
                                                               char displayName[GL_EQUIP_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropDisplayNameSet(TvObjectId property, const char* displayName,
                                                               TvTransaction t);

/* Data types. Setting a type's data type clears the location mark of each of
   its properties; a location data type then marks them all, and a property
   whose type had no location data type before gets the next location value.
   Code 8 is refused with 0x10071. gl_EquipPropDataTypeGet takes a type, or a
   property with the name of the type to read (empty: the property's own). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeDataTypeGet(TvObjectId type, int32_t* code, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeDataTypeSet(TvObjectId type, int32_t code, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropDataTypeGet(TvObjectId object, const char* typeName, int32_t* code,
                                                            TvTransaction t);

/* Measurement units (17 bytes). Setting a type's unit clears the location mark
   of each of its properties. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeMeasurementUnitGet(TvObjectId type, char unit[GL_EQUIP_UNIT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeMeasurementUnitSet(TvObjectId type, const char* unit,
                                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropMeasurementUnitGet(TvObjectId property, const char* typeName,
                                                                   char unit[GL_EQUIP_UNIT_SIZE], TvTransaction t);

/* Gives a property the type of that name (24 for a name no type bears;
   0x10014 when its value does not suit the type), or takes its type away
   (empty name). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropToEquipPropTypeAssign(TvObjectId property, const char* typeName,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropToEquipPropTypeAssign_V7_0_12(TvObjectId property,
                                                                              const char* typeName,
                                                                              TvTransaction t);

/* Values (257 bytes). gl_EquipPropValueGet answers 80 for a property without
   value, with the next location value in the buffer when its type has a
   location data type. The setter's refusals 0x10066, 0x100CE, 0x10258 and
   0x103E0 come back as they are. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropValueGet(TvObjectId property, char value[GL_EQUIP_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropLocationValueGet(TvObjectId property, char value[GL_EQUIP_VALUE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropValueSet(TvObjectId property, const char* value, TvTransaction t);

/* Look-ups; not found: RES_NO_EQUIP_PROP_TYPES_FOLDER, RES_NO_EQUIP_PROP_TYPE,
   RES_NO_EQUIP_PROPS_FOLDER, RES_NO_EQUIP_PROP with the output 0.
   gl_EquipPropIdGet finds the property of a plant object whose type bears the
   name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypesIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeIdGet(TvObjectId object, const char* typeName, TvObjectId* type,
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropsIdGet(const OD* plant, TvObjectId* folder, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropIdGet(const OD* plant, const char* typeName, TvObjectId* property,
                                                      TvTransaction t);

/* Iterators (MODE_FIRST, MODE_NEXT): the types of an object's project, the
   properties of a type, the properties of a properties folder with their
   types' names. RES_OK, RES_LAST_ITEM with the last, RES_NO_ITEM at the end. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypesGet(int32_t mode, TvObjectId object, TvObjectId* type,
                                                         char typeName[GL_EQUIP_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypeInstanceIdsGet(int32_t mode, TvObjectId type,
                                                                   TvObjectId* property, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropertiesGet(int32_t mode, TvObjectId folder, TvObjectId* property,
                                                          char typeName[GL_EQUIP_NAME_SIZE], TvTransaction t);

/* The number range of the types of an object's project (set up on first read). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypesNumberRangeGet(TvObjectId object, int32_t* range,
                                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropTypesNumberRangeSet(TvObjectId object, int32_t first, int32_t second,
                                                                    TvTransaction t);

/* The name of a property (25 bytes), and a name free within its folder made
   from the one given (25 bytes in and out; a free name comes back as it is). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropNameGet(TvObjectId property, char name[GL_EQUIP_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EquipPropNameGenerate(TvObjectId property, char name[GL_EQUIP_NAME_SIZE], TvTransaction t);
