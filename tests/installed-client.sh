#!/usr/bin/env bash
# Checks an installed Talvex (argument: the prefix it was installed to) as a
# client sees it, with no environment variable pointing at it: the tree is
# moved elsewhere first, then the example, a result-word check and a program
# built through the installed platform headers (installed_platform_program.cpp)
# and a program that connects Y5 CPUs, generates them and walks their
# communication configuration (installed_comm_program.cpp, which makes the
# compiled DBs through the installed platform headers) are built once through
# the CMake package and once through talvex.pc (talvex-platform.pc for the two
# programs that use the platform headers), and run; the example once more
# through the talvex.pc of the tree where it was installed, named by a relative
# path, and run from another folder. Every client asks for C++14 so that the
# standard the headers need must come from the package. Every installed
# library carries a versioned SONAME.
set -euo pipefail
unset PKG_CONFIG_PATH LD_LIBRARY_PATH CMAKE_PREFIX_PATH Talvex_DIR CPATH LIBRARY_PATH
tests=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$tests/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the example in a project folder of its own (the second run finds the
# first run's project); its output is shown only when it fails.
run_example() {
  "$1" "$work/project" >"$work/example.out" 2>&1 || { cat "$work/example.out" >&2; exit 1; }
}

# The installation works wherever it lies.
cp -a "$1" "$work/moved"
prefix="$work/moved"
libdir=$(dirname "$(find "$prefix" -name talvex.pc -path '*/pkgconfig/*' | head -n1)")/..
libdir=$(cd "$libdir" && pwd)

for lib in "$libdir"/libtalvex*.so*; do
  [ -L "$lib" ] && continue
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
  if ! [[ "$soname" =~ ^lib[a-z_]+\.so\.[0-9]+$ ]] || [ ! -e "$libdir/$soname" ]; then
    echo "installed client: $(basename "$lib") has SONAME '$soname', not a versioned name beside it" >&2
    exit 1
  fi
done

# Every function the installed platform headers declare is exported by the
# installed libraries (server.h: the server, store.h: the store).
for pair in server:talvex_morrin store:talvex_quassel; do
  header="$prefix/include/talvex/platform/${pair%%:*}.h"
  lib="$libdir/lib${pair#*:}.so"
  [ -f "$header" ] || { echo "installed client: $header is not installed" >&2; exit 1; }
  exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}')
  declared=$(grep -oE '^uint64_t [a-z]+_[A-Za-z0-9_]+\(' "$header" | sed -E 's/^uint64_t //; s/\($//')
  [ -n "$declared" ] || { echo "installed client: $header declares no function" >&2; exit 1; }
  for fn in $declared; do
    grep -qx "$fn" <<<"$exported" || { echo "installed client: $fn ($header) is not exported by $lib" >&2; exit 1; }
  done
done

# Every function the installed headers (<talvex/*.h>) declare links and
# loads, through the CMake package and through talvex.pc: a program takes the
# address of each. The compiler lists the functions of the headers C reads
# (gcc -aux-info); the few headers only C++ reads declare theirs in extern "C"
# lines and blocks, read from the text.
linkall="$work/linkall"
mkdir -p "$linkall"
: >"$linkall/c_headers.c"
: >"$linkall/names"
for h in "$prefix"/include/talvex/*.h; do
  line="#include <talvex/$(basename "$h")>"
  echo "$line" >>"$linkall/includes.h"
  if gcc -std=c11 -fsyntax-only -x c -I"$prefix/include" -I"$prefix/include/talvex" - <<<"$line" 2>/dev/null; then
    echo "$line" >>"$linkall/c_headers.c"
  else
    awk '/extern "C" *\{/ {inside = 1; next}
         inside && /^\}/ {inside = 0}
         (inside || /extern "C"/) && /\(/ && !/^ *(\/\/|\/\*|\*)/ {
           sub(/\(.*/, ""); n = split($0, w, /[^A-Za-z0-9_]+/); if (w[n] != "") print w[n] }' "$h" >>"$linkall/names"
  fi
