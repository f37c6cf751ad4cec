/* gl_: the general interface (connections, transactions, projects, CPUs,
   charts, hierarchy, names and attributes, memory). */
#pragma once

#include <stddef.h>

#include "export.h"
#include "gl_records.h"

/* The sizes of fixed text buffers, in bytes with the closing zero: a name
   for gl_ChartHierRename (expanded to 23 characters); the project's folder
   and file name of gl_ProjectPathGet; a surrogate (gl_ObjectIdToSurrogate); a
   comment (gl_ObjectCommentGet); a chart's path and its program's path
   (gl_ChartPathGet). The caller's buffer must hold that many bytes. */
#define GL_CHART_HIER_NAME_SIZE 24
#define GL_PROJECT_PATH_SIZE 261
#define GL_SURROGATE_SIZE 24
#define GL_COMMENT_SIZE 257
#define GL_CHART_PATH_SIZE 286
#define GL_PROGRAM_PATH_SIZE 257

/* Threads: the library keeps process-wide state and serves one caller at a
   time. Every exported function holds one process-wide lock while it runs, so
   a call from a second thread waits until the running call returns. The lock
   is re-entrant: a callback (gl_DoTransaction and the like) may call back into
   the library on its own thread. */

/* Result words: the error id (0 success) and its class (0 success or an
   information, 0x10000 a server-side refusal, ...). */
TALVEX_EXTERN_C TALVEX_API int gl_ErrorIdGet(TvResult result);
TALVEX_EXTERN_C TALVEX_API int gl_ErrorClassGet(TvResult result);

/* Memory in which variable-length results are returned; free what the library
   hands out with _gl_MemoryDeallocate. */
TALVEX_EXTERN_C TALVEX_API void* _gl_MemoryAllocate(size_t size);
TALVEX_EXTERN_C TALVEX_API uint64_t _gl_MemoryDeallocate(void* block);

/* Projects and CPUs. A project's path is the name it was created with. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectCreate(int32_t serverArg1, const char* name, int32_t serverArg2,
                                                     TvTransaction t); /* creates a project */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuCreate(TvObjectId project, int32_t serverArg, const char* name,
                                                 const CpuCreateInfo* info, TvObjectId* cpu,
                                                 TvTransaction t); /* creates a CPU with its program and tasks */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuRename(TvObjectId cpu, const char* name, TvTransaction t); /* renames a CPU */
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpusGet(int32_t mode, TvObjectId project, TvObjectId* cpu, OutCpu* record,
                                                TvTransaction t); /* gl_CpusGet (OutCpu form), light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UpdatingCycleESSet(TvObjectId object, uint16_t cycle,
                                                          TvTransaction t); /* the CPU's ES updating cycle */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UpdatingCycleESGet(TvObjectId object, uint16_t* cycle,
                                                          TvTransaction t); /* 20 when never set */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ProjectIdGet(const char* path, TvObjectId* project,
                                                     TvTransaction t); /* gl_ProjectIdGet (path), light read */
#ifdef __cplusplus
/* The CPUs of a project, one per call (MODE_FIRST, then MODE_NEXT). */
TALVEX_API TvResult gl_CpusGet(int32_t mode, TvObjectId project, TvObjectId& cpu, OutCpu& record, TvTransaction t);
/* The CPUs of the project of that name (its path), one per call. */
TALVEX_API TvResult gl_CpusGet(int32_t mode, const char* name, TvObjectId& cpu, TvTransaction t);
/* The project at a path, after the listeners' access check. */
TALVEX_API TvResult gl_ProjectIdGet(const char* path, TvObjectId& project, TvTransaction t);
#endif

/* ---- Client services ---------------------------------------------------- */
/* Result words. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ErrorTextGet(TvResult result, char* text, uint32_t size); /* readable text of a result word (NUL-terminated; refused when it does not fit) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ErrorHandler(TvResult result); /* hands a failing word to the platform's error handling (its log) */

