/*
 * Tests an item that combines a level slider, a fan dial and a grid of preset buttons. The level
 * is the middle of a reported range and the fan its signed half width, both as fractions, and each
 * limits the other at the ends of 0 to 1. A profile with two channels is loaded once and a new
 * item is built around each test; presets are added by the test that needs them. Reports arrive as
 * presetValueChanging during a gesture and presetValueChanged at its end, carrying the two ends of
 * the range and the preset, which can be null.
 */
#include "SceneRig.h"

#include "CDmxFixture.h"
#include "CShow.h"
#include "FeatureMappingControls.h"
#include "MatrixArrangement.h"
#include "QFeatureItemPreset.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCEffectControls.h"
#include "QTMCIconButton.h"
#include "QVexDial.h"
#include "QVexSlider.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace scenes;

// Lets a QVariant hold the pointer, which value<CFPXPreset *>() needs when a test reads the third
// argument of a report. It has to come before the first such use.
Q_DECLARE_METATYPE(CFPXPreset *)

namespace {

// The range a report carried, to a thousandth.
QPair<float, float> presetRange(const QList<QVariant> &report)
{
    // Rounding removes the small float errors of adding and subtracting, so the result can be
    // compared exactly with a literal: 0.69999999 becomes 700 and then 700 / 1000, the same float
    // as 0.7f.
    const auto round = [](const QVariant &v) { return float(qRound(v.toFloat() * 1000.0f)) / 1000.0f; };
    return {round(report.at(0)), round(report.at(1))};
}

} // namespace

