// Small objects reached by id from mapping and resource records; each is read for one
// or two fields and has no fixed kind.
#pragma once

#include "record_access.h"

// The element object named by a form-2 resource; read without a kind check.
namespace talvex::rec::form2_element {

// kind not fixed

inline constexpr Id dbId{112};  // a Y5 DB (y5_db.h), read without a kind check

inline constexpr std::size_t kSize = roundSize(120);  // largest offset + width in use
static_assert(dbId.end() <= kSize);

}  // namespace talvex::rec::form2_element

// The mapped object of a task or runtime group.
namespace talvex::rec::task_group_mapped {

// kind not fixed

inline constexpr U8 selector1{67};  // selects the resource descriptor
inline constexpr U8 selector2{68};

inline constexpr std::size_t kSize = roundSize(69);  // largest offset + width in use
static_assert(selector2.end() <= kSize);

}  // namespace talvex::rec::task_group_mapped

// The mapped object of a run-sequence element.
namespace talvex::rec::run_seq_elem_mapped {

// kind not fixed

inline constexpr Id lastTask{119};  // task the element was last loaded into

inline constexpr std::size_t kSize = roundSize(127);  // largest offset + width in use
static_assert(lastTask.end() <= kSize);

}  // namespace talvex::rec::run_seq_elem_mapped

// A network relation (a dependency on loading); any kind. The server makes
// its own relations as objects of kKind.
namespace talvex::rec::network_relation {

// The object kind of the server's network relations; value chosen by this library.
inline constexpr std::uint16_t kKind = 190;

inline constexpr Id first{8};    // the block that depends on the other
inline constexpr Id second{16};  // the block it depends on
inline constexpr U8 state{111};  // relation state

inline constexpr std::size_t kSize = roundSize(112);  // largest offset + width in use
static_assert(state.end() <= kSize);

}  // namespace talvex::rec::network_relation

// First child over LK_RESOURCE_OWNER of a block type's interface position.
namespace talvex::rec::interface_position {

// kind not fixed

inline constexpr U16 idbSize{117};  // instance DB size

inline constexpr std::size_t kSize = roundSize(119);  // largest offset + width in use
static_assert(idbSize.end() <= kSize);

}  // namespace talvex::rec::interface_position

// The owner over LK_RESOURCE_OWNER of a kind-56 object.
namespace talvex::rec::kind56_owner {

// kind not fixed

inline constexpr U8 counted{447};  // 1: the kind-56 object is counted

inline constexpr std::size_t kSize = roundSize(448);  // largest offset + width in use
static_assert(counted.end() <= kSize);

}  // namespace talvex::rec::kind56_owner
