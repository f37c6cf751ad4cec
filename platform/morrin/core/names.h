// The server's names: name checks, the name index and fixed-width texts.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Checks a name for an object kind: 0 when the name may be given; 0x1000A
// when it is empty or holds a character a name may not hold (control
// characters and \ / . : " * ? < > |); 0x1000B when it begins or ends with a
// blank; 0x1008D when it is longer than the kind's name field. object names the
// object the name is meant for (0: a new object); a, b and c are accepted for
// every caller's form and do not change the check.
uint64_t srv_NameCheck(uint16_t t, const char* name, uint16_t kind, uint64_t object, int32_t a, int32_t b,
                       int32_t c);

// Looks a name up in the server's name index for objects of a kind below a
// container and writes the holder's id into found (0 when none):
//   0    the name exists (found: the object that holds it);
//   24   the name is free;
//   121  the name cannot be checked because it is malformed (empty, longer
//        than the kind's name field, or holding characters a name may not
//        hold): neither free nor taken; callers that refuse on 121 refuse a
//        malformed name.
// Containers: projects are unique in the database (container ignored); CPUs
// and charts by project; runtime tasks, groups, block types and global
// variables by program (a project, a CPU or a program given as container is
// taken to the level the kind needs); hierarchy elements, enumeration types,
// units, equipment property types and control modules by the container itself;
// blocks by their chart (or its body) and parameter types by their block type.
// A kind the index does not keep answers RES_NOT_SUPPORTED.
uint64_t srv_ObjectNameExist(uint16_t t, const char* name, uint16_t kind, uint64_t container, uint64_t* found);

// Brings a text to a fixed width in place: the bytes after its end up to
// width - 1 are set to fill and the byte at width - 1 ends it, so exactly width
// bytes of text are written (a longer text is cut there). Callers hand it a copy
// of a caller's text, never the caller's own buffer.
uint64_t srv_Expand(char* text, char fill, uint32_t width);

// The name of an object as selections show it: 52 bytes, NUL-padded (an
// object named only by its key, such as a global variable, by that key).
#define SRV_OBJECT_NAME_SIZE 52
uint64_t srv_ObjectNameGet(uint16_t t, uint64_t object, char* name);

#ifdef __cplusplus
}
#endif
