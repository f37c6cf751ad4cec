// A first client of Talvex: prints the library's version and reads a result
// word the way every client does.
#include <cstdio>

#include <talvex/talvex.h>

int main() {
  std::printf("Talvex %s\n", TALVEX_VERSION_TEXT);

  // Every call returns a result word; its error id is 0 on success and its
  // class tells a refusal (0x10000 and up) from an information (class 0).
  void* block = _gl_MemoryAllocate(128);
  std::printf("server memory: %s\n", block ? "allocated 128 bytes" : "refused");
  TvResult freed = _gl_MemoryDeallocate(block);
  std::printf("freed: error id %d, class 0x%X\n", gl_ErrorIdGet(freed), gl_ErrorClassGet(freed));
  int local = 0;
  TvResult refused = _gl_MemoryDeallocate(&local);  // not server memory: refused
  std::printf("freeing foreign memory: error id 0x%X, class 0x%X\n", gl_ErrorIdGet(refused),
              gl_ErrorClassGet(refused));
  return 0;
}
