// What the sfc_ files share: reading records of an expected kind, the default
// names of steps, the fill of step and transition descriptions and the checks
// of caller texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include <talvex/sfc.h>

#include "gl_error.h"

namespace talvex::sfc {

// Reads the record of an object that must be of a kind and at least size
// bytes long: 0 and the record, or the store's failure word; a kind or size
// that does not fit gives RES_DB_INCONSISTENT in *code (word 0).
std::uint64_t readAs(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** record,
                     std::uint32_t* code);

// The name shown for a step: its stored name, else by its step kind the text
// of the start-step or end-step message or its number in decimal. false for
// another step kind.
bool stepName(const void* stepRecord, char* out17);
// The name shown for a transition: its stored name, else its number.
void transitionName(const void* transitionRecord, char* out17);

// Whether a step or transition has children over LK_ELEMENT (actions or a
// condition). 0 and *yes, or the store's failure word.
std::uint64_t hasChildren(std::uint16_t t, std::uint64_t id, bool* yes);

// Reads a step into out, a record its caller cleared (OutTopoEleStep or
// OutStepAttr): the record's fields, the has-program flag and the variable
// text, the texts ending inside their fields; the step text goes to stepText
// (size bytes) when always is set or the step's marker is not 0. Records a
// failure in the call and clears out again: answers the call's result (then
// the caller returns it) or 0.
template <typename Out>
std::uint64_t readStep(Call& c, std::uint64_t step, Out* out, char* stepText, std::size_t size, bool always,
                       std::uint16_t location);

// The fields of a transition or trigger.
struct TransitionView {
  std::int32_t hasCondition = 0;
  char name[17] = {};
  char comment[81] = {};
  std::uint16_t number = 0;
  std::int32_t elementFlag = 0;
  char elementText[51] = {};
  std::uint16_t elementValue = 0;
};
// Reads a transition into out, a record its caller cleared
// (OutTopoEleTransition or OutTransitionAttr), as readStep reads a step.
template <typename Out>
std::uint64_t readTransition(Call& c, std::uint64_t transition, Out* out, std::uint16_t location);
std::uint64_t readTrigger(Call& c, std::uint64_t trigger, TransitionView* v, std::uint16_t location);
void fillTransitionAttr(const TransitionView& v, OutTransitionAttr* out);

// Whether a caller's text field holds its end (a zero byte) within width bytes.
bool terminated(const char* field, std::size_t width);

// The kinds of the alternation rule.
bool stepLike(std::uint16_t kind);
bool transitionLike(std::uint16_t kind);

}  // namespace talvex::sfc
