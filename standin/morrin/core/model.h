// Helpers the server's chart, block, parameter and connection files share:
// typed record access, nested transactions that make a server call all or
// nothing, and the walks between charts, bodies, blocks and parameters.
#pragma once

#include "quassel.h"
#include "morrin/core/id_vectors.h"
#include "quassel/deleted.h"
#include "quassel/typed_read.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

namespace talvex::morrin {

inline std::uint32_t eid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }

// A read failed where the helper that made it can only answer "none" (the
// value helpers below): the failure is noted on the newest open transaction,
// which then cannot commit (its commit aborts it and answers errorId), so no
// change resting on the cut answer is kept. Helpers that answer an error id
// pass failures on and note nothing.
void noteFailure(std::uint32_t errorId);
// Whether an error id only says "there is none" (no such object, no parent,
// no inverse link, no representative, end of a walk) rather than a failure.
bool isNone(std::uint32_t errorId);

// The kind of a live object: 0 (OK_NONE in *kind when none is there) or the
// error id of the failed read. Inline: nearly every server step asks.
inline std::uint32_t kindGet(std::uint64_t id, std::uint16_t* kind) {
  *kind = OK_NONE;
  if (!id) return 0;
  std::uint16_t k = OK_NONE;
  std::uint32_t e = eid(tms_LiveObjectTypeGet(id, &k));
  if (e) return e == RES_NOT_FOUND ? 0 : e;
  *kind = k;
  return 0;
}
// The kind of an object, OK_NONE when it does not exist (or when the read
// failed: noted).
inline std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) {
    noteFailure(e);
    return OK_NONE;
  }
  return k;
}

// For an id that names no live object: the store's answer to a read of it
// when the object was deleted (or the read's failure), 0 when the id never
// named one. A walk that starts at a deleted object answers this rather than
// "none": what was linked to the object is no longer known.
inline std::uint32_t goneAnswer(std::uint16_t t, std::uint64_t id) {
  if (!id) return 0;
  const void* record = nullptr;
  std::uint32_t e = eid(tms_ObjectRead(t, id, &record));
  return e == RES_NOT_FOUND ? 0 : e;
}

// A record of an object of the expected kind (kind 0: any) that is at least
// size bytes long. Answers 0, RES_NOT_FOUND, RES_WRONG_KIND or RES_DB_INCONSISTENT
// (a record shorter than its kind's layout). Every answer but the first three is
// also noted (noteFailure): a short record fails the running server call.
std::uint32_t readRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** rec);
std::uint32_t writeRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, void** rec);
// kindGet and, for an object of kind, readRec of its record, in one store
// call. Answers as kindGet (*k OK_NONE) when the look-up failed or found no
// object; else *k is the object's kind, and for kind it answers as readRec
// for the record in *rec (a failure noted as readRec notes it); for another
// kind 0, *rec null.
// Inline: the filter of a chart's block walk asks it for every object passed.
inline std::uint32_t kindRecordGet(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size,
                                   std::uint16_t* k, const void** rec) {
  *k = OK_NONE;
  *rec = nullptr;
  if (!id) return 0;
  std::uint16_t found = OK_NONE;
  std::uint32_t e = eid(tms_ObjectTypeReadChecked(t, id, kind, static_cast<std::uint32_t>(size), &found, rec));
  if (found == OK_NONE) return e == RES_NOT_FOUND ? 0 : e;
  *k = found;
  if (e && !isNone(e) && e != RES_WRONG_KIND) noteFailure(e);
  return e;
}
// readRec for the value helpers and filters: the record, or null when there
// is none (no such object, another kind) and when the read failed (noted).
const void* recordOf(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size);

// A nested transaction inside t: a server call that changes several objects
// begins one, commits it when it is done and aborts it on every other way out.
class Nested {
 public:
  explicit Nested(std::uint16_t t);
  ~Nested();
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
  std::uint32_t begun() const { return error_; }
  std::uint16_t t() const { return h_; }
  std::uint32_t commit();

 private:
  std::uint16_t h_ = 0;
  std::uint32_t error_ = 0;
  bool open_ = false;
};

// Each value helper below answers 0 (or an empty list) both for "there is
// none" and for a failed read; a failure is noted (noteFailure). Its Get twin
// answers 0 with the value (0 for none) or the error id of the failed read.
// The chart's body (ILK_REPLICATION), or 0.
std::uint64_t bodyOf(std::uint16_t t, std::uint64_t chart);
std::uint32_t bodyGet(std::uint16_t t, std::uint64_t chart, std::uint64_t* body);
// The chart of a body, or 0.
std::uint64_t chartOf(std::uint16_t t, std::uint64_t body);
std::uint32_t chartGet(std::uint16_t t, std::uint64_t body, std::uint64_t* chart);
// The CPU an object belongs to (a CPU itself), or 0.
std::uint64_t cpuOf(std::uint16_t t, std::uint64_t id);
std::uint32_t cpuGet(std::uint16_t t, std::uint64_t id, std::uint64_t* cpu);
// cpuGet for an object whose kind the caller has read already.
std::uint32_t cpuOfKindGet(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint64_t* cpu);
// The parent of a child over a link kind, or 0.
std::uint64_t parentOf(std::uint16_t t, std::uint16_t link, std::uint64_t child);
std::uint32_t parentGet(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t* parent);
// The children of a parent over a link kind, in order.
std::vector<std::uint64_t> childrenOf(std::uint16_t t, std::uint16_t link, std::uint64_t parent);
std::uint32_t childrenGet(std::uint16_t t, std::uint16_t link, std::uint64_t parent,
                          std::vector<std::uint64_t>* children);
