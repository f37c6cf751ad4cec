// The object and transaction library: transactions, object kinds and stored
// records, parent/child links, inverse links, keys, result words.
//
// Answers (error ids of the returned result word):
//   links:   0 a child, 165 a child and the last, 35 no (more) child
//            (the ...Mod walks answer 0 for the last child too); 27 no parent
//   inverse: 35 no inverse link of that kind; ILK_IK_PARTNER: 195 no partner
//   keys:    0 an item, 22 an item and the last, 29 end, 21 not found
//   objects: 0x10001 the object does not exist (any more)
//   the store's own refusals use the TMS_ codes of <talvex/results.h>.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <talvex/platform/store.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result words. The error id is the low 32 bits; the class is its high part
// (id & 0xFFFF0000), so class 0 is success or an information.
uint64_t rms_ResultSet(uint32_t code, uint16_t location, int32_t functionId, uint64_t* result);
uint64_t rms_ResultSet2(uint32_t code, uint16_t location, int32_t functionId, uint64_t* result,
                        const char* text1, const char* text2, const char* text3, const char* text4);
uint32_t rms_ErrorIdGet(uint64_t result);
uint32_t rms_ErrorClassGet(uint64_t result);
uint16_t rms_ErrorLocationGet(uint64_t result);
int32_t rms_ErrorFunctionIdGet(uint64_t result);
// Texts recorded with the last rms_ResultSet2 for this word (index 0..3), or null.
const char* rms_ErrorTextArgGet(uint64_t result, int index);
// Shows a failing result to the user: written to the platform log.
uint64_t rms_ErrorHandler(uint64_t result);
uint64_t rms_CallstackInit(void);

// Client.
uint64_t rms_AppNameSet(const char* name);
uint64_t rms_AppWindowSet(intptr_t window);
uint64_t rms_AppWindowGet(intptr_t* window);

// Transactions. outer 0xFFFF begins a top-level transaction, an open handle a
// nested one. Modes: 0 light read, 1 read, 2 write, 3 long, 4 long write.
uint64_t tms_TransactionBegin(uint16_t outer, int32_t mode, uint16_t* t);
uint64_t tms_TransactionCommit(uint16_t t);
uint64_t tms_TransactionAbort(uint16_t t);
uint64_t tms_TransactionModeGet(uint16_t t, int32_t* mode);
// Records that a read inside transaction t (0xFFFF: the newest open one)
// failed with errorId where its caller could only answer "none": the
// transaction can no longer commit; its commit aborts it and answers that
// error id. The first failure recorded stays.
uint64_t tms_TransactionFailureNote(uint16_t t, uint32_t errorId);

// Objects. owner names the object that contains the new one (0: none); the
// representatives are found along the owners.
uint64_t tms_ObjectCreate(uint16_t t, uint16_t kind, uint32_t recordSize, uint64_t owner, uint64_t* id);
uint64_t tms_ObjectDelete(uint16_t t, uint64_t id);
// The kind of an object: tms_ObjectTypeGet (<talvex/platform/store.h>).
uint64_t tms_ObjectAvail(uint16_t t, uint64_t id);
uint64_t tms_ObjectRead(uint16_t t, uint64_t id, const void** record);
uint64_t tms_ObjectWrite(uint16_t t, uint64_t id, void** record);
uint64_t tms_ObjectSizeGet(uint64_t id, uint32_t* size);
uint64_t tms_ObjectOwnerGet(uint16_t t, uint64_t id, uint64_t* owner);
uint64_t tms_ObjectOwnerSet(uint16_t t, uint64_t id, uint64_t owner);
// Walks every live object of a kind below a container (its owner chain reaches
// the container; 0: all). cursor: 8 bytes of the caller. 36 ends the walk.
uint64_t tms_ObjectsGet(uint16_t t, int32_t mode, uint64_t container, uint16_t kind, void* cursor,
                        uint64_t* id);