// The level and fan arithmetic of the preset item, what each gesture
// reports, the preset grid and the slider's menu.
class tst_QFeatureItemPreset : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A wheel of 13 presets (one "nofunction"), and a channel whose only
    // preset runs from 10 to 20 with its default at 15.
    std::unique_ptr<CFPXFixture> m_profile;
    // Declared after m_profile and so destroyed before it; the item is given presets that come
    // from that profile.
    std::unique_ptr<QFeatureItemPreset> m_item;

    CFPXChannel *wheel() const { return m_profile->channelAt(0); }
    CFPXChannel *narrow() const { return m_profile->channelAt(1); }

    QFeatureItemPreset *item() { return m_item.get(); }
    // Hands over the channel's presets in list order. Of the wheel's 14 presets 13 get a button,
    // since the one with the "nofunction" icon is left out; from preset 5 on, button and preset
    // indices therefore differ by one.
    void addAll(CFPXChannel *channel)
    {
        for (CFPXPreset *preset : channel->presetList(-1))
            m_item->addPreset(preset);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setUpProfiles();
        // The runtime registration lets QSignalSpy record arguments of this pointer type.
        qRegisterMetaType<CFPXPreset *>();
        QList<PresetSpec> wheelPresets;
        // Preset i covers 18 values from i * 18: preset 2 runs from 36 to 53, and preset 13 ends
        // at 251. One more would run past 255, the top of a byte. Preset 2 is the flagged default
        // and preset 5 carries the "nofunction" icon; later tests rely on both.
        for (int i = 0; i < 14; ++i) {
            wheelPresets.append({7, QStringLiteral("Gobo %1").arg(i), i * 18, i * 18 + 17, i * 18, i == 2,
                                 i == 5 ? QStringLiteral("Tessary/icon/Presets/nofunction") : QString()});
        }
        m_profile = loadProfile(writeProfile(m_dir, QStringLiteral("PresetItems"),
                                             {{8, QStringLiteral("Gobo"), wheelPresets},
                                              {13, QStringLiteral("Zoom"), {{12, QStringLiteral("Zoom"), 10, 20, 15}}}}));
        QVERIFY(m_profile);
        QCOMPARE(wheel()->presetCount(), 14);
    }
    void init()
    {
        m_item = std::make_unique<QFeatureItemPreset>();
        m_item->setTitle(QStringLiteral("Gobo"));
        m_item->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_item.get()));
    }
    void cleanup() { m_item.reset(); }

    // The reported ends are level - fan and level + fan, and both have to stay within 0 and 1.
    // Turning the fan moves the level to make room: 0.9 with fan 0.3 becomes 0.7, giving 0.4 to
    // 1.0. Dragging the level shrinks the fan instead, so the control being moved keeps its value.
    void levelAndFan_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<float>("fan");
        QTest::addColumn<float>("drag");
        QTest::addColumn<float>("expectedLevel");
        QTest::addColumn<float>("expectedFan");
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        // drag < 0: the fan dial is turned last and reports; otherwise the
        // slider is dragged there after the fan.
        QTest::newRow("fan pushes the level down") << 0.9f << 0.3f << -1.0f << 0.7f << 0.3f << 0.4f << 1.0f;
        // The same rule at the bottom: a fan of 0.3 needs a level of at least 0.3, so 0.1 is
        // raised to it.
        QTest::newRow("fan pushes the level up") << 0.1f << 0.3f << -1.0f << 0.3f << 0.3f << 0.0f << 0.6f;
        // 0.5 - (-0.2) = 0.7 is the first end and 0.3 the second; the ends are not sorted, so the
        // sign gives the direction of the fan.
        QTest::newRow("negative fan swaps the ends") << 0.5f << -0.2f << -1.0f << 0.5f << -0.2f << 0.7f << 0.3f;
        // At 0.95 there is 0.05 left above, so the fan shrinks from 0.3 to 0.05 and the range
        // becomes 0.9 to 1.0.
        QTest::newRow("drag shrinks the fan at the top") << 0.5f << 0.3f << 0.95f << 0.95f << 0.05f << 0.9f << 1.0f;
        QTest::newRow("drag shrinks the fan at the bottom") << 0.5f << 0.3f << 0.1f << 0.1f << 0.1f << 0.0f << 0.2f;
        // The size of the fan is cut to the room below, 0.2, but its sign stays: 0.2 + 0.2 = 0.4
        // first and 0.0 second.
        QTest::newRow("drag shrinks a negative fan") << 0.5f << -0.4f << 0.2f << 0.2f << -0.2f << 0.4f << 0.0f;
    }
    void levelAndFan()
    {
        QFETCH(float, level);
        QFETCH(float, fan);
        QFETCH(float, drag);
        QFETCH(float, expectedLevel);
        QFETCH(float, expectedFan);
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        item()->setModeState(1);
        item()->setLevel(level);
        QSignalSpy changing(item(), &QFeatureItemPreset::presetValueChanging);
        QSignalSpy changed(item(), &QFeatureItemPreset::presetValueChanged);
        // Goes through the dial and not through setFanValue(), because the dial's own change has
        // to reach the item and be reported.
        item()->fanDial()->setFloatValue(fan);
        if (drag >= 0.0f)
            emit item()->levelSlider()->valueChanging(drag);
        QVERIFY(qAbs(item()->level() - expectedLevel) < 1e-5f);
        QVERIFY(qAbs(item()->fanValue() - expectedFan) < 1e-5f);
        // The emitted valueChanging is a drag still under way, so its report is a live one;
        // turning the dial counts as finished and lands in presetValueChanged.
        const QList<QVariant> report = drag >= 0.0f ? changing.last() : changed.last();
        QCOMPARE(presetRange(report), qMakePair(minimum, maximum));
        // The slider and the dial show what the item holds.
        QVERIFY(qAbs(item()->levelSlider()->floatValue() - expectedLevel) < 1e-3f);
        QVERIFY(qAbs(item()->fanDial()->floatValue() - expectedFan) < 1e-3f);
    }

    // The preset runs from 10 to 20 with default 15, so its position is (15 - 10) / (20 - 10) =
    // 0.5. Both ends report 0.5 despite the fan of 0.2, which would otherwise have given 0.3 to
    // 0.7.
    void choosingAPresetReportsNoFan()
    {
        m_item->addPreset(narrow()->findPreset(0));
        m_item->setModeState(1);
        m_item->setFanValue(0.2f);
        QSignalSpy changed(item(), &QFeatureItemPreset::presetValueChanged);
        QTest::mouseClick(m_item->presetButtons().first(), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(presetRange(changed.first()), qMakePair(0.5f, 0.5f));
        QCOMPARE(changed.first().at(2).value<CFPXPreset *>(), narrow()->findPreset(0));
        QCOMPARE(m_item->mainPreset(), narrow()->findPreset(0));
        QVERIFY(m_item->presetButtons().first()->isSelected());
    }

    void presetPosition_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("def");
        QTest::addColumn<float>("position");
        QTest::newRow("middle") << 10 << 20 << 15 << 0.5f;
        QTest::newRow("single value") << 40 << 40 << 40 << 0.0f;
        QTest::newRow("hundredths") << 0 << 2 << 1 << 0.5f;
        QTest::newRow("rounded") << 0 << 3 << 1 << 0.33f;
    }
    // The position is where the default lies between start and end, rounded to hundredths: 1 / 3
    // gives 0.33. When start and end are equal there is no width to divide by, and the result is
    // 0. The function is static and works on a preset that belongs to no channel.
    void presetPosition()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, def);
        QFETCH(float, position);
        CFPXPreset preset;
        preset.setDmxStart(quint8(start));
        preset.setDmxEnd(quint8(end));
        preset.setDmxDefault(quint8(def));
        QCOMPARE(QFeatureItemPreset::presetPosition(&preset), position);
    }

    // With the fan from the centre the board spreads the reported range as
    // a peak: five beams get 0, 0.5, 1, 0.5, 0.
    void fanFromTheCentre()
    {
        m_item->setModeState(1);
        // Level 0.5 with fan 0.5 is the widest range, 0 to 1, so the spread below touches both
        // ends.
        m_item->setLevel(0.5f);
        m_item->setFanValue(0.5f);
        QSignalSpy changed(item(), &QFeatureItemPreset::presetValueChanged);
        QTest::mouseClick(m_item->fanTypeButton(), Qt::LeftButton);
        QVERIFY(m_item->isFanFromCenter());
        QCOMPARE(m_item->fanTypeButton()->toolTip(), QStringLiteral("Fan from center"));
        QCOMPARE(changed.count(), 1);
        const QPair<float, float> range = presetRange(changed.first());
        QCOMPARE(spreadValues(range.first, range.second, 5, SpreadPeak), (QVector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f}));
        // Without a fan the type alone reports nothing.
        m_item->setFanValue(0.0f);
        // Drops the report of the first click and whatever setFanValue() may have caused, so that
        // only the second click is counted.
        changed.clear();
        QTest::mouseClick(m_item->fanTypeButton(), Qt::LeftButton);
        QVERIFY(!m_item->isFanFromCenter());
        QCOMPARE(changed.count(), 0);
    }

    void thirteenPresetsInColumnsOfSix()
    {
        addAll(wheel());
        // Brings the buttons into the grid, whose cells are read below.
        m_item->refresh();
        QCOMPARE(m_item->presetButtons().size(), 13);
        QCOMPARE(m_item->fxButtons().size(), 13);
        for (QTMCPreset *button : m_item->presetButtons())
            QVERIFY(!button->preset()->iconPath().contains(QLatin1String("nofunction")));
        QGridLayout *grid = m_item->presetGrid();
        // Button i belongs in row i % 6, and columns fill from the top: 0 to 5, 6 to 11, then
        // button 12 alone at row 0 of column 2. The vector has three entries, enough for 13
        // buttons.
        QVector<int> perColumn(3, 0);
        for (int i = 0; i < 13; ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(m_item->presetButtons().at(i)), &row, &column, &rows, &columns);
            QCOMPARE(row, i % 6);
            ++perColumn[column];
        }
        QCOMPARE(perColumn, (QVector<int>{6, 6, 1}));
        // Previous and next take the cell after the last preset.
        bool found = false;
        // The previous and next buttons sit in a layout of their own inside the grid, so the
        // grid's items are searched for the layout that contains them. Its cell is row 1, column
        // 2, right below button 12.
        for (int i = 0; i < grid->count(); ++i) {
            QLayout *layout = grid->itemAt(i)->layout();
            if (!layout || layout->indexOf(m_item->previousPresetButton()) < 0)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            QCOMPARE(qMakePair(row, column), qMakePair(1, 2));
            found = true;
        }
        QVERIFY(found);
        // Shown only while mappings are recorded; no manager records here.
        QVERIFY(!m_item->previousPresetButton()->isVisible() && !m_item->nextPresetButton()->isVisible());
        // No edit mode: no add-to-effect button.
        for (QPXR5AdvancedPushButton *fx : m_item->fxButtons())
            QVERIFY(!fx->isVisible());
        // Clearing has to remove the add-to-effect buttons along with the presets, as there is one
        // for each preset button.
        m_item->clearPresets();
        QVERIFY(m_item->presetButtons().isEmpty() && m_item->fxButtons().isEmpty());
        QCOMPARE(m_item->mainPreset(), nullptr);
    }

    void sliderDragTakesTheDefaultPreset_data()
    {
        QTest::addColumn<bool>("withPresets");
        QTest::addColumn<int>("reports");
        QTest::newRow("the flagged default") << true << 1;
        QTest::newRow("no preset buttons") << false << 1;
    }
    // Moving the level needs a preset to go with it. With the wheel added it takes preset 2,
    // flagged as default, and selects its button; that button has the same index because the
    // left-out preset comes later. An item without preset buttons still reports, with a null
    // preset.
    void sliderDragTakesTheDefaultPreset()
    {
        QFETCH(bool, withPresets);
        QFETCH(int, reports);
        if (withPresets)
            addAll(wheel());
        m_item->setModeState(1);
        QSignalSpy changing(item(), &QFeatureItemPreset::presetValueChanging);
        emit m_item->levelSlider()->valueChanging(0.4f);
        QCOMPARE(changing.count(), reports);
        QCOMPARE(changing.first().at(2).value<CFPXPreset *>(), withPresets ? wheel()->findPreset(2) : nullptr);
        if (withPresets)
            QVERIFY(m_item->presetButtons().at(2)->isSelected());
    }

    // Neither preset 3 nor preset 4 is flagged, so there is no preset to choose and the drag is
    // not reported. This differs from an item with no buttons at all, which reports a null preset.
    void sliderDragWithoutDefaultReportsNothing()
    {
        m_item->addPreset(wheel()->findPreset(3));
        m_item->addPreset(wheel()->findPreset(4));
        QSignalSpy changing(item(), &QFeatureItemPreset::presetValueChanging);
        emit m_item->levelSlider()->valueChanging(0.4f);
        QCOMPARE(changing.count(), 0);
        QCOMPARE(m_item->mainPreset(), nullptr);
    }

    void stateZeroResets()
    {
        addAll(wheel());
        m_item->setModeState(1);
        // Clicking a preset first gives the item a main preset, a selected button and an enabled
        // dial, all of which state 0 has to undo.
        QTest::mouseClick(m_item->presetButtons().at(4), Qt::LeftButton);
        QVERIFY(m_item->mainPreset());
        QVERIFY(m_item->fanDial()->isEnabled());
        m_item->setModeState(0);
        QCOMPARE(m_item->mainPreset(), nullptr);
        QCOMPARE(m_item->level(), 0.0f);
        QCOMPARE(m_item->levelSlider()->textField()->text(), QStringLiteral("OFF"));
        QVERIFY(!m_item->levelSlider()->textField()->isEnabled());
        QVERIFY(!m_item->fanDial()->isEnabled() && !m_item->fanTypeButton()->isEnabled());
        for (QTMCPreset *button : m_item->presetButtons())
            QVERIFY(!button->isSelected());
    }

    void setValueKeepsAFannedLevel_data()
    {
        QTest::addColumn<float>("fan");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("takesPreset");
        QTest::newRow("no fan") << 0.0f << false << 0.3f << true;
        QTest::newRow("fan set") << 0.1f << false << 0.5f << false;
        QTest::newRow("unset") << 0.1f << true << 0.0f << false;
    }
    // A value from outside must not flatten a fan that is set. Without a fan the item takes level
    // 0.3 and preset 3; with fan 0.1 it keeps its 0.5 and does not take the preset. The unset flag
    // outranks the fan and brings the level to 0.
    void setValueKeepsAFannedLevel()
    {
        QFETCH(float, fan);
        QFETCH(bool, unset);
        QFETCH(float, level);
        QFETCH(bool, takesPreset);
        addAll(wheel());
        m_item->setModeState(1);
        m_item->setLevel(0.5f);
        m_item->setFanValue(fan);
        m_item->setValue(wheel()->findPreset(3), 0.3f, unset);
        QCOMPARE(m_item->level(), level);
        QCOMPARE(m_item->mainPreset() == wheel()->findPreset(3), takesPreset);
    }

    void sliderMenu_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<float>("reported");
        QTest::newRow("75%") << true << QStringLiteral("75%") << 0.75f;
        QTest::newRow("100%") << true << QStringLiteral("100%") << 1.0f;
        QTest::newRow("no selection") << false << QStringLiteral("75%") << -1.0f;
    }
    // The level entries act on the selected beams, so a fixture is put into a show and its first
    // beam selected in the rows that expect a report. Without a selection the "75%" entry is
    // disabled and choosing it must do nothing.
    void sliderMenu()
    {
        QFETCH(bool, selection);
        QFETCH(QString, entry);
        QFETCH(float, reported);
        CShow show;
        auto *fixture = new CDmxFixture(m_profile.get());
        QVERIFY(show.AddFixture(fixture));
        if (selection)
            show.SelectBeam(fixture->beamAt(0));
        m_item->addPreset(narrow()->findPreset(0));
        m_item->setModeState(1);
        QSignalSpy changing(item(), &QFeatureItemPreset::presetValueChanging);
        QSignalSpy changed(item(), &QFeatureItemPreset::presetValueChanged);
        QStringList entries;
        QList<bool> enabled;
        // Armed before the event is sent, because sendEvent() delivers it directly and the menu is
        // open during that call. If no menu came, the timer would go on polling with pointers to
        // the local lists, so it is deleted as soon as the call returns.
        QPointer<QTimer> poll = answerNextMenu(this, entry, &entries, &enabled);
        QVexSlider *slider = m_item->levelSlider()->slider();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), slider->mapToGlobal(QPoint(2, 2)));
        QVERIFY(QApplication::sendEvent(slider, &event));
        delete poll.data();
        QCOMPARE(entries.mid(0, 5), (QStringList{QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                                                QStringLiteral("25%"), QStringLiteral("0%")}));
        QVERIFY(entries.at(6).startsWith(QStringLiteral("Add control to Touch view")));
        QCOMPARE(enabled.at(1), selection);
        // No window: no touch page to copy to.
        QVERIFY(!enabled.at(6));
        // The -1 of the last row means that neither signal may fire; returning here avoids reading
        // from an empty spy.
        if (reported < 0) {
            QCOMPARE(changing.count() + changed.count(), 0);
            return;
        }
        // One choice gives one live and one final report. No fan is set, so both ends of the range
        // equal the chosen level.
        QCOMPARE(changing.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(presetRange(changed.first()), qMakePair(reported, reported));
        QCOMPARE(m_item->level(), reported);
    }
};

SCENES_TEST_MAIN(tst_QFeatureItemPreset)
#include "tst_QFeatureItemPreset.moc"
