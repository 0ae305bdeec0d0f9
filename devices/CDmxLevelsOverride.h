#pragma once

#include <QtGlobal>

#include <array>

// What the DMX levels window hands to the engine: the custom values of the
// universe it shows. The window writes it on the GUI thread under the engine
// lock and the tick reads it under the same lock, so the engine never has to
// look at a widget to learn whether overrides apply.
struct CDmxLevelsOverride
{
    CDmxLevelsOverride() { clear(); }

    // Negative (bit 15 set): no custom value; 0..255: the level to force.
    std::array<qint16, 512> values;
    // List index of the universe the window shows; the tick ignores an index
    // that names no universe of the project.
    int universe = 0;
    // The window exists and is visible.
    bool active = false;

    void clear() { values.fill(-1); }

    // Writes the set values into a frame of 512 channels.
    void applyTo(quint8 *frame) const
    {
        for (int i = 0; i < 512; ++i) {
            const qint16 v = values[size_t(i)];
            if (!(v & 0x8000))
                frame[i] = quint8(v & 0xFF);
        }
    }

    // The one record of the process, shared by the window and the tick.
    static CDmxLevelsOverride &instance()
    {
        static CDmxLevelsOverride record;
        return record;
    }
};
