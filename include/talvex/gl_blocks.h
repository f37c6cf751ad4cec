/* gl_ block services: small properties of blocks, block types and charts.
   Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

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
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSymbolStyleGet(TvObjectId object, char* style, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSymbolStyleSet(TvObjectId object, const char* style, TvTransaction t);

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
