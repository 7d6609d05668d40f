#!/usr/bin/env bash
# fuzz/seeds.sh <make-sample-install> <folder>: one seed folder per fuzz target under <folder>,
# from the files of a fresh sample install (and Debian's assimp-testmodels for MTL, if there).
# Then run a target as: build-fuzz/fuzz/fuzz_trn <folder>/fuzz_trn -max_total_time=300
set -euo pipefail
maker=$1 out=$2
sample="$out/sample-install"
rm -rf "$sample"
"$maker" "$sample" >/dev/null
seed() { # seed <target> <find arguments...>
    local target=$1
    shift
    rm -rf "${out:?}/$target"
    mkdir -p "$out/$target"
    find "$sample" /usr/share/assimp/models/OBJ -type f \( "$@" \) -exec cp {} "$out/$target/" \; 2>/dev/null || true
}
seed fuzz_meshtable -iname '*.c3d'
seed fuzz_c3d -iname '*.c3d'
seed fuzz_trn -iname '*.trn'
seed fuzz_trnheader -iname '*.trn'
seed fuzz_airports -iname '*.apt'
seed fuzz_placedobjects -iname '*.obj' -path "$sample/*"
seed fuzz_cup -iname '*.cup'
seed fuzz_mtl -iname '*.mtl'
seed fuzz_dds -iname '*.dds'
seed fuzz_bmp -iname '*.bmp'
# A 3 x 2 grid too, so the fuzzer mutates heights and not only one large file.
trn=$(find "$out/fuzz_trn" -name '*.trn' | head -n 1)
if [ -n "$trn" ]; then
    { printf '\x03\0\0\0\x02\0\0\0'; head -c 36 "$trn" | tail -c 28; printf 'abcdefghijkl'; } \
        >"$out/fuzz_trn/small.trn"
fi