/* Connection. gl_TaskConnect names the database to work on:
   - a path holding a '/' (absolute, or relative to the working directory) is
     a project folder: the database kept there in the file "charts.db" is
     opened and loaded, and folder and file are made on first use. Every
     committed top-level transaction (and every undo or redo) is written to
     the file before its commit returns; a commit that cannot be written
     fails with 0x600F6 and leaves the database as it was last written.
     Nested and aborted transactions write nothing. While a process has the
     folder open, another is refused with 0x600F0. A file that is damaged or
     truncated (0x600F1), of another application (0x600F2), of a newer
     version (0x600F3), not writable (0x600F4), or a symbolic link or no
     regular file (0x600F5) is refused and left as it is; gl_ErrorTextGet
     gives the text. Data of an older data version is converted on opening.
     The folder is the database's data folder; the undo history is the
     process's and starts empty when the folder is opened;
   - another name selects the named in-memory database of this process
     (letters, digits, '_', '-', '.', at most 64 characters; created empty on
     first use and kept until the process ends, so a later connect with the
     same name finds its objects);
   - null or "" creates a new unnamed in-memory database that is dropped when
     the client disconnects or connects elsewhere.
   Before any connect the process works on its default database, and
   gl_TaskDisconnect returns to it (closing a project folder's database). An
   in-memory database has a data folder of its own (under the process's
   temporary folder, removed when the process ends). The gl_File functions
   work in the data folder (never on the database's own files). Connecting
   and disconnecting are refused while a transaction is open; a refused
   connect leaves the client where it was. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TaskConnect(const char* database); /* connects to a database (see above) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TaskDisconnect(void); /* ends the connection */
TALVEX_EXTERN_C TALVEX_API TvResult gl_RegisterApp(void); /* registers the client as an application */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnregisterApp(void); /* ends the registration */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TaskWindowHandleSet(intptr_t window); /* owner window of listener dialogs */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TaskWindowTitleSet(const char* title); /* the client's application name */
TALVEX_EXTERN_C TALVEX_API TvResult gl_OnlineModeBegin(TvObjectId cpu, int32_t mode, int32_t* previous); /* CPU into online mode (1 test, 2 process) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_OnlineModeEnd(TvObjectId cpu, int32_t* previous); /* CPU back offline */

/* Transactions. */
typedef int32_t (*GlTransactionCallback)(TvTransaction t, void* user); /* 0 commit, 1 stop, 2 abort */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransactionBegin(TvTransaction* t, TvTransaction outer); /* write transaction (outer 0xFFFF: top level) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransactionBeginV6_1(TvTransaction* t, int32_t mode, TvTransaction outer); /* the same in a TransactionMode */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransactionCommit(TvTransaction t); /* commits a transaction of gl_TransactionBegin */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TransactionAbort(TvTransaction t); /* aborts it: every change made in it is undone */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DoTransaction(GlTransactionCallback callback, void* user, TvTransaction t); /* runs the callback in a (write) transaction */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DoTransactionV6_1(GlTransactionCallback callback, void* user, int32_t mode, TvTransaction t); /* the same in a TransactionMode */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DoLongTransaction(TvObjectId cpu, GlTransactionCallback callback, void* user, int32_t mode, TvTransaction t); /* long run on a CPU (mode TM_LONG or TM_LONG_WRITE) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectSetGet(TvTransaction t, GlObjectSet* set); /* objects the transaction changed (0xFFFF: the last committed one) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UnsyncObjectSetGet(TvTransaction t, GlObjectSet* set); /* objects changed at t's own level */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DoVerb(int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, TvTransaction t); /* runs a server verb (1 object check, 2 write check; a1/a2 the object id's halves) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DoVerbV6_1(int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, uint16_t a6, TvTransaction t); /* the same with two further arguments */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConvertCheck(TvObjectId object, TvTransaction t); /* 5: the object needs conversion to the current layout */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConvertForce(TvObjectId object, TvTransaction t); /* converts the object to the current layout */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ConvertForce_V712(TvObjectId object, int32_t flags, TvTransaction t); /* flags 1: the objects it contains too */