done
gcc -std=c11 -fsyntax-only -I"$prefix/include" -I"$prefix/include/talvex" -aux-info "$linkall/aux" "$linkall/c_headers.c"
grep -F "$prefix/include/talvex/" "$linkall/aux" | sed -E 's/ \(.*//; s/.*[ *]//' >>"$linkall/names"
sort -u -o "$linkall/names" "$linkall/names"
grep -qx host_ProjectLibraryCreate "$linkall/names" ||
  { echo "installed client: the list of declared functions misses host_ProjectLibraryCreate" >&2; exit 1; }
{
  echo '#include <cstdio>'
  cat "$linkall/includes.h"
  echo 'using Function = void (*)();'
  echo 'const Function kFunctions[] = {'
  sed 's/.*/  reinterpret_cast<Function>(\&&),/' "$linkall/names"
  echo '};'
  echo 'int main(int argc, char**) {'
  echo '  const unsigned count = sizeof kFunctions / sizeof kFunctions[0];'
  echo '  for (unsigned i = 0; i < count; ++i)'
  echo '    if (!kFunctions[(i + static_cast<unsigned>(argc) - 1) % count]) return 1;'
  echo '  std::printf("%u\n", count);'
  echo '}'
} >"$linkall/every_function.cpp"
cat >"$linkall/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(every_function CXX)
set(CMAKE_CXX_STANDARD 14)
find_package(Talvex REQUIRED)
add_executable(every_function every_function.cpp)
target_link_libraries(every_function PRIVATE Talvex::talvex)
CM
declared=$(wc -l <"$linkall/names")
cmake -S "$linkall" -B "$linkall/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$linkall/build" >"$linkall/log" 2>&1 ||
  { cat "$linkall/log" >&2; echo "installed client: a declared function does not link through Talvex::talvex" >&2; exit 1; }
g++ -std=c++14 "$linkall/every_function.cpp" -o "$linkall/every_function-pc" \
  $(pkg-config --define-prefix --cflags --libs "$libdir/pkgconfig/talvex.pc") >"$linkall/log" 2>&1 ||
  { cat "$linkall/log" >&2; echo "installed client: a declared function does not link through talvex.pc" >&2; exit 1; }
for program in "$linkall/build/every_function" "$linkall/every_function-pc"; do
  [ "$("$program")" = "$declared" ] || { echo "installed client: $program does not load its $declared functions" >&2; exit 1; }
done

cat > "$work/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(client CXX)
set(CMAKE_CXX_STANDARD 14)
find_package(Talvex REQUIRED)
add_executable(example $src/client.cpp)
add_executable(check $tests/installed_client_check.cpp)
add_executable(platform $tests/installed_platform_program.cpp)
add_executable(comm $tests/installed_comm_program.cpp)
target_link_libraries(example PRIVATE Talvex::talvex)
target_link_libraries(check PRIVATE Talvex::talvex)
target_link_libraries(platform PRIVATE Talvex::talvex Talvex::talvex_morrin Talvex::talvex_quassel)
target_link_libraries(comm PRIVATE Talvex::talvex Talvex::talvex_morrin Talvex::talvex_quassel)
CM
cmake -S "$work" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build" >/dev/null
run_example "$work/build/example"
"$work/build/check"
"$work/build/platform" >/dev/null
"$work/build/comm" >/dev/null

# The moved tree through pkg-config: --define-prefix takes the prefix from
# where the .pc file now lies.
pc="$libdir/pkgconfig/talvex.pc"
flags=$(pkg-config --define-prefix --cflags --libs "$pc")
g++ -std=c++14 "$src/client.cpp" -o "$work/example-pc" $flags
g++ -std=c++14 "$tests/installed_client_check.cpp" -o "$work/check-pc" $flags
platformFlags=$(pkg-config --define-prefix --cflags --libs "$libdir/pkgconfig/talvex-platform.pc")
g++ -std=c++14 "$tests/installed_comm_program.cpp" -o "$work/comm-pc" $platformFlags
g++ -std=c++14 "$tests/installed_platform_program.cpp" -o "$work/platform-pc" $platformFlags
run_example "$work/example-pc"
"$work/check-pc"
"$work/platform-pc" >/dev/null
"$work/comm-pc" >/dev/null

# The tree where it was installed, its .pc file named by a path relative to
# the folder the client is built in: the program it links runs from any other
# folder (its search path for the libraries is absolute).
installed=$(cd "$1" && pwd)
pcin=$(find "$installed" -name talvex.pc -path '*/pkgconfig/*' | head -n1)
mkdir -p "$work/relative/build" "$work/elsewhere"
relpc=$(realpath --relative-to="$work/relative/build" "$pcin")
(cd "$work/relative/build" && g++ -std=c++14 "$src/client.cpp" -o example $(pkg-config --cflags --libs "$relpc"))
runpath=$(objdump -p "$work/relative/build/example" | awk '$1 == "RUNPATH" || $1 == "RPATH" {print $2}')
for dir in ${runpath//:/ }; do
  case "$dir" in
    /* | '$ORIGIN'*) ;;
    *) echo "installed client: a client built through $relpc searches the relative folder '$dir'" >&2; exit 1 ;;
  esac
done
(cd "$work/elsewhere" && "$work/relative/build/example" "$work/project-relative" >"$work/example.out" 2>&1) ||
  { cat "$work/example.out" >&2; echo "installed client: a client built through $relpc does not run elsewhere" >&2; exit 1; }
echo "installed client: ok (CMake package and pkg-config, installation moved)"
