#!/usr/bin/env bash
# Installs what the tests need and the machine lacks, builds the library and
# its tests with AddressSanitizer and UndefinedBehaviorSanitizer (optimised a
# little, -O1, so that the tests and the fault sweep run faster), then runs
# every test. Arguments are passed to CMake (CI: -DTALVEX_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/prerequisites.sh tests
cmake -S . -B build-test -DTALVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "$@" >/dev/null
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
