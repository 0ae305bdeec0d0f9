// The Generic library as the build stages it: every profile of every mode is
// patched in a controller project, a scene with a full-on look is played and
// the universe's bytes are compared with the library's channel chart, which
// its source script writes beside the profiles (dimmers, emitters and fog at
// full, subtractive colours at zero, pan and tilt at their middle, every other
// channel at its default slot). The chart knows nothing of the reader or the
// renderer, so a profile the reader takes differently from its chart shows.
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "CFixtureAddr.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "CZov3E2.h"
#include "QControlFixtureList.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

QString stagedLibrary()
{
    return QDir(qEnvironmentVariable("ZEN_GENERIC_LIBRARY")).absolutePath() + QLatin1Char('/');
}

QJsonObject chart()
{
    QFile file(qEnvironmentVariable("ZEN_GENERIC_CHART"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Colour mixing and emitters, additive or subtractive.
bool isColour(int type)
{
    return (type >= 25 && type <= 31) || (type >= 43 && type <= 48);
}

// The level the look gives a channel's entry: negative for the default byte
// of its default slot. A colour channel's level is its component of the
// beam's colour, so white is full on every one of them, the subtractive ones
// included.
float fullOnLevel(const CFPXChannel *channel)
{
    const int type = channel->getType();
    if (type == 7 || type == 24 || isColour(type))
        return 1.0f;
    return -1.0f;
}

QString bytesText(const QByteArray &bytes)
{
    QStringList out;
    for (char b : bytes)
        out << QString::number(quint8(b));
    return out.join(QLatin1Char(' '));
}

} // namespace

class tst_GenericLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    qint64 m_now = 1000000;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        setBeamImageSize(36);
        setProfileLibraryPathOverride(stagedLibrary());
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([this] { return m_now; });
        CZov3E2::setPollingThreadEnabled(false);
    }

    void cleanupTestCase()
    {
        CSceneLive::setClock(nullptr);
        setProfileLibraryPathOverride(QString());
        QGlobalIni::setFilePath(QString());
    }

    // What ships: at least 30 profiles under the brand, every file of the
    // folder in the chart and the other way round, each with the 3D settings
    // the visualizer builds it from.
    void libraryAsStaged()
    {
        const QJsonObject profiles = chart();
        QVERIFY2(profiles.size() >= 30, qPrintable(QString::number(profiles.size())));
        QStringList files;
        for (const QString &name :
             QDir(stagedLibrary() + QStringLiteral("Generic")).entryList({QStringLiteral("*.fpx2")}, QDir::Files))
            files << QStringLiteral("Generic/") + name;
        QStringList charted = profiles.keys();
        files.sort();
        charted.sort();
        QCOMPARE(files, charted);
        for (const QString &path : charted) {
            const QJsonObject entry = profiles.value(path).toObject();
            CFPXFixture profile(path, false);
            QVERIFY2(profile.isLoaded(), qPrintable(path));
            QCOMPARE(profile.path(), path);
            QCOMPARE(profile.modeCount(), entry.value(QStringLiteral("modes")).toArray().size());
            QCOMPARE(profile.beams().size(), entry.value(QStringLiteral("beams")).toInt());
            QCOMPARE(int(profile.fixtureType()), entry.value(QStringLiteral("type")).toInt());
            QCOMPARE(profile.beamOpening(), entry.value(QStringLiteral("beamAngle")).toInt());
            QCOMPARE(profile.objectFile2(), entry.value(QStringLiteral("model")).toString());
            const QJsonArray size = entry.value(QStringLiteral("size")).toArray();
            QCOMPARE(profile.sizeX(), size.at(0).toInt());
            QCOMPARE(profile.sizeY(), size.at(1).toInt());
            QCOMPARE(profile.sizeZ(), size.at(2).toInt());
            QVERIFY2(profile.sizeX() > 0 && profile.sizeY() > 0 && profile.sizeZ() > 0, qPrintable(path));
            // Gobo wheels show the library's own pictures, not blank slots.
            for (CFPXChannel *channel : profile.beams().value(0)->channels()) {
                if (channel->getType() != 8)
                    continue;
                for (CFPXPreset *preset : channel->presetList(-1)) {
                    if (preset->type() != 7)
                        continue;
                    const QImage picture = preset->getKogIcon();
                    QVERIFY2(picture.pixelColor(picture.width() / 2, picture.height() / 2) != Qt::white
                                 || picture.pixelColor(0, 0) != Qt::white,
                             qPrintable(path + QLatin1Char(' ') + preset->name()));
                }
            }
        }
    }

    // The setup page's library tree, as a new user first sees it: the brand
    // with every profile, each row naming its library path.
    void setupPageListsTheBrand()
    {
        QControlFixtureList list;
        const QList<QStandardItem *> brands = list.sourceModel(0)->findItems(QStringLiteral("GENERIC"));
        QCOMPARE(brands.size(), 1);
        const QJsonObject profiles = chart();
        QCOMPARE(brands.first()->rowCount(), profiles.size());
        for (int i = 0; i < brands.first()->rowCount(); ++i) {
            const QString path = brands.first()->child(i)->data(Qt::UserRole + 1).toString();
            QVERIFY2(profiles.contains(path), qPrintable(path));
        }
    }

    // A few profiles as their fixtures' charts give them, written here by
    // hand and not by the script that writes the library: each channel as
    // "name/type" and, where the chart gives it one, "=default byte" (the
    // emitters and pan and tilt have no slot of their own), then the slots
    // of one wheel as "name start-end".
    void handWrittenCharts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("wheel");
        QTest::addColumn<QStringList>("wheelSlots");
        QTest::newRow("LED par RGBW, full mode")
            << "Generic/LED Par RGBW.fpx2" << 2
            << QStringList{"Dimmer/7=255",      "Red/25",         "Green/26",
                           "Blue/27",           "White/31",       "Strobe/15=0",
                           "Colour macro/33=0", "Programme/33=0", "Programme speed/18=0"}
            << "Colour macro"
            << QStringList{"No function 0-15",  "Colour 1 16-31",    "Colour 2 32-47",    "Colour 3 48-63",
                           "Colour 4 64-79",    "Colour 5 80-95",    "Colour 6 96-111",   "Colour 7 112-127",
                           "Colour 8 128-143",  "Colour 9 144-159",  "Colour 10 160-175", "Colour 11 176-191",
                           "Colour 12 192-207", "Colour 13 208-223", "Colour 14 224-239", "Colour 15 240-255"};
        QTest::newRow("CMY wash, 16-bit dimmer")
            << "Generic/CMY Wash.fpx2" << 1 << QStringList{"Dimmer/7=255", "Dimmer fine/7", "Cyan/28",  "Magenta/29",
                                                           "Yellow/30",    "Shutter/15=12", "Zoom/14=0"}
            << "Shutter" << QStringList{"Closed 0-7",   "Open 8-15",     "Strobe 16-131",
                                        "Open 132-139", "Pulse 140-181", "Random strobe 182-231",
                                        "Open 232-255"};
        QTest::newRow("strobe, four channels")
            << "Generic/Strobe.fpx2" << 1
            << QStringList{"Intensity/7=255", "Strobe/15=0", "Flash duration/18=64", "Effect/33=0"} << "Strobe"
            << QStringList{"Open 0-9", "Strobe 10-255"};
        QTest::newRow("haze machine") << "Generic/Haze Machine.fpx2" << 0 << QStringList{"Haze/24=0", "Fan/18=128"}
                                      << "Fan" << QStringList{"Fan 0-255"};
        // Pan and tilt first, read as X and Y (the fine halves with a micro
        // sign), their defaults left to the head's own rules.
        QTest::newRow("moving head spot, extended mode")
            << "Generic/Moving Head Spot.fpx2" << 0
            << QStringList{"X/1",
                           "\u00b5X/1",
                           "Y/2",
                           "\u00b5Y/2",
                           "Pan/tilt speed/18=0",
                           "Colour wheel/5=5",
                           "Gobo wheel/8=0",
                           "Gobo rotation/9=0",
                           "Prism/19=0",
                           "Prism rotation/20=0",
                           "Focus/16=128",
                           "Zoom/14=0",
                           "Iris/13=0",
                           "Shutter/15=12",
                           "Dimmer/7=255",
                           "Dimmer fine/7",
                           "Control/22=0"}
            << "Colour wheel"
            << QStringList{"White 0-9",        "Red 10-19",  "Orange 20-29",  "Yellow 30-39", "Green 40-49",
                           "Light blue 50-59", "Blue 60-69", "Magenta 70-79", "CTO 80-89",    "Rainbow 90-255"};
        QTest::newRow("moving head spot, gobo wheel")
            << "Generic/Moving Head Spot.fpx2" << 1
            << QStringList{"X/1",        "Y/2",          "Colour wheel/5=5", "Gobo wheel/8=0", "Gobo rotation/9=0",
                           "Prism/19=0", "Focus/16=128", "Zoom/14=0",        "Shutter/15=12",  "Dimmer/7=255"}
            << "Gobo wheel"
            << QStringList{"Open 0-7",
                           "Dots 8-15",
                           "Star 16-23",
                           "Rings 24-31",
                           "Bars 32-39",
                           "Triangle 40-47",
                           "Flower 48-55",
                           "Spiral 56-63",
                           "Breakup 64-71",
                           "Dots shake 72-82",
                           "Star shake 83-93",
                           "Rings shake 94-104",
                           "Bars shake 105-115",
                           "Triangle shake 116-126",
                           "Flower shake 127-137",
                           "Spiral shake 138-148",
                           "Breakup shake 149-159",
                           "Wheel rotation 160-255"};
        QTest::newRow("scanner, colour wheel of eight")
            << "Generic/Scanner.fpx2" << 0
            << QStringList{"X/1", "Y/2", "Colour wheel/5=5", "Gobo wheel/8=0", "Shutter/15=12", "Dimmer/7=255"}
            << "Colour wheel"
            << QStringList{"White 0-9",        "Red 10-19",  "Orange 20-29",  "Yellow 30-39",  "Green 40-49",
                           "Light blue 50-59", "Blue 60-69", "Magenta 70-79", "Rainbow 80-255"};
    }
    void handWrittenCharts()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QStringList, channels);
        QFETCH(QString, wheel);
        QFETCH(QStringList, wheelSlots);
        CFPXFixture profile(path, false);
        QVERIFY2(profile.isLoaded(), qPrintable(path));
        profile.setCurrentMode(mode);
        QCOMPARE(profile.currentModeIndex(), mode);
        QStringList read;
        CFPXChannel *wheelChannel = nullptr;
        for (int c = 0; c < profile.channelCount(); ++c) {
            CFPXChannel *channel = profile.channelAt(c);
            QString entry = channel->getName() + QLatin1Char('/') + QString::number(channel->getType());
            // The fine half of a pair goes with the coarse one's slots;
            // emitters and pan and tilt have none of their own.
            const int type = channel->getType();
            if (!channel->isLsb() && !isColour(type) && type != 1 && type != 2 && channel->defaultPreset())
                entry += QLatin1Char('=') + QString::number(channel->defaultPreset()->dmxDefault());
            read << entry;
            if (channel->getName() == wheel && !wheelChannel)
                wheelChannel = channel;
        }
        QCOMPARE(read, channels);
        QVERIFY2(wheelChannel, qPrintable(wheel));
        QStringList readSlots;
        for (const CFPXPreset *preset : wheelChannel->presetList(-1))
            readSlots << QStringLiteral("%1 %2-%3").arg(preset->name()).arg(preset->dmxStart()).arg(preset->dmxEnd());
        QCOMPARE(readSlots, wheelSlots);
    }

    void fullOnLook_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("expected");
        const QJsonObject profiles = chart();
        QVERIFY(!profiles.isEmpty());
        for (auto it = profiles.begin(); it != profiles.end(); ++it) {
            const QJsonArray modes = it.value().toObject().value(QStringLiteral("modes")).toArray();
            for (int m = 0; m < modes.size(); ++m) {
                const QJsonObject mode = modes.at(m).toObject();
                QStringList names;
                for (const QJsonValue &name : mode.value(QStringLiteral("channels")).toArray())
                    names << name.toString();
                QByteArray bytes;
                for (const QJsonValue &byte : mode.value(QStringLiteral("fullOn")).toArray())
                    bytes.append(char(byte.toInt()));
                QTest::addRow("%s mode %d", qPrintable(it.key()), m + 1) << it.key() << m << names << bytes;
            }
        }
    }

    // Patched at 1.2 (so that a look spilling over the start shows at 1.1),
    // played full on, rendered by the engine's tick.
    void fullOnLook()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);

        QByteArray universe;
        play(path, mode, names, universe, [](const CFPXFixture &profile, CDmxFixture &fixture, CDmxFixtureData &look) {
            // Every beam at full in white, as the colour picker gives it with
            // all its components up, and pan and tilt in their middle.
            QVexColor white;
            for (int c = 0; c < QVexColor::ComponentCount; ++c)
                white.setComponent(c, 1.0f);
            for (int b = 0; b < fixture.beamCount(); ++b) {
                look.setBeamColor(white, b);
                look.setBeamDimmer(1.0f, b);
                look.beamState(b).pan = 0.5;
                look.beamState(b).tilt = 0.5;
            }
            look.openMasterDimmer();
            // Then each channel's own slot: the default one, at full for
            // dimmers, colours and fog.
            for (int c = 0; c < profile.channelCount(); ++c) {
                CFPXChannel *channel = profile.channelAt(c);
                // The fine half carries a 16-bit pair; pan and tilt are the
                // beams' positions.
                if (channel->isMsb() || channel->getType() == 1 || channel->getType() == 2)
                    continue;
                CFPXPreset *preset = channel->defaultPreset() ? channel->defaultPreset() : channel->findPreset(0);
                QVERIFY2(preset, qPrintable(profile.path() + QLatin1Char(' ') + channel->getName()));
                look.channelValueAt(c) = SChannelValue{preset, fullOnLevel(channel)};
            }
        });
        if (QTest::currentTestFailed())
            return;

        const QByteArray got = universe.mid(1, expected.size());
        QVERIFY2(got == expected,
                 qPrintable(QStringLiteral("got      %1\nexpected %2").arg(bytesText(got), bytesText(expected))));
        QCOMPARE(universe.at(0), '\0');
        QCOMPARE(universe.mid(1 + expected.size()), QByteArray(512 - 1 - expected.size(), '\0'));
    }

    // A designer who raises only the dimmers finds the heads in the middle
    // of their range, where the full-on chart has them, not in a corner.
    void dimmerOnlyLeavesHeadsInTheMiddle_data() { fullOnLook_data(); }
    void dimmerOnlyLeavesHeadsInTheMiddle()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);

        QByteArray universe;
        QVector<int> positions;
        play(path, mode, names, universe,
             [&positions](const CFPXFixture &profile, CDmxFixture &fixture, CDmxFixtureData &look) {
                 for (int b = 0; b < fixture.beamCount(); ++b)
                     look.setBeamDimmer(1.0f, b);
                 look.openMasterDimmer();
                 for (int c = 0; c < profile.channelCount(); ++c) {
                     const int type = profile.channelAt(c)->getType();
                     if (type == 1 || type == 2)
                         positions << c;
                 }
             });
        if (QTest::currentTestFailed())
            return;
        for (int c : qAsConst(positions))
            QVERIFY2(universe.at(1 + c) == expected.at(c), qPrintable(QStringLiteral("%1: %2 is %3, the middle is %4")
                                                                          .arg(path, names.value(c))
                                                                          .arg(quint8(universe.at(1 + c)))
                                                                          .arg(quint8(expected.at(c)))));
    }