// Time stamps: 6 bytes, a 32-bit part then a 16-bit part; each call hands out
// a later one.
uint64_t tms_TimeStampGet(void* stamp6);

// Parent/child links, ordered per parent and link kind; a child has at most
// one parent per link kind. Cursors are 8 bytes of the caller (16 accepted).
// A filter answers 1 (take the object), 0 (skip it) or TMS_FILTER_FAILED(e)
// when it cannot tell because a read failed with error id e: the walk then
// stops and answers e instead of skipping the object.
typedef int32_t (*TmsFilter)(uint16_t t, uint64_t id);
#define TMS_FILTER_TAKE 1
#define TMS_FILTER_SKIP 0
#define TMS_FILTER_FAILED(e) (-(int32_t)((uint32_t)(e) & 0x7FFFFFFFu))
uint64_t tms_PcLinkInsert(uint16_t t, uint16_t link, uint64_t child, uint64_t after, uint64_t parent,
                          uint32_t flags);
uint64_t tms_PcLinkDelete(uint16_t t, uint16_t link, uint64_t child, uint64_t* oldParent);
uint64_t tms_PcLinkParentGet(uint16_t t, uint16_t link, uint64_t child, uint64_t* parent);
uint64_t tms_PcLinkNext(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, void* cursor,
                        uint64_t* child);
uint64_t tms_PcLinkNextWithFilter(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, TmsFilter filter,
                                  void* cursor, uint64_t* child);
uint64_t tms_PcLinkNextWithFilterMod(uint16_t t, int32_t mode, uint16_t link, uint64_t parent,
                                     TmsFilter filter, void* cursor, uint64_t* child);
// Places a cursor on position (a child of parent) so that MODE_NEXT delivers
// the child after it; position 0 (or parent itself) places it before the
// first child.
uint64_t tms_PcLinkIteratorSet(uint16_t t, uint16_t link, uint64_t position, uint64_t parent, void* cursor);
// The child before a cursor's position (mode MODE_NEXT; a cursor past the
// end: the last child); 35 when there is none, the cursor left as it is.
uint64_t tms_PcLinkPrev(uint16_t t, int32_t mode, uint16_t link, uint64_t parent, const void* cursor,
                        uint64_t* previous);
uint64_t tms_PcLinkChildCheck(uint16_t t, uint16_t link, uint64_t parent);  // 0 has children, 35 none
uint64_t tms_PcLinkCount(uint16_t t, uint16_t link, uint64_t parent, uint32_t* count);

// Inverse links: one-to-one, symmetric, per inverse link kind.
uint64_t tms_InverseLinkSet(uint16_t t, uint16_t kind, uint64_t a, uint64_t b);
uint64_t tms_InverseLinkGet(uint16_t t, uint16_t kind, uint64_t id, uint64_t* other);
// As tms_InverseLinkGet (and failed as it by a test's injection), for a
// caller that has just read the object: the object tells first whether it
// has a link of the kind, and the table of links is asked only then. An
// object without links answers without a look-up in the table; one with
// links costs a look at the object more.
uint64_t tms_InverseLinkOfReadGet(uint16_t t, uint16_t kind, uint64_t id, uint64_t* other);
uint64_t tms_InverseLinkDelete(uint16_t t, uint16_t kind, uint64_t id);

// Keys: texts (at most TMS_KEY_MAX bytes) per owner and key kind, ordered by
// text, each naming an object and carrying TMS_KEY_DATA bytes of entry data.
// Key cursors are TMS_KEY_CURSOR bytes of the caller.
#define TMS_KEY_MAX 64
#define TMS_KEY_DATA 32
#define TMS_KEY_CURSOR 80
#define TMS_KEY_SEP '\x1F'
uint64_t tms_KeySet(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id);
uint64_t tms_KeyDelete(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id);
// Finds the first entry of key; data (TMS_KEY_DATA bytes, may be null) gets its entry data.
uint64_t tms_KeyFind(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, void* data, uint64_t* id);
uint64_t tms_KeyUpdate(uint16_t t, uint64_t owner, uint16_t keyKind, const char* key, uint64_t id,
                       const void* data);
