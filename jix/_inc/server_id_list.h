// The library's id list that the server reads and appends to: a DlVector of
// ids laid out as the server's SrvIdVector1.
#pragma once

#include <cstddef>
#include <cstdint>

#include <morrin/blocks/blocks.h>

#include "DlVector.h"

using ServerIdList = DlVector<std::uint64_t, 1, gl_alloc>;
static_assert(offsetof(ServerIdList, data) == offsetof(SrvIdVector1, data) &&
                  offsetof(ServerIdList, capacity) == offsetof(SrvIdVector1, capacity) &&
                  offsetof(ServerIdList, count) == offsetof(SrvIdVector1, count) &&
                  offsetof(ServerIdList, inlineRoom) == offsetof(SrvIdVector1, inlineRoom) &&
                  sizeof(ServerIdList) == sizeof(SrvIdVector1),
              "the server reads and appends to the library's id lists");
