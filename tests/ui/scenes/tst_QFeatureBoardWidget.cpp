/*
 * Drives the feature board inside a scene window and checks three results: the items on show, the
 * values written into the live edit table and the steps left on the undo stack. A test starts the
 * window, patches fixtures from small profiles, selects beams, then emits an item's own signal or
 * plays mouse and key events. The order matters: start() comes before patch(), and items built
 * from a profile are fetched after the page that shows them is set. Values are read back through
 * live() and mostly rounded to three decimals, since levels pass through float arithmetic on the
 * way.
 */
#include "SceneWindowRig.h"
#include "../controls/ControlGestures.h"

#include "CFPXChannel.h"
#include "CTriggerActionGlobal.h"
#include "CTriggerEvent.h"
#include "CTriggerSettings.h"
#include "CZentrova5TriggerHost.h"
#include "EffectCommands.h"
#include "FeatureMappingControls.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureFixtureFamily.h"
#include "QFeatureItemChannel.h"
#include "QFeatureItemColor.h"
#include "QFeatureItemPreset.h"
#include "QFeatureTabButton.h"
#include "QTMCEffectControls.h"
#include "QTimerLocker.h"
#include "QVexSlider.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"

#include <QLineEdit>
#include <QUndoStack>
#include <QtTest>

using namespace scenes;

// Makes the pointer type known to QVariant. The macro has to stand outside any namespace, so it
// comes ahead of the anonymous one.
Q_DECLARE_METATYPE(CFPXPreset *)

namespace {

// A trigger value that stays what it was made with.
class BoardTriggerEvent : public CTriggerEvent
{
public:
    // The event is born in the on state and gives 1.0 whatever settings are passed, so an action
    // can be performed with it as if a control were pressed, with no device input.
    BoardTriggerEvent() : CTriggerEvent(TriggerEventOsc) { m_state = TriggerStateOn; }
    // Saving and loading report success without touching the stream, as the event has nothing to
    // keep.
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    double valueFor(const CTriggerSettings *) const override { return 1.0; }
    QString toString() const override { return QString(); }
};

// A selection holding numbers as a file may: even 0.
class RawBeamSelection : public CFixtureBeamSelections
{
public:
    // Appends the pair directly instead of through addBeam() and raises m_highest by hand. A 0
    // goes in as given and leaves the highest number alone: after 1 and then 0, the highest is
    // still 1.
    void put(CFixtureBeam *beam, quint16 number)
    {
        appendItem(beam, number);
        m_highest = qMax(m_highest, number);
    }
};

// Width of a preset in 16-bit steps: its end byte with a full fine byte, less its start byte with
// an empty one. A preset from 0 to 255 gives 255 * 256 + 255 - 0 = 65535, one from 64 to 127 gives
// 32767 - 16384 = 16383.
int featureRange(const CFPXPreset *preset)
{
    return preset->dmxEnd() * 256 + 255 - preset->dmxStart() * 256;
}

// Rounds to the nearest thousandth so that levels can be compared exactly. A level that comes back
// as 0.2000001 turns into 200 / 1000, which is the same float as the literal 0.2f.
float round3(float v)
{
    return float(qRound(v * 1000.0f)) / 1000.0f;
}

} // namespace

// The board over a window and a project built by the test: which families
// and items it shows for a selection, what each gesture writes into the
// edit tables, and the undo steps it leaves.
class tst_QFeatureBoardWidget : public SceneWindowTestCase
{
    Q_OBJECT

    QList<ProfileSpec> profiles() const override
    {
        // Shared by the four profiles, so each has a dimmer preset over the full byte on its first
        // channel.
        const PresetSpec dimmer{4, QStringLiteral("Dimmer"), 0, 255, 255, true};
        // RgbDim serves colour mixing, Spot a channel split into two presets and a lone cyan,
        // Dim16 a value spread over two channels, TwoCell channels that belong to one cell only.
        // Tests address channels by their place in these lists, for example channelAt(1) for the
        // gobo of Spot, so an entry put in the middle shifts them.
        return {
            {QStringLiteral("RgbDim"),
             {{7, QStringLiteral("Dimmer"), {dimmer}},
              {25, QStringLiteral("Red"), {}},
              {26, QStringLiteral("Green"), {}},
              {27, QStringLiteral("Blue"), {}}}},
            {QStringLiteral("Spot"),
             {{7, QStringLiteral("Dimmer"), {dimmer}},
              {8, QStringLiteral("Gobo"),
               {{7, QStringLiteral("Open"), 0, 63, 0, true}, {8, QStringLiteral("Spin"), 64, 127, 96}}},
              {28, QStringLiteral("Cyan"), {}}}},
            {QStringLiteral("Dim16"),
             {{7, QStringLiteral("Dimmer"), {dimmer}, 1, 1}, {7, QStringLiteral("Dimmer fine"), {}, 2, 0}}},
            {QStringLiteral("TwoCell"),
             {{7, QStringLiteral("Master"), {dimmer}},
              {28, QStringLiteral("Cyan 1"), {}, 0, 0, 0},
              {28, QStringLiteral("Cyan 2"), {}, 0, 0, 1}},
             2},
        };
    }

