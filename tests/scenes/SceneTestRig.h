#pragma once

// Two fixtures of the two-beam profile of the profile tests, with known
// UUIDs, and small helpers to fill and read fixture-data tables.
//
//   fixture  UUID                                   address
//   A        5ce0e5ce-0000-4000-8000-00000000000a   1.1
//   B        5ce0e5ce-0000-4000-8000-00000000000b   1.20

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

class SceneTestRig
{
public:
    SceneTestRig()
    {
        setBeamImageSize(36);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        profile = std::make_unique<CFPXFixture>(
            dataPath(QStringLiteral("../../profiles/data/sources/TwoBeam.xml")), false);
        a = make(QStringLiteral("5ce0e5ce-0000-4000-8000-00000000000a"), 1);
        b = make(QStringLiteral("5ce0e5ce-0000-4000-8000-00000000000b"), 20);
    }

    static QString dataPath(const QString &name)
    {
        return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
    }

    static QByteArray readData(const QString &name)
    {
        QFile file(dataPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hand-made files are indented for reading; the writer adds no layout.
    static QByteArray withoutLayout(QByteArray xml)
    {
        QString text = QString::fromUtf8(xml);
        text.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
        text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        // Long start tags are wrapped over lines.
        text.replace(QRegularExpression(QStringLiteral("\\s*\n\\s*")), QStringLiteral(" "));
        return text.trimmed().toUtf8();
    }

    // A record of the fixture with every beam dimmer (and pan, when given)
    // set; the table owns it.
    static CDmxFixtureData *put(FixtureDataHash &table, CFixture *fixture, float dimmer, double pan = -1.0)
    {
        CDmxFixtureData *&slot = table[fixture];
        if (!slot)
            slot = new CDmxFixtureData(fixture);
        slot->setBeamDimmer(dimmer, -1);
        if (pan >= 0.0)
            slot->setBeamPan(pan, -1);
        return slot;
    }

    // The master dimmer channel's entry (channel 0, its "Dimmer" preset),
    // which is what step comparisons look at.
    static CDmxFixtureData *putLevel(FixtureDataHash &table, CFixture *fixture, float level)
    {
        CDmxFixtureData *&slot = table[fixture];
        if (!slot)
            slot = new CDmxFixtureData(fixture);
        slot->channelValueAt(0) = SChannelValue{fixture->profileChannelAt(0)->findPreset(0), level};
        return slot;
    }

    static float levelOf(const FixtureDataHash &table, CFixture *fixture)
    {
        const CDmxFixtureData *record = table.value(fixture);
        return record && record->channelValueAt(0).preset ? record->channelValueAt(0).level : -2.0f;
    }

    static float dimmerOf(const FixtureDataHash &table, CFixture *fixture, int beam = 0)
    {
        const CDmxFixtureData *record = table.value(fixture);
        return record ? record->beamState(beam).dimmer : -2.0f;
    }

    static double panOf(const FixtureDataHash &table, CFixture *fixture, int beam = 0)
    {
        const CDmxFixtureData *record = table.value(fixture);
        return record ? record->beamState(beam).pan : -2.0;
    }

    std::unique_ptr<CFPXFixture> profile;
    std::unique_ptr<CDmxFixture> a;
    std::unique_ptr<CDmxFixture> b;

private:
    std::unique_ptr<CDmxFixture> make(const QString &uuid, int address)
    {
        auto fixture = std::make_unique<CDmxFixture>(profile.get());
        fixture->setUuid(uuid);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        return fixture;
    }
};

// A table that frees its records.
struct OwnedTable
{
    FixtureDataHash hash;
    OwnedTable() = default;
    OwnedTable(const OwnedTable &) = delete;
    ~OwnedTable() { freeFixtureDataHash(hash); }
};
