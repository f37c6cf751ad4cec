// The checks of the server's object model (platform/quassel/model_checks.h)
// over a store: run by the open of a project folder over the rows it loaded,
// and by the tests' control over the current store.
#pragma once

#include <cstdint>

namespace talvex::quassel {
class Store;
}

namespace talvex::quassel::model_checks {

// 0 when every object, link and key entry of s fits the model (or no model
// was handed over), else TMS_DB_DAMAGED.
std::uint32_t loadedRowsCheck(const Store& s);

}  // namespace talvex::quassel::model_checks

extern "C" {
// Test control: what of the current store does not fit the model, one line
// per fault (the first 20); empty when all of it fits. The text stays valid
// until the next call.
const char* quassel_ctl_ModelFaults(void);
}
