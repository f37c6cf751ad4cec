// The platform calls a piece of work makes, counted by name: every
// tms_/rms_/dots_ call of the store and every srv_ call of the server. A walk
// whose step costs O(1) amortised makes the same number of calls per element
// it delivers at any size; the cost tests compare two sizes by these counts.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace tvtest {

struct CallCounts {
  std::map<std::string, long> byName;
  long total() const;
  // The names with the most calls, "name count" each, for a failure message.
  std::string top(std::size_t n = 8) const;
};

// Counts the calls work makes (counting is off again afterwards).
CallCounts countCalls(const std::function<void()>& work);
// Counts the store's calls only (tms_, rms_, dots_): the names a test can fail
// one by one with quassel_ctl_FailCall.
CallCounts countStoreCalls(const std::function<void()>& work);

}  // namespace tvtest
