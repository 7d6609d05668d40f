#!/usr/bin/env bash
# bench/run.sh bench_<name> [ARGS]: installs what the benchmarks need (the packages of test.sh and
# Debian's libnvtt-bin, whose nvcompress bench_nvdxt measures against), builds Release in build/
# with the benchmarks on, and runs the one named.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/setup-common.sh"
bench=${1:?usage: bench/run.sh bench_<name> [arguments]}
shift

TARVIK_PACKAGES+=(libnvtt-bin)
tarvik_install_packages
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCH=ON >/dev/null
cmake --build "$top/build" --parallel "$(nproc)" --target "$bench"
exec "$top/build/bench/$bench" "$@"
