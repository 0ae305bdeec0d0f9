#include "VexGlobals.h"

#include <atomic>

namespace {
// Read by pool threads that render beams; set once by the GUI thread.
std::atomic<int> g_beamImageSize{36};
} // namespace

int beamImageSize()
{
    return g_beamImageSize.load(std::memory_order_relaxed);
}

void setBeamImageSize(int size)
{
    g_beamImageSize.store(size, std::memory_order_relaxed);
}
