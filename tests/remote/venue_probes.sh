#!/usr/bin/env bash
# The controller probed from a hostile host on its network, as
# venue_probes.py describes, inside a user and network namespace of its own:
# nothing leaves this machine, and no port of the host is held.
#   tests/remote/venue_probes.sh [build folder] [--sanitized]
# ZEN_VENUE_SECONDS sets how long each probe runs (4 s by default).
# Exits 77 when the namespaces or a tool are not to be had here.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
shift || true
for tool in unshare nsenter ip python3; do
    command -v "$tool" >/dev/null || { echo "SETUP-FAILED: $tool is not installed"; exit 77; }
done
if [ -z "${ZEN_VENUE_IN_NAMESPACE:-}" ]; then
    ZEN_VENUE_IN_NAMESPACE=1 exec unshare -rn "$0" "$build" "$@" \
        || { echo "SETUP-FAILED: no user network namespace here"; exit 77; }
fi
exec timeout 900 python3 "$here/venue_probes.py" "$build" "$@"