// A key may have two parts: a text, then TMS_KEY_SEP and a value part that
// tells apart the entries of one text (ordered by it). tms_KeyFind and
// tms_KeyDelete take the whole key.
// MODE_FIRST with a non-empty key starts at that key (21 when it is not
// there); given only the text of two-part keys, it starts at the first entry of
// that text. With an empty or null key it starts at the first entry. keyOut (TMS_KEY_MAX + 1
// bytes, may be null) gets the delivered key text.
uint64_t tms_KeyNext(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key, void* cursor,
                     char* keyOut, uint64_t* id);
uint64_t tms_KeyNextWithFilter(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                               TmsFilter filter, void* cursor, char* keyOut, uint64_t* id);
uint64_t tms_KeyNextWithFilterMod(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                                  TmsFilter filter, void* cursor, char* keyOut, uint64_t* id);

// Alteration flags: TMS_ALTERATION_FLAGS flags (0..63) per object, journaled
// with the transaction; set and read with <talvex/platform/store.h>.
// ResetAll clears every flag of the objects of a program.
uint64_t tms_AlterationFlagsResetAll(uint16_t t, uint64_t program);

// Representatives: kind 1 the object's project, kind 2 its program (for a CPU,
// its replication). 0x50046 when there is none.
#define TMS_REPRESENTATIVE_PROJECT 1
#define TMS_REPRESENTATIVE_PROGRAM 2
uint64_t dots_RepresentativeIdGet2(uint16_t t, uint64_t id, int32_t kind, uint64_t* representative);
// The same for the object at a path: "project" names a project (by the name it
// was created with), "project\cpu" (or "project/cpu") a CPU of it. 0x201AF when
// no project has that name, 0x201B0 when the project has no CPU of that name,
// 0x50046 when the object at the path has no representative of that kind.
// A path "project\rest" whose rest names no CPU resolves to the object
// registered under it (dots_RepresentativePathSet), which is its own
// representative of kind 1; a rest holding a separator that nothing is
// registered under answers 0x201F4.
uint64_t dots_RepresentativeIdGet1(uint16_t t, const char* path, int32_t kind, uint64_t* representative);
// Registers an object under a path "project\rest" (rest at most TMS_KEY_MAX
// characters), kept in the transaction like a key of the project. RES_EXISTS
// when another object is registered there; the store's answer when the path
// names no project.
uint64_t dots_RepresentativePathSet(uint16_t t, const char* path, uint64_t object);

// Attributes of objects as the object library reads them.
// Form 1: a pointer to the stored value of a named attribute, valid while the
// transaction lasts: "paraTypeId" the u64 parameter-type id of a parameter,
// "name" the name text of a parameter type (24 bytes, NUL-padded).
// DOTS_ATTR_ABSENT for another name or an object of another kind.
uint64_t dots_ObjectAttrRead1(uint16_t t, uint64_t object, const char* name, const void** value);
// An attribute of an object by class (1 a named attribute, 2 a user-defined
// attribute) and name: its value text into value (*length bytes in, the
// text's length with the terminator out; a longer text is cut and
// terminated), type gets 1 (text). 0x1028B when the object has no such
// attribute.
#define DOTS_ATTR_ABSENT 0x1028Bu
uint64_t dots_ObjectAttrRead2(uint16_t t, uint64_t object, int32_t attrClass, const char* name, int32_t* type,
                              char* value, uint16_t* length);

// Databases. The store holds one in-memory database at a time per process:
// the default one until a client connects. name selects a named database
// (letters, digits, '_', '-' and '.', not starting with '.', at most 64
// characters), created empty on first use and kept for the process's life;
// null or empty creates a new unnamed database, dropped when the client
// disconnects or connects elsewhere. Disconnecting returns to the default
// database. Both refuse while a transaction is open (0x600E0). Each database
// has a data folder of its own under the process's temporary folder, removed
// when the process ends.
uint64_t tms_DatabaseConnect(const char* name);
uint64_t tms_DatabaseDisconnect(void);
// The current database's data folder (an absolute path), NUL-terminated.
uint64_t rms_DataFolderGet(char* buffer, uint32_t size);

