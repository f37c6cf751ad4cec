// Tags: the name of a parameter in its chart ("block.parameter", or an
// interface item's name; structure elements add ".element"), of a parameter
// type in its block type ("block type.parameter type"), of an EM parameter
// type (its name), and the object a tag names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_TAG_NOT_FOUND 0x10001u          // no parameter bears that tag
#define SRV_TAG_SIZE 52  // a tag: "block.parameter" (or an interface item's name), NUL-terminated

// The tag of a parameter (SRV_TAG_SIZE bytes): "block.parameter", or the
// item's name for an interface item; structure elements add ".element". A
// parameter type's is "block type.parameter type", an EM parameter type's its
// name.
uint64_t srv_ObjectId_2_Tag(uint16_t t, uint64_t para, char* tag);
// The object bearing a tag inside a container: kind OK_PARA in a chart body
// ("block.parameter" or an interface item) or in a block ("parameter"),
// OK_PARA_TYPE in a block type ("parameter type"), OK_EM_PARA_TYPE in an EM
// type (its name). Elements add ".element".
uint64_t srv_Tag_2_ObjectId(uint16_t t, uint64_t body, const char* tag, uint64_t* para, uint16_t kind);

#ifdef __cplusplus
}
#endif
