// The checks of the server's object model (platform/quassel/model_checks.h)
// over a store, one part at a time: run by the open of a project folder over
// the rows it loaded (or over each part as it is built), and by the tests'
// control over the current store.
#pragma once

#include <cstdint>

namespace talvex::quassel {
class KeyList;
class Store;
struct Object;
}

namespace talvex::quassel::model_checks {

// The check of one part of s against the model: 0 when it fits (or no model
// was handed over), else TMS_DB_DAMAGED. A store that builds its parts when
// they are first read checks each as it builds it; the checks read other
// objects and lists of s only through its reads of one object or one list,
// and there build no key list, nor a page for a key list's check: what needs
// a part not built yet waits for it (Store::PartWait).
// One object (a deleted one fits): its parents over the link kinds the model
// rules, the lists it must hang in, and per key rule the one entry of the
// rule's list (up its owner chain) that names it by its record's text.
std::uint32_t objectPartCheck(const Store& s, const Object& o);
// One key list: each entry of a kind the model rules names a live object of
// its kind by its record's text, under the owner its rule gives.
std::uint32_t keyListPartCheck(const Store& s, const KeyList& l);

// The part checks over every object and every key list of s: 0 when all
// fit, else TMS_DB_DAMAGED.
std::uint32_t loadedRowsCheck(const Store& s);

}  // namespace talvex::quassel::model_checks

extern "C" {
// Test control: what of the current store does not fit the model, one line
// per fault (the first 20); empty when all of it fits. The text stays valid
// until the next call.
const char* quassel_ctl_ModelFaults(void);
}
