// Opens a project folder in a process of its own and prints what a client
// reads there: probe FOLDER PROJECT CPU. Exit status 0 when the folder opened.
#include <cstdio>

#include "../summary.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  TvResult r = gl_TaskConnect(argv[1]);
  if (gl_ErrorIdGet(r) != 0) {
    std::printf("connect 0x%X\n", gl_ErrorIdGet(r));
    return 1;
  }
  std::string text = tvproject::readerSummary(argv[2], argv[3]) + tvproject::storeImage();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return gl_ErrorIdGet(gl_TaskDisconnect()) == 0 ? 0 : 1;
}
