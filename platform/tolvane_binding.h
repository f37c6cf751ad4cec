// The run-time binding of the controller access library (tolvane.h): the
// module is loaded by absolute path from the installation's library folder on
// the first call of any wrapper and never released, each function is bound
// by name into a slot of its own on first use, and a missing module or
// function is reported by an installation message and an error line on the
// "DAU" channel. Internal to the library: nothing here is exported.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex {

// The module's file name (read at each load attempt) and the wrappers'
// version, which the messages and the "DAU" channel show.
extern const char* g_wrapDllName;
extern const char* const kWrapperVersion;

// One function slot per wrapped function, named as the function: null until
// bound, never reset.
namespace wrapslot {
#define TV_FN(result, name, params, args, traced) extern void* name;
#include <tolvane_functions.def>
#undef TV_FN
}  // namespace wrapslot

// The slots with the names they are bound by.
struct WrapSlot {
  const char* name;
  void** slot;
};
// The slots of all wrapped functions, in the order of the function table.
const WrapSlot* WrapSlots(std::size_t* count);

// Binds a slot: 0 bound, 1 the module could not be loaded, 2 the module has
// no such function. With report set a failure writes its error line on "DAU"
// and shows the installation message. A bound slot is never looked up again;
// a missing module or function is tried again on every call.
int WrapFunctionBind(void** slot, const char* name, bool report);
// For wrappers with a result word: true when the function may be called;
// otherwise false with the failure word (code WRAP_NOT_AVAIL, class 30 for a
// missing module, 20 for a missing function) in word.
bool WrapBindForResult(void** slot, const char* name, std::uint32_t* word);
// For wrappers with a 16-bit result: true when bound (code 0), else false with
// code WRAP_NOT_AVAIL.
bool WrapBindForShort(void** slot, const char* name, std::uint16_t* code);
// For wrappers with a byte result: true when bound (value 1), else false with
// value 0.
bool WrapBindForByte(void** slot, const char* name, std::uint8_t* value);

// A result word: the code in bits 0-12, the class (at most 127) in bits 13-19,
// the low 12 bits of the facility in bits 20-31. The code 0x1C00 keeps the
// previous word.
std::uint32_t WrapResultMake(std::uint16_t code, std::uint16_t cls, std::uint16_t facility, std::uint32_t previous);

// The installation messages: 0 the module cannot be loaded, 1 a function is
// not available, 2 the caption.
constexpr std::int32_t kWrapMessageNoModule = 0;
constexpr std::int32_t kWrapMessageNoFunction = 1;
constexpr std::int32_t kWrapMessageCaption = 2;
// Shows a message with its argument texts (without owner window, OK button and
// stop icon); returns the message box's answer.
std::int32_t WrapMessageBox(std::int32_t id, const char* const* args, std::int32_t count);
// The text of a message in the current language (the per-machine setting
// "Current": "GERMAN", "FRENCH", "SPANISH", "ITALIAN", anything else English),
// copied when it fits with its terminator.
bool WrapMessageTextGet(std::int32_t id, char* buffer, std::size_t size);
// Copies text into buffer with each placeholder "%s" followed by a digit i
// replaced by args[i] ("???" when i is not below count or args[i] is null);
// false when the result and its terminator do not fit (the buffer then holds
// what fitted, terminated).
bool WrapMessageFormat(const char* text, char* buffer, std::size_t size, const char* const* args,
                       std::int32_t count);
// Reads a text setting into buffer; the default when it is missing, not a
// text or does not fit with a spare byte. Always answers 0.
std::int32_t RegistryStringRead(const char* valueName, const char* defaultText, std::int32_t scope,
                                const char* keyPath, char* buffer, std::size_t size);

}  // namespace talvex

// Whether the module offers a function (supported 1, else 0), without
// reporting a missing function; a missing module shows message 0. The word is
// class 30 with facility 0x804 on success, code WRAP_NOT_AVAIL when the module
// is missing.
extern "C" std::uint32_t y5off_isSupported(const char* name, std::int32_t* supported);
