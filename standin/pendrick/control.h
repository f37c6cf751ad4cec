// Test control of the event dispatcher: listeners registered per CPU and hook.
//
// A listener is a callback or a scripted answer. Every hook call reaches the
// listener registered for its CPU and hook name as one PendrickEvent; with no
// listener IsSupported answers 0 and a hook answers 0 (the change goes on).
#pragma once

#include <cstdint>

extern "C" {

// One hook call as a listener sees it. objects holds the hook's object
// arguments in their order (parent and object for OES_ObjectCreate; target and
// object for the Pre hooks; source, object and copy or moved object for the
// Post hooks; the object for OES_ObjectDelete; chart and replacement for
// OES_ObjectReplacePre; the replacement for OES_ObjectReplacePost), the rest 0.
struct PendrickEvent {
  const char* hook;
  std::intptr_t window;
  std::uint64_t cpu;
  std::uint64_t objects[3];
  int objectCount;
  std::uint16_t t;
  std::int32_t* access;  // OES_AccessEnabled only, else null
};
typedef int (*PendrickListener)(const PendrickEvent* event, void* user);

// Registers a listener for a CPU and hook name, replacing one registered before.
void pendrick_ctl_Register(std::uint64_t cpu, const char* hook, PendrickListener listener, void* user);
// Registers a scripted answer: the hook answers `answer`; OES_AccessEnabled also
// sets its access flag to `access`.
void pendrick_ctl_Script(std::uint64_t cpu, const char* hook, int answer, std::int32_t access);
void pendrick_ctl_Unregister(std::uint64_t cpu, const char* hook);
// Removes every listener and clears the call counts.
void pendrick_ctl_Reset(void);
// Calls of a hook for a CPU that reached a listener since the last reset.
int pendrick_ctl_Calls(std::uint64_t cpu, const char* hook);
}
