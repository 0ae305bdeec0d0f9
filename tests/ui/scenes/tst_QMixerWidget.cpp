/*
 * Drives the mixer tab of a running main window with mouse events and dial or slider values, then
 * checks the fixture groups, the strips and the DMX bytes that result. Qt Test calls init() and
 * cleanup() around each data row, so each row starts with a new rig and its default group at index
 * 0. Most tests then call showMixer(), which puts "Front" at index 1 and "Back" at index 2, and
 * reach a strip through strip(i). Groups are changed on the project first and the mixer is
 * refreshed afterwards, since strips stay bound to their old group until then. Expected group
 * states are compared as one string built by fields() or toggles().
 */
#include "../live/LiveRig.h"

#include "CDmxFixtureData.h"
#include "CFixtureGroup.h"
#include "CZentrovaTouchPage.h"
#include "QElideLabel.h"
#include "QMixerElementWidget.h"
#include "QMixerWidget.h"
#include "FeatureMappingControls.h"
#include "QSceneEditingToolsView.h"
#include "QTMCDial.h"
#include "QTMCIconButton.h"
#include "QTMCSlider.h"
#include "QVexLabelDial.h"
#include "QtVexMappingManager.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollArea>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

// The mixer under a real window: each strip's controls against its group's
// mixer fields, the buttons' trigger mapping, folding, the rebinding to the
// project's groups, and the output of the engine from one tick to the next.
class tst_QMixerWidget : public LiveTestCase
{
    Q_OBJECT

    QSceneEditingToolsView *tools() const { return window()->sceneTools(); }
    QMixerWidget *mixer() const { return tools()->mixer(); }
    // Looks the strip up by position on each call, so after updateElements() the same index can
    // stand for another group, or for a strip that no longer exists.
    QMixerElementWidget *strip(int i) const { return mixer()->elements().at(i); }

    CFixtureGroup *addGroup(const QString &name)
    {
        // The project takes the group over on insertion. A test that later removes one gets it
        // back undeleted and has to free it itself.
        auto *group = new CFixtureGroup(name);
        // Index -1 appends, so the group's index is the former group count; the tests rely on this
        // when they use strip(3) for a fourth group.
        project()->insertFixtureGroup(group, -1);
        return group;
    }

    // The MIXER tab with the first group and two more: "Front" and "Back".
    void showMixer()
    {
        addGroup(QStringLiteral("Front"));
        addGroup(QStringLiteral("Back"));
        // As after the command that made them: the control panel's tabs too.
        window()->updateView();
        tools()->onTabButtonPressed(QSceneEditingToolsView::TabMixer);
        // Binds the strips to the groups just added; strip(1) and strip(2) depend on it.
        mixer()->updateElements();
    }

    static void click(QAbstractButton *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(button, Qt::LeftButton, modifiers, button->rect().center());
    }

    // Makes the flag button latch through its menu action, as a user does.
    static void setLatching(QMixerElementWidget *strip, int flag, bool latching)
    {
        // The menu holds two choices in a fixed order: action 0 is "Hold Button" and action 1 is
        // "Toggle Button". Triggering the action also stores the choice on the group, which
        // toggles() reads back.
        strip->toggleModeGroup(flag)->actions().at(latching ? 1 : 0)->trigger();
    }

