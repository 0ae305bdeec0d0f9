#pragma once

// Registers the pictures the effects library carries (hover pictures, the
// missing-media picture). The library is static, so its resource bundle is
// only linked in through this call; calling it again does nothing.
void initEffectResources();
