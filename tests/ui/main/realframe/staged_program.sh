# Sourced by the real-frame checks. Puts the program and its own libraries
# in a folder beside the build (the working folder: hard links, never copies
# where it can, as a sanitized program weighs hundreds of megabytes), with
# settings that reach no server, and runs the check again inside the X
# server with openbox that the style's real-window test uses.
#
#   run_staged_in_real_x <check script> <test name> <Zentrova5 program>
run_staged_in_real_x() {
    local check="$1" name="$2" program stage
    program="$(readlink -f "$3")"
    if ! command -v xwininfo >/dev/null || ! command -v xdotool >/dev/null || ! command -v openbox >/dev/null; then
        echo "needs xwininfo, xdotool and openbox (scripts/install-deps.sh)"
        exit 77
    fi
    # The visualizer link's segments carry this run's own name, as every
    # test's do.
    export ZEN_SHM_SUFFIX="${ZEN_SHM_SUFFIX:-ui_main_$name}_$$"
    staged="$(mktemp -d -p "$PWD" "$name.XXXXXX")"
    trap 'rm -rf "$staged"' EXIT
    # Laid out as the stage is: the program's RUNPATH ($ORIGIN/../lib) finds
    # the translation library in the stage's lib folder, linked beside the
    # program folder.
    mkdir "$staged/Zentrova5"
    place() { ln "$1" "$staged/Zentrova5/" 2>/dev/null || cp "$1" "$staged/Zentrova5/"; }
    place "$program"
    for library in "$(dirname "$program")"/*.so; do
        if [ -e "$library" ]; then place "$library"; fi
    done
    stage="$(dirname "$(dirname "$program")")"
    if [ -d "$stage/lib" ]; then ln -s "$stage/lib" "$staged/lib"; fi
    printf '[General]\nOEM=ZENTROVA\n[WebService]\nBaseUrl=https://127.0.0.1:9\n' >"$staged/Zentrova5/_global.ini"
    "$(dirname "${BASH_SOURCE[0]}")/../../style/realwindow/run.sh" "$check" --inside "$staged/Zentrova5"
}
