#!/usr/bin/env bash
# Installs what the tests need and the machine lacks, then builds and runs
# every test in two builds, side by side. Arguments go to CMake in both (CI:
# -DTALVEX_WERROR=ON -DTALVEX_BENCH=ON).
#  - build-test: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
#    the libraries at -O1 and the test programs unoptimised; the fuzz target
#    is built here too. Every test but the fault sweep runs here.
#  - build-sweep: gcc, -O1, no sanitizer. The fault sweep runs here: it forks
#    a child per injected failure, and a child of a process without the
#    sanitizers' shadow memory costs a third as much. Memory errors on the
#    failure paths are the fuzz target's part (it injects failures too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/prerequisites.sh tests
jobs=$(nproc)
logs=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$logs" "$scratch"' EXIT

# Runs two commands at once, each with its output in a log; shows both logs
# (the whole of a failed one, the end of one that passed) and fails when one
# failed.
both() {
  local name1=$1 cmd1=$2 name2=$3 cmd2=$4 s1=0 s2=0
  bash -c "$cmd1" >"$logs/$name1" 2>&1 &
  local p1=$!
  bash -c "$cmd2" >"$logs/$name2" 2>&1 || s2=$?
  wait "$p1" || s1=$?
  for n in "$name1:$s1" "$name2:$s2"; do
    echo "---- ${n%%:*}"
    if [ "${n##*:}" -ne 0 ]; then cat "$logs/${n%%:*}"; else tail -n 8 "$logs/${n%%:*}"; fi
  done
  [ "$s1" -eq 0 ] && [ "$s2" -eq 0 ]
}

# Ninja builds with less overhead than make; without it, CMake's default. A
# build folder configured earlier with another generator is made afresh
# (CMake refuses to switch one in place); else it is reused as it is.
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
configure() {
  local dir=$1 was
  shift
  if [ ${#generator[@]} -gt 0 ] && [ -f "$dir/CMakeCache.txt" ]; then
    was=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
    [ "$was" = Ninja ] || rm -rf "$dir"
  fi
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# ccache, where the machine has it, keeps the compilers' work between runs (CI
# runs again and again on the machine that submits): a file whose compilation
# did not change is taken from the cache. Paths below the tree are hashed
# relative to it, and the compiling folder not at all, so that another clone
# of the tree finds the same entries; the precompiled headers are cached
# with the sloppiness they need. Entries are found by the sources' own bytes
# (depend mode), never by their preprocessed text: a precompiled header keeps
# a checksum of each header it read, and one taken from the cache for a
# header whose comments changed would not match it (the compiler would then
# read the header twice).
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_ctime,include_file_mtime,pch_defines,time_macros}"
  set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
fi

configure build-test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALVEX_SANITIZE=ON -DTALVEX_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "$@"
configure build-sweep -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-O1" "$@"
both build-test "cmake --build build-test -j$jobs" build-sweep "cmake --build build-sweep -j$jobs"
# The tests run with a temporary folder of their own (TMPDIR), which they
# leave as they found it: empty. What a test makes there, it removes, and a
# process of the library leaves nothing behind.
status=0
both sweep "TMPDIR=$scratch ctest --test-dir build-sweep --output-on-failure -j$jobs -R '^test_sweep/'" \
  tests "TMPDIR=$scratch ctest --test-dir build-test --output-on-failure -j$jobs -E '^test_sweep/'" || status=$?
if [ -n "$(ls -A "$scratch")" ]; then
  echo "---- the tests left in their temporary folder:"
  ls -lA "$scratch"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
