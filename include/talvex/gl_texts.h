/* gl_ texts of objects: display texts in several languages, the alarm texts
   of a block's message object, the alarm block record and the counters of
   M_c and alarm blocks. Included by gl.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "gl_records.h"

/* ---- Display texts ----------------------------------------------------------- */
/* One text of an object in one language. */
typedef struct OutDisplayText {
  int32_t language;
  char text[204]; /* at most 203 characters, terminated */
} OutDisplayText;
TALVEX_STATIC_CHECK(sizeof(OutDisplayText) == 208 && offsetof(OutDisplayText, text) == 4, "OutDisplayText layout");

#ifdef __cplusplus
#include "DlVector.h"
typedef DlVector<OutDisplayText, 10, gl_alloc> GlDisplayTextVector;
/* The texts of one kind of an object (a parameter type, chart, block type,
   equipment-module type, enumeration type or equipment property types folder;
   a block by its block type when that is an SFC type; an SFC chart body by its
   chart) in every language its host object holds texts in, appended to texts
   in the server's order of languages; count gets the number of languages. An
   object without host object: RES_OK with count 0. */
extern "C" TALVEX_API TvResult gl_DisplayTextsGet(TvObjectId object, int32_t textKind, uint16_t* count,
                                                  GlDisplayTextVector* texts, TvTransaction t);
#endif

/* ---- Alarm texts ------------------------------------------------------------- */
/* One alarm of a block's message object: its number (1 to 16, or 0 for a
   message object with one alarm) and its text in the current language. */
typedef struct OutAlarmText {
  int32_t number;
  char text[84]; /* 80 used, terminated */
} OutAlarmText;
TALVEX_STATIC_CHECK(sizeof(OutAlarmText) == 88, "OutAlarmText is 88 bytes");

/* The alarms of a block one per call: RES_LAST_ITEM with the last, then
   RES_NO_ITEM. MODE_NEXT before a MODE_FIRST: RES_INVALID_VALUE. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmTextsGet(int32_t mode, TvObjectId block, OutAlarmText* alarm,
                                                     TvTransaction t);
/* Writes the text of the alarm number of the record. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmTextSet(TvObjectId block, const OutAlarmText* alarm, TvTransaction t);

/* The alarm block of a block or SFC chart. The server's record: */
typedef struct OutEDCAlarmV5_2 {
  char text0[81];
  char text81[81];
  char text162[81];
  uint8_t pad0;
  int32_t flags[16];   /* +244: the writers send alarm n's text when flags[n] is non-zero */
  int32_t values308[16];
  int32_t values372[16];
  char alarms[16][81]; /* +436: text of alarm n + 1 (80 used) */
  char long1732[16][201];
  char text4948[81];
  uint8_t rest[1215];  /* the server's, passed on unchanged */
} OutEDCAlarmV5_2;
TALVEX_STATIC_CHECK(sizeof(OutEDCAlarmV5_2) == 6244 && offsetof(OutEDCAlarmV5_2, flags) == 244 &&
                        offsetof(OutEDCAlarmV5_2, alarms) == 436 && offsetof(OutEDCAlarmV5_2, long1732) == 1732 &&
                        offsetof(OutEDCAlarmV5_2, text4948) == 4948,
                    "OutEDCAlarmV5_2 layout");
/* The older form, filled from the server's record. */
typedef struct OutEDCAlarm {
  char text0[81];
  char text81[81];
  char text162[81];
  char text243[81];    /* the server's +4948 */
  int32_t flags[16];   /* +324 */
  int32_t values388[16];
  int32_t values452[16];
  char alarms[16][81]; /* +516 */
  char long1812[16][201];
} OutEDCAlarm;
TALVEX_STATIC_CHECK(sizeof(OutEDCAlarm) == 5028 && offsetof(OutEDCAlarm, flags) == 324 &&
                        offsetof(OutEDCAlarm, alarms) == 516 && offsetof(OutEDCAlarm, long1812) == 1812,
                    "OutEDCAlarm layout");

/* Read the alarm block in the current language; output gets the server's
   number of alarms. An SFC chart is accepted, a function-block chart is not
   (RES_WRONG_KIND). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EDCAlarmRead(TvObjectId object, int32_t* output, OutEDCAlarm* record,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EDCAlarmReadV5_2(TvObjectId object, int32_t* output, OutEDCAlarmV5_2* record,
                                                        TvTransaction t);
/* Write the texts of the flagged alarms (nothing else of the record). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_EDCAlarmWrite(TvObjectId object, const OutEDCAlarm* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_EDCAlarmWriteV5_2(TvObjectId object, const OutEDCAlarmV5_2* record,
                                                         TvTransaction t);

/* ---- Counters ---------------------------------------------------------------- */
/* Blocks in an object (a block, a chart with its nested charts, a CPU, a
   project): M_c blocks (M_c switch 1) and the blocks looked at; alarm blocks
   (with a message object) and their alarms. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_M_cCounterGet(TvObjectId object, int32_t* mcBlocks, int32_t* blocks,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AlarmCounterGet(TvObjectId object, int32_t* alarmBlocks, int32_t* alarms,
                                                       TvTransaction t);
/* The same over a project, one number each. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectM_cBlockCounterGet(TvObjectId project, int32_t* mcBlocks,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectAlarmBlockCounterGet(TvObjectId project, int32_t* alarmBlocks,
                                                                   TvTransaction t);
