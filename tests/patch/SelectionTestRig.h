#pragma once

// A small patch for the selection and group tests: two-beam fixtures with
// known UUIDs, made from the plain-XML profile of the profile tests.
//
//   letter  universe  address
//   A       1         10
//   B       1         20
//   C       1         30
//   D       2         1
//   E       (no profile, so no beams)
//   F       1         10       (shares A's address)
//
// The UUID of fixture x is "5e1ec7ed-0000-4000-8000-00000000000x"; the
// decoy object (a named selection, not a fixture) holds
// "5e1ec7ed-0000-4000-8000-0000000000ee".

#include "CDmxFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFPXFixture.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QtTest>

class SelectionTestRig
{
public:
    SelectionTestRig()
    {
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        profile = new CFPXFixture(dataPath(QStringLiteral("../../profiles/data/sources/TwoBeam.xml")), false);
        add('A', 10, 1);
        add('B', 20, 1);
        add('C', 30, 1);
        add('D', 1, 2);
        add('F', 10, 1);
        auto *empty = new CDmxFixture;
        empty->setUuid(uuidOf('E'));
        fixtures.insert('E', empty);
        decoy.setUuid(QStringLiteral("5e1ec7ed-0000-4000-8000-0000000000ee"));
    }

    ~SelectionTestRig()
    {
        clearBackPointers();
        qDeleteAll(fixtures);
        delete profile;
    }

    static QString dataPath(const QString &name)
    {
        return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
    }

    static QString uuidOf(char letter)
    {
        return QStringLiteral("5e1ec7ed-0000-4000-8000-00000000000") + QChar(letter).toLower();
    }

    CDmxFixture *fixture(char letter) const { return fixtures.value(letter); }
    CFixtureBeam *beam(char letter, int index) const { return fixture(letter)->beams().at(index); }

    // "A1" is beam 1 of fixture A.
    CFixtureBeam *beam(const QString &token) const
    {
        return beam(token.at(0).toLatin1(), token.mid(1).toInt());
    }

    // Items written as "A1:2 B0:5": beam, then selection number.
    QString describe(const CFixtureBeamSelections &selection) const
    {
        QStringList parts;
        for (int i = 0; i < selection.count(); ++i) {
            const SBeamSelectionItem *item = selection.itemAt(i);
            parts << QStringLiteral("%1%2:%3").arg(letterOf(item->beam)).arg(item->beam->index()).arg(item->number);
        }
        return parts.join(QLatin1Char(' '));
    }

    // The selection an item list describes, added item by item.
    CFixtureBeamSelections build(const QString &items) const
    {
        CFixtureBeamSelections selection;
        const QStringList tokens = items.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &token : tokens) {
            const QStringList parts = token.split(QLatin1Char(':'));
            selection.addBeam(beam(parts.at(0)), quint16(parts.at(1).toUInt()));
        }
        return selection;
    }

    QChar letterOf(const CFixtureBeam *beam) const
    {
        for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it) {
            if (it.value() == beam->fixture())
                return QLatin1Char(it.key());
        }
        return QLatin1Char('?');
    }

    QString letters(const QList<CFixture *> &list) const
    {
        QString text;
        for (const CFixture *f : list) {
            for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it) {
                if (it.value() == f)
                    text += QLatin1Char(it.key());
            }
        }
        return text;
    }

    // Selections are deleted between test functions; their beams must not
    // keep pointing at them.
    void clearBackPointers()
    {
        for (CDmxFixture *f : qAsConst(fixtures)) {
            for (CFixtureBeam *b : f->beams())
                b->selectionsShow().clear();
        }
    }

    CFPXFixture *profile = nullptr;
    QMap<char, CDmxFixture *> fixtures;
    CFixtureBeamSelectionsShow decoy;

private:
    void add(char letter, quint16 address, quint8 universe)
    {
        auto *f = new CDmxFixture(profile);
        f->setAddress(CDmxAddr(address, universe));
        f->setUuid(uuidOf(letter));
        fixtures.insert(letter, f);
    }
};

// Collects debug lines while installed.
class DebugLines
{
public:
    DebugLines() { s_lines.clear(); s_previous = qInstallMessageHandler(collect); }
    ~DebugLines() { qInstallMessageHandler(s_previous); }
    int count(const QString &text) const { return int(s_lines.count(text)); }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg)
            s_lines.append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
