// The host's object model as the server names it: the host object types of
// database objects, and the host object set the connection works in.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Host object types of database objects. A CPU and a control module carry the
// host's own type numbers, a project is an environment, a folder of the plant
// hierarchy is a Thc object (TOD_TYPE_THC; its descriptor names its project as
// environment, and one without names a Thc object of the host's own, no
// database object); every other kind k is
// SRV_OD_TYPE_BASE + k. A CPU's offline resource has a type of its own. The
// values other than the CPU's and the control module's are the server's choice.
#define SRV_OD_TYPE_PROJECT 0x1100001
#define SRV_OD_TYPE_CPU 0x1101001
#define SRV_OD_TYPE_CTRL_MODULE 0x1101041
#define SRV_OD_TYPE_OFFLINE_RESOURCE 0x1101010
#define SRV_OD_TYPE_BASE 0x1102000

// The host's object set the database belongs to (0: none). It belongs to the
// connection, not to the database: no transaction changes it.
uint64_t srv_HostObjectSetGet(uint16_t t, int32_t* objectSet);

#ifdef __cplusplus
}
#endif
