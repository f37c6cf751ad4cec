// The store's change stamp: a reader that keeps an answer across its calls
// asks it to tell whether anything it read may have changed since.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The change stamp of the current store into *stamp. Any change of the
// store's content (a record, link, key or object written, created or
// deleted, in any transaction, also by abort and undo, and the loading of
// stored rows) gives a new stamp, and no two stores share a stamp: while the
// stamp stays equal, every read answers as it did. Answers 0,
// TMS_BAD_ARGUMENT for a null stamp, TMS_BAD_HANDLE for a transaction that
// is not open.
uint64_t tms_ChangeStampGet(uint16_t t, uint64_t* stamp);

// Whether t names an open transaction, and with it the change stamp of the
// current store into *stamp: the check a caller makes of a handle it was
// given, which answers the stamp in the same call. Answers 0,
// TMS_BAD_HANDLE for a transaction that is not open (as
// tms_TransactionModeGet does; *stamp is not written), TMS_BAD_ARGUMENT for
// a null stamp.
uint64_t tms_TransactionStampGet(uint16_t t, uint64_t* stamp);

// The shape stamp of the current store into *stamp: it moves with every
// change of the stamp above but a write of a record's bytes, of a key's data
// or of an alteration flag. While it stays equal, the same objects lie in the
// same lists under the same keys: an answer read from links, kinds and keys
// alone holds across writes of records. Answers as tms_ChangeStampGet.
uint64_t tms_ShapeStampGet(uint16_t t, uint64_t* stamp);

// The records stamp of the current store for the object kinds in kinds
// (count of them) into *stamp: it moves with every change of the change
// stamp but a write of an alteration flag or of the record bytes of an object
// of a kind not listed. While it stays equal, the same objects lie in the
// same lists under the same keys and the records of the listed kinds hold
// the same bytes: an answer read from those alone holds across the writes of
// other records. No two stores share a stamp. Answers as tms_ChangeStampGet;
// TMS_BAD_ARGUMENT too for kinds null with count above 0.
uint64_t tms_RecordsStampGet(uint16_t t, const uint16_t* kinds, uint32_t count, uint64_t* stamp);

#ifdef __cplusplus
}
#endif