// The place (1 the first) of a child among its parent's children over a link
// kind, and their number. The walk goes out from the child both ways and stops
// at the nearer end, so a child near either end (one just appended) costs a
// few steps whatever the list's length. A child not in parent's list: place 0.
std::uint32_t childPlaceGet(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint64_t child,
                            std::uint32_t* place, std::uint32_t* count);
// Calls each(child) for the children of a parent over a link kind, in order,
// stepping a store cursor: the same store calls as childrenGet without making
// a list. Answers 0 (a parent that does not exist has no children) or the
// error id of a failed step; the children before it have then been passed.
template <typename Each>
std::uint32_t eachChild(std::uint16_t t, std::uint16_t link, std::uint64_t parent, Each each) {
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_PcLinkNext(t, mode, link, parent, cursor, &child));
    if (e == TMS_LINK_NONE || (e == RES_NOT_FOUND && mode == MODE_FIRST)) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    each(child);
    if (e == TMS_LINK_LAST) return 0;
  }
}
// The name of a chart, hierarchy folder or CPU as it stands in a path; empty
// for other objects.
std::string hierarchyName(std::uint16_t t, std::uint64_t id);
std::uint32_t hierarchyNameGet(std::uint16_t t, std::uint64_t id, std::string* name);

// A filter's answer (TMS_FILTER_TAKE or _SKIP) from a yes/no, or
// TMS_FILTER_FAILED with the error id when a read failed.
inline std::int32_t filterAnswer(std::uint32_t failure, bool take) {
  return failure ? TMS_FILTER_FAILED(failure) : take ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

// While a FailureScope lives, noted failures are kept in it instead of on the
// transaction: a filter built on the value helpers answers its yes/no, or
// fails the walk with the first failure its reads met.
class FailureScope {
 public:
  FailureScope();
  ~FailureScope();
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;
  std::uint32_t failure() const { return failure_; }
  void note(std::uint32_t e) {
    if (!failure_) failure_ = e;
  }

 private:
  FailureScope* outer_;
  std::uint32_t failure_ = 0;
};

template <typename Predicate>
std::int32_t guardedFilter(Predicate take) {
  FailureScope scope;
  bool yes = take();
  return filterAnswer(scope.failure(), yes);
}

// Deletes a block with its parameters and their connections (both ways).
std::uint32_t deleteBlock(std::uint16_t t, std::uint64_t block);
// Deletes a parameter's connections (outgoing and the one feeding it) and its
// structure elements, then the parameter.
std::uint32_t deleteParaTree(std::uint16_t t, std::uint64_t para);
// Deletes the SFC logic under a parent (steps, actions, operands over
// LK_ELEMENT, deepest first) with the connections that feed the operands.
std::uint32_t deleteSfcElements(std::uint16_t t, std::uint64_t parent);
// Deletes a connection object; a parameter it fed is no longer wired. An
// inter-controller connection end first leaves its communication object
// (ikEndLeaveSet).
std::uint32_t deleteConnection(std::uint16_t t, std::uint64_t connection);
// What deleteConnection calls before an inter-controller connection end goes:
// the communication configuration lets the end go (runtime/comm_config.cpp
// sets it when the library loads).
using IkEndLeave = std::uint32_t (*)(std::uint16_t t, std::uint64_t end);
void ikEndLeaveSet(IkEndLeave leave);
// The live partner of an inter-controller connection end or configuration
// over ILK_IK_PARTNER: 0 with the partner, or 0 with partner 0 when it has
// none (the store answers 195) or the partner end it names was deleted.
std::uint32_t ikPartnerGet(std::uint16_t t, std::uint64_t id, std::uint64_t* partner);
// Disconnects: deletes a connection object, and for an end of an
// inter-controller connection its partner end with it (a parameter that goes
// takes only its own end: deleteConnection).
std::uint32_t disconnect(std::uint16_t t, std::uint64_t connection);

// The end a connection object leads to, seen from its source: a connection's
// sink (otherEnd) and type byte (the invisible bit kept); for the sending end
// of an inter-controller connection the sink its partner end feeds (0 when the
// partner is gone) and SRV_CONN_IK. RES_WRONG_KIND for other objects.
std::uint32_t connectionSinkGet(std::uint16_t t, std::uint64_t connection, std::uint64_t* sink, std::uint8_t* type);
// The object a connection object comes from, seen from its sink: a
// connection's source (the connection itself for a textual reference) and
// type byte; for the receiving end of an inter-controller connection the
// source of its partner end, or its fallback source when the partner is gone,
// and SRV_CONN_IK. RES_WRONG_KIND for other objects.
std::uint32_t connectionSourceGet(std::uint16_t t, std::uint64_t connection, std::uint64_t* source,
                                  std::uint8_t* type);

// The wired mark of an input (the flag byte of its record): 0x04 is set exactly
// while a connection feeds the parameter, so that the byte masked with 0x97
// reads 4 then. While it is wired the bits 0x01 (value from its type) and 0x02
// are kept aside in 0x08 and 0x20 and come back when it is unwired. markWired
// sets or clears the mark of a sink (nothing for sinks that are no parameter).
std::uint32_t markWired(std::uint16_t t, std::uint64_t sink, bool wired);
// Sets or clears "value from its type" in a parameter's flag byte where it
// lives: 0x08 while the parameter is wired, 0x01 otherwise; "holds a value of
// its own" (0x20 while wired, 0x02 otherwise) is set exactly when the value
// does not come from the type.
void markFromType(void* paraRecord, bool fromType);
// Whether a parameter's value comes from its type, wired or not.
bool valueFromType(const void* paraRecord);

// Changes a Jix body's unplaced-object count by delta and keeps its chart's
// unplaced-objects flag in step with it.
std::uint32_t addUnplaced(std::uint16_t t, std::uint64_t body, int delta);
// Counts the unplaced objects of a Jix body anew (blocks, nested charts and
// text blocks whose position is undefined) and stores the count and flag.
std::uint32_t recountUnplaced(std::uint16_t t, std::uint64_t body);

}  // namespace talvex::morrin

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {
// 0 when t is an open transaction, else the store's error id for it.
std::uint32_t checkTransaction(std::uint16_t t);
}  // namespace talvex::morrin
#pragma GCC visibility pop

