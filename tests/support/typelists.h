// Type-interface lists for the typ_ tests: a list of entries in one of the
// three layouts, linked in order, and the block type "PID" they describe.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

#include <talvex/talvex.h>

namespace tvtest {

// One list; entries live as long as the list and keep their addresses.
template <typename Entry>
class TypeList {
 public:
  Entry& add(std::int32_t kind, const char* name, std::int32_t dataType = 0) {
    entries_.emplace_back();
    Entry& e = entries_.back();
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.kind = kind;
    std::strncpy(e.name, name, 24);
    e.dataType = dataType;
    if (entries_.size() > 1) entries_[entries_.size() - 2].next = &e;
    return e;
  }
  // A user-defined attribute entry.
  Entry& uda(const char* name, const char* value) {
    Entry& e = add(TEK_UDA, name);
    std::strncpy(reinterpret_cast<char*>(&e) + TYP_UDA_VALUE_OFFSET, value, TYP_UDA_VALUE_MAX);
    return e;
  }
  Entry* head() { return entries_.empty() ? nullptr : &entries_.front(); }
  Entry& at(std::size_t i) { return entries_[i]; }
  // The entry of a parameter by name (the first one).
  Entry& named(const char* name) {
    for (Entry& e : entries_)
      if (std::strncmp(e.name, name, 24) == 0) return e;
    throw std::out_of_range(name);
  }
  // Takes an entry out of the chain (it stays allocated).
  void drop(const char* name) {
    Entry* before = nullptr;
    for (Entry* e = head(); e; before = e, e = e->next)
      if (std::strncmp(e->name, name, 24) == 0) {
        before->next = e->next;
        return;
      }
  }
  // Inserts a new entry after the named one.
  Entry& insertAfter(const char* after, std::int32_t kind, const char* name, std::int32_t dataType) {
    Entry* last = &entries_.back();
    Entry* lastNext = last->next;
    Entry& e = add(kind, name, dataType);
    last->next = lastNext;
    Entry* a = &named(after);
    e.next = a->next;
    a->next = &e;
    return e;
  }

 private:
  std::deque<Entry> entries_;
};

// Sets a parameter entry's value (Y5 layouts: chart notation; STRING: the
// length in the first byte).
void setValue(TypeInterfaceEntry& e, const char* value);
void setValue(TypeInterfaceEntryV8_1& e, const char* value);

// "PID": FB 12; inputs IN1 REAL (1.5), IN2 INT (7); output OUT REAL; the
// type attribute "Y5_m_c" 1; one task entered as "OB35" (the periodic task
// "TIMED_100MS" mapped onto OB 35). The lists in both layouts.
void pidList(TypeList<TypeInterfaceEntry>* list);
void pidList(TypeList<TypeInterfaceEntryV8_1>* list);

// Sets a Q2 parameter entry's value (C literals: 1.5, true, "text").
void setValue(Q2TypeInterfaceEntry& e, const char* value);

// "QPID" of a Q2 controller: a function block; inputs IN1 REAL (1.5), IN2
// INT (7); output OUT REAL (0.0); every parameter flagged (flag176 1).
void q2PidList(TypeList<Q2TypeInterfaceEntry>* list);

// Maps a runtime task of the CPU onto a Y5 OB of a number; the task's id.
std::uint64_t mapTaskToOb(std::uint64_t cpu, const char* task, std::uint16_t number);

}  // namespace tvtest
