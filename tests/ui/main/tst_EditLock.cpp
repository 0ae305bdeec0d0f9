/*
 * Works the edit lock as an operator does, by clicking the lock button and typing into the dialogs
 * it opens. A test opens the window through m_rig, registers the answer to the coming dialog, and
 * clicks, so the checks after the click see the finished result. Those checks compare three
 * things: the window's lock index, the items that locking disables, and the LockIndex and LockHash
 * settings. The two settings belong together, and the next start reads them to decide whether it
 * opens locked.
 */
#include "MainWindowRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

// The edit lock through its button and dialogs, as an operator locks and
// unlocks a show, and as the next start finds it.
class tst_EditLock : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    // The same click locks or unlocks, depending on the state the window is in, so a test must set
    // that state up first.
    void clickLock() { QTest::mouseClick(window()->lockButton(), Qt::LeftButton); }

    // The items locking takes away, as they stand.
    void verifyLockedItems(bool locked)
    {
        // A menu and its actions carry separate enabled flags in Qt. Checking the menu alone would
        // miss an action left enabled in it, and the other way round.
        QCOMPARE(window()->fileMenu()->isEnabled(), !locked);
        for (QAction *action : window()->fileMenu()->actions())
            QCOMPARE(action->isEnabled(), !locked);
        QCOMPARE(window()->mappingsMenu()->isEnabled(), !locked);
        for (QAction *action : window()->mappingsMenu()->actions())
            QCOMPARE(action->isEnabled(), !locked);
        for (QAction *action : window()->mappingActions())
            QCOMPARE(action->isEnabled(), !locked);
        QCOMPARE(window()->settingsAction()->isEnabled(), !locked);
        QCOMPARE(window()->standAloneAction()->isEnabled(), !locked);
        // The action names the command that a click would carry out next, so it reads "Unlock"
        // while it is checked.
        QCOMPARE(window()->lockAction()->isChecked(), locked);
        QCOMPARE(window()->lockAction()->text(), locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    }

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included, so no
    // window or undo command is carried over into the next one.
    void cleanup()
    {
        m_rig.close();
        undoStackClear();
    }

    void unsavedProjectIsRefused()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        // This flag is what marks the project as unsaved. The refusal arrives as a message box
        // that the rig records in boxes, so no dialog answer is registered here.
        window()->setWindowModified(true);
        clickLock();
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().title, QStringLiteral("Lock"));
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("Please save your project before locking"));
        QCOMPARE(window()->lockIndex(), 0);
        QVERIFY(!window()->lockAction()->isChecked());
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockIndex")));
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockHash")));
    }

    void lockSurvivesARestart_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("index");
        // The index is the value stored for the locked page: 2 for CONTROL and 4 for TOUCH. An
        // index of 0 means unlocked.
        QTest::newRow("CONTROL") << int(QZentrova5MainWindow::ControlPage) << 2;
        QTest::newRow("TOUCH") << int(QZentrova5MainWindow::TouchPage) << 4;
    }
    // "abc" typed twice locks the page; mapping mode ends first; the next
    // start opens on that page with the other two and the edit items off.
    void lockSurvivesARestart()
    {
        QFETCH(int, page);
        QFETCH(int, index);
        QVERIFY(m_rig.open());
        window()->setActivePage(page);
        // Mapping is switched on beforehand so that the check for NoMapping after the click proves
        // that locking ended it.
        window()->setMappingMode(1);
        answerNextModal(this, [](QWidget *dialog) {
            // Setting a lock asks for the password twice, while unlocking asks once. A failed
            // QCOMPARE in here returns from the lambda only; the test function still runs on,
            // although it is marked as failed.
            QCOMPARE(dialog->findChildren<QLineEdit *>().size(), 2);
            typePasswords(dialog, {QStringLiteral("abc"), QStringLiteral("abc")});
        });
        clickLock();
        QCOMPARE(window()->lockIndex(), index);
        QCOMPARE(window()->mappingMode(), int(QZentrova5MainWindow::NoMapping));
        QVERIFY(!QtVexMappingManager::instance()->isRecording());
        QCOMPARE(m_rig.setting(QStringLiteral("LockIndex")).toInt(), index);
        QCOMPARE(m_rig.setting(QStringLiteral("LockHash")).toByteArray(), MainWindowRig::abcHash());
        verifyLockedItems(true);
        QVERIFY(!window()->isEditMode());
        QVERIFY(!window()->editedScene());

        // start() is used rather than open(), so the second window finds the two settings that the
        // lock has just written.
        m_rig.close();
        QVERIFY(m_rig.start());
        QCOMPARE(window()->lockIndex(), index);
        QCOMPARE(window()->activePage(), page);
        // The button of the locked page is the only one left enabled. With TOUCH locked, for
        // example, SETUP and CONTROL must both be off.
        for (int other = QZentrova5MainWindow::SetupPage; other <= QZentrova5MainWindow::TouchPage; ++other)
            QCOMPARE(window()->pageButton(other)->isEnabled(), other == page);
        QVERIFY(window()->pageButton(QZentrova5MainWindow::TouchPage)->isVisible());
        verifyLockedItems(true);
    }

    void cancelledLockWritesNothing()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        answerNextModal(this, [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        clickLock();
        QCOMPARE(window()->lockIndex(), 0);
        verifyLockedItems(false);
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockIndex")));
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockHash")));
    }

    // A wrong letter case is refused in the dialog; cancelling keeps both
    // keys and the lock.
    void wrongPasswordKeepsTheLock()
    {
        // The window starts already locked on CONTROL, with the hash of "abc" stored, so the click
        // below opens the unlock dialog.
        QVERIFY(m_rig.openLocked(2));
        QString error;
        answerNextModal(this, [&error](QWidget *dialog) {
            typePasswords(dialog, {QStringLiteral("Abc")});
            // The message is read before Escape closes the dialog, as the label belongs to it.
            // Capturing error by reference works because the answer has run by the time
            // clickLock() returns.
            error = dialog->findChild<QLabel *>(QStringLiteral("ErrorLabel"))->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        clickLock();
        QCOMPARE(error, QStringLiteral("Error! Incorrect password"));
        QCOMPARE(window()->lockIndex(), 2);
        verifyLockedItems(true);
        QCOMPARE(m_rig.setting(QStringLiteral("LockIndex")).toInt(), 2);
        QCOMPARE(m_rig.setting(QStringLiteral("LockHash")).toByteArray(), MainWindowRig::abcHash());
    }

    void unlockEditsTheFirstSelectedScene_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("a scene selected") << true;
        QTest::newRow("nothing selected") << false;
    }
    void unlockEditsTheFirstSelectedScene()
    {
        QFETCH(bool, selected);
        QVERIFY(m_rig.openLocked(2));
        CSceneLive *first = static_cast<CSceneLive *>(project()->bankAt(0)->first());
        // The selection is made while the window is locked and must not start editing yet.
        // Unlocking then picks it up: the selected scene becomes the edited one, and an empty
        // selection leaves a null pointer.
        window()->setSelectedLiveScenes(selected ? QList<CSceneLive *>{first} : QList<CSceneLive *>());
        QVERIFY(!window()->editedScene());
        answerNextModal(this, [](QWidget *dialog) { typePasswords(dialog, {QStringLiteral("abc")}); });
        clickLock();
        QCOMPARE(window()->lockIndex(), 0);
        verifyLockedItems(false);
        QCOMPARE(window()->editedScene(), selected ? first : nullptr);
        for (int page = QZentrova5MainWindow::SetupPage; page <= QZentrova5MainWindow::TouchPage; ++page)
            QVERIFY(window()->pageButton(page)->isEnabled());
        // Unlocking removes both settings instead of storing an index of 0, so the next start
        // finds no lock at all.
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockIndex")));
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockHash")));
    }

    void lockButtonIsRedOnTheLockedPageOnly()
    {
        QVERIFY(m_rig.openLocked(2));
        // The whole style sheet is compared as a string, so the tab after the brace has to match
        // as well.
        const QString red = QStringLiteral("QToolButton:checked{\tbackground-color: red;}");
        const QString clear = QStringLiteral("QToolButton:checked{\tbackground-color: transparent;}");
        QCOMPARE(window()->lockButton()->styleSheet(), red);
        // A trigger action may still change the page.
        window()->setActivePage(QZentrova5MainWindow::TouchPage);
        QCOMPARE(window()->lockButton()->styleSheet(), clear);
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        QCOMPARE(window()->lockButton()->styleSheet(), red);
    }

    void unopenableLockStartsUnlocked_data()
    {
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<bool>("hasHash");
        // The two lengths lie one byte either side of the 28 bytes that abcHash() gives, so
        // neither a short nor a long hash may pass as a lock.
        QTest::newRow("hash of 27 bytes") << MainWindowRig::abcHash().left(27) << true;
        QTest::newRow("hash of 29 bytes") << MainWindowRig::abcHash() + 'x' << true;
        QTest::newRow("hash missing") << QByteArray() << false;
    }
    // No password could match: the window starts unlocked and both keys go.
    void unopenableLockStartsUnlocked()
    {
        QFETCH(QByteArray, hash);
        QFETCH(bool, hasHash);
        // The index goes in as plain ini text and the hash is added afterwards as bytes. Both must
        // be in place before start(), which is when the window looks for a lock.
        QVERIFY(m_rig.writeIni("[General]\nLockIndex=2\n"));
        if (hasHash)
            QGlobalIni().setValue(QStringLiteral("LockHash"), hash);
        QVERIFY(m_rig.start());
        QCOMPARE(window()->lockIndex(), 0);
        // The refused lock must not choose the page either: the window opens on SETUP although the
        // stored index named CONTROL.
        QCOMPARE(window()->activePage(), int(QZentrova5MainWindow::SetupPage));
        verifyLockedItems(false);
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockIndex")));
        QVERIFY(!m_rig.hasSetting(QStringLiteral("LockHash")));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt chooses its platform plugin while the application object is built, so this must be set
    // before that. The offscreen plugin lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_EditLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EditLock.moc"
