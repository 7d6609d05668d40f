#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and runs every test through ctest.
# Tests labelled "gl" need a display: the whole run goes under xvfb-run.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/tools/setup-common.sh"

tarvik_install_packages
tarvik_build "$top" "$top/build"

cd "$top/build"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$top/build/test-config"
mkdir -p "$XDG_CONFIG_HOME"
jobs=$(nproc)
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" --timeout 600
