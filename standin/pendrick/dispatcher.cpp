// The event dispatcher: a registry of listeners per CPU and hook name.
#include <pendrick.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "control.h"

namespace {

// Longest part of a hook name that counts: names that share their first 64 characters share one
// entry. strnlen also reads no further than this.
constexpr std::size_t kHookNameMax = 64;

struct Listener {
  // Null marks a scripted entry: dispatch then answers with the answer and access below instead of
  // calling out.
  PendrickListener callback = nullptr;
  void* user = nullptr;
  int answer = 0;
  std::int32_t access = 0;
  // Kept in the entry itself, so it goes when the entry is replaced or erased.
  int calls = 0;
};

using Key = std::pair<std::uint64_t, std::string>;
std::map<Key, Listener>& listeners() {
  // Made on first use, so a call during another file's static initialization finds the map ready.
  static std::map<Key, Listener> m;
  return m;
}

std::string hookName(const char* hook) { return hook ? std::string(hook, strnlen(hook, kHookNameMax)) : std::string(); }

// The pointer leads into the map's node: it survives changes to other entries but not the erasing
// of its own.
Listener* find(std::uint64_t cpu, const char* hook) {
  if (!hook) return nullptr;
  auto it = listeners().find({cpu, hookName(hook)});
  return it == listeners().end() ? nullptr : &it->second;
}

// Hands one hook call to its listener; 0 when none is registered.
int dispatch(const char* hook, std::intptr_t window, std::uint64_t cpu, std::initializer_list<std::uint64_t> objects,
             std::uint16_t t, std::int32_t* access = nullptr) {
  // Without an entry nothing is counted and *access keeps the caller's value.
  Listener* l = find(cpu, hook);
  if (!l) return 0;
  // Counted before the callback runs, so a callback that asks pendrick_ctl_Calls for its own hook
  // finds the current call included.
  ++l->calls;
  // The event lives on the stack: a listener must copy what it wants to keep after it returns.
  PendrickEvent e{hook, window, cpu, {0, 0, 0}, 0, t, access};
  // Fills the slots in order, at most three; with {target, object} objectCount ends at 2 and the
  // third slot stays 0.
  for (std::uint64_t o : objects)
    if (e.objectCount < 3) e.objects[e.objectCount++] = o;
  // The entry is not touched once the callback has returned, so a callback may unregister or
  // replace itself. Setting the access flag is left to the callback; the scripted value below is
  // not applied.
  if (l->callback) return l->callback(&e, l->user);
  if (access) *access = l->access;
  return l->answer;
}

}  // namespace

extern "C" {

void pendrick_ctl_Register(std::uint64_t cpu, const char* hook, PendrickListener listener, void* user) {
  // A null listener is ignored and does not remove the entry there; pendrick_ctl_Unregister does
  // that.
  if (!hook || !listener) return;
  Listener l;
  l.callback = listener;
  l.user = user;
  // Overwrites the whole entry, so the call count starts again at 0 and no scripted answer is left
  // over.
  listeners()[{cpu, hookName(hook)}] = l;
}

void pendrick_ctl_Script(std::uint64_t cpu, const char* hook, int answer, std::int32_t access) {
  if (!hook) return;
  // callback stays null, which is what makes dispatch take the scripted answer.
  Listener l;
  l.answer = answer;
  l.access = access;
  listeners()[{cpu, hookName(hook)}] = l;
}

void pendrick_ctl_Unregister(std::uint64_t cpu, const char* hook) {
  if (hook) listeners().erase({cpu, hookName(hook)});
}

// The counts sit in the entries, so clearing the map clears them too.
void pendrick_ctl_Reset(void) { listeners().clear(); }

int pendrick_ctl_Calls(std::uint64_t cpu, const char* hook) {
  Listener* l = find(cpu, hook);
  return l ? l->calls : 0;
}

// Looks the entry up without going through dispatch, so asking does not raise the call count.
int IsSupported(uint64_t cpu, const char* hook) { return find(cpu, hook) != nullptr; }

int OES_AccessEnabled(intptr_t window, uint64_t cpu, int32_t* access, uint16_t t) {
  // Stands in when the caller passes no flag, so that a listener of this hook gets a non-null
  // access to write to; the value is then dropped.
  std::int32_t local = 0;
  return dispatch("OES_AccessEnabled", window, cpu, {}, t, access ? access : &local);
}
int OES_ObjectCreate(intptr_t window, uint64_t cpu, uint64_t parent, uint64_t object, uint16_t t) {
  return dispatch("OES_ObjectCreate", window, cpu, {parent, object}, t);
}
int OES_ObjectDelete(intptr_t window, uint64_t cpu, uint64_t object, uint16_t t) {
  return dispatch("OES_ObjectDelete", window, cpu, {object}, t);
}
int OES_ObjectCopyPre(intptr_t window, uint64_t cpu, uint64_t target, uint64_t object, uint16_t t) {
  return dispatch("OES_ObjectCopyPre", window, cpu, {target, object}, t);
}
int OES_ObjectCopyPost(intptr_t window, uint64_t cpu, uint64_t source, uint64_t object, uint64_t copy, uint16_t t) {
  return dispatch("OES_ObjectCopyPost", window, cpu, {source, object, copy}, t);
}
int OES_ObjectMovePre(intptr_t window, uint64_t cpu, uint64_t target, uint64_t object, uint16_t t) {
  return dispatch("OES_ObjectMovePre", window, cpu, {target, object}, t);
}
int OES_ObjectMovePost(intptr_t window, uint64_t cpu, uint64_t source, uint64_t object, uint64_t moved, uint16_t t) {
  return dispatch("OES_ObjectMovePost", window, cpu, {source, object, moved}, t);
}
int OES_ObjectReplacePre(intptr_t window, uint64_t cpu, uint64_t chart, uint64_t replacement, uint16_t t) {
  return dispatch("OES_ObjectReplacePre", window, cpu, {chart, replacement}, t);
}
int OES_ObjectReplacePost(intptr_t window, uint64_t cpu, uint64_t replacement, uint16_t t) {
  return dispatch("OES_ObjectReplacePost", window, cpu, {replacement}, t);
}
int OES_RErav_DoCheckFAccessRight(intptr_t window, uint64_t cpu, uint16_t t) {
  return dispatch("OES_RErav_DoCheckFAccessRight", window, cpu, {}, t);
}
// This hook carries neither a window nor a t, so its listener sees 0 for both.
int AutoGroupsSuppressed(uint64_t cpu) { return dispatch("AutoGroupsSuppressed", 0, cpu, {}, 0); }

}  // extern "C"
