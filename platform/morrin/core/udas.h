// User-defined attributes: named text values that any object carries.
//
// Where they live: each attribute is an object (OK_UDA) owned by the object it
// belongs to and keyed under it by its name (KK_UDA); its id is the handle the
// calls below pass. Names are at most 24 characters, values at most 254. Every
// change goes through the store's journal, so an abort restores it.
//
// Protection rule: an attribute whose name begins with '$' is kept by the
// system (made by the server's own type updates through srv_ObjectUdaUpdate);
// srv_glUdaModifyCheck and srv_glUdaRemoveCheck refuse it (SRV_UDA_PROTECTED).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_UDA_NAME_MAX 24
#define SRV_UDA_VALUE_MAX 254
#define SRV_UDA_EXISTS 0x1028Eu          // the object has an attribute of that name
#define SRV_UDA_VALUE_TOO_LONG 0x10290u  // a value longer than 254 characters
#define SRV_UDA_NAME_EMPTY 0x10291u      // an empty attribute name
#define SRV_UDA_BAD_OPTION 0x100D2u      // a walk option not handled
#define SRV_UDA_BUFFER_SMALL 0x10296u    // a caller's buffer too small for a name or value
#define SRV_UDA_PROTECTED 0x1029Du       // the attribute is kept by the system
#define SRV_UDA_ITER_STATE 528           // bytes of a walk's state

// Adds an attribute. id gets the new attribute's id, or the existing one's
// with SRV_UDA_EXISTS. journal: 1 as the callers pass it (changes are always
// journaled). checkOnly: the change is made all the same; the caller discards
// it. Answers 0; SRV_UDA_EXISTS; 0x1008D a name over 24; SRV_UDA_NAME_EMPTY;
// SRV_UDA_VALUE_TOO_LONG; RES_NOT_FOUND no such object.
uint64_t srv_UdaAdd(uint16_t t, uint64_t object, const char* name, const char* value, uint64_t* id, int32_t journal,
                    int32_t checkOnly);
// Sets the value of an attribute of the object. Answers 0; 0x1028D not an
// attribute of the object; SRV_UDA_VALUE_TOO_LONG.
uint64_t srv_UdaValueSet(uint16_t t, uint64_t object, uint64_t id, const char* value, int32_t journal,
                         int32_t checkOnly);
// The id of an attribute by name: 0, or 0x1028D. flag: as the callers pass it.
uint64_t srv_UdaFind(uint16_t t, uint64_t object, const char* name, uint64_t* id, int32_t flag);
// The id and value of an attribute by name into value (valueSize bytes, at
// least 255). Answers 0; 0x1028D; SRV_UDA_BUFFER_SMALL.
uint64_t srv_UdaIdAndValueGet(uint16_t t, uint64_t object, const char* name, uint64_t* id, uint16_t valueSize,
                              char* value, int32_t flag);
// Name and value of an attribute by id (nameSize at least 25, valueSize at
// least 255). Answers 0; 0x1028D; SRV_UDA_BUFFER_SMALL.
uint64_t srv_UdaGet(uint16_t t, uint64_t object, uint64_t id, uint16_t nameSize, char* name, uint16_t valueSize,
                    char* value);
// Removes an attribute. Answers 0; 0x1028D.
uint64_t srv_UdaRemove(uint16_t t, uint64_t object, uint64_t id, int32_t journal);
// Walks the attributes of an object by name, one per call; state is the
// caller's SRV_UDA_ITER_STATE bytes. option: 0 every attribute, 1 only names
// beginning with "Y5_"; option2: 0 every value, 1 only non-empty values (other
// values of either: SRV_UDA_BAD_OPTION). Answers 0 (more follow), 166 (the
// last), 36 (none left); SRV_UDA_BUFFER_SMALL.
uint64_t srv_UdasGet(uint16_t t, int32_t mode, uint64_t object, int32_t option, int32_t option2, void* state,
                     uint64_t* id, uint16_t nameSize, char* name, uint16_t valueSize, char* value);
// Removes every attribute of an object.
uint64_t srv_UdasRemoveAll(uint16_t t, uint64_t object);
// The ids of an object's attributes whose names are not on a keep-list, one
// per call (state: SRV_UDA_ITER_STATE bytes). Answers 0, 166 (the last), 36.
typedef struct SrvUdaKeepList {
  int32_t kind;              // 4, as the callers pass it
  const char (*names)[25];   // names to keep
  int32_t count;
} SrvUdaKeepList;
uint64_t srv_UdaAttributeIDsGet(uint16_t t, int32_t mode, uint64_t object, const SrvUdaKeepList* keep, void* state,
                                uint64_t* id);
// Cuts a value text to 254 characters in place (the buffer holds at least 255
// bytes).
uint64_t srv_UdaValueTruncate(char* value);
// Adds or changes an attribute by name (the system's own writes; protected
// names included). addOnly 1: an existing attribute keeps its value
// (SRV_UDA_EXISTS); removeEmpty 1: an empty value removes the attribute.
uint64_t srv_ObjectUdaUpdate(uint16_t t, uint64_t object, const char* name, const char* value, int32_t addOnly,
                             int32_t removeEmpty);
// The checks of a change and of a removal by a client (protection rule above):
// 0, or SRV_UDA_PROTECTED; 0x1028D not an attribute of the object.
uint64_t srv_glUdaModifyCheck(uint16_t t, uint64_t object, uint64_t id);
uint64_t srv_glUdaRemoveCheck(uint16_t t, uint64_t object, uint64_t id);

#ifdef __cplusplus
}
#endif
