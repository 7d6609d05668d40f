#!/usr/bin/env bash
# ./run.sh [korvel|ystren|pellora] [ARGS]
# Installs what is missing, builds Release in build/, makes the sample install and starts a program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
source "$top/tools/setup-common.sh"

program=korvel
case "${1:-}" in
    korvel|ystren|pellora) program=$1; shift ;;
esac

tarvik_install_packages
tarvik_build "$top" "$top/build"

bin="$top/build/bin"
sample="$top/build/sample-install"
# Made again over an older one that lacks the model ystren opens (the maker keeps other files).
if { [ ! -e "$sample/Tarvik.exe" ] || [ ! -e "$sample/Models/Kestrel/Kestrel.c3d" ]; } &&
    [ -x "$bin/make-sample-install" ]; then
    "$bin/make-sample-install" "$sample"
fi

# The registry stand-in: InstallDir under both keys, unless already set.
registry="${XDG_CONFIG_HOME:-$HOME/.config}/tarvik/registry.ini"
mkdir -p "$(dirname "$registry")"
touch "$registry"
for key in 'Software\Tarvik3' 'Software\Tarvik2'; do
    if ! awk -v s="[$key]" 'tolower($0)==tolower(s){f=1;next} /^\[/{f=0} f&&tolower($0)~/^installdir=/{found=1} END{exit !found}' "$registry"; then
        printf '[%s]\nInstallDir=%s/\n\n' "$key" "$sample" >>"$registry"
    fi
done

if [ ! -x "$bin/$program" ]; then
    echo "$program is not built yet." >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running the headless job instead."
    echo "+ korvel -hash Sample (offscreen)"
    QT_QPA_PLATFORM=offscreen "$bin/korvel" -hash Sample
    ls -l "$sample/Landscapes/Sample/"*.tha "$sample/Landscapes/Sample/"*.fha 2>/dev/null || true
    exit 0
fi
# ystren opens the sample glider unless told otherwise.
if [ "$program" = ystren ] && [ $# -eq 0 ]; then
    set -- "$sample/Models/Kestrel/Kestrel.c3d"
fi
exec "$bin/$program" "$@"
