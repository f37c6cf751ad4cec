// Moving chart objects between Jix charts, and the chart walk of a CPU.
//
// Text blocks (OK_TEXT_BLOCK) are owned by the Jix body they lie in and are its
// children over LK_TEXT_BLOCK.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The CPU an object belongs to (srv_RelatedCpuIdGet) and that CPU's family.
uint64_t srv_RelatedCpuIdAndCpuFamilyGet(uint16_t t, uint64_t object, uint64_t* cpu, int32_t* family);

// Walks the charts of a CPU (every chart, nested ones included, in the order
// of the CPU's chart keys, KK_CHART): MODE_FIRST starts, MODE_NEXT goes on
// from the chart in cursor (SRV_CHARTS_CURSOR bytes of the caller). Answers 0
// with a chart, RES_NO_CHART (34) when there is no (further) chart. The start
// may also be a project (the charts of its CPUs, CPU by CPU), a hierarchy
// folder or a chart (the charts below it, in the same order); such a walk
// needs SRV_CHARTS_CURSOR_WIDE bytes of cursor. Another start: RES_NOT_CPU.
// flags: as the callers pass them (0).
#define SRV_CHARTS_CURSOR 80
#define SRV_CHARTS_CURSOR_WIDE 112
uint64_t srv_ChartsGet(uint16_t t, int32_t mode, uint64_t cpu, void* cursor, uint64_t* chart, int32_t flags);

// Moves a block or a nested chart (its chart, or its body) out of its Jix body
// into another Jix chart of the same CPU (target: the chart or its body),
// keeping its chart number, position and connections; the placement counts of
// both bodies follow it. RES_INVALID_VALUE for a nested chart moved into
// itself or below itself; RES_WRONG_CONTAINER for a target of another CPU or
// not a Jix chart; RES_NOT_BLOCK for an object that is neither. flags: as the
// callers pass them (0).
uint64_t srv_BlockMove(uint16_t t, uint64_t object, uint64_t target, int32_t flags);
// Moves a text block into another Jix body of the same CPU.
uint64_t srv_TextBlockMove(uint16_t t, uint64_t textBlock, uint64_t body);

#ifdef __cplusplus
}
#endif
