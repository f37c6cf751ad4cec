/* Interface records of the jix_ pin editors and chart interface items. Natural
   alignment; a pointer field is a native pointer, so the records that hold one
   are larger than on 32-bit systems (their later offsets move). */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* The pin count of a block's generic parameter (jix_ParasGenCheck/Change). */
typedef struct InGenPara {
  int32_t modifyNotice; /* non-zero: jix_ParasGenChange sends its modify notice */
  uint16_t count;       /* requested number of pins */
} InGenPara;

/* The four numbers of the generic-parameter check: the current count, the
   type's count and the highest connected pin (the two lower bounds a count
   must reach) and the most pins. */
typedef struct GenParaLimits {
  uint16_t value[4];
} GenParaLimits;

/* The collected attributes of a block or block type (jix_BlockAttrSetAll):
   a2 = 1 sets a3 (0 or 1), a4 = 1 sets a5 (0 or 1). */
typedef struct InBlockAttrAll {
  int32_t a[13];
  char text[25];
} InBlockAttrAll;

/* A connection request (jix_ParaConnectSet), in and out. */
typedef struct InParaConnect {
  int32_t modifyNotice;   /* non-zero: send "JIX_PARA_CONNECT_SET" */
  int32_t kind;           /* 1, 3, 14 parameter; 2 global variable; 8, 15 interface assignment; 9 textual reference;
                             11 an output of one Y5 CPU to an input of another */
  int32_t variant;        /* copied to the server and back */
  int32_t value3;         /* copied to the server and back */
  int32_t globalVarState; /* kind 2: set to 1 (the variable exists) or 2 (it is made) */
  char symbol[52];        /* the global variable's name (51 bytes travel) */
  char text80[80];
  char pad1;
  char text49[49];
  char pad2;
  char text22[22];
  char pad3;
  char text512[512];      /* kind 9: the reference text; to the server only */
  int32_t connectionValue; /* out: the connection type, or for kind 9 whether the reference became a connection */
} InParaConnect;

/* Deleting a connection and connecting several pins (jix_ParaConnectDelete,
   jix_ParaMultiConnectSet). */
typedef struct InConnectOp {
  int32_t modifyNotice;
  int32_t kind;
} InConnectOp;

/* A value (jix_ParaValueSet). */
typedef struct InParaValue {
  int32_t modifyNotice;
  int32_t operation; /* 0 reset to the type's value, 1 set */
  char* value;       /* the text (at most 256 characters); after a set it receives the value as the server
                        shows it when that is no longer than the text given, and keeps the text otherwise */
} InParaValue;

/* A comment (jix_ParaCommSet). */
typedef struct InParaComment {
  int32_t operation; /* 0 reset, 1 set */
  char comment[81];  /* in: the new comment; out: the comment as stored */
} InParaComment;

/* One attribute of a parameter (jix_ParaAttrSet). */
typedef struct InParaAttr {
  int32_t value;        /* selectors 1 to 7 and 12 to 14 */
  int32_t selector;     /* 1 to 16 */
  int32_t value9;
  int32_t value10;
  int32_t value11;      /* 0, 1 or 2 */
  const char* text;     /* selectors 4 to 8, 15 and 16; only read (16, 256, 10 or 24 characters) */
  int32_t modifyNotice; /* non-zero: send "JIX_PARA_ATTR_SET"; 1 also fills the second slots of 13 and 14 */
} InParaAttr;

/* All attributes of a parameter or interface item (jix_ParaAttrSetAll,
   jix_InterfaceItemInsert, jix_InterfaceItemAttributesSet). 624 bytes. */
typedef struct InParaAttrAll {
  int32_t set1, attr1;
  int32_t set2, attr2;
  int32_t set3, attr3;
  int32_t set9, attr9;
  int32_t set10, attr10;
  int32_t set4, attr4;
  char text4[17];
  int32_t set5, attr5;
  char text5[17];
  int32_t set6, attr6;
  char text6[17];
  int32_t set7, attr7;
  char text7[17];
  int32_t setComment;
  char comment[81];
  int32_t set8;
  char text8[257];
  int32_t ext[6];      /* interface items only */
  int32_t set11, attr11;
  int32_t set12, attr12;
  int32_t unused[2];
  int32_t forceStamp;  /* non-zero: jix_ParaAttrSetAll writes the time stamp in any case */
  int32_t set14, attr14;
  int32_t set13, attr13;
  int32_t modifyNotice;
  int32_t set15;       /* 3 when given */
  char text15[11];
  int32_t set16;       /* 3 when given */
  char text16[25];
} InParaAttrAll;

/* A value of an interface item (jix_InterfaceItemInsert, jix_InterfaceItemValueSet). */
typedef struct InValue {
  int32_t dataType;
  int32_t valid;     /* must not be 0 */
  const char* text;  /* the value (at most 256 characters); empty: the data type's default */
} InValue;

/* jix_InterfaceItemDelete's request. */
typedef struct InInterfaceItemDelete {
  int32_t reserved;
  int32_t mode; /* 2: delete a connected item too */
} InInterfaceItemDelete;

#ifdef __cplusplus
#define TALVEX_JIXREC_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_JIXREC_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_JIXREC_ASSERT(sizeof(InGenPara) == 8 && sizeof(GenParaLimits) == 8, "InGenPara, GenParaLimits");
TALVEX_JIXREC_ASSERT(offsetof(InBlockAttrAll, text) == 52 && sizeof(InBlockAttrAll) == 80, "InBlockAttrAll");
TALVEX_JIXREC_ASSERT(offsetof(InParaConnect, symbol) == 20 && offsetof(InParaConnect, text80) == 72 &&
                         offsetof(InParaConnect, text49) == 153 && offsetof(InParaConnect, text22) == 203 &&
                         offsetof(InParaConnect, text512) == 226 && offsetof(InParaConnect, connectionValue) == 740 &&
                         sizeof(InParaConnect) == 744,
                     "InParaConnect");
TALVEX_JIXREC_ASSERT(offsetof(InParaComment, comment) == 4, "InParaComment");
TALVEX_JIXREC_ASSERT(offsetof(InParaAttr, text) == 24 && offsetof(InParaAttr, modifyNotice) == 32, "InParaAttr");
TALVEX_JIXREC_ASSERT(offsetof(InParaAttrAll, set4) == 40 && offsetof(InParaAttrAll, text4) == 48 &&
                         offsetof(InParaAttrAll, set5) == 68 && offsetof(InParaAttrAll, set6) == 96 &&
                         offsetof(InParaAttrAll, set7) == 124 && offsetof(InParaAttrAll, setComment) == 152 &&
                         offsetof(InParaAttrAll, set8) == 240 && offsetof(InParaAttrAll, ext) == 504 &&
                         offsetof(InParaAttrAll, set11) == 528 && offsetof(InParaAttrAll, set12) == 536 &&
                         offsetof(InParaAttrAll, forceStamp) == 552 && offsetof(InParaAttrAll, set14) == 556 &&
                         offsetof(InParaAttrAll, set13) == 564 && offsetof(InParaAttrAll, modifyNotice) == 572 &&
                         offsetof(InParaAttrAll, set15) == 576 && offsetof(InParaAttrAll, set16) == 592 &&
                         sizeof(InParaAttrAll) == 624,
                     "InParaAttrAll");
TALVEX_JIXREC_ASSERT(offsetof(InValue, text) == 8, "InValue");
#undef TALVEX_JIXREC_ASSERT
