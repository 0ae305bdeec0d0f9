// What the colour effects give and what a colour rack writes, over a grid of
// pixels and ticks, replayed against the values recorded in
// data/colour_replay.txt. Colours are compared by the bits of every float
// (components, hue, saturation), images by a digest of their bytes.
//
// The file is written anew, instead of compared, when the environment names
// a path for it; do so only for a change of the values that is meant:
//   ZEN_RECORD_COLOUR_REPLAY=/tmp/colour_replay.txt tst_scenes ColourRackReplay
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectColor.h"
#include "CEffectParameter.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectValue.h"
#include "CShow.h"
#include "EffectCatalogue.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QString bitsOf(float v)
{
    quint32 u = 0;
    std::memcpy(&u, &v, sizeof u);
    return QString::number(u, 16);
}

QString bitsOf(double v)
{
    quint64 u = 0;
    std::memcpy(&u, &v, sizeof u);
    return QString::number(u, 16);
}

// Nine components, unset ones as "-" followed by the value kept behind the
// flag when that is not 0 (an unset intensity always reads 1, so it shows
// none); then hue and saturation, mode and temperature where they are not
// 0, 0, 1 and 0.
QString colourText(const QVexColor &c)
{
    QString text;
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        if (c.isComponentSet(i)) {
            text += bitsOf(c.component(i));
            continue;
        }
        text += QLatin1Char('-');
        if (i != QVexColor::Intensity && c.component(i) != 0.0f)
            text += bitsOf(c.component(i));
    }
    if (c.hue() != 0.0 || c.saturation() != 0.0)
        text += QLatin1Char(';') + bitsOf(c.hue()) + QLatin1Char(',') + bitsOf(c.saturation());
    if (c.mode() != QVexColor::ComponentMode)
        text += QStringLiteral(";m%1").arg(c.mode());
    if (c.temperature() != 0)
        text += QStringLiteral(";t%1").arg(c.temperature());
    return text;
}

QString imageText(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("null");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(reinterpret_cast<const char *>(image.constScanLine(y)),
                     image.width() * image.depth() / 8);
    return QStringLiteral("%1x%2/%3/%4")
        .arg(image.width())
        .arg(image.height())
        .arg(int(image.format()))
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

// Palettes given as the colours' text form: nine values (above 1 read as
// bytes) and nine set flags.
QList<QVexColor> colours(const QStringList &texts)
{
    QList<QVexColor> list;
    for (const QString &t : texts)
        list << QVexColor::fromString(t);
    return list;
}

// Warm red with white at half intensity; blue with amber, intensity unset;
// green without blue at three quarters.
const QStringList kEmitterPalette{
    QStringLiteral("255/64/0/0/0/128/0/0/0.5/1/1/1/0/0/1/0/0/1"),
    QStringLiteral("0/0/255/0/0/0/200/0/1/1/1/1/0/0/0/1/0/0"),
    QStringLiteral("30/255/90/0/0/0/0/0/0.75/1/1/0/0/0/0/0/0/1"),
};

// The knobs every row may turn; set while the effect is frozen, so that one
// computation follows.
struct Knobs
{
    QStringList palette;
    bool grey = false;
    int transform = 0;
    int rotation = 0;
};

void turn(CEffectColor &effect, const Knobs &knobs)
{
    if (!knobs.palette.isEmpty())
        effect.paletteParameter()->setColors(colours(knobs.palette));
    if (knobs.grey && effect.grayscaleParameter())
        effect.grayscaleParameter()->setBool(true);
    if (knobs.transform != 0)
        effect.transformParameter()->setIndex(knobs.transform);
    if (knobs.rotation != 0 && effect.rotationParameter())
        effect.rotationParameter()->setInt(knobs.rotation);
}

// A generated strip cell profile with the given colour channel types.
QByteArray cellDocument(const QString &uuid, const QString &name, const QList<int> &types)
{
    QString channels;
    for (int type : types)
        channels += QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" FPXCHANNELNAME=\"C%1\" FPXCHANNELTYPEINDEX=\"0\" "
                                   "FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\">"
                                   "<FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>")
                        .arg(type);
    return QStringLiteral(
               "<HVXFILE><FPXLIBRARY FPXFIXUID=\"%1\" FPXNAME=\"_user/%2.fpx2\">"
               "<FPXPROPERTIES FPXFIXTFAMILY=\"0\" FPXFIXTTYPE=\"0\" FPXSIZEX=\"100\" FPXSIZEY=\"100\" "
               "FPXSIZEZ=\"100\" FPXWEIGHT=\"1\" FPXBEAMOPENING=\"120\" FPXBEAMOPENING2=\"120\" FPXAMPLIPAN=\"0\" "
               "FPXAMPLITILT=\"0\" FPXTIMEPAN=\"0\" FPXTIMETILT=\"0\" FPXPANCENTER=\"127\" FPXTILTCENTER=\"127\" "
               "FPXLAMPPOWER=\"1\" FPXLAMPLUX=\"100\" FPXLAMPLIFE=\"50000\" FPXLAMPTEMP=\"6500\" FPXLAMPTYPE=\"LED\" "
               "FPXLAMPREF=\"\" FPXBEAMTYPE=\"0\" FPXICON=\"\" FPX3DOBJECTFILE=\"\" FPX3DOBJECTFILE2=\"\" "
               "FPXCOLOR=\"16777215\" FPXRDMMANUFACTURERNAME=\"\" FPXRDMMANUFACTURERID=\"0\" FPXRDMFIXTURENAME=\"\" "
               "FPXRDMFIXTUREID=\"0\" FPXTYPEDRAW=\"0\" FPXINVPAN=\"0\" FPXINVTILT=\"0\" FPXCREATOR=\"Test\"/>"
               "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"%3\">%4</FPXMODE></FPXMODES>"
               "</FPXLIBRARY></HVXFILE>")
        .arg(uuid, name)
        .arg(types.size())
        .arg(channels)
        .toUtf8();
}

} // namespace

