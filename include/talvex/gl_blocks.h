/* gl_ block services: small properties of blocks, block types and charts.
   Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"
#include "messages.h"

/* The size of a block symbol style (gl_BlockSymbolStyleGet), in bytes. The
   caller's buffer must hold that many bytes. */
#define GL_SYMBOL_STYLE_SIZE 16

/* ---- Block properties ---------------------------------------------------- */
/* The field-device id (Qov id) of a block. RES_WRONG_KIND for any other
   object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_QovIdGet(TvObjectId block, int32_t* qovId, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_QovIdSet(TvObjectId block, int32_t qovId, TvTransaction t);
/* The control-strategy flag of an enumeration type, kept by the server. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ControlStrategyGet(TvObjectId enumType, int32_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ControlStrategySet(TvObjectId enumType, int32_t flag, TvTransaction t);
/* The 16-byte symbol style of a block type, an SFC chart (by its chart or
   body) or a Jix chart. A Jix chart has none: the getter leaves the buffer as
   it is; the setter refuses it with RES_NOT_SUPPORTED, as it refuses a block
   type that is not an SFC type. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSymbolStyleGet(TvObjectId object, char style[GL_SYMBOL_STYLE_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSymbolStyleSet(TvObjectId object, const char* style, TvTransaction t);

/* ---- Moving and copying chart objects ------------------------------------------ */
/* The objects gl_BlocksCopy copies: a list owned by the caller, ended by a
   null next. */
typedef struct ObjectListNode {
  uint64_t objectId;
  struct ObjectListNode* next;
} ObjectListNode;
/* Moves the selected objects of source (a chart; 0: the project level) into
   target (a chart; 0: the project level) under the listeners' veto. messages
   gets the server's message list (<talvex/messages.h>: TvMessage entries up
   to one with an empty text, freed with _gl_MemoryDeallocate), or 0 when the
   server gave none. A name taken in the target: RES_DONE_WITH_NOTICE (the
   server gave the object a free name, and the list tells of it). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlocksMoveV7_1(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                      TvTransaction t);
/* Copies the listed charts, blocks and text blocks (a chart body stands for its
   chart) into a Jix chart; chartNumber must not pass the target's highest chart
   number. The copies' position-undefined flags are cleared. messages: as
   for gl_BlocksMoveV7_1 (a copy given a free name is told of). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlocksCopy(const ObjectListNode* objects, TvObjectId target,
                                                  uint16_t chartNumber, intptr_t* messages, TvTransaction t);
/* Whether the data types of two types (parameter types, STRUCT types) or of
   two variables (parameters, global variables) fit: RES_OK, or 0x100DD when
   they differ. option 1 lets a shorter STRING fit a longer one. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DataTypesCompare(TvObjectId first, TvObjectId second, int32_t option,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarDataTypesCompare(TvObjectId first, TvObjectId second, int32_t option,
                                                           TvTransaction t);

/* ---- Text blocks ----------------------------------------------------------- */
/* A text block of a Jix chart with a text of at most 256 characters. The
   other fields are kept with the text block as given; readOnly is filled by
   the readers and ignored by the writers. */
typedef struct OutTextBlock {
  char text[257];       /* +0 */
  uint8_t pad0;
  uint16_t value1;      /* +258 */
  uint16_t value2;      /* +260 */
  uint8_t pad1[2];
  int32_t readOnly;     /* +264 */
  uint16_t posX;        /* +268 */
  uint16_t posY;        /* +270 */
  uint16_t chartNumber; /* +272: the part of the chart it stands on */
  uint8_t textByte;     /* +274 */
  char field[51];       /* +275: 50 characters */
  uint16_t value3;      /* +326 */
  int32_t long1;        /* +328 */
  int32_t long2;        /* +332 */
} OutTextBlock;
TALVEX_STATIC_CHECK(sizeof(OutTextBlock) == 336, "OutTextBlock is 336 bytes");
TALVEX_STATIC_CHECK(offsetof(OutTextBlock, value1) == 258 && offsetof(OutTextBlock, readOnly) == 264 &&
                        offsetof(OutTextBlock, chartNumber) == 272 && offsetof(OutTextBlock, field) == 275 &&
                        offsetof(OutTextBlock, value3) == 326 && offsetof(OutTextBlock, long2) == 332,
                    "OutTextBlock layout");

