#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and runs every test through ctest.
# Tests labelled "gl" need a display: the whole run goes under xvfb-run.
# Prints the wall and CPU time of each step at the end, so a step that grows slow shows.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/tools/setup-common.sh"

# CPU seconds (user + system) of every child this shell has waited for.
child_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ print ($16 + $17) / hz }' "/proc/$$/stat"; }
times_line=
step_start() { step_wall=$(date +%s.%N) step_cpu=$(child_cpu); }
step_end() {
    times_line+=$(awk -v name="$1" -v w0="$step_wall" -v w1="$(date +%s.%N)" -v c0="$step_cpu" \
        -v c1="$(child_cpu)" 'BEGIN { printf "%s %.0f s wall, %.0f s CPU; ", name, w1 - w0, c1 - c0 }')
}

tarvik_install_packages
step_start
tarvik_build "$top" "$top/build"
step_end build

# The file readers' suites once more under AddressSanitizer and UBSan: a read past a buffer
# must fail here, not pass by luck.
step_start
asan_suites=(platform_tests engine_tests landscape_checking_tests landscape_editing_tests
    model_editing_tests)
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_SANITIZE=ON \
    >/dev/null
targets=$(ninja -C "$top/build-asan" -t targets all)
build_suites=()
for suite in "${asan_suites[@]}"; do
    grep -q "^$suite:" <<<"$targets" && build_suites+=(--target "$suite")
done
cmake --build "$top/build-asan" --parallel "$(nproc)" "${build_suites[@]}"
step_end "sanitized build"
step_start
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for suite in "${asan_suites[@]}"; do
    exe=$(find "$top/build-asan" -name "$suite" -type f -executable | head -n 1)
    [ -n "$exe" ] || continue
    echo "== $suite (ASan, UBSan)"
    QT_QPA_PLATFORM=offscreen "$exe" --gtest_brief=1
done
step_end "sanitized suites"

cd "$top/build"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$top/build/test-config"
mkdir -p "$XDG_CONFIG_HOME"
step_start
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 | tee ctest.log ||
    status=$?
step_end ctest
echo "Times: ${times_line%; }"
# ctest's count again as the closing line, after the times.
awk '/tests passed, .* tests failed out of/ { print "ctest: " $NF - $4 " passed, " $4 " failed" }' \
    ctest.log
exit "$status"