// Undo and redo of committed top-level transactions, only outside any
// transaction (t must be 0xFFFF). operation: TMS_UNDO or TMS_REDO. steps 0 is
// taken as 1. Avail answers 0 when at least steps are available (available
// gets the count), 0x10061 when fewer; UndoRedo undoes or redoes up to steps,
// newest first (done gets the count), 0x10061 when there is nothing to do.
#define TMS_UNDO 1
#define TMS_REDO 2
uint64_t tms_ObjectUndoRedoAvail(uint16_t t, int32_t operation, uint32_t steps, uint32_t* available);
uint64_t tms_ObjectUndoRedo(uint16_t t, int32_t operation, uint32_t steps, uint32_t* done);

// The objects changed (record, existence, owner, links, keys or inverse
// links), each once, in the order of their first change. scope
// TMS_CHANGES_ALL: everything t's outermost transaction changed so far;
// TMS_CHANGES_OWN_LEVEL: what t changed at its own level (its nested
// transactions' committed changes included). t = 0xFFFF: what the newest
// committed top-level transaction changed (TMS_CHANGES_ALL) or nothing. ids
// gets at most capacity of them, count their number.
#define TMS_CHANGES_ALL 0
#define TMS_CHANGES_OWN_LEVEL 1
uint64_t tms_ChangedObjectsGet(uint16_t t, int32_t scope, uint64_t* ids, uint32_t capacity, uint32_t* count);

// Whether two objects belong to the same CPU (along their owners; a program
// belongs to its CPU): 0 yes, 0x10015 they belong to different CPUs or one of
// them to none; 0x10001 when one does not exist.
uint64_t tms_NeighbourCheck(uint64_t a, uint64_t b);

// Conversion of an object written with an older record layout (a record
// shorter than its kind's current layout). The write check answers 0 when the
// object may be written as it is, 5 when it needs conversion first, 0x10001
// when it is gone. Convert brings it to the current layout (new fields zero;
// addresses of its record handed out before are stale); flags
// TMS_CONVERT_CONTAINED converts the objects it contains too.
#define TMS_CONVERT_CONTAINED 1
uint64_t tms_ObjectWriteCheck(uint16_t t, uint64_t id);
uint64_t tms_ObjectConvertForce(uint16_t t, uint64_t id, int32_t flags);

// Files of the data folder. A name is a plain file name, or an absolute path
// of a file directly in the data folder; anything else ("..", other folders,
// separators) is refused with 0x600E1. Open modes: TMS_FILE_READ (must exist),
// TMS_FILE_WRITE (created or emptied), TMS_FILE_READ_WRITE (must exist),
// TMS_FILE_APPEND (created when missing). Read and write take the buffer's
// size and give the bytes moved (0 at the end of a file).
#define TMS_FILE_READ 1
#define TMS_FILE_WRITE 2
#define TMS_FILE_READ_WRITE 3
#define TMS_FILE_APPEND 4
uint64_t rms_FileCreate(const char* name);
uint64_t rms_FileDelete(const char* name);
uint64_t rms_FileOpen(const char* name, uint16_t mode, uint16_t* handle);
uint64_t rms_FileClose(uint16_t handle);
uint64_t rms_FileRead(uint16_t handle, void* buffer, uint32_t* size);
uint64_t rms_FileWrite(uint16_t handle, const void* buffer, uint32_t* size);

