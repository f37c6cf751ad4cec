// The common fill of OutPara from the server's ParaAttributes, shared by the
// parameter readers.
#pragma once

#include <cstdint>

#include <talvex/jix.h>

namespace talvex::jix {

// What the readers know about the owner of the parameters they read: its
// library flag and assignment text.
struct Owner {
  std::int32_t library = 0;
  char assignment[23] = {};
};
// Sets up the owner: the library flag of libraryOf, the assignment text of a
// block (16 characters) or a Jix body (22); none for other owners.
std::uint64_t ownerSetUp(std::uint16_t t, std::uint64_t owner, std::uint64_t libraryOf, Owner* o);

struct FillOptions {
  bool attrWord31 = false;     // jix_ParaDataGet, jix_SubstructGet, jix_ParasGetAll
  bool substructure = false;   // jix_SubstructGet: suppression and SFC accesses of the structure
  std::uint64_t structure = 0;
  std::int32_t rootDirection = 0;  // replaces a class of 0
};
// Fills OutPara (cleared by the caller) for a parameter; loc gets the location
// of a failing call.
std::uint64_t fillPara(std::uint16_t t, std::uint64_t para, const FillOptions& opt, OutPara* out, std::uint16_t* loc);
// Sets out->assigned when the parameter takes part in a control-object
// assignment and the owner is a library object or has an assignment text.
std::uint64_t assignedFlag(std::uint16_t t, std::uint64_t para, const Owner& owner, OutPara* out);
// ORs the forcing attributes of a structured parameter's elements into the
// three fields; own gets RES_INVALID_VALUE for a link answer other than a
// child or the end.
std::uint64_t combineForcing(std::uint16_t t, std::uint64_t para, std::int32_t* enable, std::int32_t* active,
                             std::int32_t* online, std::uint32_t* own);

}  // namespace talvex::jix