/* Undo and redo of committed transactions; operation 1 undo, 2 redo. */
TALVEX_EXTERN_C TALVEX_API int gl_UndoRedoAvail(int32_t operation, uint32_t steps, uint32_t* available); /* 1 when that many steps can be undone (redone) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_UndoRedo(int32_t operation, uint32_t steps, uint32_t* done); /* undoes (redoes) up to steps, newest first */

/* Files of the database's data folder: a plain file name, or an absolute path
   of a file directly in that folder; other names are refused. Modes: 1 read,
   2 write (created or emptied), 3 read and write, 4 append. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileCreate(const char* name); /* creates an empty file */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileDelete(const char* name); /* deletes a file */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileOpen(const char* name, uint16_t mode, uint16_t* handle); /* opens a file */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileClose(uint16_t handle); /* closes it */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileWrite(uint16_t handle, const void* buffer, uint16_t* size); /* size in: bytes to write; out: written */
TALVEX_EXTERN_C TALVEX_API TvResult gl_FileRead(uint16_t handle, void* buffer, uint16_t* size); /* size in: room; out: bytes read (0 at the end) */

/* Swap drives of the object store (one letter each; 0: the store chooses). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SwapDriveConfigurationSet(uint8_t drive); /* configures the swap drive */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SwapDriveConfigurationGet(uint8_t* drive); /* the configured one */

/* Time stamps (IEC form: 32-bit milliseconds since midnight, 16-bit days since
   1990-01-01) and the version check of SFC libraries. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimestampSYStoIEC(GlSystemTime system, TimeStamp* iec); /* calendar time to IEC stamp */
TALVEX_EXTERN_C TALVEX_API TvResult gl_TimestampIECtoSYS(const TimeStamp* iec, GlSystemTime* system); /* IEC stamp to calendar time */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SfcLibVersionCheck(TvObjectId sfcType, uint16_t mode, const char* version, TvTransaction t); /* mode 0 equal, 1 at least ("major.minor") */

#ifdef __cplusplus
#include "DlVector.h"
/* The swap drives' letters, appended to the caller's vector. */
typedef DlVector<char, 10, gl_alloc> GlCharVector;
extern "C" TALVEX_API TvResult gl_SwapDriveListGet(GlCharVector* drives);
#endif

/* Charts: life cycle. parent: 0 (directly under the CPU), a hierarchy folder,
   the CPU, a chart (the new chart is nested in it) or the project. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreate(TvObjectId cpu, TvObjectId parent, ChartCreateInput* description,
                                                   TvObjectId* newChart, TvTransaction t); /* creates a chart */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreateV701(TvObjectId cpu, TvObjectId parent,
                                                       ChartCreateInputV701* description, TvObjectId* newChart,
                                                       TvTransaction t); /* with position; empty name: generated */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartCreateV804(TvObjectId cpu, TvObjectId parent,
                                                       ChartCreateInputV804* description, TvObjectId* newChart,
                                                       TvTransaction t); /* with position and chart number */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartDelete(int32_t mode, TvObjectId chart,
                                                   TvTransaction t); /* mode 2: also a chart with contents */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartRename(TvObjectId chart, const char* newName,
                                                   TvTransaction t); /* renames a chart and its body */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartHierRename(TvObjectId chart, char newName[GL_CHART_HIER_NAME_SIZE],
                                                       TvTransaction t); /* reconciles a chart with a hierarchy name */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartsCopy(TvObjectId source, TvObjectId target, TvObjectId cpu,
                                                  TvTransaction t); /* copies the selected charts (folder or project) */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartsDelete(TvObjectId container,
                                                    TvTransaction t); /* deletes the selected charts of a folder or project */