// Swap drives: the drives (one letter each) the store may swap to, and the one
// configured (0: the store chooses). Setting a letter not in the list answers
// 0x600E7. The list call copies the letters (no terminator) into buffer when
// size allows and gives their number in length either way.
uint64_t rms_SwapDriveConfigurationSet(uint8_t drive);
uint64_t rms_SwapDriveConfigurationGet(uint8_t* drive);
uint64_t rms_SwapDriveListGet(char* buffer, uint32_t size, uint32_t* length);

// Surrogates: the text form of an object id (TMS_SURROGATE_SIZE bytes with the
// terminator). Writing one needs no transaction and works for any id.
// Resolving one is scoped by a context object: TMS_SURROGATE_SCOPE_CPU finds
// only objects of the context's CPU, TMS_SURROGATE_SCOPE_PROJECT only objects
// of the context's project; a context of 0 finds any object. RES_NOT_FOUND
// when the object is gone or lies outside the scope, TMS_BAD_ARGUMENT for a
// text that is no surrogate.
#define TMS_SURROGATE_SIZE 24
#define TMS_SURROGATE_SCOPE_CPU 1
#define TMS_SURROGATE_SCOPE_PROJECT 2
void tms_ObjectIdToSurrogate(uint64_t id, char* surrogate);
uint64_t tms_SurrogateToObjectId(uint16_t t, const char* surrogate, int32_t scope, uint64_t context, uint64_t* id);

// The path of an object, the form dots_RepresentativeIdGet1 resolves:
// "project" for a project and the objects of a project outside its CPUs,
// "project\cpu" for a CPU and the objects inside it. size: the buffer's size
// (TMS_BAD_ARGUMENT when the path does not fit); 0x50046 for an object of no
// project.
uint64_t tms_ObjectPathGet(uint16_t t, uint64_t id, char* path, uint32_t size);

// Replaces every occurrence of from in text by to, in place. size: the size
// of text's buffer, 0 when the text may not grow. TMS_BAD_ARGUMENT, with the
// text unchanged, when the result would not fit or from is empty.
uint64_t rms_SubStringExchange(char* text, const char* from, const char* to, uint32_t size);
// The position (byte offset) of the last occurrence of sub in text.
// TMS_NOT_FOUND_SUBSTRING when text holds none (position then -1);
// TMS_BAD_ARGUMENT for a null text, sub or position or an empty sub.
#define TMS_NOT_FOUND_SUBSTRING 0x1028Du
uint64_t rms_SubStringLastPosGet(const char* text, const char* sub, int32_t* position);
// Cuts a text to length bytes (a terminator at length); a shorter text stays.
// TMS_BAD_ARGUMENT for a null text.
uint64_t rms_StringLenSet(char* text, uint32_t length);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>

#include <talvex/modes.h>
#include <talvex/results.h>

// The children of a parent over a link kind, in order. Answers 0 (the list,
// empty when the parent has none) or the error id of the failed walk step;
// on a failure children holds what was read before it.
inline uint32_t tmsChildren(uint16_t t, uint16_t link, uint64_t parent, std::vector<uint64_t>* children) {
  children->clear();
  uint8_t cursor[16] = {};
  uint64_t child = 0;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    uint32_t e = rms_ErrorIdGet(tms_PcLinkNext(t, mode, link, parent, cursor, &child));
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    children->push_back(child);
    if (e == TMS_LINK_LAST) return 0;
  }
}

// The child before a child over a link kind (0 and TMS_LINK_NONE for the
// first; TMS_NO_PARENT for a child without parent), through a cursor placed
// on it.
inline uint64_t tmsPrevSibling(uint16_t t, uint16_t link, uint64_t child, uint64_t* previous) {
  *previous = 0;
  uint64_t parent = 0;
  uint64_t r = tms_PcLinkParentGet(t, link, child, &parent);
  if (rms_ErrorIdGet(r)) return r;
  uint8_t cursor[16] = {};
  r = tms_PcLinkIteratorSet(t, link, child, parent, cursor);
  if (rms_ErrorIdGet(r)) return r;
  return tms_PcLinkPrev(t, MODE_NEXT, link, parent, cursor, previous);
}
#endif
