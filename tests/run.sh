#!/usr/bin/env bash
# Installs what the tests need and the machine lacks, then builds and runs
# every test in two builds. Arguments go to CMake in both (CI:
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
cmake -S . -B build-test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALVEX_SANITIZE=ON -DTALVEX_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "$@" >/dev/null
cmake -S . -B build-sweep -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "$@" >/dev/null
cmake --build build-test -j"$jobs"
cmake --build build-sweep -j"$jobs"
ctest --test-dir build-sweep --output-on-failure -j"$jobs" -R '^test_sweep/'
ctest --test-dir build-test --output-on-failure -j"$jobs" -E '^test_sweep/'
