// Steps the readers of block calls share: value texts in the generator's
// notation, names and comments into fixed fields, and the link walks of the
// per-call iterators.
#pragma once

#include <cstdint>

#include <talvex/gen.h>
#include <talvex/results.h>

#include <quassel.h>

#include "gl_error.h"

namespace talvex::gen {

// A link answer that delivers a child: 0, or 165 for the last one.
inline bool isChild(std::uint32_t e) { return e == TMS_LINK_CHILD || e == TMS_LINK_LAST; }

// The data type code as the records deliver it: STRING[254] (33) as 64.
inline std::int32_t deliveredType(std::uint16_t code) { return code == 33 ? 64 : code; }

// At most 24 characters of a name and the terminator into a 25-byte field.
void putName(char* field25, const char* name);

// The value text of owner in the generator's notation into out (256 bytes),
// from srv_ParaValueGet (paraValue) or srv_ValueGet. A value without a text in
// that notation is delivered empty. Failures at the reader's locations.
std::uint64_t valueText(Call& c, std::uint64_t owner, bool paraValue, char* out, std::uint16_t getAt,
                        std::uint16_t convertAt);

// io kind, data type and length of a parameter type (its stored record).
void putTypeFields(const void* type, OutY5Var* out);

// Name of a parameter (srv_ParaNameGet) or of any object (srv_ObjectNameGet)
// into a 25-byte field; the comment of a parameter or parameter type into an
// 81-byte field.
std::uint64_t paraName(Call& c, std::uint64_t para, char* field25, std::uint16_t at);
std::uint64_t objectName(Call& c, std::uint64_t object, char* field25, std::uint16_t at);
std::uint64_t comment(Call& c, std::uint64_t object, char* field81, std::uint16_t at);

// One step of a per-call walk over parent's children (filter may be null):
// the child into *child, *last when it was the last, *none (child 0) when the
// walk is at its end; a failed step at failAt.
std::uint64_t nextChild(Call& c, std::int32_t mode, std::uint16_t link, std::uint64_t parent, TmsFilter filter,
                        std::uint8_t* cursor, std::uint64_t* child, bool* last, bool* none, std::uint16_t failAt);

// How a reader copies the server's resource record into OutY5Resource: form
// 0 always (with the access kind), forms 1 and 2 where accepted. Form 1 asks
// srv_Y5DeltaModeSupported for the DB number with deltaObject (not supported:
// RES_INVALID_VALUE at deltaNoAt; a failure at deltaFailAt). Another form:
// RES_INVALID_VALUE at wrongFormAt, or, lenient, only head, form and data type.
struct ResourceCopy {
  bool form1 = false, form2 = false, lenient = false;
  std::int32_t accessKind = 0;
  std::uint64_t deltaObject = 0;
  std::uint16_t wrongFormAt = 0, deltaNoAt = 0, deltaFailAt = 0;
};
std::uint64_t copyResource(Call& c, const std::uint8_t* serverRecord, OutY5Resource* out, const ResourceCopy& how);

}  // namespace talvex::gen