    QFeatureBoardWidget *board() const { return window()->featureBoard(); }
    // A fixture without an edit record gives null here. Tests that expect nothing to be written
    // check the pointer before they read from it.
    CDmxFixtureData *live(CFixture *fixture) const { return project()->liveEditData().value(fixture); }
    // The fixed items sit in the first family of a group. The cast is unchecked, so the position
    // has to name a preset item: in group 1, positions 1 to 3 are red, green and blue.
    QFeatureItemPreset *fixedItem(int group, int position) const
    {
        return static_cast<QFeatureItemPreset *>(board()->families(group).first()->items().at(position));
    }
    // Goes by the family's own hidden flag, because families with nothing to show stay in the
    // board's list. isVisible() would also depend on the state of every parent widget.
    QList<QFeatureFixtureFamily *> shownFamilies(int group) const
    {
        QList<QFeatureFixtureFamily *> shown;
        for (QFeatureFixtureFamily *family : board()->families(group)) {
            if (!family->isHidden())
                shown.append(family);
        }
        return shown;
    }
    // The second value of a pair is the number a fan is spread over. Several beams may share a
    // number.
    void selectNumbered(const QList<QPair<CFixtureBeam *, int>> &beams)
    {
        CFixtureBeamSelections selection;
        for (const auto &beam : beams)
            selection.addBeam(beam.first, quint16(beam.second));
        window()->setSelectedBeams(selection);
    }
    // Writes one change through the window as the board would.
    void writeLive(CFixture *fixture, const std::function<void(CDmxFixtureData &)> &set)
    {
        // The record is made on demand in a table local to this call, and the table is released
        // once the window has taken the change. The write can leave an undo step of its own, so
        // tests that count steps clear the stack or take their count after it.
        FixtureDataHash changes;
        set(*CShow::GetFixtureData(changes, fixture));
        window()->changeFixtureData(changes);
        freeFixtureDataHash(changes);
    }

private slots:
    // --- structure ---------------------------------------------------------------------------

    void emptySelectionShowsTheFixedFamilies()
    {
        QVERIFY(start());
        QVERIFY(board());
        // A fixture is patched but not selected, so the result below comes from the empty
        // selection and not from an empty project.
        patch(QStringLiteral("Spot"), 1);
        selectBeams({});
        for (int group = 0; group < 8; ++group) {
            board()->setCurrentPage(group);
            // Groups 0 to 2 have fixed items and keep one family on show without any beam. The
            // groups from 3 up depend on the selected profiles and show nothing.
            QCOMPARE(shownFamilies(group).size(), group <= 2 ? 1 : 0);
            for (QFeatureFixtureFamily *family : shownFamilies(group)) {
                for (QFeatureItem *item : family->items())
                    QCOMPARE(item->modeState(), 0);
            }
            // The indicators of all tabs are read again on each page, since a page change alone
            // must not light one.
            for (int tab = 0; tab < 8; ++tab)
                QCOMPARE(board()->tabButton(tab)->indicator(), 0);
        }
        // Moving a control with nothing selected only switches it off.
        board()->setCurrentPage(1);
        // The item is put into state 2 by hand, so the 0 checked below proves that the board
        // switched it off and did not just find it off.
        board()->colorItem()->setModeState(2);
        emit board()->colorItem()->colorChanged(QVexColor::fromRgbF(1, 0, 0, 1), 3);
        QCOMPARE(board()->colorItem()->modeState(), 0);
        QCOMPARE(undoStack()->count(), 0);
    }

