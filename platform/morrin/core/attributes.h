// Generic attributes of objects of any kind: comments, and the property block
// (with the name) that the attribute readers show.
//
// Where a comment is kept: in the object's own record for the kinds whose
// record has a comment field (folders, elements, runtime tasks and groups,
// global variables, families, block types, blocks, sequences, projects; 80
// characters); a chart, a chart body, a CPU and its program share the property
// object of the chart or CPU (256 characters); every other kind gets a
// property object of its own (ILK_PROPERTY) when its comment is first set.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The comment of an object into text (257 bytes; NUL-terminated, empty when
// it has none).
#define SRV_COMMENT_SIZE 257
uint64_t srv_ObjectCommentGet(uint16_t t, uint64_t object, char* text);
// Sets the comment of an object (a NUL-terminated text). Answers
// RES_INVALID_VALUE, with nothing changed, for a text longer than the place
// that keeps it (80 or 256 characters).
uint64_t srv_ObjectCommentSet(uint16_t t, uint64_t object, const char* comment);

// The property block of an object (SRV_PROPERTIES_SIZE bytes, cleared): its
// comment (256 bytes) at 0, an author field (40) at 257 that this server
// leaves empty, the alteration stamp (6)
// at 298 and the structure-alteration stamp (6) at 304 of its program (zero
// for an object of no CPU), its object kind (int32) at 312 and its name (the
// name field of its record, NUL-ended; empty for kinds without one) at 316.
#define SRV_PROPERTIES_SIZE 384
#define SRV_PROPERTIES_COMMENT 0
#define SRV_PROPERTIES_AUTHOR 257
#define SRV_PROPERTIES_STAMP1 298
#define SRV_PROPERTIES_STAMP2 304
#define SRV_PROPERTIES_VALUE 312
#define SRV_PROPERTIES_NAME 316
#define SRV_PROPERTIES_NAME_SIZE 68
uint64_t srv_ObjectPropertiesGet(uint16_t t, uint64_t object, void* record);

// Named attributes of an object (names up to 64 characters, values texts up
// to 256). SRV_ATTR_ABSENT when the object has no such attribute.
#define SRV_ATTR_ABSENT 0x1028Bu
// The room of one attribute text: 256 characters and the NUL.
#define SRV_ATTR_TEXT_SIZE 257
// Sets (text not null) or removes (text null) an attribute.
uint64_t srv_AttrSet(uint16_t t, uint64_t object, const char* name, const char* text);
// The attribute read as a number (a text that is no number reads as 0).
uint64_t srv_AttrGet(uint16_t t, uint64_t object, const char* name, int32_t* value);
// The attribute's text into text (size bytes, NUL-terminated).
uint64_t srv_AttrTextGet(uint16_t t, uint64_t object, const char* name, char* text, size_t size);

// Several named attributes of one object read in one call, for readers that
// show a fixed set of them for every object they pass.
// The most names one call takes.
#define SRV_ATTR_TEXTS_MAX 32

// For each of count names (at most SRV_ATTR_TEXTS_MAX), the attribute's text
// into texts[i] (cleared, NUL-terminated; empty when the object has no such
// attribute) and bit i of *present set when it has it. Each text is what
// srv_AttrTextGet gives for the name with SRV_ATTR_TEXT_SIZE bytes; an absent
// attribute is no failure here. Answers RES_NOT_FOUND for an object that does
// not exist and the error of a failed look-up (then every text is empty and
// *present is 0).
uint64_t srv_AttrTextsGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                          char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present);
// srv_AttrTextsGet with the same arguments and answers, whose first look
// (does the object have any attribute at all) asks for the size of the
// object's attribute key list instead of stepping into it.
uint64_t srv_AttrTextsWalkGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                              char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present);

// The comment of a parameter or parameter type, kept as its named attribute
// "comment" (80 characters; buffer 81 bytes; empty when it has none).
uint64_t srv_ParaCommGet(uint16_t t, uint64_t para, char* comment);

#ifdef __cplusplus
}
#endif
