#!/usr/bin/env bash
# The style checks ./test.sh runs before it builds: the lines changed since
# the branch left main (or since the last commit, on main itself or without
# one) formatted as .clang-format says, and no misspelt word in the
# sources' comments, texts and names. Reads only this checkout: no network.
#
#     scripts/check-style.sh            # both checks
#     ZEN_STYLE_BASE=<commit> ...       # changed lines since that commit
#
# Names and texts the program is known by keep their spelling, misspelt or
# not; those words are listed in scripts/codespell-allow.txt.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
failed=0

if ! git rev-parse --verify -q HEAD >/dev/null 2>&1; then
    echo "style: not a git checkout with a commit, nothing to compare: checks skipped"
    exit 0
fi

base="${ZEN_STYLE_BASE:-}"
if [ -z "$base" ]; then
    for ref in main origin/main; do
        if git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
            base="$(git merge-base HEAD "$ref" 2>/dev/null || true)"
            break
        fi
    done
fi
base="${base:-HEAD}"

# git clang-format answers 0 whether or not it would change something, and
# says so in words when it would not.
format="$(git clang-format --diff --extensions cpp,h "$base" 2>&1)"
case "$format" in
    "" | *"no modified files to format"* | *"did not modify any files"*)
        echo "style: changed lines since ${base:0:12} formatted" ;;
    *)
        printf '%s\n' "$format"
        echo "style: lines changed since ${base:0:12} are not formatted as .clang-format says;" \
             "git clang-format $base formats them"
        failed=1 ;;
esac

# Words joined into a camelCase name are not checked (codespell would read
# positionOf as one word), nor the letter after a backslash escape.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' 'CMakeLists.txt' '*.md' \
    | grep -v -E '(^|/)data/|^scripts/codespell-allow.txt$')
if codespell --quiet-level=2 --ignore-words="scripts/codespell-allow.txt" \
        --ignore-regex='\b[a-z]+[A-Z][A-Za-z0-9]*\b|\\[a-z]' "${files[@]}"; then
    echo "style: no misspelt word in ${#files[@]} files"
else
    echo "style: misspelt words above; a name or text the program is known by goes into" \
         "scripts/codespell-allow.txt, anything else is corrected"
    failed=1
fi
exit "$failed"
