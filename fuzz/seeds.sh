#!/usr/bin/env bash
# fuzz/seeds.sh <make-sample-install> <folder>: one seed folder per fuzz target under <folder>,
# from the files of a fresh sample install, the small models of Debian's assimp-testmodels (if
# there) and the hand-written seeds of fuzz/seeds/<target>/.
# ctest replays each folder; to fuzz, run a target as:
#   build-fuzz/fuzz/fuzz_trn <folder>/fuzz_trn -max_total_time=300
set -euo pipefail
maker=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
sample="$out/sample-install"
models=/usr/share/assimp/models
rm -rf "$sample"
"$maker" "$sample" >/dev/null
seed() { # seed <target> <find arguments...>
    local target=$1
    shift
    rm -rf "${out:?}/$target"
    mkdir -p "$out/$target"
    find "$sample" "$models" -type f \( "$@" \) -exec cp {} "$out/$target/" \; 2>/dev/null || true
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
seed fuzz_pdt -iname '*.pdt'
seed fuzz_gau -iname '*.gau'
seed fuzz_airspace -iname '*.air'
# Wavefront and .x models of a few KB; the large ones only slow the fuzzer down.
seed fuzz_obj -iname '*.obj' -path "$models/*" -size -8k
seed fuzz_xfile -iname '*.x' -path "$models/*" -size -8k
seed fuzz_tga -iname '*.tga' -path "$sample/*"
# A 3 x 2 grid too, so the fuzzer mutates heights and not only one large file.
trn=$(find "$out/fuzz_trn" -name '*.trn' | head -n 1)
if [ -n "$trn" ]; then
    { printf '\x03\0\0\0\x02\0\0\0'; head -c 36 "$trn" | tail -c 28; printf 'abcdefghijkl'; } \
        >"$out/fuzz_trn/small.trn"
fi
for dir in "$here"/seeds/*/; do
    cp "$dir"* "$out/$(basename "$dir")/"
done
