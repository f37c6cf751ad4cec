/* gl_ interface items: the parameters of a Jix or SFC chart's interface and
   the parameter types of block types (also the element parameter types of a
   STRUCT type): inserting, deleting, moving, renaming, retyping and giving
   values, iterating them, and reading and setting their attributes as whole
   records. Every writer takes a check-only flag first: with 1 the change is
   only checked (and, where a block type's delta load is at stake, the user
   is asked), with 0 it is made. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* A value for an item. */
typedef struct GlValue {
  int32_t dataType; /* +0 data type code of the value */
  int32_t valid;    /* +4 0: the record holds no valid value (RES_VALUE_INVALID) */
  char value[257];  /* +8 value text, at most 256 characters; empty: the data type's default */
} GlValue;

/* Options of gl_InterfaceItemDelete: keep = 2 deletes a chart's item even
   when it is connected. */
typedef struct GlDeleteOptions {
  int32_t reserved; /* +0 not read */
  int32_t keep;     /* +4 */
} GlDeleteOptions;

/* The attributes an item is given: each flag (1) marks the value beside it as
   supplied. The base record is 528 bytes (gl_InterfaceItemAttributesSet and
   gl_InterfaceItemInsert read that much), V6_1 reads 552, V7_1 and V8_0
   568. Texts end inside their fields. */
typedef struct GlInterfaceItemAttr {
  int32_t set1, value1;   /* +0 */
  int32_t set2, value2;   /* +8 */
  int32_t set3, value3;   /* +16 */
  int32_t set9, value9;   /* +24 */
  int32_t set10, value10; /* +32 */
  int32_t set4, value4;   /* +40 */
  char text4[17];         /* +48 */
  uint8_t gap65[3];
  int32_t set5, value5; /* +68 */
  char text5[17];       /* +76 */
  uint8_t gap93[3];
  int32_t set6, value6; /* +96 */
  char text6[17];       /* +104 */
  uint8_t gap121[3];
  int32_t set7, value7; /* +124 */
  char text7[17];       /* +132 */
  uint8_t gap149[3];
  int32_t setComment; /* +152 non-zero: the comment is given */
  char comment[81];   /* +156 */
  uint8_t gap237[3];
  int32_t set8;   /* +240 */
  char text8[257]; /* +244 */
  uint8_t gap501[3];
  int32_t ext1Set, ext1Value; /* +504 */
  int32_t ext2Set, ext2Value; /* +512 */
  int32_t ext3Set, ext3Value; /* +520 */
  /* V6_1 and later */
  int32_t set11, value11;     /* +528 */
  int32_t set12, value12;     /* +536 */
  int32_t ext4Set, ext4Value; /* +544 */
  /* V7_1 and V8_0 */
  int32_t set14, value14; /* +552 */
  int32_t set13, value13; /* +560 */
} GlInterfaceItemAttr;

/* The attributes of an item as the readers deliver them: the base record is
   1,120 bytes; V6_0 appends one field (1,124), V6_1 three more (1,136), V7_1
   and V8_0 the forcing fields (1,404). The record is zeroed over its whole
   length first. */
typedef struct OutInterfaceItemAttr {
  int32_t dataType;    /* +0 */
  uint16_t word4;      /* +4 the server's data-type word (this server: the item's place, 1 the first) */
  char name[24];       /* +6 */
  uint8_t gap30[2];
  int32_t attr32; /* +32 5: a wired input */
  int32_t attr36, attr40, attr44, attr48;
  char heldValue[256]; /* +52 the value text as the server holds it */
  uint8_t gap308[2];
  uint16_t valueLength; /* +310 */
  char value[256];      /* +312 the value in the tools' notation */
  uint8_t gap568[4];
  int32_t attr572, attr576, attr580, attr584, attr588, attr592, attr596;
  int32_t valueKind; /* +600 1: a wired input or a value given by the server's rule */
  int32_t attr604, attr608, attr612, attr616, attr620, attr624, attr628, attr632, attr636;
  struct {
    int32_t value;
    char text[16];
    uint8_t gap[4];
  } texts[4];            /* +640, +664, +688, +712 */
  int32_t attr736;       /* +736 */
  char text740[256];     /* +740 */
  uint8_t gap996;
  char comment[80];      /* +997 */
  uint8_t gap1077;
  char text1078[24];     /* +1078 */
  uint8_t gap1102[10];
  int32_t attr1112, attr1116;
} OutInterfaceItemAttr;

typedef struct OutInterfaceItemAttrV6_0 {
  OutInterfaceItemAttr base;
  int32_t attr1120;
} OutInterfaceItemAttrV6_0;

typedef struct OutInterfaceItemAttrV6_1 {
  OutInterfaceItemAttrV6_0 base;
  int32_t attr1124, attr1128, attr1132;
} OutInterfaceItemAttrV6_1;