class TestColourRackReplay : public QObject
{
    Q_OBJECT

private:
    QString m_recordPath;
    QStringList m_recorded;
    QHash<QString, QString> m_expected;

    // Records or compares one row's lines, each a key and its values
    // separated by spaces; a row fails with its first few differences.
    void check(const QList<QPair<QString, QStringList>> &lines)
    {
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        if (!m_recordPath.isEmpty()) {
            for (const auto &line : lines)
                m_recorded << row + QLatin1Char('/') + line.first + QStringLiteral(" = ") + line.second.join(QLatin1Char(' '));
            return;
        }
        QStringList differences;
        int values = 0;
        for (const auto &line : lines) {
            values += line.second.size();
            const QString key = row + QLatin1Char('/') + line.first;
            const auto found = m_expected.constFind(key);
            if (found == m_expected.constEnd()) {
                differences << key + QStringLiteral(": not recorded");
                continue;
            }
            const QStringList recorded = found->split(QLatin1Char(' '));
            for (int i = 0; i < qMax(recorded.size(), line.second.size()); ++i) {
                const QString got = line.second.value(i, QStringLiteral("(none)"));
                const QString want = recorded.value(i, QStringLiteral("(none)"));
                if (got != want)
                    differences << QStringLiteral("%1, value %2:\n   got      %3\n   recorded %4").arg(key).arg(i).arg(got, want);
            }
        }
        if (!differences.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("%1 of %2 values differ:\n").arg(differences.size()).arg(values)
                             + differences.mid(0, 8).join(QLatin1Char('\n'))));
        }
    }

