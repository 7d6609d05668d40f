#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and runs every test through ctest.
# Tests labelled "gl" need a display: the whole run goes under xvfb-run.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/tools/setup-common.sh"

tarvik_install_packages
tarvik_build "$top" "$top/build"

# The file readers' suites once more under AddressSanitizer and UBSan: a read past a buffer
# must fail here, not pass by luck.
asan_suites=(platform_tests engine_tests landscape_checking_tests landscape_editing_tests)
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_SANITIZE=ON >/dev/null
targets=$(ninja -C "$top/build-asan" -t targets all)
for suite in "${asan_suites[@]}"; do
    grep -q "^$suite:" <<<"$targets" && cmake --build "$top/build-asan" --parallel "$(nproc)" --target "$suite"
done
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for suite in "${asan_suites[@]}"; do
    exe=$(find "$top/build-asan" -name "$suite" -type f -executable | head -n 1)
    [ -n "$exe" ] || continue
    echo "== $suite (ASan, UBSan)"
    QT_QPA_PLATFORM=offscreen "$exe" --gtest_brief=1
done

cd "$top/build"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$top/build/test-config"
mkdir -p "$XDG_CONFIG_HOME"
jobs=$(nproc)
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" --timeout 600
