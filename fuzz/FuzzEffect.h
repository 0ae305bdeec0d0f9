#pragma once

#include "CEffect.h"

namespace zenfuzz {

// Frames of an effect read from outside are drawn in full only when it is
// short: each frame goes through the same drawing code, so a few frames
// reach all of it, while a long mapping effect (750 frames of a 100 x 100
// grid) would cost the fuzzer a hundred inputs. The fuzzer finds the short
// durations by itself. A longer computation is cancelled, as an edit does.
constexpr qint32 DrawnFramesAtMost = 10;

inline void settleComputation(CEffect &effect)
{
    if (effect.durationTicks() <= DrawnFramesAtMost)
        effect.finishCompute();
    else
        effect.waitForCompute();
}

} // namespace zenfuzz
