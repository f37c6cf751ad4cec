// Hints for a reader that walks a list one child or key entry per call: the
// store brings into the cache what the next steps of the walk will read,
// while the reader works on the child or entry it has.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A walk over the key list of owner and keyKind has just delivered the entry
// naming id. The store asks the processor for the lines the walk's next
// step will read: of the object two entries ahead (which that step's filter
// asks about) the line of its record at recordOffset (the field the filter
// reads), the object slot of the one three ahead and the entry four ahead,
// so that each is in the cache when the walk reaches it. A hint only: it changes
// nothing, answers nothing and fails nowhere; an id the list does not name
// ends the look-ahead.
void tms_KeyWalkAhead(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordOffset);

// As tms_KeyWalkAhead, for a walk whose step reads, beside each entry's
// object, the object that one hangs under over the link kind up and that
// object's record from byte upFrom to upTo: the slot of that object two
// entries ahead, and its record's lines and extras one entry ahead.
// TMS_LINK_KIND_NONE for up: tms_KeyWalkAhead.
void tms_KeyWalkAheadUp(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordOffset, uint16_t up,
                        uint32_t upFrom, uint32_t upTo);
// As tms_KeyWalkAhead, for a walk whose step reads of each entry's object its
// record from byte recordFrom to recordTo (more than the one line at an
// offset): all of those lines, and each stage of the look-ahead three
// entries further on (the record of the object five entries ahead): a step
// that reads several lines of each record gives each line more time.
void tms_KeyWalkAheadRecord(uint64_t owner, uint16_t keyKind, uint64_t id, uint32_t recordFrom, uint32_t recordTo);

// A walk over the key list of owner and keyKind begins, and reads of each of
// its first entries' objects what tms_KeyWalkAheadUp names: the record from
// recordFrom to recordTo and, of the object it hangs under over up, the
// record from upFrom to upTo, and the slot of the object that one hangs
// under over upAgain. For the first count entries (at most 16) the store
// asks for these lines stage by stage, each stage's lines together, so that
// a short list costs a few waits for memory instead of a few per entry. A
// hint only, as above; TMS_LINK_KIND_NONE for up (upAgain) leaves out what
// hangs above (above that).
void tms_KeyListAheadUp(uint64_t owner, uint16_t keyKind, uint32_t count, uint32_t recordFrom, uint32_t recordTo,
                        uint16_t up, uint32_t upFrom, uint32_t upTo, uint16_t upAgain);

// A walk over another list is under way, and after it comes a walk over the
// key list of owner and keyKind that reads what tms_KeyListAheadUp names, and
// of the owner its record up to byte ownerTo; then (0: none known) the walk
// over the list of the owner then. Each call carries the
// look-ahead of that list one stage further, each stage reading only lines
// the call before asked for: the owner's slot and where its list is found;
// the list and the owner's record; where the list keeps its entries; its
// first count (at most 16) entries; their object slots; those objects'
// records and the slots of the objects they hang under over up; those
// objects' records and extras and the slots of their parents over upAgain.
// A caller that makes the call at each step of the walk before finds the
// list's first entries in the cache when it begins it, without a wait at
// each stage. A call for another owner or list, or after the store changed,
// begins again at the first stage (at the second for the owner the calls
// before named as then: each of them asked for its first); after the last,
// calls ask for nothing, and a tms_KeyListAheadUp for that list while the
// store stands as it was asks for nothing either. A hint only, as above.
void tms_KeyListAheadStaged(uint64_t owner, uint64_t then, uint16_t keyKind, uint32_t ownerTo, uint32_t count,
                            uint32_t recordFrom, uint32_t recordTo, uint16_t up, uint32_t upFrom, uint32_t upTo,
                            uint16_t upAgain);

// As tms_KeyWalkAhead, for a walk whose steps read the entries alone (what
// it reads of their objects it has kept): the entries up to six ahead, and
// no object slot or record.
void tms_KeyWalkAheadEntries(uint64_t owner, uint16_t keyKind, uint64_t id);

// A walk over link has just delivered child. When the walk goes on from the
// child it delivered last (this call follows the previous one's child), the
// store asks the processor for the object slots of the children three steps
// ahead, the extras of those two ahead and the slot of the object the next
// child hangs under over up (TMS_LINK_KIND_NONE: none), so that each is in
// the cache when the walk reaches it; otherwise only the next child's slot.
// A hint only, as above: a child that is not linked ends the look-ahead.
void tms_LinkWalkAhead(uint64_t child, uint16_t link, uint16_t up);

// As tms_LinkWalkAhead, for a walk whose step reads of the object each child
// hangs under over up its record from byte upFrom to upTo: that object's
// slot is asked for two steps ahead, its record's lines and extras one step
// ahead. upFrom not below upTo: tms_LinkWalkAhead.
void tms_LinkWalkAheadUp(uint64_t child, uint16_t link, uint16_t up, uint32_t upFrom, uint32_t upTo);

// A walk that knows the objects its next steps read hands them over at each
// step, the next one's first (count of them, at most three are used): the
// store asks the processor for the slot of the last, for the one before it
// its record's lines from recordFrom to recordTo and the slot of the object
// it hangs under over up, and for the first that object's record's lines
// from upFrom to upTo and its extras. Called at every step, each line is
// asked for one step before the one that reads it. A hint only, as above.
void tms_ObjectsWalkAhead(const uint64_t* ids, uint32_t count, uint32_t recordFrom, uint32_t recordTo, uint16_t up,
                          uint32_t upFrom, uint32_t upTo);

#ifdef __cplusplus
}
#endif
