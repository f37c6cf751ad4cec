// What the server's SFC files share: the places of elements in the tree, the
// making of numbered steps and transitions, the texts and notices kept beside
// elements.
#pragma once

#include <cstdint>
#include <string>

#include "morrin/core/sfc_texts.h"

namespace talvex::morrin {

// The top-level sequence (a sequence whose LK_ELEMENT parent is an SFC body or
// SFC type) an element or sequence lies in. SRV_SFC_NOT_IN_TREE when it lies in
// none.
std::uint32_t topSequenceOf(std::uint16_t t, std::uint64_t element, std::uint64_t* top);
// A step (of a step kind) or a transition after follow in a sequence, linked
// under its top-level sequence over LK_SEQ_STEP or LK_SEQ_TRANSITION and
// numbered there.
std::uint32_t makeStep(std::uint16_t t, std::uint64_t sequence, std::uint64_t follow, std::uint8_t stepKind,
                       std::uint64_t* step);
std::uint32_t makeTransition(std::uint16_t t, std::uint64_t sequence, std::uint64_t follow,
                             std::uint64_t* transition);
// Step-like elements (step, loop, simultaneous branch, jump) and
// transition-like ones (transition, selective branch).
bool stepLike(std::uint16_t kind);
bool transitionLike(std::uint16_t kind);
// Copies the logic below source (actions, conditions and everything under
// them, with the connections feeding the operands) under destination.
std::uint32_t sfcLogicCopy(std::uint16_t t, std::uint64_t source, std::uint64_t destination);
// Deletes the texts and notices kept beside an element.
std::uint32_t deleteSfcTexts(std::uint16_t t, std::uint64_t element);
// The simulation mapping of a step, sequence or SFC body: each notice stored
// (mode 3) is kept beside the object in order; mode 1 reads the newest into
// previous (zeros when none), mode 2 removes them all.
std::uint32_t sfcSimMapping(std::uint16_t t, std::uint64_t object, std::int32_t mode, const void* request,
                            void* previous);
// The notices kept beside an object, one line each: "<first code> <second code>\n".
std::string sfcSimMappingLog(std::uint16_t t, std::uint64_t object);
// The variable text of a step: at most count bytes into text (not ended), and
// its replacement (length bytes; 0 removes it), the length kept in the record.
std::uint32_t stepVarTextGet(std::uint16_t t, std::uint64_t step, std::uint32_t count, char* text);
std::uint32_t stepVarTextSet(std::uint16_t t, std::uint64_t step, std::uint32_t length, const char* text);

// Deletes a logic element with everything below it, the subroutines its
// operands call included (srv_LEleDeepDelete without the checks).
std::uint32_t deleteLogicElement(std::uint16_t t, std::uint64_t element);
// The value text of a constant operand and the OS comment of a comparison:
// core/sfc_texts.h.

// The variable an operand text names from an SFC chart body (an element of
// it): srv_VarPath2ObjectId's rule (sfc_write.h). RES_NOT_FOUND when none;
// creation and record (may be null) then tell a global variable that may be
// made for the text.
std::uint32_t sfcVarResolve(std::uint16_t t, std::uint64_t body, const std::string& text, std::uint64_t* object,
                            std::uint64_t* creation, void* record);

// The chart a chart path names from an object's point of view: a path from
// the object's CPU down ("C1\C2", the form the SFC operand readers show), or
// one that begins with a CPU of the object's project ("CPU1\C1\C2").
// RES_NOT_FOUND when neither names a chart.
std::uint32_t sfcChartAtPath(std::uint16_t t, std::uint64_t from, const std::string& path, std::uint64_t* chart);


}  // namespace talvex::morrin
