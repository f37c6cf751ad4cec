// The host program of the trace tests: loads a module (the trace probe or the
// Talvex library itself) with dlopen, runs the commands given on its command
// line against it, and prints what they answer, one line each.
//
//   trace_host <module> <command>...
//
// Commands: load, unload, refuse:N (the event-log module beside the module
// refuses its Nth line), offered (the lines it was offered so far), scope:NAME, scope-output:NAME:TEXT, output:LEVEL:TEXT,
// logf:CHANNEL:TEXT, long:CHANNEL:N, enabled:CHANNEL, frame:MODE:CODE:ACTION[:KIND],
// check:ID (gl_ObjectIdCheck of the library), messages, tolvane-bind-all (bind
// every controller access slot), tolvane-supported:NAME (y5off_isSupported),
// boxes (message boxes shown so far). A TEXT of "-" stands for a null text.
#include <dlfcn.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os/control.h"
#include "sarnet.h"

namespace {

void* g_module = nullptr;
std::string g_path;

template <typename F>
F fn(const char* name) {
  void* p = g_module ? dlsym(g_module, name) : nullptr;
  if (!p) {
    std::printf("missing %s\n", name);
    std::exit(3);
  }
  return reinterpret_cast<F>(p);
}

std::vector<std::string> split(const std::string& s, std::size_t parts) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (out.size() + 1 < parts) {
    std::size_t at = s.find(':', from);
    if (at == std::string::npos) break;
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(s.substr(from));
  return out;
}

const char* text(const std::string& s) { return s == "-" ? nullptr : s.c_str(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_path = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string cmd = argv[i];
    auto a = split(cmd, 4);
    if (cmd == "load") {
      g_module = dlopen(g_path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!g_module) {
        std::printf("load failed: %s\n", dlerror());
        return 4;
      }
    } else if (cmd == "unload") {
      if (dlclose(g_module) != 0) return 5;
      g_module = nullptr;
    } else if (a[0] == "refuse") {
      std::string dir = g_path.substr(0, g_path.rfind('/') + 1);
      void* sarnet = dlopen((dir + SARNET_MODULE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
      auto refuse = sarnet ? reinterpret_cast<void (*)(int)>(dlsym(sarnet, "sarnet_ctl_RefuseLine")) : nullptr;
      if (!refuse) return 6;
      refuse(std::atoi(a[1].c_str()));
    } else if (cmd == "offered") {
      std::string dir = g_path.substr(0, g_path.rfind('/') + 1);
      void* sarnet = dlopen((dir + SARNET_MODULE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
      auto offered = sarnet ? reinterpret_cast<int (*)()>(dlsym(sarnet, "sarnet_ctl_LinesOffered")) : nullptr;
      if (!offered) return 6;
      std::printf("offered %d\n", offered());
    } else if (a[0] == "scope") {
      fn<void (*)(const char*)>("probe_Scope")(text(a[1]));
    } else if (a[0] == "scope-output") {
      a = split(cmd, 3);
      fn<void (*)(const char*, const char*)>("probe_ScopeOutput")(text(a[1]), text(a[2]));
    } else if (a[0] == "output") {
      a = split(cmd, 3);
      fn<void (*)(int, const char*)>("probe_Output")(std::atoi(a[1].c_str()), text(a[2]));
    } else if (cmd == "tolvane-bind-all") {
      int total = 0;
      int bound = fn<int (*)(int*)>("probe_TolvaneBindAll")(&total);
      std::printf("bound %d of %d\n", bound, total);
    } else if (a[0] == "tolvane-supported") {
      std::int32_t supported = -1;
      std::uint32_t word = fn<std::uint32_t (*)(const char*, std::int32_t*)>("probe_TolvaneSupported")(
          text(a[1]), &supported);
      std::printf("%s: word=0x%08X supported=%d\n", a[1].c_str(), word, supported);
    } else if (cmd == "boxes") {
      std::string log = os_ctl_MessageBoxLog();
      int boxes = 0;
      for (std::size_t at = 0; (at = log.find("|10|1\n", at)) != std::string::npos; ++at) ++boxes;
      std::printf("boxes=%d\n", boxes);
    } else if (a[0] == "logf") {
      a = split(cmd, 3);
      fn<int (*)(const char*, const char*)>("probe_LogF")(a[1].c_str(), text(a[2]));
    } else if (a[0] == "long") {
      a = split(cmd, 3);
      fn<int (*)(const char*, int)>("probe_LongLine")(a[1].c_str(), std::atoi(a[2].c_str()));
    } else if (a[0] == "enabled") {
      std::printf("enabled %s=%d\n", a[1].c_str(), fn<int (*)(const char*)>("probe_Enabled")(a[1].c_str()));
    } else if (a[0] == "frame") {
      a = split(cmd, 5);
      auto frame = fn<std::uint64_t (*)(std::int32_t, std::uint32_t, std::int32_t, std::int32_t)>("probe_Frame");
      std::uint64_t r = frame(std::atoi(a[1].c_str()), static_cast<std::uint32_t>(std::strtoul(a[2].c_str(), nullptr, 0)),
                              std::atoi(a[3].c_str()), a.size() > 4 ? std::atoi(a[4].c_str()) : 0);
      std::printf("frame=0x%" PRIX64 "\n", r);
    } else if (a[0] == "check") {
      auto check = fn<std::uint64_t (*)(std::uint64_t, std::uint16_t)>("gl_ObjectIdCheck");
      std::printf("check=0x%" PRIX64 "\n", check(std::strtoull(a[1].c_str(), nullptr, 0), 0xFFFF));
    } else if (cmd == "messages") {
      std::printf("messages=%u\n", os_ctl_WindowMessageRegistrations("AUT_NOTIFY_MESSAGE"));
    } else {
      std::printf("unknown command %s\n", cmd.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
