#include "StaticData.h"

#include "CMidiMessage.h"
#include "CTriggerMappingControl.h"

namespace StaticData {

// The trigger overlays paint with the same list; it is kept once, beside them.
const QList<QColor> &eventKindColors()
{
    return triggerKindColors();
}

QColor eventKindColor(int kind)
{
    const QList<QColor> &colors = eventKindColors();
    return colors.at(kind >= 0 && kind < colors.size() ? kind : 0);
}

const QVector<QPair<QString, int>> &featureTypes()
{
    static const QVector<QPair<QString, int>> types = {
        {QStringLiteral("DIMMER"), 1}, {QStringLiteral("COLOR"), 2}, {QStringLiteral("POSITION"), 3},
        {QStringLiteral("GOBO"), 4},   {QStringLiteral("BEAM"), 5},  {QStringLiteral("FOCUS"), 6},
        {QStringLiteral("OTHER"), 7},  {QStringLiteral("FADER"), 0},
    };
    return types;
}

const QStringList &midiNoteNames()
{
    static const QStringList names = {
        QStringLiteral("C"),  QStringLiteral("C#"), QStringLiteral("D"),  QStringLiteral("D#"),
        QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F#"), QStringLiteral("G"),
        QStringLiteral("G#"), QStringLiteral("A"),  QStringLiteral("A#"), QStringLiteral("B"),
    };
    return names;
}

QString midiNoteName(int note)
{
    // One naming rule for the whole program: the MIDI layer's.
    return CMidiMessage::noteName(note);
}

} // namespace StaticData