/* Charts: listing. A start object is a hierarchy folder or a chart (its
   sub-charts), a project or a CPU (the charts of the project's chart list,
   for a CPU those of that CPU). MODE_FIRST starts, MODE_NEXT continues; the
   end is RES_NO_CHART (34) with the id 0, the last chart comes with
   RES_LAST_CHART (163). */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ChartsGet(int32_t mode, TvObjectId start, OutChart* record, TvObjectId* chart,
                                                  TvTransaction t); /* gl_ChartsGet (OutChart form), light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartsGetV6_0(int32_t mode, TvObjectId start, int32_t kinds, OutChart* record,
                                                     TvObjectId* chart,
                                                     TvTransaction t); /* kinds 1 Jix, 2 SFC, 3 both; no last code */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartsAllGet(int32_t mode, TvObjectId start, OutHierarchy* record,
                                                    TvObjectId* chart,
                                                    TvTransaction t); /* every chart of a project or CPU */
#ifdef __cplusplus
#include "DlVector.h"
typedef DlVector<tagTOD, 10, gl_alloc> GlTodVector;    /* host descriptors */
typedef DlVector<OutChart, 10, gl_alloc> GlChartVector; /* chart records */
typedef DlVector<uint64_t, 10, gl_alloc> GlIdVector;    /* object ids */
/* One chart per call with its sub-chart flag. */
TALVEX_API TvResult gl_ChartsGet(int32_t mode, TvObjectId start, OutChart& record, TvObjectId& chart, TvTransaction t);
/* One chart per call with its logical path. */
TALVEX_API TvResult gl_ChartsGet(int32_t mode, TvObjectId start, OutHierarchy& record, TvObjectId& chart,
                                 TvTransaction t);
/* The charts of Thc objects (or below the object of descriptor 0), appended
   to the caller's (empty) vectors. */
extern "C" TALVEX_API TvResult gl_ChartsGetV6_1(uint16_t count, GlTodVector* descriptors, int32_t thcOption,
                                                int32_t kinds, uint16_t* found, GlChartVector* records,
                                                GlIdVector* ids, TvTransaction t);
/* The blocks of Thc objects, appended to ids. selectionA: 1 related blocks, 2
   blocks of related charts, 3 both; selectionB: chart number (0xFFFF all);
   selectionC: block class (0 all). */
extern "C" TALVEX_API TvResult gl_BlocksGet(uint16_t count, GlTodVector* descriptors, int32_t selectionA,
                                            uint16_t selectionB, int32_t selectionC, uint16_t* found, GlIdVector* ids,
                                            TvTransaction t);
/* The blocks of the CPU of an object, appended to result (chart number and
   class as above). */
extern "C" TALVEX_API TvResult gl_BlocksGet2(TvObjectId object, uint16_t selectionB, int32_t selectionC,
                                             uint16_t* found, GlIdVector* result, TvTransaction t);
#endif

/* ---- Identifier conversions ---------------------------------------------- */
/* Surrogates (the store's text form of an id; the buffer holds 24 bytes),
   host object descriptors (OD, tagTOD), existence checks, and the project,
   offline resource, document and block type descriptors of objects. */