private slots:
    void initTestCase()
    {
        CFixtureAddr::setUniverseMaximum(8);
        m_recordPath = qEnvironmentVariable("ZEN_RECORD_COLOUR_REPLAY");
        if (!m_recordPath.isEmpty())
            return;
        QFile file(SceneTestRig::dataPath(QStringLiteral("colour_replay.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const int eq = line.indexOf(QStringLiteral(" = "));
            if (eq > 0)
                m_expected.insert(line.left(eq), line.mid(eq + 3));
        }
        QVERIFY(!m_expected.isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_recordPath.isEmpty())
            return;
        QFile file(m_recordPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QTextStream out(&file);
        for (const QString &line : qAsConst(m_recorded))
            out << line << '\n';
    }

    // Every reading operation of an effect: pixels at fractional and whole
    // ticks, before, inside, at the end of and past the first cycle, on
    // the row's edges and outside it; the preview images.
    void effectReads_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("palette");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<int>("transform");
        QTest::addColumn<int>("rotation");

        const QStringList none;
        QTest::newRow("plasma strip") << 129 << 3000 << 24 << none << false << 0 << 0;
        QTest::newRow("plasma strip grey") << 129 << 3000 << 24 << none << true << 0 << 0;
        QTest::newRow("plasma strip emitters mirrored") << 129 << 2000 << 17 << kEmitterPalette << false << 1 << 0;
        // More ticks than kept frames: the cycle is spread over 750 frames.
        QTest::newRow("plasma strip long") << 129 << 32000 << 12 << none << false << 0 << 0;
        QTest::newRow("plasma mapping rotated mirrored") << 34 << 1200 << 0 << none << false << 2 << 30;
        QTest::newRow("plasma value strip") << 623 << 2000 << 20 << none << false << 0 << 0;
        QTest::newRow("rainbow strip mirrored") << 130 << 2000 << 20 << none << false << 1 << 0;
        QTest::newRow("spiral mapping rotated grey") << 42 << 1200 << 0 << none << true << 0 << 90;
        QTest::newRow("butterfly mapping") << 23 << 1200 << 0 << kEmitterPalette << false << 0 << 0;
        QTest::newRow("perlin strip") << 128 << 2000 << 16 << none << false << 0 << 0;
        // Chaser-like scanners: one bar per colour after the first, each on
        // a layer of its own, colours taken from the list as they are.
        QTest::newRow("knight rider strip") << 127 << 3000 << 24 << none << false << 0 << 0;
        QTest::newRow("knight rider strip emitters grey") << 127 << 2000 << 18 << kEmitterPalette << true << 0 << 0;
        QTest::newRow("sweep strip") << 134 << 2000 << 20 << none << false << 0 << 0;
        QTest::newRow("lines mapping") << 31 << 1200 << 0 << kEmitterPalette << false << 0 << 0;
    }

    void effectReads()
    {
        QFETCH(int, id);
        QFETCH(int, durationMs);
        QFETCH(int, count);
        QFETCH(QStringList, palette);
        QFETCH(bool, grey);
        QFETCH(int, transform);
        QFETCH(int, rotation);

        const QSharedPointer<CEffect> owned = effectCatalogue().createEffect(id);
        auto *effect = qobject_cast<CEffectColor *>(owned.get());
        QVERIFY(effect);
        effect->setFrozen(true);
        if (count > 0)
            effect->setCount(quint32(count));
        effect->setDuration(quint32(durationMs));
        turn(*effect, Knobs{palette, grey, transform, rotation});
        effect->setFrozen(false);
        effect->finishCompute();
        QVERIFY(effect->isReady());

        const quint32 w = effect->gridWidth();
        const quint32 h = effect->gridHeight();
        const int ticks = int(effect->durationTicks());
        QList<QPair<quint32, quint32>> pixels;
        if (h == 1)
            pixels = {{0, 0}, {w / 2, 0}, {w - 1, 0}, {w, 0}};
        else
            pixels = {{w - 1, 0}, {w / 2, h / 2}, {13, h - 13}, {0, h}};
        const QList<float> times{-2.5f, 0.25f, 7.5f, 13.75f, float(ticks) - 0.5f, float(3 * ticks) + 10.3f};
        const QList<quint32> wholeTicks{0, quint32(ticks - 1), quint32(2 * ticks + 5)};

        QList<QPair<QString, QStringList>> lines;
        for (const auto &p : pixels) {
            const QString at = QStringLiteral(" %1,%2").arg(p.first).arg(p.second);
            QStringList fractional;
            for (float t : times)
                fractional << colourText(effect->colorAtTime(t, p.first, p.second));
            lines.append({QStringLiteral("colorAtTime") + at, fractional});
            QStringList whole;
            for (quint32 t : wholeTicks)
                whole << colourText(effect->getVexColorAt(t, p.first, p.second));
            lines.append({QStringLiteral("getVexColorAt") + at, whole});
        }
        QStringList images;
        for (quint32 t : {0u, 11u, quint32(ticks + 3)})
            images << imageText(effect->valueAtTick(t).image);
        effect->setPosition(quint32(ticks / 3));
        images << imageText(effect->currentImage());
        lines.append({QStringLiteral("valueAtTick, currentImage"), images});
        check(lines);
    }

    // Colour racks over strips of RGB and RGBW cells, a fixture with a
    // colour wheel and the two-beam fixtures, rendered one after the other
    // into one table, so that each render lays its pixels over the last.
    // Selection numbers are shared between fixtures, and some records start
    // with colours of their own or write no channels.
    void rackWrites_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<QStringList>("palette");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("startColours");

        const QStringList none;
        QTest::newRow("plasma over colours") << false << 129 << 4000 << none << false << true;
        QTest::newRow("plasma emitters over colours") << false << 129 << 2000 << kEmitterPalette << false << true;
        QTest::newRow("plasma grey") << false << 129 << 4000 << none << true << false;
        QTest::newRow("plasma over nothing") << false << 129 << 4000 << none << false << false;
        QTest::newRow("knight rider emitters") << false << 127 << 2000 << kEmitterPalette << false << false;
        // One layer of list colours whose set components differ: pixels
        // crossfade between colours that leave different emitters unset.
        QTest::newRow("sweep emitters over colours") << false << 134 << 2000 << kEmitterPalette << false << true;
        QTest::newRow("plasma value") << true << 623 << 2000 << none << false << true;
    }

    void rackWrites()
    {
        QFETCH(bool, value);
        QFETCH(int, id);
        QFETCH(int, durationMs);
        QFETCH(QStringList, palette);
        QFETCH(bool, grey);
        QFETCH(bool, startColours);

        SceneTestRig rig;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto profileFrom = [&](const QString &name, const QList<int> &types, const QString &uuid) {
            const QString path = folder.filePath(name + QStringLiteral(".xml"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(cellDocument(uuid, name, types)) < 0)
                return std::unique_ptr<CFPXFixture>();
            file.close();
            return std::make_unique<CFPXFixture>(path, false);
        };
        auto rgbCell = profileFrom(QStringLiteral("RgbCell"), {25, 26, 27},
                                   QStringLiteral("5ce0e5ce-7000-4000-8000-000000000001"));
        auto rgbwCell = profileFrom(QStringLiteral("RgbwCell"), {25, 26, 27, 31},
                                    QStringLiteral("5ce0e5ce-7000-4000-8000-000000000002"));
        QVERIFY(rgbCell && rgbwCell);
        std::unique_ptr<CFPXFixture> rgbStrip(rgbCell->createStripProfile(6));
        std::unique_ptr<CFPXFixture> rgbwStrip(rgbwCell->createStripProfile(4));
        CFPXFixture movingHead(
            SceneTestRig::dataPath(QStringLiteral("../../profiles/data/sources/MovingHead.xml")), false);
        QVERIFY(rgbStrip && rgbwStrip);
        // The mode with the colour wheel.
        QVERIFY(movingHead.isLoaded() && movingHead.setCurrentMode(3) && movingHead.beamCount() >= 1);

        std::vector<std::unique_ptr<CDmxFixture>> owned;
        auto fixture = [&](CFPXFixture *profile, int address) {
            owned.push_back(std::make_unique<CDmxFixture>(profile));
            owned.back()->setAddress(CDmxAddr(quint16(address), 2));
            return owned.back().get();
        };
        CDmxFixture *s1 = fixture(rgbStrip.get(), 1);
        CDmxFixture *s2 = fixture(rgbStrip.get(), 30);
        CDmxFixture *w1 = fixture(rgbwStrip.get(), 60);
        CDmxFixture *m1 = fixture(&movingHead, 100);
        const QList<CFixture *> order{s1, s2, w1, m1, rig.a.get(), rig.b.get()};

        // Strip 1 on 1..6, strip 2 on 4..9 (shared with strip 1's upper
        // half), RGBW cells on 10..13, the wheel on 14, the two-beam
        // fixtures on 2, 15, 16 and 3.
        CFixtureBeamSelections selection;
        for (int i = 0; i < 6; ++i)
            selection.addBeam(s1->beams().at(i), quint16(1 + i));
        for (int i = 0; i < 6; ++i)
            selection.addBeam(s2->beams().at(i), quint16(4 + i));
        for (int i = 0; i < 4; ++i)
            selection.addBeam(w1->beams().at(i), quint16(10 + i));
        selection.addBeam(m1->beams().at(0), 14);
        selection.addBeam(rig.a->beams().at(0), 2);
        selection.addBeam(rig.a->beams().at(1), 15);
        selection.addBeam(rig.b->beams().at(0), 16);
        selection.addBeam(rig.b->beams().at(1), 3);

        std::unique_ptr<CRackForSceneWithEffectColor> rack;
        if (value) {
            auto *valueRack = new CRackForSceneWithEffectValue(nullptr);
            valueRack->addFeature(CFPXPreset::dimmerPreset(), {});
            rack.reset(valueRack);
        } else {
            rack = std::make_unique<CRackForSceneWithEffectColor>(nullptr);
        }
        rack->setSelections(selection);
        rack->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(id)));
        auto *effect = qobject_cast<CEffectColor *>(rack->effect().data());
        QVERIFY(effect);
        effect->setFrozen(true);
        rack->setDuration(VEXTime::fromMSecs(durationMs));
        turn(*effect, Knobs{palette, grey, 0, 0});
        effect->setFrozen(false);
        effect->finishCompute();
        QVERIFY(effect->isReady());
        QCOMPARE(effect->gridWidth(), 16u);

        OwnedTable out;
        if (startColours) {
            const QList<QVexColor> start = colours({
                QStringLiteral("0.2/0.4/0.6/0/0/0/0/0/0.5/1/1/1/0/0/0/0/0/1"),
                QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0"),
                QStringLiteral("0/0/0/0/0/0.5/0/0/0/0/0/0/0/0/1/0/0/1"),
            });
            int k = 0;
            for (CFixture *f : order) {
                CDmxFixtureData *record = CShow::GetFixtureData(out.hash, f);
                for (int b = 0; b < record->beamCount(); ++b)
                    record->setBeamColor(start.at(k++ % start.size()), b);
            }
            // A record kept for the beams' states only.
            out.hash.value(s2)->setWritesChannels(false);
        }

        const int ticks = int(effect->durationTicks());
        QList<QPair<QString, QStringList>> lines;
        const QList<qint64> positions{0, 1020, qint64(ticks) * 40 - 10, qint64(ticks) * 40 * 3 + 517};
        for (qint64 ms : positions) {
            rack->render(out.hash, ms, 0.0f);
            for (int f = 0; f < order.size(); ++f) {
                const CDmxFixtureData *record = out.hash.value(order.at(f));
                QStringList values;
                if (!record) {
                    lines.append({QStringLiteral("%1 ms/%2").arg(ms).arg(f), {QStringLiteral("none")}});
                    continue;
                }
                // Each beam's colour, with its dimmer where one was set;
                // then the channel entries (preset type and level).
                for (int b = 0; b < record->beamCount(); ++b) {
                    const SBeamState &state = record->beamState(b);
                    values << colourText(state.color)
                                  + (state.dimmer != -1.0f ? QStringLiteral(";d") + bitsOf(state.dimmer) : QString());
                }
                values << QStringLiteral("|");
                for (int c = 0; c < record->channelCount(); ++c) {
                    const SChannelValue &v = record->channelValueAt(c);
                    values << (v.preset ? QStringLiteral("%1:").arg(v.preset->type()) + bitsOf(v.level)
                                        : QStringLiteral("-"));
                }
                lines.append({QStringLiteral("%1 ms/%2").arg(ms).arg(f), values});
            }
        }
        check(lines);
    }

    // Media keeps real colours beside its frames and reads them itself; a
    // colour rack over it (its missing-media checkerboard, magenta and
    // black squares 25 pixels wide) lays those over the beams as
    // pixel-by-pixel reads would.
    void mediaIsReadThroughItsOwnColours()
    {
        SceneTestRig rig;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("RgbCell.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(cellDocument(QStringLiteral("5ce0e5ce-7000-4000-8000-000000000001"),
                                        QStringLiteral("RgbCell"), {25, 26, 27}))
                > 0);
        file.close();
        CFPXFixture cell(path, false);
        std::unique_ptr<CFPXFixture> strip(cell.createStripProfile(40));
        QVERIFY(strip);
        CDmxFixture fixture(strip.get());
        fixture.setAddress(CDmxAddr(1, 2));

        CRackForSceneWithEffectColor rack(nullptr);
        rack.setSelections(CFixtureBeamSelections(fixture.beams()));
        rack.setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(33)));
        auto *effect = qobject_cast<CEffectColor *>(rack.effect().data());
        QVERIFY(effect);
        effect->finishCompute();
        QVERIFY(effect->isReady());

        OwnedTable out;
        rack.render(out.hash, 1020, 0.0f);
        CDmxFixtureData expected(&fixture);
        int magenta = 0;
        for (int b = 0; b < fixture.beamCount(); ++b) {
            const QVexColor pixel = effect->colorAtTime(25.5f, quint32(b), 0);
            magenta += pixel.component(QVexColor::Blue) > 0.5f ? 1 : 0;
            QVexColor colour = expected.beamColor(b);
            colour.blend(pixel);
            expected.setBeamColor(colour, b);
            QCOMPARE(colourText(out.hash.value(&fixture)->beamState(b).color),
                     colourText(expected.beamState(b).color));
        }
        QCOMPARE(magenta, 25);
    }
};

ZEN_TEST_MAIN(TestColourRackReplay)
#include "tst_ColourRackReplay.moc"
