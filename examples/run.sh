#!/usr/bin/env bash
# Installs what the library needs and the machine lacks, builds the library
# and the example client (no tests), and runs the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/prerequisites.sh build
cmake -S . -B build -DTALVEX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
./build/examples/talvex_example
