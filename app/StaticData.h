#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The controller's constant tables that several screens read: built once,
// never changed.
namespace StaticData {

// One colour per trigger event kind, keyboard 0 to port 5.
const QList<QColor> &eventKindColors();
// Kinds outside the list (6 and any stray number) take the keyboard's.
QColor eventKindColor(int kind);

// (name, code) in the order the feature-type list shows them.
const QVector<QPair<QString, int>> &featureTypes();

// "C" to "B", one per semitone of the octave.
const QStringList &midiNoteNames();
// The name of the note's semitone followed by its octave: 60 is "C4".
QString midiNoteName(int note);

} // namespace StaticData
