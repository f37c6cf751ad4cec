// What the em_ functions share: function ids, the block type behind a block,
// the value-state mapping and the control-strategy mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <talvex/em.h>
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/control/em.h>
#include <quassel.h>

#include "gl_error.h"
#include "text_copy.h"

namespace talvex::em {

constexpr std::int32_t fid(std::int32_t number) { return functionId(MOD_EM, number); }

// The block type of a block (its stored record); answers the read's word.
std::uint64_t blockTypeOfBlock(std::uint16_t t, std::uint64_t block, std::uint64_t* blockType);

// A value state as the readers report it: the server's 2 stays 2 only for a
// block container; anything other than 0, 1 and 2 reads 0.
inline std::int32_t readerState(std::int32_t server, bool blockContainer) {
  if (server == 2) return blockContainer ? 2 : 1;
  return server == 1 ? 1 : 0;
}

// The control-strategy mask of a values record: 0 when none is present, else
// its notation-6 text converted (the conversion's word on failure).
std::uint64_t maskOfValues(std::uint16_t t, const void* values, std::uint32_t* mask);
// The text of a mask in a values record (present flag set).
std::uint64_t maskIntoValues(std::uint16_t t, std::uint32_t mask, void* values);

// The mask of the n lowest bits (all 32 from 32 on; 0 for n <= 0).
inline std::uint32_t lowBits(std::int32_t n) {
  if (n <= 0) return 0;
  if (n >= 32) return 0xFFFFFFFFu;
  return (1u << n) - 1;
}
// The bit of the control strategy at a position (1..32; any other: none).
inline std::uint32_t positionBit(std::int32_t position) {
  return position >= 1 && position <= 32 ? 1u << (position - 1) : 0;
}

// The older record generations widened to the newest: fields an older record
// lacks stay zero (not given). The setpoint fields common to every generation
// are copied by one template.
template <class Older>
void setpointCommonCopy(EmSetpointRecordV6_2& r, const Older& record) {
  std::memcpy(r.comment, record.comment, sizeof r.comment);
  r.commentGiven = record.commentGiven;
  r.dataType = record.dataType;
  r.dataTypeGiven = record.dataTypeGiven;
  std::memcpy(r.text24, record.text24, sizeof r.text24);
  r.text24Given = record.text24Given;
  for (int i = 0; i < 6; ++i) r.values[i] = record.values[i];
  r.numberA = record.numberA;
  r.numberAGiven = record.numberAGiven;
  r.numberB = record.numberB;
  r.numberBGiven = record.numberBGiven;
  std::memcpy(r.shortText, record.shortText, sizeof r.shortText);
  std::memcpy(r.enumName, record.enumName, sizeof r.enumName);
  r.stringNumber = record.stringNumber;
  r.stringNumberGiven = record.stringNumberGiven;
  r.realNumber = record.realNumber;
  r.realNumberGiven = record.realNumberGiven;
  r.flagA = record.flagA;
  r.flagAGiven = record.flagAGiven;
  r.flagB = record.flagB;
  r.flagBGiven = record.flagBGiven;
}

inline EmSetpointRecordV6_2 setpointV6_2(const EmSetpointRecordV6_1& record) {
  EmSetpointRecordV6_2 r;
  std::memset(&r, 0, sizeof r);
  setpointCommonCopy(r, record);
  r.shortTextRequest = record.shortTextRequest;
  r.enumNameRequest = record.enumNameRequest;
  std::memcpy(r.boolText1, record.boolText1, sizeof r.boolText1);
  r.boolText1Request = record.boolText1Request;
  std::memcpy(r.boolText2, record.boolText2, sizeof r.boolText2);
  r.boolText2Request = record.boolText2Request;
  return r;
}

// The oldest setpoint record says "given" where the newer ones make a request.
inline EmSetpointRecordV6_2 setpointV6_2(const EmSetpointRecord& record) {
  EmSetpointRecordV6_2 r;
  std::memset(&r, 0, sizeof r);
  setpointCommonCopy(r, record);
  r.shortTextRequest = record.shortTextGiven ? 1 : 0;
  r.enumNameRequest = record.enumNameGiven ? 1 : 0;
  return r;
}

inline EmControlStrategyRecordV6_2 controlStrategyV6_2(const EmControlStrategyRecord& record) {
  EmControlStrategyRecordV6_2 r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.comment, record.comment, sizeof r.comment);
  r.commentGiven = record.commentGiven;
  return r;
}

inline EmParameterRecordV6_2 parameterV6_2(const EmParameterRecordV6_1& record) {
  EmParameterRecordV6_2 r;
  std::memset(&r, 0, sizeof r);
  r.kind = record.kind;
  std::memcpy(r.comment, record.comment, sizeof r.comment);
  r.commentGiven = record.commentGiven;
  r.dataType = record.dataType;
  r.dataTypeGiven = record.dataTypeGiven;
  std::memcpy(r.text24, record.text24, sizeof r.text24);
  r.text24Given = record.text24Given;
  std::memcpy(r.value, record.value, sizeof r.value);
  r.valueGiven = record.valueGiven;
  std::memcpy(r.shortText, record.shortText, sizeof r.shortText);
  r.shortTextRequest = record.shortTextRequest;
  std::memcpy(r.enumName, record.enumName, sizeof r.enumName);
  r.enumNameRequest = record.enumNameRequest;
  r.stringNumber = record.stringNumber;
  r.stringNumberGiven = record.stringNumberGiven;
  r.realNumber = record.realNumber;
  r.realNumberGiven = record.realNumberGiven;
  return r;
}

// The entry text of a BOOL setpoint or EM parameter, set by the insert, the
// update and the enumeration writers (em_insert.cpp).
std::uint64_t enumEntrySet(std::int32_t number, std::int32_t check, TvObjectId paraType, const EmEnumText& text,
                           std::int32_t index, TvTransaction t);

}  // namespace talvex::em