#include "modes.h"
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectIdToSurrogate(TvObjectId id, char surrogate[GL_SURROGATE_SIZE], TvTransaction t); /* the id's surrogate text */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectIdToSurrogate(TvObjectId id, char surrogate[GL_SURROGATE_SIZE], TvTransaction t); /* the same, light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_SurrogateToObjectId(TvObjectId context, const char* surrogate, TvObjectId* id, TvTransaction t); /* within the context's CPU (chart or CPU context) or project */
TALVEX_EXTERN_C TALVEX_API TvResult gld_SurrogateToObjectId(TvObjectId context, const char* surrogate, TvObjectId* id, TvTransaction t); /* the same, light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectId_2_OD(TvObjectId id, OD* od, TvTransaction t); /* the object's host descriptor */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectId_2_OD(TvObjectId id, OD* od, TvTransaction t); /* the same, light read */
TALVEX_EXTERN_C TALVEX_API TvResult gld_OD_2_ObjectId(tagTOD tod, TvObjectId* id, TvTransaction t); /* gl_OD_2_ObjectId (id form), light read */
TALVEX_EXTERN_C TALVEX_API TvResult gld_OD_2_ObjectId2(tagTOD tod, TvObjectId* id, OBJECT_ELE_TYPE* type, TvTransaction t); /* gl_OD_2_ObjectId (element type form), light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ODCheck(tagTOD tod, TvTransaction t); /* RES_NOT_FOUND (committed) when the object is gone */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectIdCheck(TvObjectId id, TvTransaction t); /* RES_NOT_FOUND (committed) when the object is gone */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartIdFromCtrlObjectIdGet(TvObjectId ctrlObject, TvObjectId* chart, TvTransaction t); /* the chart of a control object */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ResourceOfflineODGet(TvObjectId id, OD* od, TvTransaction t); /* the offline resource of the object's CPU */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ResourceOfflineOD2CpuId(const OD* od, TvObjectId* cpu, TvTransaction t); /* its CPU; RES_NO_CPU (committed) for none */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectODGet(TvObjectId id, OD* od, TvTransaction t); /* {environment type, environment id, 0, 0, 0, 0} */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectIdGetV8_0(TvObjectId id, TvObjectId* project, TvTransaction t); /* also for global declarations and control objects */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ProjectPathGet(TvObjectId project, char path[GL_PROJECT_PATH_SIZE],
                                                      char file[GL_PROJECT_PATH_SIZE], TvTransaction t); /* folder and file name */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DocumentODGet(TvObjectId id, OD* od, TvTransaction t); /* charts, block types, blocks and CPUs */
TALVEX_EXTERN_C TALVEX_API TvResult gl_DocumentODSet(TvObjectId id, const OD* od, TvTransaction t); /* withdrawn: succeeds and changes nothing */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockId_2_BlockTypeOD(TvObjectId block, tagTOD* tod, TvTransaction t); /* 159 for an operator type */
#ifdef __cplusplus
/* The object of a host descriptor. */
TALVEX_API TvResult gl_OD_2_ObjectId(tagTOD tod, TvObjectId* id, TvTransaction t);
/* The object of a host descriptor and its element type. */
TALVEX_API TvResult gl_OD_2_ObjectId(tagTOD tod, TvObjectId* id, OBJECT_ELE_TYPE* type, TvTransaction t);
/* The project of an object. */
TALVEX_API TvResult gl_ProjectIdGet(TvObjectId id, TvObjectId& project, TvTransaction t);
#endif

/* ---- Object attributes and comments --------------------------------------- */
/* The kind-independent view of an object (folders, tasks, global variables,
   charts and chart bodies, families, block types, blocks, runtime groups,
   projects, CPUs); other kinds give RES_WRONG_KIND. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAttributesGet(TvObjectId object, OutObject* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectAttributesGet(TvObjectId object, OutObject* record,
                                                            TvTransaction t); /* light read */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectAttributesGetV7_01(TvObjectId object, OutObject* record,
                                                                TvTransaction t); /* with mapping values */
/* The blocks of a CPU whose names begin with a name (at most 16 characters
   compared; empty: every block), one per call (MODE_FIRST, then MODE_NEXT),
   type by type. The record gets the block's name, comment, kind, its type's
   kind byte and name, its chart's name and, at byte 368, the chart's path.
   RES_LAST_ITEM_BLOCK when the block is the last of the last type, else
   RES_OK; then RES_NO_BLOCK with block 0. One search at a time. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlocksWithNameGet(int32_t mode, TvObjectId cpu, const char* name,
                                                         OutObject* record, TvObjectId* block, TvTransaction t);
/* A contact block of a block (496 bytes): a block connected directly to one
   of the block's parameters whose type carries the attribute "Y5_contact". */
