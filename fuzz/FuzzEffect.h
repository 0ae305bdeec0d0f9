#pragma once

#include "CEffect.h"
#include "CEffectColor.h"

namespace zenfuzz {

// Frames of an effect read from outside are drawn in full only when there
// are few: each frame goes through the same drawing code, so a few frames
// reach all of it, while a long mapping effect (750 frames of a 100 x 100
// grid) would cost the fuzzer a hundred inputs. The fuzzer finds the short
// ones by itself. A longer computation is cancelled, as an edit does.
constexpr qint32 DrawnFramesAtMost = 10;

// Most colour effects draw a frame a tick; a scanner draws its own cycle
// whatever the duration, a film as many frames as it holds.
inline int drawnFrames(const CEffect &effect)
{
    const auto *colour = dynamic_cast<const CEffectColor *>(&effect);
    return colour ? colour->frameCount() : effect.durationTicks();
}

inline void settleComputation(CEffect &effect)
{
    // Stopped before the count is asked for: a scanner's computation works
    // out its frame count again as it starts.
    effect.waitForCompute();
    if (drawnFrames(effect) > DrawnFramesAtMost)
        return;
    effect.recompute(nullptr);
    effect.finishCompute();
}

} // namespace zenfuzz