/* A text block whose text travels through the caller's buffer. length: in,
   the size of the buffer (readers) or the characters to store (writers);
   out, the characters delivered (see the readers). The buffer is a native
   pointer, so the later fields stand 4 bytes further than in 32-bit
   layouts. */
typedef struct OutTextBlockV5_2 {
  char* buffer;         /* +0 */
  uint16_t length;      /* +8 */
  uint16_t value1;      /* +10 */
  uint16_t value2;      /* +12 */
  int32_t readOnly;     /* +16 */
  uint16_t posX;        /* +20 */
  uint16_t posY;        /* +22 */
  uint16_t chartNumber; /* +24 */
  uint8_t textByte;     /* +26 */
  char field[51];       /* +27 */
  uint16_t value3;      /* +78 */
  int32_t long1;        /* +80 */
  int32_t long2;        /* +84 */
  uint16_t overlapPos;  /* +88: read and written by the V5_2 reader and setter only */
} OutTextBlockV5_2;
TALVEX_STATIC_CHECK(sizeof(OutTextBlockV5_2) == 96, "OutTextBlockV5_2 is 96 bytes on 64 bits");
TALVEX_STATIC_CHECK(offsetof(OutTextBlockV5_2, length) == 8 && offsetof(OutTextBlockV5_2, readOnly) == 16 &&
                        offsetof(OutTextBlockV5_2, field) == 27 && offsetof(OutTextBlockV5_2, value3) == 78 &&
                        offsetof(OutTextBlockV5_2, long2) == 84 && offsetof(OutTextBlockV5_2, overlapPos) == 88,
                    "OutTextBlockV5_2 layout");

/* Creation on a chart (its body), deletion, change and reading of one text
   block. A text block argument of another kind is RES_NOT_CHART. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockCreate(TvObjectId chart, const OutTextBlock* in,
                                                       TvObjectId* textBlock, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockDelete(TvObjectId textBlock, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockSet(TvObjectId textBlock, const OutTextBlock* in, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockGet(TvObjectId textBlock, OutTextBlock* out, TvTransaction t);
/* The text blocks of a Jix chart standing on a chart number (0xFFFF: all), one
   per call (MODE_FIRST, then MODE_NEXT): RES_OK, RES_LAST_ITEM_BLOCK with the
   last, then RES_NO_BLOCK; a number past the chart's maximum is
   RES_OUT_OF_RANGE. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlocksGet(int32_t mode, TvObjectId chart, uint16_t chartNumber,
                                                     OutTextBlock* out, TvObjectId* textBlock, TvTransaction t);
/* The ids and text lengths of the text blocks of a Jix chart, an SFC chart
   (its first sequence) or a sequence; the caller keeps the walk's 16-byte
   iterator state. gld_: selector 1 takes only real or copied objects with a
   position. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockIdsGet(int32_t mode, TvObjectId start, uint16_t chartNumber,
                                                       void* iterator, TvObjectId* textBlock, uint16_t* length,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_TextBlockIdsGet(int32_t mode, TvObjectId start, uint16_t chartNumber,
                                                        int32_t selector, void* iterator, TvObjectId* textBlock,
                                                        uint16_t* length, TvTransaction t);
/* The same with texts of any length through the caller's buffer. Creation and
   change store length characters of the buffer (a length with a null buffer
   is RES_INVALID_VALUE). The readers zero the buffer over its size and fetch
   at most that many characters (no terminating zero when it fills); the walk
   answers the stored length for a size of 0. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockCreateV5_2(TvObjectId chart, const OutTextBlockV5_2* in,
                                                           TvObjectId* textBlock, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockSetV5_2(TvObjectId textBlock, const OutTextBlockV5_2* in,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockGetV5_2(TvObjectId textBlock, OutTextBlockV5_2* out,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_TextBlockGetV5_2(TvObjectId textBlock, OutTextBlockV5_2* out,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlocksGetV5_2(int32_t mode, TvObjectId start, uint16_t chartNumber,
                                                         OutTextBlockV5_2* out, TvObjectId* textBlock,
                                                         TvTransaction t);
/* Creation on a Jix chart, a step sequence (the first sequence of its SFC
   chart) or a sequence; RES_WRONG_CONTAINER for other parents. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TextBlockCreateV6_0(TvObjectId parent, const OutTextBlockV5_2* in,
                                                           TvObjectId* textBlock, TvTransaction t);

/* ---- Block views ------------------------------------------------------------ */
/* A parameter of a block (or of a Jix chart's interface) seen as a plug. */
typedef struct OutPlug {
  int32_t plugFirst;       /* +0: byte +170 of the parameter's record */
  int32_t plugSecond;      /* +4: byte +169 of the parameter's record */
  int32_t ioKind;          /* +8: 1 input, 2 output, 3 in/out */
  int32_t visible;         /* +12: the attribute "Y5_visible" (0 when absent) */
  int32_t typeParaFlag;    /* +16: byte +170 of the parameter type */
  int32_t typeForceFlag;   /* +20: byte +171 of the parameter type */
  int32_t connected;       /* +24: 1 when the plug is wired */
  char name[28];           /* +28 */
  int32_t supplement;      /* +56: 1 when the type's supplementary texts are not empty */
} OutPlug;
TALVEX_STATIC_CHECK(sizeof(OutPlug) == 60 && offsetof(OutPlug, name) == 28 && offsetof(OutPlug, supplement) == 56,
                    "OutPlug layout");

