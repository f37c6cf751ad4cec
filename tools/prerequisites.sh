#!/usr/bin/env bash
# Installs the Debian packages a task needs that the machine lacks, and only
# those. Tasks (one or more):
#   build   the library and the example: a C++ compiler, CMake, make, SQLite
#   tests   build, and clang, Ninja, GoogleTest with GoogleMock
#   ci      tests, and pkg-config, clang, Google Benchmark and ccache
# Runs apt-get as root, or through sudo; on a machine without dpkg it checks
# nothing and leaves the packages to the user.
set -euo pipefail

packages=()
for task in "$@"; do
  case "$task" in
    build) packages+=(cmake g++ make libsqlite3-dev) ;;
    tests) packages+=(cmake g++ clang make ninja-build libsqlite3-dev libgtest-dev libgmock-dev) ;;
    ci) packages+=(cmake g++ make ninja-build libsqlite3-dev libgtest-dev libgmock-dev pkg-config clang libbenchmark-dev ccache) ;;
    *) echo "prerequisites: unknown task '$task' (build, tests, ci)" >&2; exit 2 ;;
  esac
done

command -v dpkg >/dev/null 2>&1 || exit 0

need=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || [[ " ${need[*]-} " == *" $p "* ]] || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

echo "Installing the missing packages: ${need[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "prerequisites: as root, run: apt-get install ${need[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${need[@]}"
