#pragma once

#include "QtVexMappingManager.h"

// Turns an input recorded by the mapping manager into one undo step: a new
// mapping for each chosen control that has none of the kind, the new input
// for the chosen mapping of the others. The application installs one with
// QtVexMappingManager::setRecorder.
class QtVexMappingCommandRecorder : public QtVexMappingRecorder
{
public:
    // Where the key is already mapped on a target, or a target cannot take
    // keys, nothing is recorded and the key goes on to its window.
    bool recordKeyboardEvent(const QString &key) override;
    bool recordMidiEvent(const CMidiMessage &message) override;
    bool recordTouchEvent(CTriggerTouchControl *control) override;
    bool recordOscEvent(const QOscMessage &message) override;
    bool recordDmxEvent(const CDmxTriggerKey &key) override;
    bool recordPortEvent(const CPortTriggerKey &key) override;
};
