#!/usr/bin/env bash
# Builds the example client against an installed Talvex (argument: the prefix),
# once through the CMake package and once through pkg-config, and runs both.
set -euo pipefail
prefix=$1
src=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d)
cat > "$work/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(client CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Talvex REQUIRED)
add_executable(client $src/client.cpp)
target_link_libraries(client PRIVATE Talvex::talvex)
CM
cmake -S "$work" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/client"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" g++ -std=c++20 "$src/client.cpp" -o "$work/client-pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs talvex)
"$work/client-pc" >/dev/null
echo "installed client: ok"
