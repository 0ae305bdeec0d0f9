#!/usr/bin/env bash
# Fills fuzz/corpus/<harness>/ with the seed inputs: the tests' own fixture
# files, hand-made datagrams and byte sequences, and (given a build folder
# of the ordinary build) what the harnesses write of the rig's objects.
# Inputs kept from the campaigns (named after the finding) stay untouched.
#   fuzz/seed_corpus.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-}"
corpus="$here/fuzz/corpus"
t="$here/tests"

seed() { # harness files...
    local h="$1"; shift
    mkdir -p "$corpus/$h"
    for f in "$@"; do
        local name
        name="seed-$(echo "${f#$t/}" | tr '/' '_')"
        cp "$f" "$corpus/$h/$name"
    done
}

seed profile_file $(find "$t/profiles/data/Tessary" -name '*.fpx2') "$t"/profiles/data/sources/*.xml "$t/undo/data/Bar16.fpx2"
seed profile_library "$t"/profiles/data/sources/*.xml "$t"/patch/data/beams/*.xml "$t"/patch/data/patch/old_library.xml
seed patch "$t"/patch/data/patch/*.xml "$t"/patch/data/selections/group_*.xml
seed fixture "$t"/patch/data/patch/old_library.xml
seed groups "$t"/patch/data/selections/*.xml "$t"/patch/data/patch/group_without_selection.xml
seed palette "$t"/ui/style/data/palettes/*.xml
seed scenes "$t"/scenes/data/every_rack_kind.xml "$t"/scenes/data/playback/bank.xml
seed racks "$t"/scenes/data/racks/*.xml
seed effect "$t"/effects/data/*.xml "$t"/effects/data/colour/*.xml
seed timeline "$t"/scenes/data/timeline/*.xml
seed devices "$t"/devices/data/*.xml
seed legacy "$t"/app/data/legacy/*.pxr

# The selections of the tests name other fixtures; these name the rig's.
for f in "$t"/patch/data/selections/*.xml; do
    sed -e 's/5e1ec7ed-0000-4000-8000-0000000000[0-9a-f][13579bdf]/5ce0e5ce-0000-4000-8000-00000000000a/g' \
        -e 's/5e1ec7ed-0000-4000-8000-0000000000[0-9a-f][02468ace]/5ce0e5ce-0000-4000-8000-00000000000b/g' \
        "$f" > "$corpus/groups/seed-rig_$(basename "$f")"
done

python3 "$here/fuzz/seed_datagrams.py" "$corpus"

if [ -n "$build" ]; then
    ZEN_FUZZ_SEEDS="$corpus/effect" QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_effect" /dev/null >/dev/null 2>&1 || true
    ZEN_FUZZ_SEEDS="$corpus/fixturedata" QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_fixturedata" /dev/null >/dev/null 2>&1 || true
    ZEN_FUZZ_SEEDS="$corpus/patch" QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_patch" /dev/null >/dev/null 2>&1 || true
    mkdir -p "$corpus/project" "$corpus/mappings"
    ZEN_FUZZ_SEEDS="$corpus/project" QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_project" /dev/null >/dev/null 2>&1 || true
    ZEN_FUZZ_SEEDS="$corpus/mappings" QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_mappings" /dev/null >/dev/null 2>&1 || true
fi