namespace talvex::morrin {

// Value notations (values.h). toIec converts a value text in any accepted
// notation (as stored, chart, tools) into the stored text; fromIec shows a
// stored text in a notation. Both answer 0 or the value answers of values.h
// (RES_INVALID_VALUE for a data type not handled).
std::uint32_t toIec(std::uint16_t dataType, std::uint16_t length, const char* text, std::string* out);
std::uint32_t fromIec(std::uint16_t dataType, const std::string& stored, std::int32_t notation, std::string* out);
// The chart notation of a stored value in its own typed form ("INT#-12"), made
// in place in buffer (257 bytes) as fromIec makes it; false (buffer
// unchanged) for any other stored form, which fromIec converts.
bool chartFromTyped(std::uint16_t dataType, char* buffer);
// The same as a view: *shown a part of stored, or the text printed into
// scratch (64 bytes); false for any other stored form.
bool chartViewOfTyped(std::uint16_t dataType, std::string_view stored, char* scratch, std::string_view* shown);
// fromIec in place on a value text (257 bytes, the stored text in, the shown
// text out), with the quick forms of the common stored values first: what
// srv_ValueFromIecConvert does once it knows the data type.
std::uint32_t storedValueShow(std::uint16_t dataType, std::int32_t notation, char* buffer);
// Whether a text is a value without a data type of its own: a whole number,
// a real number, TRUE or FALSE (any case) or a text in single quotes. 0, or
// SRV_VALUE_SYNTAX; SRV_VALUE_TOO_LONG for an empty text or one longer than a
// value text.
std::uint32_t untypedConstant(const char* text);
// The stored text of a data type's default value.
std::string iecDefault(std::uint16_t dataType);
// Whether a data type code is handled by the notations.
bool knownDataType(std::uint16_t dataType);

}  // namespace talvex::morrin

namespace talvex::morrin {
// Deletes the attribute objects of an object (before the object goes).
std::uint32_t deleteAttributes(std::uint16_t t, std::uint64_t object);
// Gives `to` every named attribute of `from` with its value.
std::uint32_t copyAttributes(std::uint16_t t, std::uint64_t from, std::uint64_t to);
}  // namespace talvex::morrin

namespace talvex::morrin {
// Appends ids to a caller's id vector (SrvIdVector), growing it in server
// memory as the library's DlVector grows: to twice the needed count.
std::uint32_t appendIds(SrvIdVector* v, const std::vector<std::uint64_t>& ids);
std::uint32_t appendIds(SrvIdVector1* v, const std::vector<std::uint64_t>& ids);
}  // namespace talvex::morrin

namespace talvex::morrin {
// Makes the mapping objects that a program of a CPU of the given family
// carries (records/program_maps.h) where the program lacks them, in t. 0 or
// the error id of the failed store call.
std::uint32_t programMapsEnsure(std::uint16_t t, std::uint64_t program, std::uint8_t cpuFamily);
}  // namespace talvex::morrin
