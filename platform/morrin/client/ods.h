// Descriptors (OD) of database objects in the host's automation object model,
// links from database objects to host objects, control-object roots, and the
// project's folder and file.
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#include "../core/host_objects.h"  // SRV_OD_TYPE_*, srv_HostObjectSetGet

#ifdef __cplusplus
extern "C" {
#endif

// The descriptor of an object, written into the six integers of an OD (the
// start of a tagTOD; its seventh is not written): its type and id (an id must
// fit in 31 bits, else RES_INVALID_VALUE), the unit that holds it (its CPU;
// zeros for none) and its environment (its project; zeros for none).
// RES_NOT_FOUND for a missing object.
uint64_t srv_ObjectId_2_OD(uint16_t t, uint64_t id, void* od);
// The object a descriptor names; reads the six integers of an OD (a tagTOD's
// seventh is not read). An object that is gone still gives its id, so that its
// record read tells. 0x50046 for a descriptor that names no database object: a
// type of no database object, an id of 0, an object of another kind or of
// another environment.
uint64_t srv_OD_2_ObjectId(uint16_t t, const void* od, uint64_t* id);

// The descriptor of a CPU's offline resource, and back: RES_NO_CPU (45) for a
// descriptor of no CPU's offline resource.
uint64_t srv_ODGet(uint16_t t, uint64_t cpu, OD* od);
uint64_t srv_ResourceOfflineOD2CpuId(uint16_t t, const OD* od, uint64_t* cpu);
// The descriptor of a CPU's resource, as the controller access library knows
// the CPU: the same as srv_ODGet gives for a CPU (its offline resource).
// RES_NOT_CPU for another kind.
uint64_t srv_ResourceODGet(uint16_t t, uint64_t cpu, OD* od);
// A descriptor as a tagTOD: the six integers copied, the seventh 0. Takes no
// transaction.
uint64_t srv_T_Od2TOdConvert(const OD* od, tagTOD* tod);

// Control objects: control modules (109), control variables (110), messages
// (62), control-module assignments (114) and the sub-objects of variables
// (111), below each other over LK_CTRL_HIERARCHY (a control
// variable without such a parent belongs to the module its record names).
// The root is the topmost; levels gets the number of steps up to it.
// RES_WRONG_KIND for an object that is no control object.
uint64_t srv_RootCtrlIdGet(uint16_t t, uint64_t object, uint64_t* root, uint64_t* levels, int32_t flags);
// The chart of a control object: the first chart object tied to it or to one
// of the control objects above it (LK_CTRL_TIE), and that object's chart (a
// chart itself; a chart body's or a block's chart). RES_NOT_FOUND when none is
// tied; RES_WRONG_KIND for an object that is no control object.
uint64_t srv_JixIdFromCtrlObjectIdGet(uint16_t t, uint64_t object, uint64_t* tied, uint64_t* chart);

// Links from a database object to host objects, kept with the object in the
// store: each a link type and the host object's descriptor, in the order they
// were added. srv_LinksGet walks an object's links of a link type and of a
// host object type (0: any, for either); cursor: SRV_LINKS_CURSOR bytes of the
// caller. Answers: 0 a link delivered and more follow, 165 the last one
// delivered, 35 none (more). linkTypeOut and index (may be null) get the
// delivered link's type and its place among the object's links.
#define SRV_LINKS_CURSOR 80
// srv_LinkAdd adds a link of object after its last one; source (0: object)
// is the object the link is recorded for, kept with the link. index (may be
// null) gets the new link's place. once non-zero: a link of the same type and
// descriptor already there answers SRV_LINK_EXISTS (its place in index) and
// nothing is added; 0 adds it again.
#define SRV_LINK_EXISTS 23u
uint64_t srv_LinkAdd(uint16_t t, uint64_t object, uint64_t source, int32_t linkType, const OD* target, int32_t* index,
                     int32_t once);
// Removes the first link of object of that type and descriptor; index (may be
// null) gets its place. SRV_LINK_NONE when there is none.
#define SRV_LINK_NONE 21u
uint64_t srv_LinkRemove(uint16_t t, uint64_t object, int32_t linkType, const OD* target, int32_t* index);
uint64_t srv_LinksGet(uint16_t t, int32_t mode, uint64_t object, int32_t linkType, int32_t targetType, void* cursor,
                      int32_t* linkTypeOut, int32_t* index, OD* target);

// The folder a project is kept in (the database's data folder) and the name
// of its file there ("<project name>.tvp"). Both texts take at most
// SRV_PROJECT_PATH_SIZE bytes with the terminator. The file answers 37 when the
// file does not exist (yet); its name is given all the same.
#define SRV_PROJECT_PATH_SIZE 261
#define SRV_PROJECT_NO_FILE 37
uint64_t srv_ProjectPathGet(uint16_t t, uint64_t project, char* path);
uint64_t srv_ProjectFileGet(uint16_t t, uint64_t project, char* file);

#ifdef __cplusplus
}
#endif
