#!/bin/sh
# Rebuilds the test profile library Tessary/ from the plain sources in
# sources/, enciphered as real profile files are. The enciphered files are
# kept in the repository on purpose: they must stay readable, whatever
# changes later.  Usage: make_library.sh path/to/fpxcrypt
set -e
tool=${1:?usage: make_library.sh path/to/fpxcrypt}
here=$(cd "$(dirname "$0")" && pwd)
src=$here/sources
lib=$here/Tessary
mkdir -p "$lib/_user" "$lib/_imported" "$lib/_damaged"

for name in Dimmer RgbPar MovingHead TwoBeam PanTilt16; do
    "$tool" "$src/$name.xml" "$lib/_user/$name.fpx2"
done
cp "$src/Sparse.xml" "$lib/_user/Sparse.fpx2"

"$tool" --legacy-key "$src/RgbPar.xml" "$lib/_imported/RgbParLegacy.fpx2"
cp "$src/RgbPar.xml" "$lib/_imported/RgbParPlain.fpx2"
"$tool" "$src/RgbParUtf8.xml" "$lib/_imported/RgbParUtf8.fpx2"
"$tool" --legacy-key "$src/RgbParUtf8.xml" "$lib/_imported/RgbParLegacyUtf8.fpx2"
# UTF-8 with a byte-order mark in front, as editors save it.
"$tool" "$src/RgbParBom.xml" "$lib/_imported/RgbParBom.fpx2"
"$tool" "$src/RgbParBomUtf8.xml" "$lib/_imported/RgbParBomUtf8.fpx2"
"$tool" --legacy-key "$src/RgbParBom.xml" "$lib/_imported/RgbParLegacyBom.fpx2"
cp "$src/RgbParBom.xml" "$lib/_imported/RgbParPlainBom.fpx2"

for name in WrongCounts LoneFine Hostile Malformed NoProperties NoModes; do
    "$tool" "$src/$name.xml" "$lib/_damaged/$name.fpx2"
done
# Cut inside the second mode: the first mode is whole, the document is not.
"$tool" "$src/RgbPar.xml" "$lib/_damaged/Truncated.fpx2.tmp"
head -c 2600 "$lib/_damaged/Truncated.fpx2.tmp" > "$lib/_damaged/Truncated.fpx2"
rm "$lib/_damaged/Truncated.fpx2.tmp"
# Bytes that are XML under no key.
awk 'BEGIN { s = 12345; for (i = 0; i < 512; ++i) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", 1 + int(s / 65536) % 255 } }' \
    LC_ALL=C > "$lib/_damaged/Garbage.fpx2"
: > "$lib/_damaged/Empty.fpx2"
