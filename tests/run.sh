#!/usr/bin/env bash
# Installs what the tests need and the machine lacks, builds the library and
# its tests with AddressSanitizer and UndefinedBehaviorSanitizer, then runs
# every test. Arguments are passed to CMake (CI: -DTALVEX_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/prerequisites.sh tests
cmake -S . -B build-test -DTALVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
