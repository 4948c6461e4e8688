#!/bin/sh
# Regenerates every sample picture of resources/ from code: builds quillmoth-art optimised in its own
# build folder (build/art, or $QM_ART_BUILD), runs it, then redraws the sample UI atlas.
#
#   tools/art/generate.sh                 everything, into resources/
#   tools/art/generate.sh --only ui       one group (backgrounds, characters, illustrations, ui, effects)
#   tools/art/generate.sh /tmp/art        into another folder (the Sample atlas still goes to resources/)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${QM_ART_BUILD:-$root/build/art}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target quillmoth-art
"$build/tools/quillmoth-art" "$@"
python3 "$here/make_sample_atlas.py"