/* A global variable a parameter is wired to, seen as a signal. */
typedef struct OutSignal {
  int32_t ioKind;          /* +0 */
  int32_t dataType;        /* +4 */
  char name[24];           /* +8 */
  uint8_t pad0[4];
  int32_t inverted;        /* +36: the attribute "inverted" (0 when absent) */
  char supplement[16];     /* +40 */
  uint8_t pad1[8];
  uint64_t variable;       /* +64 */
  int32_t representation;  /* +72: byte +210 of the variable's record */
  int32_t dataTypeCode;    /* +76: u16 +471 of the variable's record */
  int32_t hasSymbol;       /* +80 */
  char symbol[50];         /* +84 */
  char address[50];        /* +134: CPU families CF_Y5, CF_Q2, CF_Y5_B only */
  char comment[80];        /* +184 */
  uint8_t pad2[1];
  char dbName[24];         /* +265 */
  uint8_t pad3[3];
  int32_t dbSymbolic;      /* +292: 1 when the first part is symbolic */
  char dbElement[24];      /* +296 */
  uint8_t pad4[4];
  OD cpu;                  /* +324 */
  int32_t addressed;       /* +348: 1 for the CPU families CF_Y5, CF_Q2, CF_Y5_B */
  OD mapped;               /* +352: CPU families CF_Y5, CF_Q2, CF_Y5_B only */
} OutSignal;
TALVEX_STATIC_CHECK(sizeof(OutSignal) == 376 && offsetof(OutSignal, variable) == 64 &&
                        offsetof(OutSignal, symbol) == 84 && offsetof(OutSignal, address) == 134 &&
                        offsetof(OutSignal, comment) == 184 && offsetof(OutSignal, dbName) == 265 &&
                        offsetof(OutSignal, dbSymbolic) == 292 && offsetof(OutSignal, dbElement) == 296 &&
                        offsetof(OutSignal, cpu) == 324 && offsetof(OutSignal, addressed) == 348 &&
                        offsetof(OutSignal, mapped) == 352,
                    "OutSignal layout");

/* An alarm parameter of a block or SFC chart. */
typedef struct OutAlarm {
  char typeName[25];       /* +0: name of the alarm parameter's type */
  uint8_t pad[3];
  int32_t alarmType;       /* +28: the type's attribute "Y5_a_type" */
  OD owner;                /* +32 */
} OutAlarm;
TALVEX_STATIC_CHECK(sizeof(OutAlarm) == 56 && offsetof(OutAlarm, owner) == 32, "OutAlarm layout");

/* Switch attributes of a block: four (set flag, value) pairs; in the last
   three a set flag of 1 takes the values 0 and 1 only. */
typedef struct GlBlockAttr {
  int32_t pair[4][2];
} GlBlockAttr;
TALVEX_STATIC_CHECK(sizeof(GlBlockAttr) == 32, "GlBlockAttr is 32 bytes");

/* Value, attributes and name of one parameter. */
typedef struct GlVarAttrSlot {
  int32_t set;
  char text[17];
  uint8_t pad[3];
} GlVarAttrSlot;
typedef struct GlVarAttr {
  int32_t attr[10];        /* +0: flags and values, to the attribute record's +0..+36 */
  GlVarAttrSlot slot[4];   /* +40 */
  int32_t setValue;        /* +136: non-zero sets the value first */
  char value[257];         /* +140: display notation; written back normalised */
  uint8_t pad0[3];
  int32_t setComment;      /* +400 */
  char comment[81];        /* +404 */
  uint8_t pad1[3];
  int32_t rename;          /* +488: 1 renames the parameter */
  char newName[24];        /* +492 */
} GlVarAttr;
TALVEX_STATIC_CHECK(sizeof(GlVarAttr) == 516 && offsetof(GlVarAttr, setValue) == 136 &&
                        offsetof(GlVarAttr, setComment) == 400 && offsetof(GlVarAttr, rename) == 488 &&
                        offsetof(GlVarAttr, newName) == 492,
                    "GlVarAttr layout");

