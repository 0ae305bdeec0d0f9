#!/usr/bin/env bash
# Installs what is missing, builds, and starts the controller.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" programs
build="${ZEN_BUILD_DIR:-$here/build}"
exec "$build/stage/Zentrova5/Zentrova5" "$@"