    // Turns a key from the data tables into the widget to operate. For the labelled hue and
    // saturation dials it returns the inner dial, because that one carries the value signal and
    // the mapping. A key not named here is taken for a flag, so a misspelt one ends up as
    // flagButton(-1).
    QWidget *control(QMixerElementWidget *s, const QString &key) const
    {
        if (key == QLatin1String("fader"))
            return s->fader();
        if (key == QLatin1String("hue"))
            return s->hueDial()->dial();
        if (key == QLatin1String("sat"))
            return s->satDial()->dial();
        if (key == QLatin1String("strobe speed"))
            return s->strobeDial();
        if (key == QLatin1String("color"))
            return s->colorButton();
        if (key == QLatin1String("clear live edit"))
            return s->modeButton();
        return s->flagButton(flagOf(key));
    }
    // Gives the position of the key in the list, which has to stay in the order of the strip's
    // Flag constants because the result is passed to flagButton(). Returns -1 for a key that is no
    // flag, such as "fader"; controlTable() uses that to tell flags from the colour button.
    static int flagOf(const QString &key)
    {
        const QStringList flags{QStringLiteral("blackout"), QStringLiteral("strobe"),
                                QStringLiteral("full"),     QStringLiteral("exclusive full"),
                                QStringLiteral("flash"),    QStringLiteral("exclusive flash")};
        return flags.indexOf(key);
    }
    // Writes the mixer fields as one line, so a single comparison also catches a field that
    // changed by mistake. Flags print as 0 or 1, and floats with up to six significant digits, so
    // 0.3f reads "0.3". A hue or saturation of -1 means the group has no colour.
    static QString fields(const CFixtureGroup *g)
    {
        return QStringLiteral("h%1 s%2 d%3 b%4 st%5 f%6 xf%7 fl%8 xfl%9 sf%10")
            .arg(g->hue())
            .arg(g->saturation())
            .arg(g->dimmer())
            .arg(g->blackout())
            .arg(g->strobe())
            .arg(g->full())
            .arg(g->exclusiveFull())
            .arg(g->flash())
            .arg(g->exclusiveFlash())
            .arg(g->strobeFrequency());
    }
    // One character per flag in the order of flagOf(), with 1 for latching: "010001" means strobe
    // (index 1) and exclusive flash (index 5) latch.
    static QString toggles(const CFixtureGroup *g)
    {
        QString text;
        for (int i = 0; i < CFixtureGroup::ToggleCount; ++i)
            text += g->toggle(i) ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
    // Cuts the "#rrggbb" part, seven characters, out of the button's style sheet. Without a '#' it
    // returns the whole sheet, so that a failed comparison shows what was there.
    static QString sheetColor(QMixerElementWidget *s)
    {
        const QString sheet = s->colorButton()->styleSheet();
        const int at = sheet.indexOf(QLatin1Char('#'));
        return at < 0 ? sheet : sheet.mid(at, 7);
    }
    // Recalculates the output before reading, so the byte reflects the latest tick. Addresses
    // count from 1 and the buffer from 0, hence the subtraction; the first universe is the one
    // read.
    quint8 dimmerByte(int address)
    {
        project()->CalculateDmx();
        return quint8(project()->universeBuffers().buffers.at(0).at(address - 1));
    }
    // A scene that holds every beam dimmer of the fixtures at the level.
    CSceneLive *levelScene(const QList<CFixture *> &fixtures, float level)
    {
        // Fixtures missing from the list get no record in the scene, which is how
        // drivesTheOutput() makes its undriven fixture.
        CSceneLive *scene = addScene(addBank(QStringLiteral("Levels"), 0));
        for (CFixture *f : fixtures) {
            auto *record = new CDmxFixtureData(f);
            record->setBeamDimmer(level, -1);
            scene->fixtureDatas().insert(f, record);
        }
        return scene;
    }

private slots:
    void init()
    {
        // As the program does: the labelled hue and saturation dials are
        // mappable.
        QTMCDial::installFactory();
        // Has to follow the factory call above, since dials created before it would be built
        // without the mappable type.
        QVERIFY(start());
        // Clears any mark left by starting up, so that a later isWindowModified() check speaks for
        // the test's own actions.
        window()->setWindowModified(false);
    }
    void cleanup()
    {
        // The rig goes first, while the factory is still set. The factory is static and would
        // otherwise stay in force beyond this test.
        stop();
        QVexLabelDial::setDialFactory(nullptr);
    }

    // Each control writes its field of the group at once, without an undo
    // step or a modified mark; the buttons map to their own action code on
    // the group.
    void controlTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        // Untouched fields show their rest values here: no colour (-1), dimmer 1, flags 0 and
        // strobe frequency 1.
        QTest::newRow("fader") << "fader" << 231 << "h-1 s-1 d0.25 b0 st0 f0 xf0 fl0 xfl0 sf1";
        // Touching one colour dial gives the group a full colour: the hue row takes saturation 1
        // from the other dial, and the saturation row below takes hue 0 the same way.
        QTest::newRow("hue") << "hue" << 232 << "h0.25 s1 d1 b0 st0 f0 xf0 fl0 xfl0 sf1";
        QTest::newRow("saturation") << "sat" << 233 << "h0 s0.25 d1 b0 st0 f0 xf0 fl0 xfl0 sf1";
        // The dial sets the strobe frequency alone; the strobe flag stays 0.
        QTest::newRow("strobe speed") << "strobe speed" << 241 << "h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl0 sf0.25";
        // The colour button resets the colour, and this group has none, so its fields stay at
        // rest. The row is there for the mapping code.
        QTest::newRow("color") << "color" << 234 << "h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl0 sf1";
        QTest::newRow("blackout") << "blackout" << 235 << "h-1 s-1 d1 b1 st0 f0 xf0 fl0 xfl0 sf1";
        QTest::newRow("strobe") << "strobe" << 236 << "h-1 s-1 d1 b0 st1 f0 xf0 fl0 xfl0 sf1";
        QTest::newRow("full") << "full" << 237 << "h-1 s-1 d1 b0 st0 f1 xf0 fl0 xfl0 sf1";
        QTest::newRow("exclusive full") << "exclusive full" << 238 << "h-1 s-1 d1 b0 st0 f0 xf1 fl0 xfl0 sf1";
        QTest::newRow("flash") << "flash" << 239 << "h-1 s-1 d1 b0 st0 f0 xf0 fl1 xfl0 sf1";
        QTest::newRow("exclusive flash") << "exclusive flash" << 240 << "h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl1 sf1";
    }
    void controlTable()
    {
        QFETCH(QString, key);
        QFETCH(int, code);
        QFETCH(QString, expected);
        showMixer();
        CFixtureGroup *front = project()->fixtureGroupAt(1);
        QMixerElementWidget *s = strip(1);
        QWidget *w = control(s, key);
        // Picks the gesture by widget type. Flag buttons are pressed and not released, because
        // they start in hold mode and the release of a full click would clear the flag before it
        // is compared.
        if (auto *slider = qobject_cast<QVexSlider *>(w))
            slider->setFloatValue(0.25f);
        else if (auto *dial = qobject_cast<QVexDial *>(w))
            dial->setFloatValue(0.25f);
        else if (flagOf(key) >= 0)
            QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        else
            click(static_cast<QAbstractButton *>(w));
        QCOMPARE(fields(front), expected);
        // The other groups are left alone.
        QCOMPARE(project()->firstFixtureGroup()->active(), false);
        // active() is true once a mixer field has left its rest value, so false shows that nothing
        // leaked into "Back".
        QCOMPARE(project()->fixtureGroupAt(2)->active(), false);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!window()->isWindowModified());
        // A cross cast from the widget to its mapping interface; it yields null for a control that
        // cannot be mapped, such as a dial made without the factory.
        auto *mappable = dynamic_cast<CTriggerMappingControl *>(w);
        QVERIFY(mappable);
        QCOMPARE(mappable->actionType(), code);
        QCOMPARE(mappable->actionTarget().kind, int(CTriggerTarget::Group));
        // The target names the group by uuid as well as by index, so both have to fit "Front" at
        // index 1.
        QCOMPARE(mappable->actionTarget().groupId, front->uuid());
        QCOMPARE(mappable->actionTarget().index, 1);
        QVERIFY(mappable->actionTarget().valid);
        // Having a target is not enough: the control must also be registered with the manager.
        QVERIFY(QtVexMappingManager::instance()->mappableControls().contains(mappable));
    }

    // A strip handed another group moves every mapping target with it, the
    // mode button's and the dials' too.
    void mappingTargetsFollowTheGroup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("code");
        QTest::newRow("clear live edit") << "clear live edit" << 230;
        QTest::newRow("fader") << "fader" << 231;
        QTest::newRow("hue") << "hue" << 232;
        QTest::newRow("saturation") << "sat" << 233;
        QTest::newRow("strobe speed") << "strobe speed" << 241;
        QTest::newRow("blackout") << "blackout" << 235;
    }
    void mappingTargetsFollowTheGroup()
    {
        QFETCH(QString, key);
        QFETCH(int, code);
        showMixer();
        // Fetched before the removal, which moves "Back" from index 2 to index 1.
        CFixtureGroup *back = project()->fixtureGroupAt(2);
        project()->removeFixtureGroupAt(1);
        // Until updateElements() runs, the strip still points at the removed group, which makes it
        // the handle for taking ownership. The group is freed when the test returns, after the
        // strip has been rebound.
        std::unique_ptr<CFixtureGroup> front(strip(1)->group());
        mixer()->updateElements();
        auto *mappable = dynamic_cast<CTriggerMappingControl *>(control(strip(1), key));
        QVERIFY(mappable);
        QCOMPARE(mappable->actionType(), code);
        // The index is 1 before and after, so the uuid is what proves that the target moved from
        // "Front" to "Back".
        QCOMPARE(mappable->actionTarget().groupId, back->uuid());
        QCOMPARE(mappable->actionTarget().index, 1);
    }

    // The fader and the strobe speed dial say in their value tip what they
    // set; the colour dials show the bare value.
    void valueTipsNameTheField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tip");
        // The formats differ on purpose in the table: the dimmer tip has one decimal, the strobe
        // frequency tip none.
        QTest::newRow("fader") << "fader" << "Dimmer: 25.0%";
        QTest::newRow("strobe speed") << "strobe speed" << "Strobe frequency: 25%";
        QTest::newRow("hue") << "hue" << "25%";
    }
    void valueTipsNameTheField()
    {
        QFETCH(QString, key);
        QFETCH(QString, tip);
        showMixer();
        QWidget *w = control(strip(1), key);
        if (auto *slider = qobject_cast<QVexSlider *>(w)) {
            slider->setFloatValue(0.25f);
            QCOMPARE(slider->valueTipText(), tip);
        } else {
            auto *dial = qobject_cast<QVexDial *>(w);
            QVERIFY(dial);
            dial->setFloatValue(0.25f);
            QCOMPARE(dial->valueTipText(), tip);
        }
    }

    // Alt+click copies the fader to the TOUCH page as a fader named after
    // the strip's group and mapped to it.
    void faderCopiedToTouchTakesTheGroupName()
    {
        showMixer();
        QTMCSlider *fader = strip(2)->fader();
        CTouchPage *page = project()->touchPageAt(0);
        QVERIFY(page);
        // Counted first, since the page may already hold controls; the test asks for exactly one
        // more, found at the end of the list.
        const int before = page->controls().size();
        QTest::mouseClick(fader, Qt::LeftButton, Qt::AltModifier, fader->rect().center());
        QCOMPARE(page->controls().size(), before + 1);
        auto *touch = dynamic_cast<CZentrovaTouchControl *>(page->controls().last());
        QVERIFY(touch);
        // The qualified calls read the type and name as the CTouchControl base class reports them.
        QCOMPARE(touch->CTouchControl::controlType(), int(TouchControlFader));
        QCOMPARE(touch->CTouchControl::name(), QStringLiteral("Back"));
        // The copy also has to create one touch mapping that targets this fader; without it the
        // new touch fader would control nothing.
        QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(fader, TriggerEventTouch).size(), 1);
    }

    // The five intensity flags exclude each other, on the group and on the
    // buttons, whether a flag is turned on or off.
    void exclusiveFlags_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondOff"); // the second click turns it off again
        QTest::addColumn<QString>("expected");
        QTest::newRow("full over blackout") << "blackout" << "full" << false
                                            << "h-1 s-1 d1 b0 st0 f1 xf0 fl0 xfl0 sf1";
        QTest::newRow("blackout over exclusive flash")
            << "exclusive flash" << "blackout" << false << "h-1 s-1 d1 b1 st0 f0 xf0 fl0 xfl0 sf1";
        // Three clicks: blackout on, full on (which clears blackout), full off. Everything ends at
        // 0, so turning a flag off does not bring back the one it replaced.
        QTest::newRow("full off after blackout") << "blackout" << "full" << true
                                                 << "h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl0 sf1";
        // Strobe is not one of the five, so it stays on beside full.
        QTest::newRow("strobe stays with full") << "strobe" << "full" << false
                                                << "h-1 s-1 d1 b0 st1 f1 xf0 fl0 xfl0 sf1";
    }
    void exclusiveFlags()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, secondOff);
        QFETCH(QString, expected);
        showMixer();
        QMixerElementWidget *s = strip(2);
        // In hold mode a click is a press and a release and would leave no flag set, so the
        // buttons are made to latch first.
        for (int flag = 0; flag < QMixerElementWidget::FlagCount; ++flag)
            setLatching(s, flag, true);
        click(s->flagButton(flagOf(first)));
        click(s->flagButton(flagOf(second)));
        if (secondOff)
            click(s->flagButton(flagOf(second)));
        const CFixtureGroup *back = project()->fixtureGroupAt(2);
        QCOMPARE(fields(back), expected);
        // Listed in the order of the Flag constants, because the loop below uses the flag as the
        // index.
        const bool on[] = {back->blackout(), back->strobe(), back->full(), back->exclusiveFull(), back->flash(),
                           back->exclusiveFlash()};
        for (int flag = 0; flag < QMixerElementWidget::FlagCount; ++flag)
            QCOMPARE(s->flagButton(flag)->isChecked(), on[flag]);
    }

    // A hue on a group without colour takes the saturation dial's value; the
    // colour button shows the colour, as Python's colorsys converts it.
    void hueColorsTheButton_data()
    {
        QTest::addColumn<float>("saturationDial"); // negative: left at its default
        QTest::addColumn<float>("hue");
        QTest::addColumn<float>("saturation");
        QTest::addColumn<QString>("color");
        // At full brightness, hue 0.25 times 6 is 1.5, halfway through the second sector: red 0.5,
        // green 1, blue 0, which rounds to 80 ff 00 in hex.
        QTest::newRow("default saturation") << -1.0f << 0.25f << 1.0f << "#80ff00";
        // Hue 0.6 times 6 is 3.6, in the fourth sector. Red is 1 - 0.4 = 0.6 (153, hex 99), green
        // is 1 - 0.4 * 0.6 = 0.76 (194, hex c2) and blue is 1.
        QTest::newRow("less saturation") << 0.4f << 0.6f << 0.4f << "#99c2ff";
    }
    void hueColorsTheButton()
    {
        QFETCH(float, saturationDial);
        QFETCH(float, hue);
        QFETCH(float, saturation);
        QFETCH(QString, color);
        showMixer();
        QMixerElementWidget *s = strip(1);
        if (saturationDial >= 0.0f) {
            // Set while the strip is blocked: the group still has no colour.
            s->satDial()->blockSignals(true);
            // With its signals blocked the dial changes its value without writing to the group, so
            // the hue change below is what first gives the group a colour.
            s->satDial()->setFloatValue(saturationDial);
            s->satDial()->blockSignals(false);
        }
        CFixtureGroup *front = project()->fixtureGroupAt(1);
        // Guards the premise: had the dial already written its saturation, the check after the hue
        // change would prove nothing.
        QCOMPARE(front->saturation(), -1.0f);
        s->hueDial()->dial()->setFloatValue(hue);
        QCOMPARE(front->hue(), hue);
        QCOMPARE(front->saturation(), saturation);
        QCOMPARE(sheetColor(s), color);
        QCOMPARE(s->colorButton()->styleSheet(), QStringLiteral("QPushButton {background-color: %1;}").arg(color));
        QCOMPARE(s->modeButton()->mode(), 2);
    }

    // "Reset Color" forgets the colour, shows black and puts the dials back;
    // the mode button falls back only when nothing else is set.
    void resetColor_data()
    {
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<int>("mode");
        // The colour is set and reset in both rows; the fader value decides the final mode. At 1
        // nothing is left over and the mode is 0, while at 0.5 the dimmer still holds it at 2.
        QTest::newRow("fresh group") << 1.0f << 0;
        QTest::newRow("dimmed group") << 0.5f << 2;
    }
    void resetColor()
    {
        QFETCH(float, dimmer);
        QFETCH(int, mode);
        showMixer();
        QMixerElementWidget *s = strip(1);
        s->fader()->setFloatValue(dimmer);
        // Both dials are moved away from their defaults, 0 for hue and 1 for saturation, so that
        // the reset is visible on them.
        s->hueDial()->dial()->setFloatValue(0.4f);
        s->satDial()->dial()->setFloatValue(0.3f);
        click(s->colorButton());
        const CFixtureGroup *front = project()->fixtureGroupAt(1);
        QCOMPARE(front->hue(), -1.0f);
        QCOMPARE(front->saturation(), -1.0f);
        QCOMPARE(sheetColor(s), QStringLiteral("#000000"));
        // The group's "no colour" is -1, but the dials show their defaults instead, so dial and
        // group differ here by design.
        QCOMPARE(s->hueDial()->floatValue(), 0.0f);
        QCOMPARE(s->satDial()->floatValue(), 1.0f);
        QCOMPARE(s->modeButton()->mode(), mode);
    }

    // "Clear Live Edit" acts only while the group is modified; then it also
    // puts the six buttons back to acting while held.
    void clearLiveEdit_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("modified group") << true;
        QTest::newRow("neutral group") << false;
    }
    void clearLiveEdit()
    {
        QFETCH(bool, modified);
        showMixer();
        QMixerElementWidget *s = strip(1);
        for (int flag = 0; flag < QMixerElementWidget::FlagCount; ++flag)
            setLatching(s, flag, true);
        // Set in both rows, because the strobe frequency does not count as a modification: the
        // neutral row still shows mode 0, and its click leaves the 0.3 in place. In the modified
        // row the same click puts it back to 1.
        s->strobeDial()->setFloatValue(0.3f);
        CFixtureGroup *front = project()->fixtureGroupAt(1);
        if (modified) {
            s->fader()->setFloatValue(0.5f);
            // Blackout and strobe do not exclude each other, so both are on, together with dimmer
            // and hue, when the clear happens.
            click(s->flagButton(QMixerElementWidget::FlagBlackout));
            click(s->flagButton(QMixerElementWidget::FlagStrobe));
            s->hueDial()->dial()->setFloatValue(0.7f);
            QCOMPARE(s->modeButton()->mode(), 2);
        } else {
            QCOMPARE(s->modeButton()->mode(), 0);
        }
        click(s->modeButton());
        // The latching set above is the witness: it is wiped to "000000" when the clear acts and
        // kept as "111111" when it does not.
        QCOMPARE(toggles(front), modified ? QStringLiteral("000000") : QStringLiteral("111111"));
        QCOMPARE(fields(front), modified ? QStringLiteral("h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl0 sf1")
                                         : QStringLiteral("h-1 s-1 d1 b0 st0 f0 xf0 fl0 xfl0 sf0.3"));
        QCOMPARE(s->modeButton()->mode(), 0);
        for (int flag = 0; flag < QMixerElementWidget::FlagCount; ++flag) {
            QCOMPARE(s->flagButton(flag)->isChecked(), false);
            // Button, menu and group have to agree on the latching, so the button state and the
            // checked menu entry are compared as well as the group's string.
            QCOMPARE(s->flagButton(flag)->isLatching(), !modified);
            QCOMPARE(s->toggleModeGroup(flag)->checkedAction()->text(),
                     modified ? QStringLiteral("Hold Button") : QStringLiteral("Toggle Button"));
        }
        QCOMPARE(s->fader()->floatValue(), 1.0f);
        // Holds in the neutral row too, since a group without colour shows black from the start.
        QCOMPARE(sheetColor(s), QStringLiteral("#000000"));
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!window()->isWindowModified());
    }

    // The mode button shows 2 while any field differs from its rest and 0
    // once every one is back, the dimmer exactly at 1 included.
    void modeButtonFollowsTheFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<float>("away");
        QTest::addColumn<float>("back");
        // 0.9999 already counts as dimmed, so the dimmer's rest is an exact 1 with no tolerance.
        QTest::newRow("dimmer just under 1") << "fader" << 0.9999f << 1.0f;
        QTest::newRow("dimmer 0") << "fader" << 0.0f << 1.0f;
        QTest::newRow("blackout") << "blackout" << 1.0f << 0.0f;
        QTest::newRow("strobe") << "strobe" << 1.0f << 0.0f;
        QTest::newRow("exclusive flash") << "exclusive flash" << 1.0f << 0.0f;
        // -1 is no dial position; setTo() turns it into a click on the colour button, the way back
        // to no colour.
        QTest::newRow("colour") << "hue" << 0.1f << -1.0f;
    }
    void modeButtonFollowsTheFields()
    {
        QFETCH(QString, key);
        QFETCH(float, away);
        QFETCH(float, back);
        showMixer();
        QMixerElementWidget *s = strip(1);
        // Brings one field to a value with the control that owns it. For flags, 1 means press and
        // 0 means release, so in hold mode the button stays down between the two calls.
        auto setTo = [&](float value) {
            if (key == QLatin1String("fader")) {
                s->fader()->setFloatValue(value);
            } else if (key == QLatin1String("hue")) {
                if (value < 0.0f)
                    click(s->colorButton());
                else
                    s->hueDial()->dial()->setFloatValue(value);
            } else {
                QAbstractButton *button = s->flagButton(flagOf(key));
                if (value > 0.5f)
                    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                else
                    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            }
        };
        setTo(away);
        QCOMPARE(s->modeButton()->mode(), 2);
        setTo(back);
        QCOMPARE(s->modeButton()->mode(), 0);
        // The group's own view has to match the mode button: no field is away from rest any more.
        QVERIFY(!project()->fixtureGroupAt(1)->active());
    }

    // A held flag button acts while held; released with exactly Ctrl it
    // stays on; a latching one follows clicks.
    void holdAndToggle()
    {
        showMixer();
        QMixerElementWidget *s = strip(1);
        const CFixtureGroup *front = project()->fixtureGroupAt(1);
        QAbstractButton *flash = s->flagButton(QMixerElementWidget::FlagFlash);
        QTest::mousePress(flash, Qt::LeftButton, Qt::NoModifier, flash->rect().center());
        QVERIFY(front->flash());
        QTest::mouseRelease(flash, Qt::LeftButton, Qt::NoModifier, flash->rect().center());
        QVERIFY(!front->flash());
        QTest::mousePress(flash, Qt::LeftButton, Qt::NoModifier, flash->rect().center());
        // Ctrl is given with the release and not with the press, so the modifiers at release time
        // decide whether the flag stays.
        QTest::mouseRelease(flash, Qt::LeftButton, Qt::ControlModifier, flash->rect().center());
        QVERIFY(front->flash());
        QVERIFY(flash->isChecked());

        // Flash is still on from the Ctrl release, and changing the mode does not clear it. That
        // is why the first click below turns it off and the second turns it on again.
        setLatching(s, QMixerElementWidget::FlagFlash, true);
        // Flash has index 4, so the fifth character is set.
        QCOMPARE(toggles(front), QStringLiteral("000010"));
        click(flash);
        QVERIFY(!front->flash());
        click(flash);
        QVERIFY(front->flash());
        QVERIFY(flash->isChecked());
        setLatching(s, QMixerElementWidget::FlagFlash, false);
        QCOMPARE(toggles(front), QStringLiteral("000000"));
        QVERIFY(!s->flagButton(QMixerElementWidget::FlagFlash)->isLatching());
    }

    // The first group's strip cannot single its group out and is titled by
    // the name alone, folded or not; the others carry their index.
    void titlesAndFirstStrip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("exclusiveEnabled");
        // An empty title stands for the first group's own name, which is read at run time and has
        // no index in front.
        QTest::newRow("first") << 0 << false << "" << false;
        QTest::newRow("first folded") << 0 << true << "" << false;
        QTest::newRow("second") << 1 << false << "1 - Front" << true;
        // Folded, a later strip keeps its index and drops the name.
        QTest::newRow("second folded") << 1 << true << "1" << true;
    }
    void titlesAndFirstStrip()
    {
        QFETCH(int, index);
        QFETCH(bool, reduced);
        QFETCH(QString, title);
        QFETCH(bool, exclusiveEnabled);
        showMixer();
        if (title.isEmpty())
            title = project()->firstFixtureGroup()->name();
        // An empty name would let an empty title label pass the comparison below.
        QVERIFY(!title.isEmpty());
        QMixerElementWidget *s = strip(index);
        s->setReduced(reduced);
        QCOMPARE(s->titleLabel()->text(), title);
        QCOMPARE(s->isFirstGroup(), index == 0);
        QCOMPARE(s->flagButton(QMixerElementWidget::FlagExclusiveFull)->isEnabled(), exclusiveEnabled);
        QCOMPARE(s->flagButton(QMixerElementWidget::FlagExclusiveFlash)->isEnabled(), exclusiveEnabled);
        // Plain full stays available on the first strip too; the two exclusive buttons are the
        // ones disabled there.
        QVERIFY(s->flagButton(QMixerElementWidget::FlagFull)->isEnabled());
    }

    // Folded, a strip is 70 wide with only the mode button, title, fader and
    // blackout; a double click on the title row and the title menu fold it,
    // the menu's Fold All and Unfold All every strip.
    void folding()
    {
        showMixer();
        QMixerElementWidget *s = strip(1);
        QCOMPARE(s->width(), 179);
        QVERIFY(s->minimumHeight() >= 340);
        // The point lies on the title row, away from its left edge; the double click goes to the
        // row and not to the strip.
        QTest::mouseDClick(s->titleRow(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
        QVERIFY(s->isReduced());
        QCOMPARE(s->width(), 70);
        const QList<QWidget *> shown{s->modeButton(), s->titleLabel(), s->fader(),
                                     s->flagButton(QMixerElementWidget::FlagBlackout)};
        // isVisibleTo() asks whether the widget would show if the strip did, so the result does
        // not depend on tab or scroll position.
        for (QWidget *w : shown)
            QVERIFY2(w->isVisibleTo(s), qPrintable(w->objectName()));
        const QList<QWidget *> hidden{s->hueDial(),
                                      s->satDial(),
                                      s->colorButton(),
                                      s->strobeDial(),
                                      s->flagButton(QMixerElementWidget::FlagStrobe),
                                      s->flagButton(QMixerElementWidget::FlagFull),
                                      s->flagButton(QMixerElementWidget::FlagExclusiveFull),
                                      s->flagButton(QMixerElementWidget::FlagFlash),
                                      s->flagButton(QMixerElementWidget::FlagExclusiveFlash)};
        for (QWidget *w : hidden)
            QVERIFY2(!w->isVisibleTo(s), qPrintable(w->objectName()));
        // A double click folds its own strip and leaves the neighbours as they are.
        QVERIFY(!strip(0)->isReduced());

        // The call returns while the menu is open, so its actions can be read and triggered here;
        // the test closes the menu itself.
        QMenu *menu = s->showFoldMenu(QPoint(10, 10));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        // The first entry names the opposite of the strip's present state; strip 1 is folded, so
        // it offers "Unfold".
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Unfold"));
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Fold All"));
        QCOMPARE(actions.at(3)->text(), QStringLiteral("Unfold All"));
        actions.at(2)->trigger();
        menu->close();
        for (QMixerElementWidget *e : mixer()->elements())
            QVERIFY(e->isReduced());
        QVERIFY(mixer()->allFolded());

        // Opened from another strip to show that Fold All reached it and that the menu of any one
        // strip can unfold the rest.
        menu = strip(0)->showFoldMenu(QPoint(10, 10));
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Unfold"));
        menu->actions().at(3)->trigger();
        menu->close();
        for (QMixerElementWidget *e : mixer()->elements())
            QVERIFY(!e->isReduced());
        QCOMPARE(s->width(), 179);
        QVERIFY(s->hueDial()->isVisibleTo(s));

        // The same folding is reachable from the tools view, without a menu.
        tools()->setMixerFolded(true);
        QVERIFY(strip(2)->isReduced());
    }

    // Strip i follows group i as groups come and go, targets included.
    void stripsFollowTheGroups()
    {
        showMixer();
        CFixtureGroup *back = project()->fixtureGroupAt(2);
        // Set on the group directly, not through its strip, so the checked button and mode 2
        // further down have to come from rebinding strip 1 to this group.
        back->setBlackout(true);
        CFixtureGroup *side = addGroup(QStringLiteral("Side"));
        tools()->updateView();
        QCOMPARE(mixer()->elements().size(), 4);
        QCOMPARE(strip(3)->group(), side);
        QCOMPARE(strip(3)->titleLabel()->text(), QStringLiteral("3 - Side"));

        // Kept to compare the pointer later. After the update the strip may be gone, so it must
        // not be dereferenced.
        QMixerElementWidget *last = strip(3);
        project()->removeFixtureGroupAt(1);
        std::unique_ptr<CFixtureGroup> front(strip(1)->group());
        mixer()->updateElements();
        QCOMPARE(mixer()->elements().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(strip(i)->group(), project()->fixtureGroupAt(i));
            QCOMPARE(strip(i)->groupIndex(), i);
        }
        // Removing group 1 drops the last strip, not the second: strips are reused by position and
        // rebound, and the surplus one leaves the list.
        QVERIFY(mixer()->elements().indexOf(last) < 0);
        QCOMPARE(strip(1)->titleLabel()->text(), QStringLiteral("1 - Back"));
        QVERIFY(strip(1)->flagButton(QMixerElementWidget::FlagBlackout)->isChecked());
        QCOMPARE(strip(1)->modeButton()->mode(), 2);
        const CTriggerTarget &target = strip(1)->flagButton(QMixerElementWidget::FlagFull)->actionTarget();
        QCOMPARE(target.groupId, back->uuid());
        QCOMPARE(target.index, 1);
        // The colour button is checked apart from the flag buttons, as its target is another one
        // that has to move.
        QCOMPARE(strip(1)->colorButton()->actionTarget().groupId, back->uuid());
        QCOMPARE(strip(2)->group(), side);
    }

    // The latching chosen on a strip is the group's, and comes back with it
    // from the project file's group element.
    void toggleModesSurviveSaveAndReload()
    {
        showMixer();
        setLatching(strip(1), QMixerElementWidget::FlagStrobe, true);
        setLatching(strip(1), QMixerElementWidget::FlagExclusiveFlash, true);
        QByteArray bytes;
        {
            QXmlStreamWriter writer(&bytes);
            QVERIFY(project()->fixtureGroupAt(1)->writeXml(writer));
        }
        // A default-constructed group, so the latching found on it below can come from nowhere but
        // the XML.
        auto *reloaded = new CFixtureGroup;
        QXmlStreamReader reader(bytes);
        // A fresh reader stands before the document start; readXml() is called with the reader on
        // the group's start element. Checking atEnd() keeps broken output from looping forever.
        while (!reader.isStartElement() && !reader.atEnd())
            reader.readNext();
        QVERIFY(reloaded->readXml(reader));
        QCOMPARE(toggles(reloaded), QStringLiteral("010001"));
        // Appended behind the three existing groups, which gives it strip 3. The project owns it
        // from here on.
        project()->insertFixtureGroup(reloaded, -1);
        mixer()->updateElements();
        QMixerElementWidget *s = strip(3);
        // The strip has to take the latching from the group when it is bound; nobody has touched
        // its menus.
        QVERIFY(s->flagButton(QMixerElementWidget::FlagStrobe)->isLatching());
        QVERIFY(!s->flagButton(QMixerElementWidget::FlagBlackout)->isLatching());
        QCOMPARE(s->toggleModeGroup(QMixerElementWidget::FlagExclusiveFlash)->checkedAction()->text(),
                 QStringLiteral("Toggle Button"));
        QCOMPARE(s->toggleModeGroup(QMixerElementWidget::FlagFull)->checkedAction()->text(),
                 QStringLiteral("Hold Button"));
    }

    // A click beside the controls makes the strip's group the control
    // panel's current one; a touch control made from the fader takes the
    // group's name.
    void clickSelectsTheGroup()
    {
        showMixer();
        QCOMPARE(window()->currentFixtureGroupIndex(), 0);
        // Three pixels in from the bottom left corner, where the strip has no control that would
        // take the click.
        QTest::mouseClick(strip(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, strip(2)->height() - 3));
        QCOMPARE(window()->currentFixtureGroupIndex(), 2);

        CTouchControl touch;
        // Calls the slot by name; the result is false if the strip has no slot with this
        // signature. Both objects live in the same thread, so the slot has run by the time the
        // call returns and the name can be checked at once.
        QVERIFY(QMetaObject::invokeMethod(strip(2), "onTouchCtrlAdded", Q_ARG(CTouchControl *, &touch)));
        QCOMPARE(touch.name(), QStringLiteral("Back"));
    }

    // Through the engine: blackout on a group darkens its fixtures from the
    // next tick and only those; held, it lets go with the button; the dimmer
    // scales the scene's level alike on every tick and leaves an undriven
    // fixture dark.
    void drivesTheOutput()
    {
        showMixer();
        CDmxFixture *a = patch(QStringLiteral("_user/Dimmer.fpx2"), 1);
        CDmxFixture *b = patch(QStringLiteral("_user/Dimmer.fpx2"), 2);
        CDmxFixture *undriven = patch(QStringLiteral("_user/Dimmer.fpx2"), 3);
        QVERIFY(a && b && undriven);
        project()->fixtureGroupAt(1)->append(a);
        // The undriven fixture shares the group with a driven one, so the dimmer applies to it
        // although no scene gives it a level.
        project()->fixtureGroupAt(1)->append(undriven);
        project()->fixtureGroupAt(2)->append(b);
        project()->startScene(levelScene({a, b}, 0.8f), false);
        tick(40);
        // The scene level of 0.8 times 255 gives 204.
        QCOMPARE(int(dimmerByte(1)), 204);
        QCOMPARE(int(dimmerByte(2)), 204);

        QAbstractButton *blackout = strip(1)->flagButton(QMixerElementWidget::FlagBlackout);
        QTest::mousePress(blackout, Qt::LeftButton, Qt::NoModifier, blackout->rect().center());
        tick(40);
        QCOMPARE(int(dimmerByte(1)), 0);
        QCOMPARE(int(dimmerByte(2)), 204);
        QTest::mouseRelease(blackout, Qt::LeftButton, Qt::NoModifier, blackout->rect().center());
        tick(40);
        // The level returns by itself: the blackout masks the output and leaves the running scene
        // alone.
        QCOMPARE(int(dimmerByte(1)), 204);

        strip(1)->fader()->setFloatValue(0.5f);
        // 0.8 times 0.5 times 255 gives 102. Ten ticks are checked because scaling an already
        // scaled value would give 51 on the second tick and fade towards 0.
        for (int n = 1; n <= 10; ++n) {
            tick(40);
            QCOMPARE(int(dimmerByte(1)), 102);
            // With no scene value to scale, the fixture at address 3 stays at 0 whatever the fader
            // says.
            QCOMPARE(int(dimmerByte(3)), 0);
            QCOMPARE(int(dimmerByte(2)), 204);
        }
    }
};

// The test class is declared in a source file, so the generated moc code has to be included here,
// after the class, for its slots and meta-object to exist.
LIVE_TEST_MAIN(tst_QMixerWidget)
#include "tst_QMixerWidget.moc"
