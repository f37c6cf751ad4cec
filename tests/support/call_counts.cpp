// Counting the platform calls a piece of work makes.
#include "support/call_counts.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "morrin/core/control.h"
#include "quassel/control.h"

namespace tvtest {
namespace {

// Reads whitespace-separated pairs of name and count, adding to what the map already holds, so a
// name that occurs twice is summed. Null text adds nothing.
void add(const char* lines, std::map<std::string, long>* into) {
  std::istringstream in(lines ? lines : "");
  std::string name;
  long count = 0;
  while (in >> name >> count) (*into)[name] += count;
}

}  // namespace

long CallCounts::total() const {
  long n = 0;
  for (const auto& [name, count] : byName) n += count;
  return n;
}

// The count comes first in the pair so that sorting orders by it; the reverse iterators put the
// highest first, and equal counts run backwards by name.
std::string CallCounts::top(std::size_t n) const {
  std::vector<std::pair<long, std::string>> sorted;
  for (const auto& [name, count] : byName) sorted.emplace_back(count, name);
  std::sort(sorted.rbegin(), sorted.rend());
  std::string out;
  for (std::size_t i = 0; i < sorted.size() && i < n; ++i)
    out += sorted[i].second + " " + std::to_string(sorted[i].first) + "\n";
  return out;
}

// Both counters are read before they are switched off. An ASSERT that fails inside work leaves
// only that callable, so the counts are still collected.
CallCounts countCalls(const std::function<void()>& work) {
  quassel_ctl_CallCounting(1);
  morrin_ctl_CallCounting(1);
  work();
  CallCounts c;
  add(quassel_ctl_CallCounts(), &c.byName);
  add(morrin_ctl_CallCounts(), &c.byName);
  quassel_ctl_CallCounting(0);
  morrin_ctl_CallCounting(0);
  return c;
}

// The server's counter is left untouched here, so only the store's lines enter the map.
CallCounts countStoreCalls(const std::function<void()>& work) {
  quassel_ctl_CallCounting(1);
  work();
  CallCounts c;
  add(quassel_ctl_CallCounts(), &c.byName);
  quassel_ctl_CallCounting(0);
  return c;
}

}  // namespace tvtest
