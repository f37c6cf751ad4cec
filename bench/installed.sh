#!/usr/bin/env bash
# Builds the whole-program bench against the library as a client gets it:
# a release build of this tree (gcc), installed with `cmake --install` into
# PREFIX (the libraries and the modules they load, the event log among
# them, in PREFIX/lib), then the bench configured from bench/ alone against
# PREFIX's CMake package. The bench's header says which library file it ran
# and whether the event-log module was loaded.
#
#   bench/installed.sh [BUILD [PREFIX]]     (default: build-installed, BUILD/prefix)
#   taskset -c 7 BUILD/bench/talvex_whole_bench [--quick] [PARTS...]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-installed}")
prefix=$(realpath -m "${2:-$build/prefix}")
jobs=${JOBS:-3}

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
generator=()
if command -v ninja > /dev/null; then generator=(-G Ninja); fi

cmake -S "$source_dir" -B "$build/library" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DTALVEX_TESTS=OFF -DTALVEX_EXAMPLES=OFF -DTALVEX_BENCH=OFF
cmake --build "$build/library" -j "$jobs"
rm -rf "$prefix"
cmake --install "$build/library" --prefix "$prefix"

module=$(sed -n 's/^#define SARNET_MODULE_FILE "\(.*\)"$/\1/p' "$source_dir/platform/sarnet.h")
libdir=$(dirname "$(realpath "$(find "$prefix" -name 'libtalvex.so.*' -type f | head -n 1)")")
if [[ ! -f "$libdir/$module" ]]; then
  echo "the install put no $module beside the library in $libdir" >&2
  exit 1
fi

cmake -S "$source_dir/bench" -B "$build/bench" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$build/bench" -j "$jobs"
echo "built $build/bench/talvex_whole_bench against $libdir"