/* The parameters of a block or of a Jix chart's interface as plugs, one per
   call (MODE_FIRST, then MODE_NEXT with the same object): selector 1 every
   parameter, 2 and 20 visible pins, 3 visible pins whose value can be set, 4
   every pin. RES_OK, RES_LAST_PARA with the last, then RES_NO_PARA. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_PlugsGet(int32_t mode, TvObjectId start, int32_t selector, TvObjectId* plug,
                                                OutPlug* out, TvTransaction t);
/* The global variables a parameter is wired to: an output's sinks, an input's
   one source. RES_OK, RES_LAST_SIGNAL with the last, then RES_NO_SIGNAL. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SignalsGet(int32_t mode, TvObjectId para, OutSignal* out, TvTransaction t);
/* The alarm parameters of a block (or of the block of a parameter); from V6_0
   on also of an SFC chart. RES_OK, RES_LAST_PARA, then RES_NO_PARA. V6_0_1
   takes MODE_RESET (4) to forget the alarm count of the SFC chart read last;
   a walk of another SFC chart counts its own alarms. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmsGet(int32_t mode, TvObjectId start, OutAlarm* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmsGetV6_0(int32_t mode, TvObjectId start, TvObjectId* alarm,
                                                     OutAlarm* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmsGetV6_0_1(int32_t mode, TvObjectId start, TvObjectId* alarm,
                                                       OutAlarm* out, TvTransaction t);
/* Setters from a view: the switch attributes of a block; the value,
   attributes and name of a parameter; a value text checked and normalised for
   a parameter (written back, GL_VAR_VALUE_SIZE bytes: 256 characters and the
   closing zero) without setting it. */
#define GL_VAR_VALUE_SIZE 257
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockAttrSet(TvObjectId block, const GlBlockAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarAttrSet(TvObjectId para, GlVarAttr* attr, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_VarValueCheck(TvObjectId para, char value[GL_VAR_VALUE_SIZE], TvTransaction t);

/* ---- Footers ------------------------------------------------------------------ */
/* The footer of a chart or block type: a path (filled by the getters) and 41
   texts, each ending inside its field (one byte more than it stores). The
   fields are named by their offset; short30 ... short809 are kept with the
   footer object, long706 and long814 with the footer-texts object. */
typedef struct OutFooter {
  char path[257];        /* +0: a chart's logical path with its name appended */
  char short257[4][33];  /* +257 */
  char short389[4][28];  /* +389 */
  char short501[4][16];  /* +501 */
  char short565[13];
  char short578[29];
  char short607[3][8];   /* +607, +615, +623 */
  char short631[3][10];  /* +631, +641, +651 */
  char short661[3][9];   /* +661, +670, +679 */
  char short688[3][6];   /* +688, +694, +700 */
  char long706[50];
  char short756[16];
  char short772[16];
  char short788[21];
  char short809[5];
  char long814[10][41];  /* +814 */
} OutFooter;
TALVEX_STATIC_CHECK(sizeof(OutFooter) == 1224 && offsetof(OutFooter, short389) == 389 &&
                        offsetof(OutFooter, short565) == 565 && offsetof(OutFooter, short607) == 607 &&
                        offsetof(OutFooter, short688) == 688 && offsetof(OutFooter, long706) == 706 &&
                        offsetof(OutFooter, short809) == 809 && offsetof(OutFooter, long814) == 814,
                    "OutFooter layout");

/* Sets the footer of a chart (its body) or block type: its objects are made
   when a text is given and deleted when all their texts are empty. The
   caller's fields are normalised in place. Any other owner: RES_NOT_SUPPORTED. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FooterSet(TvObjectId owner, OutFooter* footer, TvTransaction t);
/* Reads it back; for a chart with its logical path (RES_INVALID_VALUE when
   path and name do not fit the path field together). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FooterGet(TvObjectId owner, OutFooter* footer, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_FooterGet(TvObjectId owner, OutFooter* footer, TvTransaction t);
