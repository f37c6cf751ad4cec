/* gen_: the SFC objects of a Y5 program that a difference generation must
   generate anew, one per call: the SFC charts and SFC types with an altered
   block, the altered sequences of a chart or SFC-type instance, the instances
   of an SFC type whose sequence DBs changed and the numbers of their altered
   instance DBs. MODE_FIRST collects from the difference compiler's altered
   blocks of the transaction and delivers the first object; every further call
   delivers the next one in ascending object id. After the end code or a
   failure the iteration is over; a call other than MODE_FIRST then answers
   RES_INVALID_VALUE. The instance and instance-DB iterators share one
   iteration: a MODE_FIRST of either ends the other's. Plain C. */
#pragma once

#include <stdint.h>

#include "export.h"
#include "gen_sfc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* SFC charts of the CPU with an altered sequence DB or further block: RES_OK
   with the chart's record (as gen_Y5SfcsGet fills it) and three flags, 1 when
   the chart's block of that kind is altered; RES_NO_SFC at the end. The
   further blocks of the charts collected get the load state 3. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceSfcCodeGenerator(int32_t mode, uint64_t cpu, OutY5Sfc* sfc,
                                                                      int32_t* flag24, int32_t* flag25,
                                                                      int32_t* flagSequenceDb, uint16_t t);
/* Sequences with an altered sequence DB of an SFC chart or SFC-type instance
   block: RES_OK with the sequence's record; RES_NO_SEQUENCE at the end. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceSequenceCodeGenerator(int32_t mode, uint64_t owner,
                                                                           OutY5Sequence* sequence, uint16_t t);
/* SFC types of the CPU with an altered block: RES_OK with the type's record
   (as gen_Y5SfcTypesGet fills it) and four flags (its FB, its two further
   blocks, an altered sequence DB of one of its instances); RES_NO_SFC_TYPE at
   the end. The further blocks of the types collected get the load state 3. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceSfcTypeCodeGenerator(int32_t mode, uint64_t cpu,
                                                                          OutY5SfcType* type, int32_t* flag11,
                                                                          int32_t* flag24, int32_t* flag25,
                                                                          int32_t* flagInstance, uint16_t t);
/* Instances of an SFC type with an altered sequence DB: RES_OK with the
   instance's record; RES_NO_BLOCK at the end. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceSfcTypeInstanceCodeGenerator(int32_t mode, uint64_t sfcType,
                                                                                  OutY5SfcTypeInstance* instance,
                                                                                  uint16_t t);
/* The altered instance DBs of the instances of an SFC type: RES_OK with the
   DB's number (written only with an item); RES_NO_BLOCK at the end. */
TALVEX_EXTERN_C TALVEX_API uint64_t gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(int32_t mode, uint64_t sfcType,
                                                                                     uint16_t* dbNumber, uint16_t t);

#ifdef __cplusplus
}
#endif
