/*
 * Each test adds a bank to the running project, passes it to makeHeader, works the header by slot,
 * click or menu entry, and reads the outcome back from the bank, the selector or the undo stack.
 * makeHeader fills the members that the other helpers read, so it comes before them in a test. The
 * header and its scene buttons live under one host widget, which is made after the project starts
 * and deleted before it stops, because the buttons point at the project's scenes. Enabled and
 * checked states of the header's tools are read after a call to updateView.
 */
#include "LiveRig.h"

#include "BankCommands.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "LiveSceneCommands.h"
#include "QButtonGroupLive.h"
#include "QColorListAction.h"
#include "QColorListSelector.h"
#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCButtonScene.h"
#include "QTMCIconButton.h"
#include "QVexColor.h"
#include "QVexLineEdit.h"
#include "SceneCommands.h"

#include <QMenu>
#include <QSignalSpy>
#include <QUndoStack>

// The bank header over a bank of the window's project: its tools, its menu
// and the scenes it creates, checked on the bank, the engine tick and the
// undo stack.
class tst_QButtonGroupLive : public LiveTestCase
{
    Q_OBJECT

    QWidget *m_host = nullptr;
    // Belongs to the project, not to the test. It is not reset between tests, so it is valid only
    // once makeHeader has run in the current one.
    CSceneBank *m_bank = nullptr;
    // A child of m_host and deleted with it, which is why cleanup only nulls the pointer.
    QButtonGroupLive *m_header = nullptr;
    // Button i stands for scene i of m_bank; refreshButtons relies on this match when it picks the
    // next scene.
    QList<QButtonScene *> m_buttons;

