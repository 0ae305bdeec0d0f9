#!/usr/bin/env bash
# The style checks ./test.sh runs before it builds: the lines changed since
# .clang-format came in formatted as it says, and no misspelt word in the
# sources' comments, texts and names. Reads only this checkout: no network.
#
#     scripts/check-style.sh            # both checks
#     ZEN_STYLE_BASE=<commit> ...       # changed lines since that commit
#
# The base is fixed, the commit that added .clang-format, so that a checkout
# of main is held to it as much as a branch: every line changed since then
# must be formatted as it says.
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

# Where this checkout left main: HEAD itself on main, or without one; the
# base of a shallow clone, which lacks the commit that added .clang-format.
branch_point=HEAD
for ref in main origin/main; do
    if git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
        branch_point="$(git merge-base HEAD "$ref" 2>/dev/null || echo HEAD)"
        break
    fi
done

base="${ZEN_STYLE_BASE:-}"
if [ -z "$base" ]; then
    base="$(git log --diff-filter=A --format=%H -- .clang-format | tail -n 1)"
    # A shallow clone makes its oldest commit look as if it added every file.
    shallow="$(git rev-parse --git-path shallow)"
    if [ -n "$base" ] && [ -f "$shallow" ] && grep -qx "$base" "$shallow"; then
        echo "style: shallow clone, the commit that added .clang-format is not in it;" \
             "checking the lines changed since ${branch_point:0:12} only"
        base="$branch_point"
    fi
    base="${base:-$branch_point}"
fi

# Prints the diff clang-format would make to the lines changed since $1 and
# answers 1, or answers 0 when they are formatted. git clang-format answers 0
# whether or not it would change something, and says so in words when not.
unformatted() {
    local out
    out="$(git clang-format --diff --extensions cpp,h "$1" 2>&1)"
    case "$out" in
        "" | *"no modified files to format"* | *"did not modify any files"*) return 0 ;;
    esac
    printf '%s\n' "$out"
    return 1
}

if format="$(unformatted "$base")"; then
    echo "style: changed lines since ${base:0:12} formatted"
else
    printf '%s\n' "$format"
    echo "style: lines changed since ${base:0:12} are not formatted as .clang-format says;" \
         "git clang-format $base formats them"
    failed=1
fi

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
