// Fuzz target: reads its input as a short program of export calls with
// fuzzed texts, modes, kinds, ids and transaction handles, and checks after
// each program that a caller transaction the program aborted restored the
// store as it was when the transaction began, and that no transaction stays
// open.
//
// Input: a sequence of operations, one byte each for the operation, followed
// by the bytes its arguments take (texts: a length byte, then the text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "morrin/control.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::int32_t small() { return static_cast<std::int8_t>(byte()); }
  std::string text() {
    std::size_t n = byte() % 40;
    std::string s;
    while (n-- && more()) s.push_back(static_cast<char>(byte()));
    return s;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Ids the program has seen, so that later operations aim at real objects.
struct World {
  std::vector<std::uint64_t> ids{0, 1, 2};
  std::uint16_t caller = 0;  // an open caller transaction, 0: none
  std::string atBegin;       // the store when it began

  std::uint64_t id(Input& in) {
    std::uint8_t b = in.byte();
    if (b >= 0xF0) return static_cast<std::uint64_t>(b) << 20;  // an id nothing has
    return ids[b % ids.size()];
  }
  // While a caller transaction is open every call runs in it, so that its
  // abort must bring back the store it began with.
  std::uint16_t t(Input&) { return caller ? caller : TV_OWN_TRANSACTION; }
  void keep(std::uint64_t id) {
    if (id && ids.size() < 64) ids.push_back(id);
  }
};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

void endCaller(World& w, bool commit) {
  if (!w.caller) return;
  if (commit) {
    gl_TransactionCommit(w.caller);
  } else {
    gl_TransactionAbort(w.caller);
    check(quassel_ctl_Dump() == w.atBegin, "an aborted caller transaction left the store changed");
  }
  w.caller = 0;
}

void step(World& w, Input& in) {
  switch (in.byte() % 14) {
    case 0: {
      std::string name = in.text();
      gl_ProjectCreate(0, name.c_str(), 0, w.t(in));
      TvObjectId p = 0;
      gl_ProjectIdGet(name.c_str(), p, TV_OWN_TRANSACTION);
      w.keep(p);
      break;
    }
    case 1: {
      CpuCreateInfo info{in.small(), 0};
      TvObjectId cpu = 0;
      std::uint64_t project = w.id(in);
      std::string name = in.text();
      gl_CpuCreate(project, 0, name.c_str(), &info, &cpu, w.t(in));
      w.keep(cpu);
      break;
    }
    case 2: {
      ChartCreateInput c;
      std::memset(&c, 0, sizeof c);
      std::string name = in.text();
      std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
      c.kind = 1 + (in.byte() % 3);
      TvObjectId chart = 0;
      std::uint64_t cpu = w.id(in), parent = w.id(in);
      gl_ChartCreate(cpu, parent, &c, &chart, w.t(in));
      w.keep(chart);
      break;
    }
    case 3: {
      std::uint64_t chart = w.id(in);
      std::string name = in.text();
      gl_ChartRename(chart, name.c_str(), w.t(in));
      break;
    }
    case 4: {
      std::uint64_t chart = w.id(in);
      gl_ChartDelete(in.small(), chart, w.t(in));
      break;
    }
    case 5: {
      std::uint64_t cpu = w.id(in);
      std::string name = in.text();
      gl_CpuRename(cpu, name.c_str(), w.t(in));
      break;
    }
    case 6: {
      std::uint64_t project = w.id(in), parent = w.id(in);
      std::string name = in.text();
      gl_HierCreate(project, name.c_str(), parent, in.small(), w.t(in));
      break;
    }
    case 7: {
      std::uint64_t start = w.id(in);
      OutChart rec{};
      TvObjectId chart = 0;
      std::uint16_t t = w.t(in);
      for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
        if (gl_ErrorIdGet(gl_ChartsGet(mode, start, rec, chart, t)) != 0) break;
        w.keep(chart);
      }
      break;
    }
    case 8: {
      std::uint64_t object = w.id(in);
      gl_ObjectSelect(in.small(), object, w.t(in));
      break;
    }
    case 9: {
      std::uint64_t folder = w.id(in);
      gl_HiersDelete(folder, w.t(in));
      break;
    }
    case 10: {
      std::uint32_t done = 0;
      if (!w.caller) gl_UndoRedo(1 + (in.byte() & 1), in.byte() % 3, &done);
      break;
    }
    case 11: {
      if (w.caller) break;
      TvTransaction t = 0;
      std::string before = quassel_ctl_Dump();
      if (gl_ErrorIdGet(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)) == 0) {
        w.caller = t;
        w.atBegin = before;
      }
      break;
    }
    case 12:
      endCaller(w, in.byte() & 1);
      break;
    case 13: {
      std::uint64_t object = w.id(in);
      std::string name = in.text();
      gl_HierElementRename(object, name.c_str(), w.t(in));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  World w;
  for (int ops = 0; in.more() && ops < 32; ++ops) step(w, in);
  endCaller(w, false);
  check(quassel_ctl_OpenTransactions() == 0, "a transaction stayed open after the program");
  return 0;
}
