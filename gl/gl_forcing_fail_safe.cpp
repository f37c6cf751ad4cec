// Whether the fail-safe tool offers forcing for a parameter of a fail-safe
// block: the per-user switch, the tool's library offering its modify
// function, and the library version the block's type carries. The library is
// found inside the installation folder and only inspected: its dynamic symbol
// table is read from the file, its code never runs.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <elf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <harlune.h>
#include <morrin.h>
#include <quassel.h>
#include <records/block.h>

#include "gl_error.h"

namespace talvex::gl::forcing_fail_safe {
namespace {

constexpr std::int32_t kForceSupported = 0x31C98;
constexpr const char* kSettingsKey = "Software\\Vendrel\\Tervik\\2.0\\Ferrigo";
constexpr const char* kModifyFunction = "F_ParameterModify_V61";
constexpr std::uint32_t kUdaNone = SRV_UDA_NOT_FOUND;
constexpr long kLargestLibrary = 256L << 20;  // a larger file is no library this probe reads

// The library's absolute path when it lies inside the installation folder;
// empty otherwise (also when it does not exist).
std::string libraryPath(const char* relative) {
  char folder[4096];
  if (GetInstallationPath(folder, sizeof folder) <= 0 || !relative || !*relative) return {};
  std::string path = std::string(folder) + "/" + relative;
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  char* realFolder = realpath(folder, nullptr);
  char* realFile = realpath(path.c_str(), nullptr);
  std::string inside;
  if (realFolder && realFile) {
    std::string base = std::string(realFolder) + "/";
    if (std::strncmp(realFile, base.c_str(), base.size()) == 0) inside = realFile;
  }
  std::free(realFolder);
  std::free(realFile);
  return inside;
}

bool readAt(std::FILE* f, long size, std::uint64_t offset, void* to, std::uint64_t length) {
  if (offset > static_cast<std::uint64_t>(size) || length > static_cast<std::uint64_t>(size) - offset) return false;
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(to, 1, length, f) == length;
}

// Whether a 64-bit ELF file defines a function of that name in its dynamic
// symbol table. Every offset and size is checked against the file.
bool offersFunction(const std::string& file, const char* function) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  bool found = false;
  do {
    if (std::fseek(f, 0, SEEK_END) != 0) break;
    long size = std::ftell(f);
    if (size <= 0 || size > kLargestLibrary) break;
    Elf64_Ehdr eh;
    if (!readAt(f, size, 0, &eh, sizeof eh)) break;
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0)
      break;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!readAt(f, size, eh.e_shoff, sections.data(), sizeof(Elf64_Shdr) * sections.size())) break;
    for (const Elf64_Shdr& s : sections) {
      if (s.sh_type != SHT_DYNSYM || s.sh_entsize != sizeof(Elf64_Sym) || s.sh_link >= sections.size()) continue;
      const Elf64_Shdr& strings = sections[s.sh_link];
      if (strings.sh_type != SHT_STRTAB || strings.sh_size > static_cast<std::uint64_t>(size)) continue;
      std::vector<char> names(strings.sh_size + 1, '\0');
      if (!readAt(f, size, strings.sh_offset, names.data(), strings.sh_size)) continue;
      std::uint64_t count = s.sh_size / sizeof(Elf64_Sym);
      if (count > static_cast<std::uint64_t>(size) / sizeof(Elf64_Sym)) continue;
      std::vector<Elf64_Sym> symbols(count);
      if (!readAt(f, size, s.sh_offset, symbols.data(), count * sizeof(Elf64_Sym))) continue;
      for (const Elf64_Sym& sym : symbols)
        if (sym.st_name < strings.sh_size && sym.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(sym.st_info) == STT_FUNC &&
            std::strcmp(names.data() + sym.st_name, function) == 0)
          found = true;
    }
  } while (false);
  std::fclose(f);
  return found;
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5FForceIsSupported(TvObjectId para, int32_t* supported, TvTransaction t) {
  const std::int32_t forceSwitch = RegistryProfileIntGet(kSettingsKey, "", "FForce", 1, "Brannock");
  Call c(kForceSupported, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!supported) return c.fail(RES_INVALID_VALUE, 2);
  *supported = 0;
  if (forceSwitch != 1) return c.fail(RES_OK, 3);  // switched off: nothing to keep
  char relative[255] = {};
  if (RegistryApplicationStringGet(kSettingsKey, "Path", "RErav", "", relative, sizeof relative, "RErav") < 0)
    return c.end(RES_OK, 31);
  const std::string library = libraryPath(relative);
  if (library.empty() || !offersFunction(library, kModifyFunction)) return c.end(RES_OK, 31);

  std::uint64_t root = 0, owner = 0;
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(c.t(), para, &root, &owner); failed(r)) return c.callee(r, 5);
  if (kindOf(owner) != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 20);
  const void* block = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), owner, &block); failed(r)) return c.callee(r, 10);
  if (!recordHolds(owner, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 10);
  const std::uint64_t type = rec::block::blockTypeId.get(block);
  std::uint64_t attribute = 0;
  char version[256] = {};
  std::uint64_t r = srv_UdaFind(c.t(), type, "F_LIBVERSION", &attribute, 0);
  if (!failed(r)) {
    char name[25] = {};
    if (r = srv_UdaGet(c.t(), type, attribute, sizeof name, name, 255, version); failed(r)) return c.callee(r, 17);
  } else if (errorId(r) != kUdaNone) {
    return c.callee(r, 16);
  }
  const float number = static_cast<float>(std::atof(version));
  *supported = number > 2.0f ? 1 : 0;
  return c.end(RES_OK, 31);
}

}  // extern "C"

}  // namespace talvex::gl::forcing_fail_safe