    void oneFamilyPerProfileFromTheFirstBeam()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("Spot"), 1);
        CDmxFixture *b = patch(QStringLiteral("Spot"), 10);
        CFPXChannel *gobo = a->profile()->channelAt(1);
        // The two fixtures hold different presets of the same channel, Spin in the first and Open
        // in the second. The main preset checked below therefore tells whose value the shared
        // family shows.
        writeLive(a, [gobo](CDmxFixtureData &r) { r.applyPresetLevel(gobo->findPreset(1), 0.5f); });
        writeLive(b, [gobo](CDmxFixtureData &r) { r.applyPresetLevel(gobo->findPreset(0), 0.5f); });
        selectBeams({a->beamAt(0), b->beamAt(0)});
        board()->setCurrentPage(3);
        const QList<QFeatureFixtureFamily *> shown = shownFamilies(3);
        QCOMPARE(shown.size(), 1);
        auto *item = static_cast<QFeatureItemPreset *>(shown.first()->items().first());
        QCOMPARE(item->mainPreset(), gobo->findPreset(1));
        // State 2 goes with a value held in the edit table, state 0 with none.
        QCOMPARE(item->modeState(), 2);
    }

    void profileWithoutChannelKeepsItsPlace()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *spot = patch(QStringLiteral("Spot"), 10);
        selectBeams({par->beamAt(0), spot->beamAt(0)});
        board()->setCurrentPage(3);
        // The list has one entry per selected profile, in the order of selection. RgbDim has no
        // gobo channel, so its family is there but hidden and Spot stays at index 1. Code that
        // walks this list has to test isHidden().
        const QList<QFeatureFixtureFamily *> &families = board()->families(3);
        QCOMPARE(families.size(), 2);
        QVERIFY(families.at(0)->isHidden());
        QVERIFY(!families.at(1)->isHidden());
        QCOMPARE(families.at(1)->profile(), spot->profile());
    }

    void faderChannelNoBeamHoldsIsOff()
    {
        QVERIFY(start());
        CDmxFixture *cells = patch(QStringLiteral("TwoCell"), 1);
        QCOMPARE(cells->beamCount(), 2);
        selectBeams({cells->beamAt(0)});
        board()->setCurrentPage(7);
        const QList<QFeatureFixtureFamily *> shown = shownFamilies(7);
        QCOMPARE(shown.size(), 1);
        QList<bool> enabled;
        for (QFeatureItem *item : shown.first()->items())
            enabled << item->isEnabled();
        // In channel order: the master serves the whole fixture, Cyan 1 belongs to the selected
        // cell 0 and Cyan 2 to cell 1. With no selected beam behind it, the third fader is
        // disabled and reads OFF instead of a number.
        QCOMPARE(enabled, (QList<bool>{true, true, false}));
        auto *off = static_cast<QFeatureItemChannel *>(shown.first()->items().at(2));
        QCOMPARE(off->fader()->textField()->text(), QStringLiteral("OFF"));
        QCOMPARE(off->modeState(), 0);
    }

    void setCurrentPageRebuildsOnlyOnAChange()
    {
        QVERIFY(start());
        CDmxFixture *spot = patch(QStringLiteral("Spot"), 1);
        selectBeams({spot->beamAt(0)});
        board()->setCurrentPage(3);
        // The counter of edit lock holds stands in for a rebuild: it must not move when page 3 is
        // set a second time, and it must grow on the way to page 4.
        quint64 before = QTimerLocker::editHolds();
        board()->setCurrentPage(3);
        QCOMPARE(QTimerLocker::editHolds(), before);
        board()->setCurrentPage(4);
        QVERIFY(QTimerLocker::editHolds() > before);
        QCOMPARE(board()->currentPage(), 4);
        QVERIFY(board()->tabButton(4)->isChecked() && !board()->tabButton(3)->isChecked());
    }

    void indicatorsFollowTheSetValues()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        board()->setCurrentPage(1);
        emit board()->colorItem()->colorChanged(QVexColor::fromRgbF(0, 0, 1, 1), 3);
        // The view is refreshed by hand before the indicators are read, so the check does not
        // depend on when the board does it by itself.
        board()->updateView();
        QCOMPARE(board()->tabButton(1)->indicator(), 2);
        QCOMPARE(board()->tabButton(0)->indicator(), 0);
        QCOMPARE(board()->colorItem()->modeState(), 2);
        // The release clears the colour as one more undo step.
        const int steps = undoStack()->count();
        QTest::mouseClick(board()->colorItem()->modeButton(), Qt::LeftButton);
        QCOMPARE(undoStack()->count(), steps + 1);
        QVERIFY(live(par)->isColorUnset(0));
        board()->updateView();
        QCOMPARE(board()->tabButton(1)->indicator(), 0);
    }

    // --- values ------------------------------------------------------------------------------

    void fansByNumberAndByList()
    {
        QVERIFY(start());
        QList<CDmxFixture *> pars;
        for (int i = 0; i < 3; ++i)
            pars << patch(QStringLiteral("RgbDim"), 1 + 4 * i);
        // Two beams share the number 1 and the third has 2. A fan by number therefore has two
        // places, a fan by list position three.
        selectNumbered({{pars.at(0)->beamAt(0), 1}, {pars.at(1)->beamAt(0), 1}, {pars.at(2)->beamAt(0), 2}});
        emit fixedItem(1, 1)->presetValueChanged(0.2f, 0.6f, CFPXPreset::redPreset());
        QList<float> reds;
        for (CDmxFixture *par : pars)
            reds << round3(live(par)->beamColor(0).component(QVexColor::Red));
        // Red goes by selection number: both beams numbered 1 take the start of the fan, 0.2, and
        // the beam numbered 2 takes its end, 0.6.
        QCOMPARE(reds, (QList<float>{0.2f, 0.2f, 0.6f}));

        QFeatureItemPreset *dimmer = board()->dimmerItem();
        dimmer->setValue(CFPXPreset::dimmerPreset(), 0.4f, false);
        emit dimmer->presetValueChanged(0.2f, 0.6f, CFPXPreset::dimmerPreset());
        QList<float> dimmers;
        for (CDmxFixture *par : pars)
            dimmers << round3(live(par)->beamDimmer(0));
        // The dimmer ignores the shared number and goes by position in the list. The middle beam
        // of three gets 0.2 + (0.6 - 0.2) * 1 / 2 = 0.4.
        QCOMPARE(dimmers, (QList<float>{0.2f, 0.4f, 0.6f}));
    }

    void oneNumberTakesTheMean()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *b = patch(QStringLiteral("RgbDim"), 5);
        selectNumbered({{a->beamAt(0), 1}, {b->beamAt(0), 1}});
        // With 1 as the only number there is no span to divide the fan by. Both beams get the
        // middle instead, (0.2 + 0.6) / 2 = 0.4.
        emit fixedItem(1, 2)->presetValueChanged(0.2f, 0.6f, CFPXPreset::greenPreset());
        QCOMPARE(round3(live(a)->beamColor(0).component(QVexColor::Green)), 0.4f);
        QCOMPARE(round3(live(b)->beamColor(0).component(QVexColor::Green)), 0.4f);
    }

    void numberOutsideTheFanIsSkipped()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *b = patch(QStringLiteral("RgbDim"), 5);
        RawBeamSelection selection;
        selection.put(a->beamAt(0), 1);
        selection.put(b->beamAt(0), 0);
        window()->setSelectedBeams(selection);
        // Has to be announced before the signal that causes the warning. QtTest also fails the
        // test if the message does not come, so this line checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selection number 0 outside")));
        emit fixedItem(1, 1)->presetValueChanged(0.2f, 0.6f, CFPXPreset::redPreset());
        // The highest number is still 1, so the first beam is treated as in a fan with one number
        // and gets the mean of 0.2 and 0.6.
        QCOMPARE(round3(live(a)->beamColor(0).component(QVexColor::Red)), 0.4f);
        // Either no record was made for the second fixture or its record has no red. Both mean
        // that the beam was skipped.
        QVERIFY(!live(b) || live(b)->isRedUnset(0));
    }

    void cyanStoredInverted_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("beam");
        QTest::addColumn<int>("channel");
        QTest::newRow("single beam") << QStringLiteral("Spot") << 0 << 2;
        // The signal carries the cyan preset of cell 0, on channel 1, while cell 1 is selected.
        // The value has to land on channel 2, the cyan of the selected cell.
        QTest::newRow("second cell, first cell's preset") << QStringLiteral("TwoCell") << 1 << 2;
    }
    void cyanStoredInverted()
    {
        QFETCH(QString, profile);
        QFETCH(int, beam);
        QFETCH(int, channel);
        QVERIFY(start());
        CDmxFixture *fixture = patch(profile, 1);
        selectBeams({fixture->beamAt(beam)});
        // Cyan is on channel 2 in Spot. In TwoCell this picks channel 1, the cyan of the first
        // cell, whichever cell is selected.
        CFPXPreset *cyan = fixture->profile()->channelAt(1 + (profile == QLatin1String("Spot") ? 1 : 0))->findPreset(0);
        QCOMPARE(cyan->type(), int(CFPXPreset::MixCyan));
        // Sent through the dimmer item with cyan as the preset: what is written follows from the
        // preset in the signal, not from the item that sends it.
        emit board()->dimmerItem()->presetValueChanged(0.3f, 0.3f, cyan);
        const SChannelValue &stored = live(fixture)->channelValueAt(channel);
        QVERIFY(stored.preset);
        // Cyan at 0.3 is stored as 1 - 0.3 = 0.7.
        QCOMPARE(round3(stored.level), 0.7f);
        // The FADER tab reads it back as 0.3 of the way (scaled by the beam
        // dimmer where the cell has no dimmer of its own).
        writeLive(fixture, [beam](CDmxFixtureData &r) { r.setBeamDimmer(1.0f, beam); });
        board()->setCurrentPage(7);
        auto *item = static_cast<QFeatureItemChannel *>(shownFamilies(7).first()->items().at(channel));
        // The expected byte is cut off, not rounded: 0.3 * 255 = 76.5 gives 76.
        QCOMPARE(item->dmxValue(), int(0.3f * 255.0f));
    }

    void hueOrSaturationAloneKeepsTheOther_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<float>>("hues");
        QTest::addColumn<QList<float>>("saturations");
        // The picked colour has hue 0.5 and saturation 0.6. Kind 0 writes only the hue and kind 1
        // only the saturation; the other part stays as each beam had it.
        QTest::newRow("hue") << 0 << QList<float>{0.5f, 0.5f} << QList<float>{0.3f, 0.8f};
        QTest::newRow("saturation") << 1 << QList<float>{0.1f, 0.2f} << QList<float>{0.6f, 0.6f};
    }
    void hueOrSaturationAloneKeepsTheOther()
    {
        QFETCH(int, kind);
        QFETCH(QList<float>, hues);
        QFETCH(QList<float>, saturations);
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *b = patch(QStringLiteral("RgbDim"), 5);
        const auto hs = [](double h, double s) {
            QVexColor c;
            c.setHueSaturation(h, s);
            return c;
        };
        // The beams start with different hues and different saturations, so a part that was kept
        // can be told from one copied over from the other beam.
        writeLive(a, [&](CDmxFixtureData &r) { r.setBeamColor(hs(0.1, 0.3), 0); });
        writeLive(b, [&](CDmxFixtureData &r) { r.setBeamColor(hs(0.2, 0.8), 0); });
        selectBeams({a->beamAt(0), b->beamAt(0)});
        emit board()->colorItem()->colorChanged(hs(0.5, 0.6), uchar(kind));
        QList<float> h, s;
        for (CDmxFixture *f : {a, b}) {
            h << round3(float(live(f)->beamColor(0).hue()));
            s << round3(float(live(f)->beamColor(0).saturation()));
        }
        QCOMPARE(h, hues);
        QCOMPARE(s, saturations);
    }

    // A beam coloured through its red, green and blue (the faders, a fixed
    // colour) holds its saturation when only the hue is picked on the bar:
    // a click on a hue tick, a drag of the hue marker.
    void hueBarKeepsTheSaturationOfAMixedColour_data()
    {
        // The first point of a path is the press, the last one the release, and the points between
        // are drags. A click therefore has two equal points and no drag.
        QTest::addColumn<QList<QPoint>>("path");
        // The hue bar at y 187..195, tick i at x 25 + 27 i: green is tick 2.
        // Blue sits at x 28 + 164 * 2 / 3; a third of 164 to the left is green.
        QTest::newRow("click on the green tick") << QList<QPoint>{{79, 191}, {79, 191}};
        // 137 is the blue marker at 28 + 109.3, 83 is green at 28 + 54.7 and 110 lies halfway. The
        // last point stands twice, once as the final drag and once as the release.
        QTest::newRow("drag of the hue marker") << QList<QPoint>{{137, 191}, {110, 191}, {83, 191}, {83, 191}};
    }
    void hueBarKeepsTheSaturationOfAMixedColour()
    {
        QFETCH(QList<QPoint>, path);
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *b = patch(QStringLiteral("RgbDim"), 5);
        // Blue as the Red, Green and Blue faders leave it: components only.
        QVexColor blue;
        // Only the first three components, red, green and blue, get a level. The others stand at
        // -1, outside the range of a level.
        const float components[QVexColor::ComponentCount] = {0, 0, 1, -1, -1, -1, -1, -1, -1};
        blue.setComponents(components);
        for (CDmxFixture *f : {a, b})
            writeLive(f, [&blue](CDmxFixtureData &r) { r.setBeamColor(blue, 0); });
        selectBeams({a->beamAt(0), b->beamAt(0)});
        board()->setCurrentPage(1);
        QTMCColorSquare *square = board()->colorItem()->colorSquare();
        // Pure blue has full saturation. The square has to show that although the beam's colour
        // was given without any hue or saturation.
        QCOMPARE(square->color().hsvSaturationF(), 1.0);
        // The points of a path are in unscaled units and are turned into the widget's own
        // coordinates at the current style scale.
        const auto at = [](const QPoint &p) {
            return QPointF(QVexStyle::scaledLength(p.x()), QVexStyle::scaledLength(p.y()));
        };
        // A move with no button down comes first, as a real pointer is over the spot before it
        // presses.
        gesture::mouse(square, QEvent::MouseMove, at(path.first()), Qt::NoButton, Qt::NoButton);
        gesture::press(square, at(path.first()));
        for (int i = 1; i < path.size() - 1; ++i)
            gesture::drag(square, at(path.at(i)));
        gesture::release(square, at(path.last()));
        for (CDmxFixture *f : {a, b}) {
            const QVexColor color = live(f)->beamColor(0);
            QCOMPARE(color.mode(), int(QVexColor::HueSaturationMode));
            // The pointer sits on whole pixels, so the hue is only near a third: (83 - 28) / 164
            // is about 0.335. The saturation has no such slack, as it must come over unchanged
            // from the mixed blue.
            QVERIFY2(qAbs(color.hue() - 1.0 / 3.0) < 0.01, qPrintable(QString::number(color.hue())));
            QCOMPARE(round3(float(color.saturation())), 1.0f);
        }
        QCOMPARE(round3(float(square->color().hsvSaturationF())), 1.0f);
    }

    void autoWhiteFollowsTheSaturation()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        board()->setCurrentPage(1);
        QTest::mouseClick(board()->colorItem()->autoWhiteSwitch(), Qt::LeftButton);
        QVERIFY(board()->colorItem()->autoWhite());
        // Turning the switch writes nothing into the edit table by itself. It only takes effect
        // with the next colour.
        QCOMPARE(undoStack()->count(), 0);
        QVexColor color;
        color.setHueSaturation(0.3, 0.25);
        emit board()->colorItem()->colorChanged(color, 2);
        // White fills what the saturation leaves open: 1 - 0.25 = 0.75.
        QCOMPARE(round3(live(par)->beamState(0).color.component(QVexColor::White)), 0.75f);
    }

    void faderValues()
    {
        QVERIFY(start());
        CDmxFixture *spot = patch(QStringLiteral("Spot"), 1);
        selectBeams({spot->beamAt(0)});
        board()->setCurrentPage(7);
        auto *gobo = static_cast<QFeatureItemChannel *>(shownFamilies(7).first()->items().at(1));
        // Outside every preset of the channel: nothing.
        emit gobo->valueChanging(200);
        QCOMPARE(undoStack()->count(), 0);
        emit gobo->valueChanging(96);
        QCOMPARE(undoStack()->count(), 1);
        const SChannelValue &value = live(spot)->channelValueAt(1);
        QCOMPARE(value.preset, spot->profile()->channelAt(1)->findPreset(1));
        // 96 falls into Spin, which runs from 64 to 127, so the level is (96 - 64) / (127 - 64) =
        // 32 / 63, about 0.508.
        QCOMPARE(round3(value.level), round3(32.0f / 63.0f));
    }

    void dragIsOneUndoStep()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        board()->setCurrentPage(1);
        QTMCColorSquare *square = board()->colorItem()->colorSquare();
        // colorChanging comes with each move of a drag and colorChanged closes it. Three moves and
        // one close must leave one step, and the second drag must start a new step instead of
        // joining the first.
        for (int drag = 1; drag <= 2; ++drag) {
            for (int step = 1; step <= 3; ++step) {
                const QColor c = QColor::fromHsvF(0.1 * step + 0.3 * drag, 0.5, 1.0);
                emit square->colorChanging(c, c, 2);
            }
            emit square->colorChanged(2);
            QCOMPARE(undoStack()->count(), drag);
        }
        undoStack()->undo();
        // The undo drops the whole second drag and leaves the last colour of the first: 0.1 * 3 +
        // 0.3 * 1 = 0.6. The expected hue goes through QColor too, so its storage rounding is on
        // both sides.
        QCOMPARE(round3(float(live(par)->beamColor(0).hue())), round3(float(QColor::fromHsvF(0.6, 0.5, 1.0).hsvHueF())));
    }

    // What the board shows follows the edit table after every change, undo
    // and redo: the dimmer set with the mouse, Ctrl+Z, then the redo keys; and the
    // Red/Green/Blue items follow a drag of the colour square at once.
    void boardFollowsEveryChangeUndoAndRedo()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        board()->setCurrentPage(0);
        QFeatureItemPreset *dimmer = board()->dimmerItem();
        QVexSlider *slider = dimmer->levelSlider()->slider();
        // The full end is at the right of a horizontal slider and at the top of a vertical one.
        // The click stays 2 pixels inside the edge, which is why the level is tested as above 0.9
        // and not as exactly 1.
        const QPoint top = slider->orientation() == Qt::Horizontal ? QPoint(slider->width() - 2, slider->height() / 2)
                                                                   : QPoint(slider->width() / 2, 2);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, top);
        QVERIFY(live(par)->beamDimmer(0) > 0.9f);
        QVERIFY(dimmer->level() > 0.9f);
        QCOMPARE(dimmer->modeState(), 2);

        // Qt triggers shortcuts only in the active window, so the top-level frame is activated and
        // waited for before keys are sent to it.
        QWidget *frame = window()->window();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
        // The record the change made goes with it.
        QVERIFY(!live(par) || live(par)->isDimmerUnset(0));
        QCOMPARE(dimmer->level(), 0.0f);
        QCOMPARE(dimmer->modeState(), 0);
        // The standard key stands for the platform's own redo shortcut, so no fixed key
        // combination is written here.
        QTest::keySequence(frame, QKeySequence(QKeySequence::Redo));
        QVERIFY(live(par)->beamDimmer(0) > 0.9f);
        QVERIFY(dimmer->level() > 0.9f);
        QCOMPARE(dimmer->modeState(), 2);

        board()->setCurrentPage(1);
        QTMCColorSquare *square = board()->colorItem()->colorSquare();
        const QPoint from(QVexStyle::scaledLength(40), QVexStyle::scaledLength(100));
        gesture::mouse(square, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        gesture::press(square, from);
        gesture::drag(square, from + QPoint(QVexStyle::scaledLength(150), 0));
        // The mouse button is still down at this point. The items are compared in the middle of
        // the drag, and the release follows only after the loop.
        const QVexColor color = live(par)->beamColor(0);
        QVERIFY(color.hue() > 0.0);
        for (int c : {0, 1, 2}) {
            auto *item = fixedItem(1, 1 + c);
            QCOMPARE(round3(item->level()), round3(color.component(c)));
            QCOMPARE(item->modeState(), 2);
        }
        gesture::release(square, from + QPoint(QVexStyle::scaledLength(150), 0));
    }

    void addToEffect_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("rackKind");
        QTest::addColumn<bool>("added");
        // The request is accepted with edit mode on and a chaser rack selected. The other rows
        // change one of these two conditions at a time and expect no undo step.
        QTest::newRow("chaser rack") << true << int(CRackForScene::KindChaser) << true;
        QTest::newRow("outside edit mode") << false << int(CRackForScene::KindChaser) << false;
        QTest::newRow("colour rack") << true << int(CRackForScene::KindColor) << false;
        QTest::newRow("position rack") << true << int(CRackForScene::KindPosition) << false;
    }
    void addToEffect()
    {
        QFETCH(bool, editMode);
        QFETCH(int, rackKind);
        QFETCH(bool, added);
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        CSceneLive *scene = addScene({rackKind});
        scene->setSelectedRackIndex(0);
        window()->setEditedScene(scene);
        window()->setEditMode(editMode);
        selectBeams({par->beamAt(0)});
        // Setting up the scene may leave steps of its own, so the stack is emptied right before
        // the request.
        undoStackClear();
        emit board()->dimmerItem()->fxAdded(CFPXPreset::dimmerPreset());
        QCOMPARE(undoStack()->count(), added ? 1 : 0);
        // The count alone would accept any command, so the type of the one step is checked too.
        // The comparison above returns on a mismatch, so index 0 exists here.
        if (added)
            QVERIFY(dynamic_cast<const AddFeatureToFxCommand *>(undoStack()->command(0)));
    }

    void coarseAndFineOfAPair()
    {
        QVERIFY(start());
        CDmxFixture *lamp = patch(QStringLiteral("Dim16"), 1);
        CFPXChannel *coarse = lamp->profile()->channelAt(0);
        QVERIFY(coarse->isMsb());
        selectBeams({lamp->beamAt(0)});
        board()->setCurrentPage(7);
        const QList<QFeatureItem *> items = shownFamilies(7).first()->items();
        emit static_cast<QFeatureItemChannel *>(items.at(0))->valueChanging(0x80);
        // A pair keeps its value in one slot, that of the coarse channel's partner, so moves of
        // both faders are read back from there.
        const int stored = coarse->partnerIndex();
        CFPXPreset *preset = live(lamp)->channelValueAt(stored).preset;
        // Turns the stored level back into a 16-bit position by way of the stored preset's start
        // and width. The slot is read anew on each call, so the helper serves after every move.
        const auto position = [&] {
            const SChannelValue &v = live(lamp)->channelValueAt(stored);
            return qRound(v.level * float(featureRange(v.preset)) + float(v.preset->dmxStart() * 256));
        };
        QVERIFY(preset);
        QCOMPARE(position(), 0x8000);
        // The fine fader replaces only the low byte, 0x8000 to 0x8040. The coarse move after it
        // replaces only the high byte and keeps the 0x40, which gives 0x2040.
        emit static_cast<QFeatureItemChannel *>(items.at(1))->valueChanging(0x40);
        QCOMPARE(position(), 0x8040);
        emit static_cast<QFeatureItemChannel *>(items.at(0))->valueChanging(0x20);
        QCOMPARE(position(), 0x2040);
    }

    void stepsSceneGetsTheChangeInEachSelectedStep()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        CSceneLive *scene = addScene({CRackForScene::KindSteps});
        editScene(scene);
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        QVERIFY(rack);
        const QList<CStep *> steps = rack->steps();
        // The selection leaves a gap at the second step, to show that a change stays out of steps
        // that lie between selected ones.
        window()->onStepSelectionChanged({steps.at(0), steps.at(2)});
        selectBeams({par->beamAt(0)});
        undoStackClear();
        board()->dimmerItem()->setValue(CFPXPreset::dimmerPreset(), 0.5f, false);
        emit board()->dimmerItem()->presetValueChanged(0.8f, 0.8f, CFPXPreset::dimmerPreset());
        // Both steps are written, but one undo takes them back together.
        QCOMPARE(undoStack()->count(), 1);
        QList<float> dimmers;
        for (CStep *step : steps) {
            const CDmxFixtureData *record = step->fixtureDatas().value(par);
            // -1 stands for a step with no record or with its dimmer unset. It cannot be mistaken
            // for a level, which starts at 0.
            dimmers << (record && !record->isDimmerUnset(0) ? round3(record->beamDimmer(0)) : -1.0f);
        }
        QCOMPARE(dimmers, (QList<float>{0.8f, -1.0f, 0.8f}));
    }

    void tabResetReleasesTheGroup()
    {
        QVERIFY(start());
        CDmxFixture *spot = patch(QStringLiteral("Spot"), 1);
        CFPXChannel *gobo = spot->profile()->channelAt(1);
        writeLive(spot, [gobo](CDmxFixtureData &r) { r.applyPresetLevel(gobo->findPreset(1), 0.5f); });
        selectBeams({spot->beamAt(0)});
        const int steps = undoStack()->count();
        // The answer has to be in place before the request that opens the menu.
        answerNextMenu(this, QStringLiteral("Reset"));
        emit board()->tabButton(3)->customContextMenuRequested(QPoint(2, 2));
        QCOMPARE(undoStack()->count(), steps + 1);
        // The reset releases the channel, so it counts as unset and not as set to 0.
        QVERIFY(live(spot)->isChannelUnset(1));
    }

    // A drag on the colour square in LIVE EDIT reaches the fixture's bytes
    // at the next engine tick; one undo takes them back.
    void dragReachesTheNextFrame()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        // The dimmer is opened in advance and that step is cleared away, so the drag is the only
        // thing left to undo.
        writeLive(par, [](CDmxFixtureData &r) { r.setBeamDimmer(1.0f, 0); });
        undoStackClear();
        const auto frame = [this] {
            // One engine tick is run by hand. The lock is held until the lambda returns, so the
            // bytes are copied out before it is let go.
            QTimerLocker lock("tst_QFeatureBoardWidget::frame", QTimerLocker::EngineTick);
            Zentrova5::runTick(*project(), Zentrova5::TickServices());
            const QByteArray &universe = project()->universeBuffers().buffers.at(0);
            // The fixture sits at address 1, so byte 0 is its dimmer and bytes 1 to 3 are red,
            // green and blue.
            return QList<int>{quint8(universe.at(1)), quint8(universe.at(2)), quint8(universe.at(3))};
        };
        const QList<int> before = frame();
        // If the frame were pure red from the start, the comparison after the drag would prove
        // nothing.
        QVERIFY(before != (QList<int>{255, 0, 0}));
        board()->setCurrentPage(1);
        QTMCColorSquare *square = board()->colorItem()->colorSquare();
        // No tick runs between the two moves, so only the second colour, hue 0 at full saturation,
        // reaches the frame.
        emit square->colorChanging(QColor::fromHsvF(0.2, 1.0, 1.0), QColor(), 2);
        emit square->colorChanging(QColor::fromHsvF(0.0, 1.0, 1.0), QColor(), 2);
        emit square->colorChanged(2);
        QCOMPARE(frame(), (QList<int>{255, 0, 0}));
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(frame(), before);
    }

    // --- triggers ----------------------------------------------------------------------------

    void nextFeatureWrapsToTheFirstTab()
    {
        QVERIFY(start());
        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        // The page is set with the host already installed, and the host has to report the last
        // group before the action runs.
        board()->setCurrentPage(7);
        QCOMPARE(host.featureGroup(), 7);
        CTriggerActionGlobal next(29);
        CTriggerSettingsOSC settings;
        // Button mode together with an event in the on state makes this a single press.
        settings.cMode = ControlModeButton;
        BoardTriggerEvent on;
        next.perform(on, settings);
        // The host lives on the stack of this function, so it is uninstalled before the function
        // ends.
        CTriggerHost::install(nullptr);
        // Moving on from 7, the last of the eight tabs, gives 0 and not 8.
        QCOMPARE(board()->currentPage(), 0);
        QVERIFY(board()->tabButton(0)->isChecked());
    }
};

// The test class is declared in this source file and not in a header, so its moc output is
// included after it. Without that include the Q_OBJECT class would not link.
SCENES_WINDOW_TEST_MAIN(tst_QFeatureBoardWidget)
#include "tst_QFeatureBoardWidget.moc"
