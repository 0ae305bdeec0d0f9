#pragma once

#include "CTriggerEvent.h"

// What the parts of the mapping manager share about its lists.

// The order of the category lookup and of the removed-target families.
inline constexpr int familyKinds[] = {TriggerEventMidi, TriggerEventTouch,    TriggerEventOsc,
                                      TriggerEventDmx,  TriggerEventKeyboard, TriggerEventPort};
// Codes below this belong to the global pool, the others to the target pool.
inline constexpr int kFirstTargetCode = 37;
