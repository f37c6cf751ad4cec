/* gl_ tags and variable paths: the tag of a parameter or parameter type and
   the object a tag names, the objects a variable path leads to, the path of
   an SFC operand, constants converted into IEC notation, and whether a
   variable may be given a value. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* Size of the caller's tag and path-text buffers (NUL-terminated). */
#define GL_TAG_SIZE 52
/* Size of the caller's buffer for a converted constant: 256 characters and
   the terminating NUL. */
#define GL_CONSTANT_SIZE 257

/* The tag of a parameter ("block.parameter[.element]") or of a parameter type
   ("block type.parameter type") into tag (GL_TAG_SIZE bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectId_2_Tag(TvObjectId object, char tag[GL_TAG_SIZE], TvTransaction t);
/* The object a tag names inside a container: a parameter of a chart ("block.parameter" or an
   interface item) or of a block ("parameter"), a parameter type of a block type. RES_WRONG_CONTAINER
   for any other container. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_Tag_2_ObjectId(TvObjectId container, const char* tag, TvObjectId* object,
                                                      TvTransaction t);
/* The objects a variable path leads through from a chart or block (the block when the path names
   one, then each parameter down to the last): at most capacity ids into objects, their number into
   count. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarPath2ObjectId(TvObjectId start, const char* path, TvObjectId* objects,
                                                        uint16_t capacity, int32_t* count, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarPath2ObjectIdsV6_0(TvObjectId start, const char* path, TvObjectId* objects,
                                                             uint16_t capacity, int32_t* count, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarPath2ObjectIdsV7_1(TvObjectId start, const char* path, TvObjectId* objects,
                                                             uint16_t capacity, int32_t* count, TvTransaction t);
/* The parameter at the end of a variable path: its tag into text (GL_TAG_SIZE bytes), its id, data
   type and data-type length, its kind, its direction (1 in, 2 out, 3 both) and the number of
   objects along the path. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarPath2ObjectIdV6_0(TvObjectId start, const char* path, char text[GL_TAG_SIZE],
                                                            TvObjectId* object, int32_t* dataType, uint16_t* length,
                                                            int32_t* kind, int32_t* direction, int32_t* depth,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarPath2ObjectIdV7_1(TvObjectId start, const char* path, char text[GL_TAG_SIZE],
                                                            TvObjectId* object, int32_t* dataType, uint16_t* length,
                                                            int32_t* kind, int32_t* direction, int32_t* depth,
                                                            TvTransaction t);
/* The parameter type a path names in a block type: its tag into text (GL_TAG_SIZE bytes), its id and
   data type. 0x1000A at location 5 when the type has no such path. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarTypePath2ObjectId(TvObjectId type, const char* path, char text[GL_TAG_SIZE],
                                                            TvObjectId* object, int32_t* dataType, TvTransaction t);
/* The path of the variable an SFC operand accesses into path (size bytes), names separated by
   separator (0: '.'); variable gets the variable. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_OperandPathGet(TvObjectId operand, char* path, int32_t size, int32_t separator,
                                                      TvObjectId* variable, TvTransaction t);
/* Checks a constant (at most 256 characters) against a data type and converts it into IEC notation
   in text (GL_CONSTANT_SIZE bytes, also on a failed conversion); value is not 0 when the
   conversion changed the text. A longer constant is 0x1008C at location 5. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConstantCheck(int32_t dataType, uint16_t length, const char* constant, char text[GL_CONSTANT_SIZE],
                                                     uint16_t* value, TvTransaction t);
/* Whether a variable may be given a value: programmable not 0 for a global variable or a parameter
   that is not an output, not wired and not read from its type. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarProgrammableCheck(TvObjectId variable, int32_t* programmable,
                                                            TvTransaction t);