private:
    // The profile's mode patched at 1.2 in a project of its own, with a
    // scene playing the look `fill` gives the fixture; `universe` is what
    // the engine's tick renders into universe 1.
    void play(const QString &path, int mode, const QStringList &names, QByteArray &universe,
              const std::function<void(const CFPXFixture &, CDmxFixture &, CDmxFixtureData &)> &fill)
    {
        CZentrova5Project project(false);
        project.setParallelScenes(false);
        auto *bank = new CSceneBank;
        project.appendBank(bank);
        CFPXFixture *profile = project.GetProfile(path, mode);
        QVERIFY2(profile && profile->isLoaded(), qPrintable(path));
        QCOMPARE(profile->currentModeIndex(), mode);
        QStringList read;
        for (int c = 0; c < profile->channelCount(); ++c)
            read << profile->channelAt(c)->getName();
        QCOMPARE(read, names);

        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(2, 1));
        project.AddFixture(fixture);

        auto *scene = new CSceneLive;
        auto *look = new CDmxFixtureData(fixture);
        fill(*profile, *fixture, *look);
        scene->fixtureDatas().insert(fixture, look);
        if (QTest::currentTestFailed())
            return;
        scene->setLtpPriority(2);
        project.addScene(bank, scene);
        project.startScene(scene, false);
        m_now += 40;
        project.computeScenes();
        project.CalculateDmx();
        universe = project.universeBuffers().buffers.at(0);
    }
};

ZEN_TEST_MAIN(tst_GenericLibrary)
#include "tst_GenericLibrary.moc"