typedef struct OutInterfaceItemAttrV7_1 {
  OutInterfaceItemAttrV6_1 base;
  int32_t forceEnable; /* +1136 */
  int32_t forceActive; /* +1140 */
  char forceValue[256]; /* +1144 */
  uint8_t gap1400[4];
} OutInterfaceItemAttrV7_1;

#ifdef __cplusplus
#define TALVEX_ITEM_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_ITEM_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_ITEM_ASSERT(sizeof(GlValue) == 268, "GlValue");
TALVEX_ITEM_ASSERT(offsetof(GlInterfaceItemAttr, set8) == 240, "GlInterfaceItemAttr +240");
TALVEX_ITEM_ASSERT(offsetof(GlInterfaceItemAttr, ext1Set) == 504, "GlInterfaceItemAttr +504");
TALVEX_ITEM_ASSERT(offsetof(GlInterfaceItemAttr, set11) == 528, "GlInterfaceItemAttr +528");
TALVEX_ITEM_ASSERT(sizeof(GlInterfaceItemAttr) == 568, "GlInterfaceItemAttr size");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, heldValue) == 52, "OutInterfaceItemAttr +52");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, value) == 312, "OutInterfaceItemAttr +312");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, valueKind) == 600, "OutInterfaceItemAttr +600");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, texts) == 640, "OutInterfaceItemAttr +640");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, attr736) == 736, "OutInterfaceItemAttr +736");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, comment) == 997, "OutInterfaceItemAttr +997");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttr, text1078) == 1078, "OutInterfaceItemAttr +1078");
TALVEX_ITEM_ASSERT(sizeof(OutInterfaceItemAttr) == 1120, "OutInterfaceItemAttr size");
TALVEX_ITEM_ASSERT(sizeof(OutInterfaceItemAttrV6_0) == 1124, "V6_0 size");
TALVEX_ITEM_ASSERT(sizeof(OutInterfaceItemAttrV6_1) == 1136, "V6_1 size");
TALVEX_ITEM_ASSERT(offsetof(OutInterfaceItemAttrV7_1, forceValue) == 1144, "V7_1 +1144");
TALVEX_ITEM_ASSERT(sizeof(OutInterfaceItemAttrV7_1) == 1404, "V7_1 size");

/* Inserts an item into the interface of owner (a Jix chart or a block type)
   under parent (0: the chart or type itself; a STRUCT item) after position
   (0: at the end). newItem is required. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemInsert(int32_t checkOnly, TvObjectId owner, int32_t itemCode,
                                                           const char* name, int32_t dataType, uint16_t length,
                                                           const GlValue* value, const GlInterfaceItemAttr* attributes,
                                                           TvObjectId position, TvObjectId parent,
                                                           TvObjectId* newItem, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemDelete(int32_t checkOnly, const GlDeleteOptions* options,
                                                           TvObjectId item, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemMove(int32_t checkOnly, TvObjectId owner, TvObjectId item,
                                                         int32_t placement, TvObjectId position, TvObjectId parent,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemRename(int32_t checkOnly, TvObjectId item, const char* name,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemDataTypeSet(int32_t checkOnly, TvObjectId item, int32_t dataType,
                                                                uint16_t length, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemValueSet(int32_t checkOnly, TvObjectId item,
                                                             const GlValue* value, TvTransaction t);
/* Iterates the items of owner (a chart, block type or block) under parent
   (0: the owner's own): 0 an item, RES_LAST_PARA the last, RES_NO_PARA no
   more (item 0). selection goes to the server's list (0 all, 1 inputs, 2
   outputs, 3 in/outs). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemGet(int32_t mode, TvObjectId owner, TvObjectId parent,
                                                        TvObjectId* item, int32_t selection, TvTransaction t);

TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesGet(TvObjectId item, OutInterfaceItemAttr* record,
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesGetV6_0(TvObjectId item,
                                                                      OutInterfaceItemAttrV6_0* record,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesGetV6_1(TvObjectId item,
                                                                      OutInterfaceItemAttrV6_1* record,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesGetV7_1(TvObjectId item,
                                                                      OutInterfaceItemAttrV7_1* record,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesGetV8_0(TvObjectId item,
                                                                      OutInterfaceItemAttrV7_1* record,
                                                                      TvTransaction t);
/* Sets the attributes of an item: the base form reads 528 bytes of the
   record, V6_1 552, V7_1 and V8_0 568. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesSet(int32_t checkOnly, TvObjectId item,
                                                                  const GlInterfaceItemAttr* attributes,
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesSetV6_1(int32_t checkOnly, TvObjectId item,
                                                                      const GlInterfaceItemAttr* attributes,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesSetV7_1(int32_t checkOnly, TvObjectId item,
                                                                      const GlInterfaceItemAttr* attributes,
                                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_InterfaceItemAttributesSetV8_0(int32_t checkOnly, TvObjectId item,
                                                                      const GlInterfaceItemAttr* attributes,
                                                                      TvTransaction t);
