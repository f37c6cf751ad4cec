// Shared by the readers of Y5 controller resources in gl and by the test
// module (tst): the controller family check, the server's resource record and
// the textual-reference source of a parameter.
#pragma once

#include <cstdint>
#include <cstring>

#include <morrin.h>
#include <talvex/gl_resources.h>

#include "gl_error.h"

namespace talvex::y5res {

// Fields of the server's resource record (srv_Y5ResourceGet).
struct ResourceRecord {
  std::uint8_t bytes[SRV_Y5_RESOURCE_SIZE] = {};

  template <typename T>
  T at(std::size_t offset) const {
    T v{};
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
  std::int32_t none() const { return at<std::int32_t>(0); }
  std::int32_t source() const { return at<std::int32_t>(264); }
  std::int32_t dataType() const { return at<std::int32_t>(268); }
  std::uint64_t operand() const { return at<std::uint64_t>(536); }
  // The object whose load state decides: source 1 +552, source 2 +544.
  std::uint64_t stateObject() const {
    return source() == 1 ? at<std::uint64_t>(552) : source() == 2 ? at<std::uint64_t>(544) : 0;
  }
};

// The Y5 families the resource readers serve.
inline bool isY5Family(std::int32_t family) { return family == 0 || family == 3; }

// The first textual-reference source of a parameter: the server's answer
// (0 or 162 with a source, 33 none, else a failure) and the source.
inline std::uint64_t textualSource(std::uint16_t t, std::uint64_t para, std::uint64_t* source) {
  alignas(8) std::uint8_t state[64] = {};
  std::int32_t type = 0, kind = 0;
  *source = 0;
  return srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_FilterTextualRefs, state, source, &type, &kind);
}

// Whether a textual-reference answer delivered a source.
inline bool delivered(std::uint64_t answer) { return isAnyOf(errorId(answer), {0, SRV_LAST_CONNECTION}); }

// A load state that counts as loaded.
inline bool loaded(std::int32_t state) { return state == 2 || state == 4; }

}  // namespace talvex::y5res

namespace talvex {

// The workers of the two mapping readers: they run in the caller's
// transaction, record their result under the reader's function id and
// answer 0 or the failure's word (the record then cleared).
std::uint64_t gl_PrivY5MappingObjectsOfConfigObjectGet(std::uint16_t t, std::uint64_t object, OutY5MappingObject* out);
std::uint64_t gl_PrivY5MappingObjectsOfConfigObjectGetV6_0(std::uint16_t t, std::uint64_t object,
                                                           OutY5MappingObjectV6_0* out);

}  // namespace talvex
