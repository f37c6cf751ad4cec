// A client process of the data-folder tests: it connects, makes a project,
// and then, by its argument, ends without using the data folder (by _exit,
// so that a folder made all the same would stay), or makes a file in it and
// ends by exit, _exit or SIGKILL, or waits for its standard input to close
// before it exits. It is not run on its own.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <talvex/talvex.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* how = argv[1];
  if (gl_ErrorIdGet(gl_TaskConnect("")) != 0) return 3;
  if (gl_ErrorIdGet(gl_ProjectCreate(0, "FOLDER_CHILD", 0, TV_OWN_TRANSACTION)) != 0) return 4;
  if (std::strcmp(how, "none") == 0) _exit(0);
  if (gl_ErrorIdGet(gl_FileCreate("child.txt")) != 0) return 5;
  if (std::strcmp(how, "exit") == 0) std::exit(0);
  if (std::strcmp(how, "_exit") == 0) _exit(0);
  if (std::strcmp(how, "kill") == 0) raise(SIGKILL);
  if (std::strcmp(how, "wait") == 0) {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
  }
  return 6;
}