typedef struct OutContactBlock {
  char typeName[25];  /* +0 its block type's name */
  char text25[51];    /* +25 not filled */
  char comment[81];   /* +76 its comment */
  char text157[25];   /* +157 not filled */
  uint64_t block;     /* +184 its id */
  char name[17];      /* +192 its name */
  char chartName[23]; /* +209 the name of its chart */
  char chartPath[257]; /* +232 the object path of its chart */
  int32_t direction;  /* +492 1 it feeds the block, 2 the block feeds it, 3 both */
} OutContactBlock;
#ifdef __cplusplus
#include "DlVector.h"
typedef DlVector<OutContactBlock, 2, gl_alloc> GlContactBlockVector;
/* The contact blocks of a block, in the caller's vector (cleared first; it
   keeps the elements appended before a failure); count gets their number.
   RES_OK with an empty vector when there are none. */
TALVEX_API TvResult gl_ContactConnectionBlocksGet(TvObjectId block, GlContactBlockVector& blocks, uint16_t* count,
                                                  TvTransaction t);
#endif
/* Comments: 257-byte texts (parameter types and parameters: 80 characters). A
   chart's and a CPU's comment is that of their property object. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectCommentGet(TvObjectId object, char comment[GL_COMMENT_SIZE], TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectCommentSet(TvObjectId object, const char* comment,
                                                        TvTransaction t); /* a longer text is refused */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectPropertiesGet(TvObjectId object, OutObjectProperties* record,
                                                           TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectPropertiesGetV8_0(TvObjectId object, OutObjectPropertiesV8_0* record,
                                                               TvTransaction t);

/* ---- Plant hierarchy: folders and elements --------------------------------- */
/* Folders (24-character names) and elements (22) hang under the project or a
   folder; charts are placed in folders. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierCreate(TvObjectId stamped, const char* name, TvObjectId parent,
                                                  int32_t value, TvTransaction t); /* a folder under parent */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierDelete(TvObjectId folder, TvTransaction t); /* an empty folder */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HiersDelete(TvObjectId folder, TvTransaction t); /* a folder with its contents */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierRename(TvObjectId folder, const char* name, TvTransaction t);
/* The cursor of gl_HiersGet: the caller keeps it between the calls and
   never reads it. */
typedef struct HierCursor {
  uint8_t state[16];
} HierCursor;
TALVEX_STATIC_CHECK(sizeof(HierCursor) == 16, "HierCursor layout");
/* The children of a folder or the project, one per call. selection: 1 Jix
   charts, 2 SFC charts, 3 all charts, 4 folders, 5 elements, 6 real
   objects. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HiersGet(int32_t mode, TvObjectId start, int32_t selection,
                                                HierCursor* cursor, TvObjectId* child, OutObject* record,
                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierGet(TvObjectId object, OutHierPath* record,
                                               TvTransaction t); /* logical path of a chart or block */
TALVEX_EXTERN_C TALVEX_API TvResult gld_HierGet(TvObjectId object, OutHierPath* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectHierAssign(TvObjectId object, TvObjectId folder,
                                                        TvTransaction t); /* a chart or element into a folder */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ObjectHierMove(TvObjectId object, TvObjectId target,
                                                      TvTransaction t); /* target 0: the top */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementCreate(TvObjectId parent, const OutHierElement* element,
                                                         TvObjectId* newElement, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementDelete(TvObjectId element, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementAttributesSet(TvObjectId element, const OutHierElement* attributes,
                                                                TvTransaction t); /* comment, kind and path */
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementAttributesGet(TvObjectId element, OutHierElement* attributes,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementRename(TvObjectId element, const char* name, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_HierElementsGet(int32_t mode, TvObjectId owner, OutHierElement* element,
                                                       TvObjectId* elementId, TvTransaction t); /* one per call */

/* ---- Look-ups by name and path --------------------------------------------- */
/* Names are read up to their end; a longer name is refused. A chart path is
   the text gl_ChartPathGet gives (its first text). */
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpuIdGet(const char* path, TvObjectId* cpu, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpuIdGet3(TvObjectId project, const char* name, TvObjectId* cpu,
                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpuIdGet2(TvObjectId object, TvObjectId* cpu, OutCpu* record, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_FamilyIdGet(TvObjectId cpu, const char* name, TvObjectId* family,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeIdGet(TvObjectId cpu, const char* name, TvObjectId* blockType,
                                                      TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockTypeIdGet(TvObjectId cpu, const char* name, TvObjectId* blockType,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockTypeIdGetV6_0(TvObjectId object, const char* name, TvObjectId* blockType,
                                                          TvTransaction t); /* any object of the CPU */
/* The name record of the block finders: the first 25 bytes are not read; the
   block's name (at most 22 characters) follows, NUL-terminated. */
typedef struct BlockIdNameRecord {
  char unread[25];
  char name[23];
} BlockIdNameRecord;
TALVEX_STATIC_CHECK(sizeof(BlockIdNameRecord) == 48 && offsetof(BlockIdNameRecord, name) == 25,
                    "BlockIdNameRecord layout");
TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockIdGet(TvObjectId chart, const BlockIdNameRecord* nameRecord,
                                                  TvObjectId* block, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockIdGet(TvObjectId chart, const BlockIdNameRecord* nameRecord,
                                                   TvObjectId* block, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_AsTaskIdGet(TvObjectId cpu, const char* name, TvObjectId* task, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_AsTaskIdGet(TvObjectId cpu, const char* name, TvObjectId* task,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_GroupIdGet(TvObjectId cpu, const char* name, TvObjectId* group,
                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_GroupIdGet(TvObjectId cpu, const char* name, TvObjectId* group,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartIdGet(TvObjectId object, const char* path, TvObjectId* chart,
                                                  TvTransaction t); /* object: any object of the project */
TALVEX_EXTERN_C TALVEX_API TvResult gld_ChartIdGet(TvObjectId object, const char* path, TvObjectId* chart,
                                                   TvTransaction t);
/* chartPath: 286 bytes (the chart's path), programPath: 257 bytes (the path of
   its CPU's program in the store). */
TALVEX_EXTERN_C TALVEX_API TvResult gl_ChartPathGet(TvObjectId object, char chartPath[GL_CHART_PATH_SIZE], char programPath[GL_PROGRAM_PATH_SIZE],
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ChartPathGet(TvObjectId object, char chartPath[GL_CHART_PATH_SIZE], char programPath[GL_PROGRAM_PATH_SIZE],
                                                     TvTransaction t);
#ifdef __cplusplus
/* The CPU at a path, after the listeners' access check. */
TALVEX_API TvResult gl_CpuIdGet(const char* path, TvObjectId& cpu, TvTransaction t);
/* The CPU of a project by name. */
TALVEX_API TvResult gl_CpuIdGet(TvObjectId project, const char* name, TvObjectId& cpu, TvTransaction t);
/* The CPU of any object, with its record. */
TALVEX_API TvResult gl_CpuIdGet(TvObjectId object, TvObjectId& cpu, OutCpu& record, TvTransaction t);
#endif
#include "gl_select.h"
#include "gl_naming.h"
#include "gl_paras.h"
#include "gl_paths.h"
#include "gl_connections.h"
#include "gl_textrefs.h"
/* Families and block types, type checks and user-defined attributes; among
   them gl_DataTypeDelete, a retired call kept in the interface that changes
   nothing and answers RES_OK. */
#include "gl_types.h"
#include "gl_declarations.h"
#include "gl_blocks.h"
#include "gl_texts.h"
#include "gl_tasks.h"
#include "gl_runseq.h"
#include "gl_interface.h"
#include "gl_forcing.h"
#include "gl_helpkeys.h"
#include "gl_equipment.h"
#include "gl_resources.h"
#include "gl_sfc_elements.h"
#include "gl_task_assignments.h"
#include "gl_driver.h"
#include "gl_migrate.h"
#include "gl_scd.h"

/* The global variable of a CPU's program that bears a symbol name (at most 51
   characters); RES_NOT_FOUND when there is none. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalVarIdGet(TvObjectId cpu, const char* name, TvObjectId* variable,
                                                      TvTransaction t);
