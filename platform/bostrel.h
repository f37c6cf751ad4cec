// Bostrel: the host's automation object model. Objects are named by their
// descriptor (OD: object type and id, unit type and id, environment type and
// id) within an object set; a caller works with handles to them. Objects carry
// a name, numbered attributes (numbers and texts) and typed links to other
// objects. An environment is an object whose descriptor names itself as its
// environment; a plant is an object that links to its environments.
//
// The host's plant holds every object of the chart database in the object set
// the server names (srv_HostObjectSetGet), under the descriptor the server
// gives it (srv_ObjectId_2_OD), for as long as the database object lives; the
// environment of a project lies in a plant (one of its own until the host
// puts it in another). A folder of the plant hierarchy is a Thc object
// (TOD_TYPE_THC).
//
// Handles: AUTGetObject, AUTOSGetObject, AUTCreateObject, AUTGetEnvObject and
// AUTEnvGetPlant hand out a new handle that the caller releases with
// AUTReleaseObject. Handles inside an object array belong to the array.
// Answers of the int32_t functions: 0 (or a count, or a value) on success, -1
// on failure (an unknown handle among others).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AutObject* AUTOBJECT;
typedef struct AutObjectArray* AUTOBJARRAY;

// Types and links the model itself knows (values chosen by the host).
#define AUT_TYPE_PLANT 0x1100000
#define AUT_TYPE_ENVIRONMENT 0x1100001
#define AUT_LINK_CONTAINS 0x1100100          // parent -> object created below it
#define AUT_LINK_PLANT_ENVIRONMENT 0x1100101 // plant -> its environments

// Object sets: set 1 always exists. The current set is where AUTGetObject and
// AUTCreateObject work; -1 for a set that does not exist.
int32_t AUTSetCurrentObjectSet(int32_t objectSet);
int32_t AUTGetCurrentObjectSet(void);

// The object of a descriptor in the current set (null when there is none),
// and the same in a given set.
AUTOBJECT AUTGetObject(int32_t objectType, int32_t objectId, int32_t unitType, int32_t unitId, int32_t envType,
                       int32_t envId);
AUTOBJECT AUTOSGetObject(int32_t objectSet, int32_t objectType, int32_t objectId, int32_t unitType, int32_t unitId,
                         int32_t envType, int32_t envId);
// A new object of a type below a parent, in the parent's set, with an id of
// its own: it shares the parent's unit and environment (an environment parent
// is its environment; a new environment is its own) and the parent links to it
// (AUT_LINK_CONTAINS; a plant links to a new environment with
// AUT_LINK_PLANT_ENVIRONMENT). Null on failure.
AUTOBJECT AUTCreateObject(int32_t objectType, AUTOBJECT parent);
int32_t AUTReleaseObject(AUTOBJECT object);

// The six integers of an object's descriptor (-1 for an unknown handle).
int32_t AUTGetObjectType(AUTOBJECT object);
int32_t AUTGetObjectID(AUTOBJECT object);
int32_t AUTGetUnitType(AUTOBJECT object);
int32_t AUTGetUnitID(AUTOBJECT object);
int32_t AUTGetEnvType(AUTOBJECT object);
int32_t AUTGetEnvID(AUTOBJECT object);

// Links: from -> to with a link type, kept in the order they were added.
// AUTGetLinkedObjects appends the objects linked from an object with a link
// type (0: any) whose object type is targetType (0: any) to an array.
int32_t AUTAddLink(AUTOBJECT from, int32_t linkType, AUTOBJECT to);
int32_t AUTGetLinkedObjects(AUTOBJECT from, int32_t linkType, int32_t targetType, AUTOBJARRAY array);

// Name and attributes. Texts are copied terminated into buffer (size bytes);
// the answer is the text's length, -1 when it does not fit or is missing.
int32_t AUTSetName(AUTOBJECT object, const char* name);
int32_t AUTGetName(AUTOBJECT object, char* buffer, int32_t size);
int32_t AUTSetLongAttribute(AUTOBJECT object, int32_t attribute, int32_t value);
int32_t AUTGetLongAttribute(AUTOBJECT object, int32_t attribute, int32_t* value);
int32_t AUTSetStringAttribute(AUTOBJECT object, int32_t attribute, const char* value);
int32_t AUTGetStringAttribute(AUTOBJECT object, int32_t attribute, char* buffer, int32_t size);

// Environments and plants: the environment of an object, the plant of an
// environment (status 0, or -1 with a null answer when it has none), and the
// environments of a plant appended to an array.
AUTOBJECT AUTGetEnvObject(AUTOBJECT object);
AUTOBJECT AUTEnvGetPlant(AUTOBJECT environment, int32_t* status);
int32_t AUTPlantGetEnvs(AUTOBJECT plant, AUTOBJARRAY array);

// Copies an object of the chart database (a chart) into a destination object
// of the plant view (a plant-hierarchy folder): the copy is made through the
// chart database server in the write transaction open in this process (an
// abort of it removes the copy), lies in the same environment and is related
// to the destination folder. mode: as the callers pass it (1). Answers the
// copy's descriptor (seven integers: its OD and 0; valid until the next copy),
// or null when nothing was copied.
const int32_t* AUTCopyObject(AUTOBJECT object, int32_t mode, AUTOBJECT destination);

#ifdef __cplusplus
}
#endif
