// Block-type families: creation, and a block type's place under its family.
#include "quassel.h"
#include "morrin/blocks/families.h"

#include <cctype>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block_type.h"
#include "records/family.h"

namespace talvex::morrin {
namespace {

// Creates block-type families in a program and puts block types into them or takes them out.
// Membership is the LK_TYPE_MEMBER link: a new family is linked under its program, a block type
// under its family. Both calls check their arguments first, then make their changes inside a
// Nested that takes effect through commit, so every early return after its start leaves it
// uncommitted.
enum : std::int32_t { F_FAMILY_CREATE = 0xE2800, F_TYPE_FAMILY_SET };

namespace fa = rec::family;

// Takes a program as it is and follows a CPU's replication link to its program. A failed link read
// gives 0 just like a wrong kind, so the caller reports RES_NOT_CPU for both.
std::uint64_t familiesProgramOf(std::uint16_t t, std::uint64_t cpuOrProgram) {
  if (kindOf(cpuOrProgram) == OK_PROGRAM) return cpuOrProgram;
  if (kindOf(cpuOrProgram) != OK_CPU) return 0;
  std::uint64_t program = 0;
  if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, cpuOrProgram, &program))) return 0;
  return program;
}

// Letters, digits and underscores in any position: "1_A" passes, "A-1" fails at the hyphen, and an
// empty name fails at once.
bool identifier(const std::string& name) {
  if (name.empty()) return false;
  // The unsigned char matters: std::isalnum is undefined for negative values, which a plain char
  // above 0x7F can give.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_')) return false;
  return true;
}

}  // namespace

extern "C" {

uint64_t srv_FamilyCreate(uint16_t t, uint64_t cpu, const void* record, uint64_t* family) {
  MORRIN_INJECT("srv_FamilyCreate", F_FAMILY_CREATE);
  if (!record || !family) return answer(TMS_BAD_ARGUMENT, F_FAMILY_CREATE);
  std::uint64_t program = familiesProgramOf(t, cpu);
  if (!program) return answer(RES_NOT_CPU, F_FAMILY_CREATE);
  const char* in = static_cast<const char*>(record);
  // The record's text fields may fill their whole width without a closing zero, so the length
  // search stops at the width.
  std::string name(in + SRV_FAMILY_RECORD_NAME, strnlen(in + SRV_FAMILY_RECORD_NAME, fa::name.width));
  std::string comment(in + SRV_FAMILY_RECORD_COMMENT, strnlen(in + SRV_FAMILY_RECORD_COMMENT, fa::comment.width));
  if (!identifier(name)) return answer(SRV_NAME_REFUSED, F_FAMILY_CREATE);
  // The program's members can be of other kinds too; a name is taken only when another family
  // bears it.
  for (std::uint64_t member : childrenOf(t, LK_TYPE_MEMBER, program)) {
    const void* r = nullptr;
    if (kindOf(member) == OK_FAMILY && readRec(t, member, OK_FAMILY, fa::kSize, &r) == 0 &&
        fa::name.equals(r, name.c_str()))
      return answer(SRV_NAME_IN_USE, F_FAMILY_CREATE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_FAMILY_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_FAMILY, fa::kSize, program, &id)))
    return answer(e, F_FAMILY_CREATE);
  // Creation sets the owner only. This link makes the family a member of the program, which is
  // where the duplicate check above looks for names.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TYPE_MEMBER, id, 0, program, 0)))
    return answer(e, F_FAMILY_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_FAMILY, fa::kSize, &r)) return answer(e, F_FAMILY_CREATE);
  fa::name.set(r, name.c_str());
  fa::comment.set(r, comment.c_str());
  // The id is handed out after the commit, so on failure the caller's variable keeps its old
  // value.
  if (std::uint32_t e = n.commit()) return answer(e, F_FAMILY_CREATE);
  *family = id;
  return 0;
}

// A family of 0 takes the block type out of its present family and links it nowhere else.
uint64_t srv_BlockTypeFamilySet(uint16_t t, uint64_t blockType, uint64_t family) {
  MORRIN_INJECT("srv_BlockTypeFamilySet", F_TYPE_FAMILY_SET);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_TYPE_FAMILY_SET);
  if (family) {
    if (kindOf(family) != OK_FAMILY) return answer(RES_WRONG_KIND, F_TYPE_FAMILY_SET);
    std::uint64_t typeOwner = 0, familyOwner = 0;
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, blockType, &typeOwner))) return answer(e, F_TYPE_FAMILY_SET);
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, family, &familyOwner))) return answer(e, F_TYPE_FAMILY_SET);
    // Equal owners keep a block type from being linked under a family that belongs to another
    // program.
    if (typeOwner != familyOwner) return answer(RES_WRONG_CONTAINER, F_TYPE_FAMILY_SET);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TYPE_FAMILY_SET);
  // The old link goes before the new one is made, so a block type is never under two families; a
  // type without a family skips this step.
  if (parentOf(n.t(), LK_TYPE_MEMBER, blockType))
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, blockType, nullptr)))
      return answer(e, F_TYPE_FAMILY_SET);
  if (family)
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TYPE_MEMBER, blockType, 0, family, 0)))
      return answer(e, F_TYPE_FAMILY_SET);
  return answer(n.commit(), F_TYPE_FAMILY_SET);
}

}  // extern "C"

}  // namespace talvex::morrin
