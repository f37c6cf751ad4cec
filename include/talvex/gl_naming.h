/* Exports of the gl_ family: object naming, authors and versions; chart
   settings; versions and time stamps. */
#pragma once

#include "export.h"
#include "gl_records.h"
#include "messages.h"

#include <stddef.h>

/* The sizes of the text buffers, in bytes with the closing zero: a name the
   generators take and give back (gl_ObjectNameGenerate and its checking
   forms); an author; a version (V71: GL_VERSION_V71_SIZE); a name read by
   gl_ObjectNameGet (also the own name of gl_LogicalPathGet), by its V7_1 and
   by its V8_0 form; the note of gl_JixConfigurationInfoGet; the version
   texts; the first level and the path of gl_LogicalPathGet; a
   data-management variable name. The caller's buffer must hold that many
   bytes. */
#define GL_GENERATED_NAME_SIZE 51
#define GL_AUTHOR_SIZE 41
#define GL_VERSION_SIZE 6
#define GL_VERSION_V71_SIZE 9
#define GL_OBJECT_NAME_SIZE 52
#define GL_OBJECT_NAME_V7_1_SIZE 513
#define GL_OBJECT_NAME_V8_0_SIZE 68
#define GL_CONFIGURATION_INFO_SIZE 31
#define GL_VERSION_TEXT_SIZE 81
#define GL_LOGICAL_FIRST_SIZE 26
#define GL_LOGICAL_PATH_SIZE 260
#define GL_DM_VAR_NAME_SIZE 129

#ifdef __cplusplus
#define TALVEX_LAYOUT_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_LAYOUT_CHECK(c, m) _Static_assert(c, m)
#endif

/* ---- Records ---------------------------------------------------------------- */

/* The protection mode of a chart: each field 1 when the permission is granted,
   0 when it is withdrawn. */
typedef struct ChartProtectionMode {
  int32_t first;
  int32_t second;
  int32_t third;
} ChartProtectionMode;

/* The margin attributes of a CPU's Jix charts (0 stored: 2 and 50). */
typedef struct JixMarginAttributes {
  int32_t first;   /* stored as one byte */
  uint16_t second;
} JixMarginAttributes;

TALVEX_LAYOUT_CHECK(sizeof(ChartProtectionMode) == 12 && offsetof(ChartProtectionMode, second) == 4 &&
                         offsetof(ChartProtectionMode, third) == 8,
                     "ChartProtectionMode layout");
TALVEX_LAYOUT_CHECK(offsetof(JixMarginAttributes, second) == 4, "JixMarginAttributes layout");
#undef TALVEX_LAYOUT_CHECK

/* ---- Object naming, authors and versions --------------------------------------- */

/* Renames an object (new name: 51 bytes are read). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectRename(TvObjectId object, const char* name, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectRenameV6_0(TvObjectId object, const char* name, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectRenameV8_0(TvObjectId object, const char* name, TvTransaction t);
/* A free name for a new object of an IecObjectType in a container; name is in
   and out (51 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameGenerate(int32_t iecType, TvObjectId container, char name[GL_GENERATED_NAME_SIZE],
                                                          TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameCheckAndGenerate(int32_t iecType, TvObjectId container, char name[GL_GENERATED_NAME_SIZE],
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameCheckAndGenerateV8_04(int32_t iecType, TvObjectId object,
                                                                       TvObjectId container, char name[GL_GENERATED_NAME_SIZE],
                                                                       TvTransaction t);
/* Author (41 bytes) and version (6 bytes; V71: 9 bytes) of an object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAuthorGet(TvObjectId object, char author[GL_AUTHOR_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAuthorSet(TvObjectId object, char author[GL_AUTHOR_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectVersionGet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectVersionSet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectVersionCheckAndSet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectVersionCheckAndSetV71(TvObjectId object, char version[GL_VERSION_V71_SIZE],
                                                                   TvTransaction t);
/* Names: 52 bytes; V7_1: 513 bytes; V8_0: the whole name (68 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameGet(TvObjectId object, char name[GL_OBJECT_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectNameGet(TvObjectId object, char name[GL_OBJECT_NAME_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameGetV7_1(TvObjectId object, char name[GL_OBJECT_NAME_V7_1_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectNameGetV8_0(TvObjectId object, char name[GL_OBJECT_NAME_V8_0_SIZE], TvTransaction t);
/* Whether an object is still there (RES_NOT_FOUND when it is gone or virtual). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectCheck(TvObjectId object, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectCheck(TvObjectId object, TvTransaction t);

/* ---- Chart settings ------------------------------------------------------------ */

TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartProtectionModeGet(TvObjectId object, ChartProtectionMode* mode,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ChartProtectionModeGet(TvObjectId object, ChartProtectionMode* mode,
                                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartProtectionModeSet(TvObjectId object, ChartProtectionMode* mode,
                                                              TvTransaction t);
/* Replaces a chart by another; messages gets the server's message list
   (<talvex/messages.h>: TvMessage entries up to one with an empty text, in
   server memory freed with _gl_MemoryDeallocate) or 0. RES_OK or 130. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartReplace(TvObjectId chart, TvObjectId* replacement, intptr_t* messages,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_JixMarginAttributesSet(TvObjectId object, JixMarginAttributes* attributes,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_JixMarginAttributesGet(TvObjectId object, JixMarginAttributes* attributes,
                                                              TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_JixMarginAttributesGet(TvObjectId object, JixMarginAttributes* attributes,
                                                               TvTransaction t);
/* flag 1 and a note (31 bytes) when the controller is in central editing mode. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_JixConfigurationInfoGet(TvObjectId object, int32_t* flag, char text[GL_CONFIGURATION_INFO_SIZE],
                                                               TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartNumberMaxReduce(TvObjectId chart, uint16_t* newMaximum, TvTransaction t);

/* ---- Versions and time stamps ------------------------------------------------------ */

/* Version texts: 81 bytes. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SoftwareVersionGet(char text[GL_VERSION_TEXT_SIZE]);
TALVEX_EXTERN_C TALVEX_API TvResult gl_DataVersionGet(TvObjectId object, char text[GL_VERSION_TEXT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampGet(TvObjectId object, TimeStamp* stamp, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampSet(TvObjectId object, const TimeStamp* stamp, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampCodeGenerationGet(TvObjectId cpu, TimeStamp* stamp, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampCodeGenerationSet(TvObjectId cpu, const TimeStamp* stamp,
                                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampAlterationGet(TvObjectId cpu, TimeStamp* stamp, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimeStampAsStructureAlterationGet(TvObjectId cpu, TimeStamp* stamp,
                                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimestampAlarmModificationGet(TvObjectId blockType, TimeStamp* stamp,
                                                                     TvTransaction t);
/* The logical path of a chart, block, folder or CPU: the names of its CPU,
   the folders and charts above it and its own, separated by '\'.
   form (in and out): 2 writes the whole path into path (260 bytes); 0 or 1
   writes its first level with the separator after it into first (26 bytes)
   and the rest into path, and answers 1. name (52 bytes) gets the object's
   own name and flag (one byte) 1 when the object lies in a library CPU;
   first, name and flag may be null where form 2 is asked. option: 1 the path
   begins with the CPU (gl_LogicalPathGet), 0 with the project's name. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_LogicalPathGet(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE], char path[GL_LOGICAL_PATH_SIZE],
                                                      char name[GL_OBJECT_NAME_SIZE], uint8_t* flag, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_LogicalPathGetV5_2_SP1_HF2(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE],
                                                                  char path[GL_LOGICAL_PATH_SIZE], char name[GL_OBJECT_NAME_SIZE], uint8_t* flag,
                                                                  int32_t option, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_LogicalPathGetV6_0(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE], char path[GL_LOGICAL_PATH_SIZE],
                                                          char name[GL_OBJECT_NAME_SIZE], uint8_t* flag, int32_t option,
                                                          TvTransaction t);
/* The data-management variable name (129 bytes). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DMVarNameGet(TvObjectId object, char name[GL_DM_VAR_NAME_SIZE], TvTransaction t);
