#pragma once

#include <QtGlobal>

// One sequence for the whole process that moves on whenever the patch may
// have changed in a way a reader that keeps facts about fixtures and beams
// from one frame to the next has to see: a show's list of fixtures, a
// fixture's address, profile, beams, wheel states, dimmer, pan or tilt range,
// pan and tilt inversion, a beam's profile beam, a beam made or deleted.
// Such a reader compares one number per frame instead of walking the
// fixtures to find out.
namespace patchgeneration {

quint64 current();
void advance();

} // namespace patchgeneration