    // The header and one button per scene, as the bank page lays them out.
    void makeHeader(CSceneBank *bank)
    {
        m_bank = bank;
        m_header = new QButtonGroupLive(bank, m_host);
        m_header->setFixedSize(QVexStyle::scaledLength(140), QVexStyle::scaledLength(60));
        refreshButtons();
        m_header->show();
    }
    void refreshButtons()
    {
        // Counting on from the buttons already there means a second call adds only what is new:
        // with 2 buttons and 5 scenes it makes those for scenes 2, 3 and 4. Nothing is taken out
        // here, so the list has to be cleared before it can serve another bank that has scenes.
        while (m_buttons.size() < m_bank->count()) {
            auto *scene = static_cast<CSceneLive *>(m_bank->sceneAt(m_buttons.size()));
            m_buttons << new QTMCButtonScene(scene, m_host, nullptr);
        }
        m_header->setSceneButtons(m_buttons);
    }
    CFixtureBeam *beamOf(CDmxFixture *fixture, int i = 0) const { return fixture->beams().at(i); }
    void selectBeams(const QList<CFixtureBeam *> &beams)
    {
        window()->setSelectedBeams(CFixtureBeamSelections(beams));
    }
    // Pass the scene count from before the action to get just the scenes it appended; a value
    // equal to the current count gives an empty list.
    QList<CSceneLive *> newScenes(int from) const
    {
        QList<CSceneLive *> scenes;
        for (int i = from; i < m_bank->count(); ++i)
            scenes << static_cast<CSceneLive *>(m_bank->sceneAt(i));
        return scenes;
    }
    // Compares the whole text, trailing spaces included, and looks at the menu's own actions, not
    // into submenus. Gives null when nothing matches.
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // ZEN_TEST_DATA is joined to "/" by the preprocessor stage's literal concatenation, so it must
    // be defined as a string literal, not as a variable.
    CDmxFixture *goboFixture(const QString &name, int address)
    {
        return patch(QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath(), address);
    }

private slots:
    void init()
    {
        QVERIFY(start());
        m_host = new QWidget;
        m_host->resize(600, 300);
        m_host->show();
        // The list still holds pointers to buttons deleted with the last test's host. Left in
        // place, they would also make refreshButtons believe that the first scenes have their
        // buttons.
        m_buttons.clear();
    }

    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        m_header = nullptr;
        stop();
    }

    // "Dimmer": three scenes in the bank colour, one undo step.
    void autoCreateDimmer()
    {
        // The bank starts with one scene, so the created ones are expected from index 1 on.
        makeHeader(addBank(QStringLiteral("Auto"), 1));
        m_bank->setColor(QColor(7, 124, 193));
        CDmxFixture *lamp = patch(QStringLiteral("_user/Dimmer.fpx2"), 1);
        QVERIFY(lamp);
        selectBeams({beamOf(lamp)});

        m_header->autoCreateScenes(QButtonGroupLive::AutoDimmer);
        QCOMPARE(undoStack()->count(), 1);
        // -1 is the id of a QUndoCommand that never merges, so a following command cannot be
        // folded into this step.
        QCOMPARE(lastUndoCommand()->id(), -1);
        const QList<CSceneLive *> made = newScenes(1);
        QCOMPARE(made.size(), 3);
        const QStringList names{QStringLiteral("Dimmer Closed"), QStringLiteral("Dimmer 50%"),
                                QStringLiteral("Dimmer Open")};
        const float levels[] = {0.0f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(made.at(i)->name(), names.at(i));
            QCOMPARE(made.at(i)->color(), QColor(7, 124, 193));
            QCOMPARE(made.at(i)->fixtureDatas().value(lamp)->beamDimmer(0), levels[i]);
        }
        undoStackUndo();
        // One undo takes back all three scenes together: 4 down to 1.
        QCOMPARE(m_bank->count(), 1);
    }

    // "Color" over two beams: nine scenes, each giving both beams its colour.
    void autoCreateColor()
    {
        makeHeader(addBank(QStringLiteral("Auto"), 0));
        CDmxFixture *left = patch(QStringLiteral("_user/RgbPar.fpx2"), 1);
        CDmxFixture *right = patch(QStringLiteral("_user/RgbPar.fpx2"), 10);
        QVERIFY(left && right);
        selectBeams({beamOf(left), beamOf(right)});

        m_header->autoCreateScenes(QButtonGroupLive::AutoColor);
        QCOMPARE(undoStack()->count(), 1);
        const QList<CSceneLive *> made = newScenes(0);
        QCOMPARE(made.size(), 9);
        // The same word is checked twice for each scene, as the scene's name and as the colour
        // name of each beam.
        const QStringList names = QStringLiteral("white red orange yellow green cyan blue purple pink").split(' ');
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(made.at(i)->name(), names.at(i));
            for (CDmxFixture *fixture : {left, right})
                QCOMPARE(made.at(i)->fixtureDatas().value(fixture)->beamColor(0).colorName(), names.at(i));
        }
    }

    // "Gobo" over two profiles: each preset of type 7 makes a scene and
    // goes only into the fixtures of its own profile, at the level of its
    // default value, within 0..1.
    void autoCreateGobo()
    {
        makeHeader(addBank(QStringLiteral("Auto"), 0));
        CDmxFixture *a = goboFixture(QStringLiteral("GoboA.fpx2"), 1);
        CDmxFixture *b = goboFixture(QStringLiteral("GoboB.fpx2"), 10);
        QVERIFY(a && b);
        selectBeams({beamOf(a), beamOf(b)});

        m_header->autoCreateScenes(QButtonGroupLive::AutoGobo);
        QCOMPARE(undoStack()->count(), 1);
        const QList<CSceneLive *> made = newScenes(0);
        QStringList names;
        for (const CSceneLive *scene : made)
            names << scene->name();
        // The order counts, since the loop below pairs scene i with expected[i]. A match also
        // proves there are four scenes, which keeps that index inside the array.
        QCOMPARE(names, QStringList({"Dots", "Flat", "Star", "Wild"}));

        // Gobo channel (index 1) of the fixture the preset belongs to, and
        // nothing in the other fixture's record.
        const struct
        {
            CDmxFixture *owner;
            CDmxFixture *other;
            // By row: Dots 0.56 and Flat 0.0 in fixture a, Star and Wild 1.0 in fixture b.
            float level;
        } expected[] = {{a, b, 0.56f}, {a, b, 0.0f}, {b, a, 1.0f}, {b, a, 1.0f}};
        for (int i = 0; i < made.size(); ++i) {
            const CDmxFixtureData *own = made.at(i)->fixtureDatas().value(expected[i].owner);
            QVERIFY(own);
            const SChannelValue &value = own->channelValueAt(1);
            QVERIFY(value.preset);
            QCOMPARE(value.preset->name(), names.at(i));
            QCOMPARE(value.level, expected[i].level);
            const CDmxFixtureData *other = made.at(i)->fixtureDatas().value(expected[i].other);
            // Either form of absence will do: no record for the other fixture, or a record whose
            // gobo channel was never set.
            QVERIFY(!other || other->isChannelUnset(1));
        }
    }

    // Without a gobo preset of type 7 the step is there and empty; "Position"
    // and "Beam" make nothing.
    void autoCreateWithoutMaterial()
    {
        makeHeader(addBank(QStringLiteral("Auto"), 0));
        CDmxFixture *par = patch(QStringLiteral("_user/RgbPar.fpx2"), 1);
        selectBeams({beamOf(par)});
        m_header->autoCreateScenes(QButtonGroupLive::AutoGobo);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(m_bank->count(), 0);
        m_header->autoCreateScenes(QButtonGroupLive::AutoPosition);
        m_header->autoCreateScenes(QButtonGroupLive::AutoBeam);
        // The one step counted is still the empty gobo step, so the two calls above pushed
        // nothing.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(m_bank->count(), 0);
    }

    // A bank holds at most 1000 scenes: add is disabled there and an
    // automatic creation stops at the last place.
    void thousandScenes()
    {
        // 998 scenes leave places 998 and 999. Of the three dimmer scenes, "Dimmer Closed" and
        // "Dimmer 50%" take them and "Dimmer Open" is not made.
        makeHeader(addBank(QStringLiteral("Full"), 998));
        CDmxFixture *lamp = patch(QStringLiteral("_user/Dimmer.fpx2"), 1);
        selectBeams({beamOf(lamp)});
        m_header->updateView();
        QVERIFY(m_header->addButton()->isEnabled());

        m_header->autoCreateScenes(QButtonGroupLive::AutoDimmer);
        QCOMPARE(m_bank->count(), 1000);
        QCOMPARE(m_bank->sceneAt(999)->name(), QStringLiteral("Dimmer 50%"));
        m_header->updateView();
        QVERIFY(!m_header->addButton()->isEnabled());
        // Called directly because a click on the disabled button would not arrive; the slot has to
        // respect the limit by itself.
        m_header->onAddScene();
        QCOMPARE(m_bank->count(), 1000);
        QScopedPointer<QMenu> menu(m_header->createContextMenu());
        QVERIFY(!entry(menu.data(), QStringLiteral("Duplicate"))->isEnabled());
        QVERIFY(entry(menu.data(), QStringLiteral("Delete"))->isEnabled());
    }

    // The add button: a new scene at the end, selected alone, edit mode on.
    void addButtonAddsScene()
    {
        makeHeader(addBank(QStringLiteral("Add"), 2));
        m_header->updateView();
        QTest::mouseClick(m_header->addButton(), Qt::LeftButton);
        QCOMPARE(m_bank->count(), 3);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{static_cast<CSceneLive *>(m_bank->sceneAt(2))});
        QVERIFY(window()->isEditMode());
    }

    void rename_data()
    {
        // "typed" goes into the editor, "name" is what the bank must be called afterwards. The
        // bank starts as "Verse", so the last two rows expect no change.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("new name") << "Chorus" << "Chorus";
        QTest::newRow("empty") << "" << "Verse";
        QTest::newRow("same name") << "Verse" << "Verse";
    }

    // The name editor pushes a rename only for a new, non-empty name, and
    // goes in every case.
    void rename()
    {
        QFETCH(QString, typed);
        makeHeader(addBank(QStringLiteral("Verse"), 1));
        m_header->startRename();
        QVexLineEdit *editor = m_header->nameEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Verse"));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(undoStack()->count(), typed == QLatin1String("Chorus") ? 1 : 0);
        QTEST(m_bank->name(), "name");
        QVERIFY(!m_header->nameEditor());
        // A widget given up through deleteLater is destroyed only when its deferred delete event
        // is delivered. No event loop runs inside the test function, so the event is sent by hand
        // before looking for leftover editors.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_header->findChildren<QVexLineEdit *>().isEmpty());
    }

    // Bank colour to scenes, and a swatch for the bank: one step each.
    void colours()
    {
        makeHeader(addBank(QStringLiteral("Colours"), 2));
        m_bank->setColor(QColor(0, 159, 129));
        m_header->assignBankColorToScenes();
        QCOMPARE(undoStack()->count(), 1);
        for (const CSceneLive *scene : newScenes(0))
            QCOMPARE(scene->color(), QColor(0, 159, 129));

        QScopedPointer<QMenu> menu(m_header->createContextMenu());
        auto *swatches = menu->findChild<QColorListSelector *>();
        QVERIFY(swatches);
        // Emitting the signal stands in for picking a swatch, so the test does not depend on where
        // the swatches are drawn.
        emit swatches->colorChanged(QColor(255, 207, 8));
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(m_bank->color(), QColor(255, 207, 8));
        m_header->updateView();
        // 255, 207, 8 in hexadecimal is ff, cf, 08.
        QCOMPARE(m_header->nameLabel()->styleSheet(), QStringLiteral("QLabel{color: #ffcf08;}"));

        // The swatch entry of the scene menus reports the colour it was
        // given and closes its menu.
        QColorListAction action(menu.data());
        QSignalSpy chosen(&action, &QColorListAction::colorChanged);
        QSignalSpy triggered(&action, &QAction::triggered);
        QWidget *row = action.requestWidget(m_host);
        emit static_cast<QColorListSelector *>(row)->colorChanged(QColor(133, 95, 168));
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<QColor>(), QColor(133, 95, 168));
        // Pairs with requestWidget above: the action made the widget and has to be the one to
        // dispose of it.
        action.releaseWidget(row);
    }

    // Without selected beams the automatic creation cannot be used; the
    // locked page disables the whole menu.
    void menuRules_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }

    void menuRules()
    {
        QFETCH(bool, locked);
        // init has already started an unlocked window, so it is stopped and started again locked.
        // The host can stay, as it holds no buttons yet; the bank has to be added after the
        // restart to belong to the new project.
        if (locked) {
            stop();
            QVERIFY(start(true));
        }
        makeHeader(addBank(QStringLiteral("Menu"), 2));
        QScopedPointer<QMenu> menu(m_header->createContextMenu());
        QAction *autoCreate = entry(menu.data(), QStringLiteral("Auto Create Scene "));
        QVERIFY(autoCreate);
        // No beam is selected yet, so the entry is off in both rows, whatever the lock.
        QVERIFY(!autoCreate->isEnabled());
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action != autoCreate)
                QCOMPARE(action->isEnabled(), !locked);
        }
        m_header->updateView();
        QCOMPARE(m_header->addButton()->isEnabled(), !locked);

        CDmxFixture *lamp = patch(QStringLiteral("_user/Dimmer.fpx2"), 1);
        selectBeams({beamOf(lamp)});
        // The menu is built anew after the selection; the entry now needs only an unlocked page to
        // be enabled.
        menu.reset(m_header->createContextMenu());
        QCOMPARE(entry(menu.data(), QStringLiteral("Auto Create Scene "))->isEnabled(), !locked);

        // QAction::trigger does nothing on a disabled action, so the selection is checked in the
        // unlocked row only.
        entry(menu.data(), QStringLiteral("Select All Scenes"))->trigger();
        if (!locked)
            QCOMPARE(selector()->count(), 2);
    }

    // The pause button holds the bank's scenes from the next tick on.
    void pauseHoldsTheBank()
    {
        makeHeader(addBank(QStringLiteral("Paused"), 0));
        // At 4000 ms the scene is longer than all the ticks below together (1240 ms), so its time
        // cannot wrap and upset the comparisons with "before".
        CSceneLive *scene = LiveTestCase::addScene(m_bank, 4000);
        project()->startScene(scene, false);
        tick(40);
        tick(400);
        const int before = scene->currentTime().msecs();
        QVERIFY(before > 0);

        QSignalSpy update(m_header, &QButtonGroupLive::updateRequired);
        QTest::mouseClick(m_header->pauseButton(), Qt::LeftButton);
        QVERIFY(m_bank->isPaused());
        QCOMPARE(update.count(), 1);
        tick(400);
        QCOMPARE(scene->currentTime().msecs(), before);

        QTest::mouseClick(m_header->pauseButton(), Qt::LeftButton);
        QVERIFY(!m_bank->isPaused());
        tick(400);
        QVERIFY(scene->currentTime().msecs() > before);

        // The header follows a pause set elsewhere without acting on it.
        m_bank->setPaused(true);
        m_header->updateView();
        QVERIFY(m_header->pauseButton()->isChecked());
        // Still the two signals of the two clicks: updateView checked the button without
        // announcing a change.
        QCOMPARE(update.count(), 2);
    }

    // The size toggle reduces every button of the bank; an empty bank
    // ignores it. COLLAPSED keeps the state through a save and reload.
    void collapseSurvivesReload()
    {
        makeHeader(addBank(QStringLiteral("Empty"), 0));
        QSignalSpy empty(m_header, &QButtonGroupLive::collapsedStateChanged);
        m_header->sizeButton()->click();
        QVERIFY(!m_header->isCollapsed());
        QCOMPARE(empty.count(), 0);

        delete m_header;
        // The first bank had no scenes, so m_buttons is still empty and filling starts at scene 0
        // of this one.
        makeHeader(addBank(QStringLiteral("Folded"), 2));
        // Writes the announced state into the bank, where the save below finds it. With the header
        // as context object, the connection ends when the header is deleted.
        connect(m_header, &QButtonGroupLive::collapsedStateChanged, m_header,
                [this](bool collapsed) { m_bank->setCollapsed(collapsed); });
        m_header->sizeButton()->click();
        QVERIFY(m_header->isCollapsed());
        QCOMPARE(m_header->sizeButton()->toolTip(), QStringLiteral("Extend scene view"));
        for (const QButtonScene *button : qAsConst(m_buttons))
            QCOMPARE(button->height(), QVexStyle::scaledLength(27));
        QVERIFY(m_bank->isCollapsed());

        // The buttons go with their project's scenes.
        delete m_host;
        m_host = new QWidget;
        // These pointers died with the old host, and the reloaded bank needs buttons over its own
        // new scenes.
        m_buttons.clear();
        const QString path = m_rig.dir.filePath(QStringLiteral("folded.pxr"));
        QVERIFY(window()->saveProject(path));
        QVERIFY(window()->openProject(path));
        CSceneBank *reloaded = nullptr;
        // Opening the file replaces the project's banks, so m_bank can no longer be used and the
        // bank is found again by name.
        for (int i = 0; i < project()->bankCount(); ++i) {
            if (project()->bankAt(i)->name() == QLatin1String("Folded"))
                reloaded = project()->bankAt(i);
        }
        QVERIFY(reloaded);
        QVERIFY(reloaded->isCollapsed());
        makeHeader(reloaded);
        // Set up after makeHeader, so it records only what updateView causes: taking the state
        // over from the bank must not be reported back as a change.
        QSignalSpy told(m_header, &QButtonGroupLive::collapsedStateChanged);
        m_header->updateView();
        QVERIFY(m_header->isCollapsed());
        QVERIFY(m_header->sizeButton()->isChecked());
        QCOMPARE(told.count(), 0);
        for (const QButtonScene *button : qAsConst(m_buttons))
            QVERIFY(button->isReduced());
    }
};

LIVE_TEST_MAIN(tst_QButtonGroupLive)
#include "tst_QButtonGroupLive.moc"
