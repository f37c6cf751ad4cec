// The behaviour of OBs in inter-controller communication, kept with each OB.
#include "morrin/runtime/ik_behaviour.h"
#include "morrin/runtime/mapping.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_IK_BEHAVIOUR_GET = 0xED000 };

// The stored behaviour of an OB.
std::uint32_t behaviourOf(std::uint16_t t, std::uint64_t ob, SrvY5ObIkBehaviour* out) {
  // The stored bytes are the OB number at 0, the sample time at 2, and from 4 seven 32-bit values:
  // listed, sending, receiving, commOb and three reserved ones. The 28-byte copy starts at listed
  // and fills the fields after it too, so their order must match the stored one.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r)) return e;
  const std::uint8_t* b = rec::y5_ob::ikBehaviour.get(r);
  std::memcpy(&out->obNumber, b, 2);
  std::memcpy(&out->sampleTime, b + 2, 2);
  std::memcpy(&out->listed, b + 4, 28);
  return 0;
}

// The OB a task is mapped onto (0: none).
std::uint32_t obOfTask(std::uint16_t t, std::uint64_t task, std::uint64_t* ob) {
  *ob = 0;
  // The mapping result is read as raw bytes, with the id of the mapped object at offset 8. A task
  // mapped onto something other than an OB counts as not mapped: ob stays 0 and the answer is
  // still 0.
  alignas(8) std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint32_t e = eid(srv_MappingResultsGet(t, task, m, 0))) return e;
  std::uint64_t mapped = 0;
  std::memcpy(&mapped, m + 8, 8);
  if (mapped && kindOf(mapped) == OK_Y5_OB) *ob = mapped;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_Y5ObIKBehaviorGet(uint16_t t, uint64_t resource, uint16_t* obNumber, uint16_t* sampleTime,
                               uint32_t* listed, uint32_t* sending, uint32_t* receiving, uint32_t* commOb,
                               uint32_t* reserved1, uint32_t* reserved2, uint32_t* reserved3) {
  MORRIN_INJECT("srv_Y5ObIKBehaviorGet", F_IK_BEHAVIOUR_GET);
  if (!obNumber || !sampleTime || !listed || !sending || !receiving || !commOb || !reserved1 || !reserved2 ||
      !reserved3)
    return answer(TMS_BAD_ARGUMENT, F_IK_BEHAVIOUR_GET);
  // Starts zeroed and stays so for a block that no task owns or whose task has no OB; such a block
  // is answered with zeros and success.
  SrvY5ObIkBehaviour b{};
  const std::uint16_t kind = kindOf(resource);
  if (kind == OK_Y5_OB) {
    if (std::uint32_t e = behaviourOf(t, resource, &b)) return answer(e, F_IK_BEHAVIOUR_GET, 2);
  } else if (kind == OK_Y5_FC || kind == OK_Y5_FB || kind == OK_Y5_SFC || kind == OK_Y5_SFB) {
    // A block has no behaviour of its own: the way leads from the block to its owning task, and
    // from there to the OB the task is mapped onto.
    std::uint64_t config = 0;
    if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, resource, &config)) return answer(e, F_IK_BEHAVIOUR_GET, 3);
    if (config && kindOf(config) == OK_AS_TASK) {
      std::uint64_t ob = 0;
      if (std::uint32_t e = obOfTask(t, config, &ob)) return answer(e, F_IK_BEHAVIOUR_GET, 4);
      if (ob)
        if (std::uint32_t e = behaviourOf(t, ob, &b)) return answer(e, F_IK_BEHAVIOUR_GET, 5);
    }
  } else {
    return answer(RES_WRONG_KIND, F_IK_BEHAVIOUR_GET, 6);
  }
  *obNumber = b.obNumber;
  *sampleTime = b.sampleTime;
  *listed = b.listed;
  *sending = b.sending;
  *receiving = b.receiving;
  *commOb = b.commOb;
  *reserved1 = b.reserved[0];
  *reserved2 = b.reserved[1];
  *reserved3 = b.reserved[2];
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
