// One step of a filtered child walk that hands back, with the child, what a
// reader of every child goes on to read from the store: the child's kind and
// record, the size of one of its lists and whether another is empty, the
// record of the object its record names, and the walked parent's record.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Link kinds start at 0: this one names none (a question not asked).
#define TMS_FACT_LINK_NONE 0xFFFF

// Parts whose faults a step leaves to the reader (TmsChildQuery.late): the
// step gathers the part's answer, and the fault armed for the call the part
// stands for is met only where the reader takes the answer, through
// tms_ChildFactTake. A reader that stops before it would make that call then
// leaves the fault armed for the call that is made.
#define TMS_FACT_LATE_CHECK 0x1u     // whether the child has children over checked
#define TMS_FACT_LATE_REF_KEYS 0x2u  // the named object's keys
#define TMS_FACT_LATE_LINKS 0x4u     // what the child's children are linked to

// Room in TmsChildFacts.links for the ids the links part gathers.
#define TMS_FACT_LINKS_MAX 8

// What a step is asked to gather. kinds[i] (0: none) with sizes[i]: a child
// of that kind has its record read as tms_ObjectReadChecked(t, child,
// kinds[i], sizes[i]) reads it. The rest is gathered for a child of kinds[0]
// only: the entries of its list over counted (as tms_PcLinkCount counts
// them), whether it has children over checked (as tms_PcLinkChildCheck
// tells), and the object whose id stands (8 bytes, little-endian) at
// refOffset of its record, read as tms_ObjectReadChecked(t, id, refKind,
// refSize) reads it (refKind 0: not asked). parentKind (0: not asked) with
// parentSize: the walked parent's record, read likewise. keyKind (0: not
// asked): the size of the child's key list of that kind and, where the named
// object's record was read, of that object's, as tms_KeyCountGet counts them.
// late: TMS_FACT_LATE_... bits (0: every part meets its fault in the step).
// linksKind (0: not asked) with linksLink, linksChildLink and linksInverse:
// the ids tms_PcLinkChildLinksGet(t, linksLink, child, linksKind,
// linksChildLink, linksInverse, ...) gathers for the child, in its order
// (TMS_LINK_KIND_NONE for linksChildLink or linksInverse leaves that part
// out, as there).
typedef struct TmsChildQuery {
  uint16_t kinds[2];
  uint32_t sizes[2];
  uint16_t counted;  // TMS_FACT_LINK_NONE: not asked
  uint16_t checked;  // TMS_FACT_LINK_NONE: not asked
  uint32_t refOffset;
  uint16_t refKind;
  uint32_t refSize;
  uint16_t parentKind;
  uint32_t parentSize;
  uint16_t keyKind;
  uint32_t late;
  uint16_t linksKind;
  uint16_t linksLink;
  uint16_t linksChildLink;
  uint16_t linksInverse;
} TmsChildQuery;

// What a step found. Each part has the word of the call named above for it
// (0 or its failure; a fault armed for that call is met by the part, in the
// order the calls would be made: the record, the child's keys, the count,
// the named record, its keys, the check, the parent, the links), and a record
// stays null unless its word is 0. A part not asked or not reached is left 0
// (its word too). The links part: linkCount ids in all (0 when the gathering
// failed); only the first TMS_FACT_LINKS_MAX of them are kept, and a part
// whose ids do not all fit is not left to the reader either (no
// TMS_FACT_LATE_LINKS bit): such a reader asks the store itself.
typedef struct TmsChildFacts {
  uint64_t child;  // as tms_PcLinkNextWithFilter delivers it (0: none)
  uint16_t kind;   // the child's kind (0 when no child was delivered)
  const void* record;
  uint64_t recordWord;
  uint32_t count;  // entries of the list over counted
  uint64_t countWord;
  int32_t hasChildren;  // 1: children over checked
  uint64_t checkWord;
  uint64_t ref;  // the id the record names at refOffset
  const void* refRecord;
  uint64_t refWord;
  const void* parentRecord;
  uint64_t parentWord;
  uint32_t keys;  // the child's keys of keyKind
  uint64_t keysWord;
  uint32_t refKeys;  // the named object's keys of keyKind
  uint64_t refKeysWord;
  uint32_t late;  // the TMS_FACT_LATE_... parts gathered whose faults are still to be met
  uint32_t linkCount;  // the ids the links part found
  uint64_t linksWord;
  uint64_t links[TMS_FACT_LINKS_MAX];
} TmsChildFacts;

// The step of tms_PcLinkNextWithFilter(t, mode, link, parent, filter,
// cursor, &facts->child), with its answer and its walk (order, cursor, "last"
// answer, failures) unchanged; when it delivers a child (TMS_LINK_CHILD or
// TMS_LINK_LAST), the facts the query asks for. TMS_BAD_ARGUMENT for a null
// query or facts (nothing stepped).
uint64_t tms_PcLinkNextWithFacts(uint16_t t, int32_t mode, uint16_t link, uint64_t parent,
                                 int32_t (*filter)(uint16_t, uint64_t), void* cursor, const TmsChildQuery* query,
                                 TmsChildFacts* facts);

// Takes a part the step left to the reader (one TMS_FACT_LATE_... bit still
// in facts->late): meets the fault armed for the call the part stands for
// (tms_PcLinkChildCheck, tms_KeyCountGet, tms_PcLinkChildLinksGet), which
// then becomes the part's word (its answer cleared), and clears the bit.
// Answers the part's word as the call would answer it: for the check 0
// (children) or TMS_LINK_NONE (none), for the keys 0 or the fault, for the
// links 0 or the fault or the gathering's failure. TMS_BAD_ARGUMENT for null facts or a part
// that is not one bit still pending (facts unchanged).
uint64_t tms_ChildFactTake(TmsChildFacts* facts, uint32_t part);

#ifdef __cplusplus
}
#endif
