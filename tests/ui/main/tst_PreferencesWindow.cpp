/*
 * Steps through the preferences window with synthetic keys and clicks and compares what it leaves
 * in the settings file, the project and the main window. A test opens the rig with an ini text,
 * triggers the settings action and works inside a lambda that runs while the window is open. The
 * call that opens a dialog returns only once it has closed, so the code that answers it has to be
 * armed beforehand. The same holds one level deeper, where a choice in the window raises a
 * message. Values noted in the lambda are compared after it, when closing has stored the settings.
 */
#include "MainWindowRig.h"

#include "QBpmWidget.h"
#include "QDialogMessage.h"
#include "QPreferencesWindow.h"
#include "QtVexWord.h"
#include "ZenTestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>

// The preferences window opened from Edit > Settings and from the tempo
// widget, driven by keys and clicks, checked against the settings file, the
// project and the main window.
class tst_PreferencesWindow : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

    // Runs act on the next modal dialog of type T as soon as it shows; the
    // dialog's own event loop runs it.
    template <typename T>
    void whenShown(std::function<void(T *)> act)
    {
        // The timer is a child of the test object, so one whose dialog never shows is still freed
        // at the end. It has to be started before the dialog opens, since the opening call does
        // not return until the dialog closes.
        auto *poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [poll, act] {
            // The cast fails while nothing modal is up or while a dialog of another type is on
            // top, and the timer then goes on polling.
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopping comes before act because act can spin further event loops, for example for
            // a message raised inside the settings, and the next tick would run act again.
            // deleteLater() is used because the connection being executed belongs to this timer.
            poll->stop();
            poll->deleteLater();
            // The dialog may be deleted while act runs. The QPointer turns null in that case, so
            // the check below does not touch a dead object.
            QPointer<T> guard(dialog);
            act(dialog);
            // A failed check leaves act early: the dialog must not hang the test.
            if (guard && guard->isVisible())
                guard->close();
        });
        poll->start();
    }

    // Opens the settings from the menu and runs act in them; act closes them.
    void withSettings(std::function<void(QPreferencesWindow *)> act)
    {
        // Tells whether the window came up at all. Capturing it by reference works because
        // trigger() returns only after the window has closed. A failed QVERIFY leaves just this
        // helper; the calling test goes on with the failure recorded.
        bool ran = false;
        whenShown<QPreferencesWindow>([&ran, act](QPreferencesWindow *preferences) {
            ran = true;
            act(preferences);
        });
        window()->settingsAction()->trigger();
        QVERIFY(ran);
        // The window hands its page over when it is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Answers the next message with Ok and notes its title.
    void answerMessage(QStringList *titles)
    {
        // The list is written when the message appears, which is after this function has returned,
        // so the caller's list must live until then. accept() covers a message that is still open
        // after the Return key.
        whenShown<QDialogMessage>([titles](QDialogMessage *message) {
            titles->append(message->windowTitle());
            QTest::keyClick(message, Qt::Key_Return);
            if (message->isVisible())
                message->accept();
        });
    }

    // Picks a row of the combo's list with the mouse, as a user does.
    static void choose(QComboBox *combo, int row)
    {
        // The popup has to be open before the row's rectangle is asked for, because only a shown
        // list is laid out. The rectangle is in viewport coordinates, hence the click on the
        // viewport. The final wait spins the event loop until the list is gone.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY(!view->isVisible());
    }

    // Clicks the middle of a row in the page list. The modifiers are there for Ctrl+click, which
    // toggles a selected row off instead of selecting it.
    static void clickPage(QPreferencesWindow *preferences, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListView *list = preferences->pageList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(list->model()->index(row, 0)).center());
    }

    // The index counts the combos of that object name in the order findChildren() returns them. On
    // page 0 that is language, then ratio; on page 4 it is priority, then options. Too high an
    // index gives nullptr.
    static QComboBox *comboNear(QWidget *page, int index)
    {
        return page->findChildren<QComboBox *>(QStringLiteral("PreferencesComboBox")).value(index);
    }

    // Compares the whole text, so callers pass the translated label. The result is nullptr when no
    // box carries it.
    static QCheckBox *checkBox(QWidget *page, const QString &text)
    {
        for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
            if (box->text() == text)
                return box;
        }
        return nullptr;
    }

private slots:
    // Qt Test calls this after every test function and after every data row, so each row closes
    // the rig it opened.
    void cleanup()
    {
        m_rig.close();
    }

    // The main window keeps the last page between two openings of the preferences. The second
    // window is therefore expected to start on page 3 without a click.
    void pageMemory()
    {
        QVERIFY(m_rig.open());
        QList<int> shown;
        withSettings([&shown](QPreferencesWindow *preferences) {
            shown << preferences->currentPage();
            QVERIFY(preferences->page(0)->isVisible());
            QVERIFY(!preferences->page(3)->isVisible());
            clickPage(preferences, 3);
            shown << preferences->currentPage();
            QVERIFY(preferences->page(3)->isVisible());
            QVERIFY(!preferences->page(0)->isVisible());
            // Ctrl+click takes the row away; a page stays shown.
            clickPage(preferences, 3, Qt::ControlModifier);
            shown << preferences->currentPage();
            QVERIFY(preferences->page(3)->isVisible());
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        // The three entries are page 0 at opening, 3 after the click, and still 3 after Ctrl+click
        // has cleared the selection.
        QCOMPARE(shown, QList<int>({0, 3, 3}));
        QCOMPARE(window()->preferencesPage(), 3);

        withSettings([&shown](QPreferencesWindow *preferences) {
            shown << preferences->currentPage();
            QVERIFY(preferences->page(3)->isVisible());
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(shown.last(), 3);

        // The tempo widget's settings open the MIDI, audio and tempo page.
        QBpmWidget tempo;
        // Stays -1 if the window never shows, which fails the comparison at the end. The
        // remembered page is 3 at this point, so reading 2 shows that the tempo widget chooses the
        // page itself.
        int tempoPage = -1;
        whenShown<QPreferencesWindow>([&tempoPage](QPreferencesWindow *preferences) {
            tempoPage = preferences->currentPage();
            QVERIFY(preferences->page(2)->isVisible());
            preferences->close();
        });
        tempo.onSettingsClicked();
        QCOMPARE(tempoPage, 2);
    }

    // Both options start as true and only one is clicked off. After closing, the untouched one
    // must still read true, so closing may not reset what the user left alone.
    void closingStoresTheStartupOptions()
    {
        QVERIFY(m_rig.open("[StartupPreferences]\nLoadPrevious=true\nTouchFullScreen=true\n"));
        withSettings([](QPreferencesWindow *preferences) {
            QCOMPARE(preferences->size(), QSize(800, 600));
            QCheckBox *loadLast = checkBox(preferences->page(0), QtVexWord::tr("Load the last file"));
            QVERIFY(loadLast && loadLast->isChecked());
            // The click goes 5 pixels from the left edge at half height, onto the indicator. The
            // middle of the widget could lie beyond the end of the label, where a check box
            // ignores clicks.
            QTest::mouseClick(loadLast, Qt::LeftButton, {}, QPoint(5, loadLast->height() / 2));
            QVERIFY(!loadLast->isChecked());
            // Nothing is written before the window closes.
            QCOMPARE(QGlobalIni().value(QStringLiteral("StartupPreferences/LoadPrevious")).toBool(), true);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(m_rig.setting(QStringLiteral("StartupPreferences/LoadPrevious")).toBool(), false);
        QCOMPARE(m_rig.setting(QStringLiteral("StartupPreferences/TouchFullScreen")).toBool(), true);
    }

    // Each row gives the ini text and the entry shown at opening. A stored ratio that matches no
    // entry, such as 1.3, leaves the combo without a current text instead of picking the nearest
    // one.
    void ratio_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("shown");
        QTest::addRow("absent") << QByteArray() << QStringLiteral("100%");
        QTest::addRow("1.3 matches none") << QByteArray("ratio=1.3\n") << QString();
        QTest::addRow("1.5") << QByteArray("ratio=1.5\n") << QStringLiteral("150%");
    }

    void ratio()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, shown);
        QVERIFY(m_rig.open(ini));
        QStringList titles;
        QString before;
        withSettings([&](QPreferencesWindow *preferences) {
            QComboBox *ratio = comboNear(preferences->page(0), 1);
            before = ratio->currentText();
            // Armed before the choice, because the message opens while the list is being clicked.
            // Whatever the row started with, entry 3 reads 125% and is stored as the factor 1.25.
            answerMessage(&titles);
            choose(ratio, 3);
            QCOMPARE(ratio->currentText(), QStringLiteral("125%"));
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(before, shown);
        QCOMPARE(m_rig.setting(QStringLiteral("ratio")).toDouble(), 1.25);
        QCOMPARE(titles, QStringList(QtVexWord::tr("Ratio changed").toUpper()));
    }

    void language()
    {
        QVERIFY(m_rig.open());
        QStringList titles;
        QStringList entries;
        withSettings([&](QPreferencesWindow *preferences) {
            QComboBox *language = comboNear(preferences->page(0), 0);
            for (int i = 0; i < language->count(); ++i)
                entries << language->itemData(i).toString();
            // Opening the window wrote nothing.
            QVERIFY(!QGlobalIni().contains(QStringLiteral("language")));
            answerMessage(&titles);
            // Row 4 carries the value 10, as the list of entries below shows. Had the row number
            // been stored in place of the item's data, the setting would read 4.
            choose(language, 4);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(entries, QStringList({"0", "1", "3", "4", "10"}));
        QCOMPARE(m_rig.setting(QStringLiteral("language")).toInt(), 10);
        QCOMPARE(titles, QStringList(QtVexWord::tr("Language changed").toUpper()));
    }

    void remoteName()
    {
        QVERIFY(m_rig.open("remoteName=Stage left\n"));
        QStringList titles;
        withSettings([&](QPreferencesWindow *preferences) {
            auto *field = preferences->page(0)->findChild<QLineEdit *>(QStringLiteral("PreferencesLineEdit"));
            QCOMPARE(field->text(), QStringLiteral("Stage left"));
            // The field needs the focus for the edit to be finished by Return, and the old text
            // has to be selected so that typing replaces it. Otherwise "Booth" would be added to
            // "Stage left".
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Booth"));
            answerMessage(&titles);
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(m_rig.setting(QStringLiteral("remoteName")).toString(), QStringLiteral("Booth"));
        // The focus the message took did not finish the edit a second time.
        QCOMPARE(titles, QStringList(QtVexWord::tr("Warning").toUpper()));
    }

    // The remote server's switch: what it shows comes from the settings
    // (a name alone means the user meant to use the app), a click stores
    // the choice, and a name typed later does not switch a server on.
    void remoteServerSwitch_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("shown");
        QTest::newRow("new installation") << QByteArray() << false;
        QTest::newRow("a remote name") << QByteArray("remoteName=Stage left\n") << true;
        QTest::newRow("switched off with a name") << QByteArray("remoteName=Stage left\nremoteEnabled=false\n") << false;
        QTest::newRow("switched on") << QByteArray("remoteEnabled=true\n") << true;
    }
    // Each row passes three stages: the box shows the expected state, typing a name leaves that
    // state stored, and a click stores the opposite. With only a remote name set, for example, the
    // stored value is true after typing and false after the click.
    void remoteServerSwitch()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, shown);
        QVERIFY(m_rig.open(settings));
        QStringList titles;
        withSettings([&](QPreferencesWindow *preferences) {
            QCheckBox *box = nullptr;
            for (QCheckBox *candidate : preferences->page(0)->findChildren<QCheckBox *>()) {
                if (candidate->text() == QtVexWord::tr("Remote App Server"))
                    box = candidate;
            }
            QVERIFY(box);
            QCOMPARE(box->isChecked(), shown);
            auto *field = preferences->page(0)->findChild<QLineEdit *>(QStringLiteral("PreferencesLineEdit"));
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Booth"));
            answerMessage(&titles);
            QTest::keyClick(field, Qt::Key_Return);
            // Read while the window is still open. In the rows that show the switch off, a missing
            // key would pass too, since it converts to false.
            QCOMPARE(m_rig.setting(QStringLiteral("remoteEnabled")).toBool(), shown);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            QCOMPARE(box->isChecked(), !shown);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(m_rig.setting(QStringLiteral("remoteEnabled")).toBool(), !shown);
    }

    // The reset button removes two whole groups at once, and closing the window then writes the
    // start-up options back from its check boxes. That is why LoadPrevious and TouchFullScreen
    // exist again at the end while NewVersion and the device entry stay gone.
    void resetAndLockEditMode()
    {
        QVERIFY(m_rig.open("LockEditMode=false\n[StartupPreferences]\nLoadPrevious=true\nNewVersion=false\n[device]\n"
                           "1234=true\n"));
        QStringList titles;
        withSettings([&](QPreferencesWindow *preferences) {
            QCheckBox *lock = checkBox(preferences->page(0), QtVexWord::tr("Lock Edit Mode"));
            QVERIFY(!lock->isChecked());
            QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(5, lock->height() / 2));
            // The lock reaches the main window with the click itself, before the preferences
            // close.
            QVERIFY(window()->lockEditMode());

            auto *reset = preferences->page(0)->findChild<QPushButton *>(QStringLiteral("PreferenceButton"));
            answerMessage(&titles);
            QTest::mouseClick(reset, Qt::LeftButton);
            QGlobalIni settings;
            QVERIFY(settings.childGroups().indexOf(QStringLiteral("StartupPreferences")) < 0);
            QVERIFY(settings.childGroups().indexOf(QStringLiteral("device")) < 0);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        QCOMPARE(titles, QStringList(QtVexWord::tr("Reset warnings").toUpper()));
        QCOMPARE(m_rig.setting(QStringLiteral("LockEditMode")).toBool(), true);
        QVERIFY(!m_rig.hasSetting(QStringLiteral("StartupPreferences/NewVersion")));
        QVERIFY(!m_rig.hasSetting(QStringLiteral("device/1234")));
        QCOMPARE(m_rig.setting(QStringLiteral("StartupPreferences/LoadPrevious")).toBool(), true);
        QVERIFY(m_rig.hasSetting(QStringLiteral("StartupPreferences/TouchFullScreen")));
        // Takes back the lock set by the click before cleanup() closes the rig.
        window()->setLockEditMode(false);
    }

    // The list runs from Highest in row 0 to Lowest in row 4, while the stored number runs the
    // other way: stored is 4 minus the row. Row 0 gives 4, row 2 gives 2 and row 4 gives 0.
    void liveEdit_data()
    {
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("stored");
        QTest::addRow("3 shows High, Highest stores 4") << 3 << QStringLiteral("High") << 0 << 4;
        QTest::addRow("0 shows Lowest, Normal stores 2") << 0 << QStringLiteral("Lowest") << 2 << 2;
        QTest::addRow("4 shows Highest, Lowest stores 0") << 4 << QStringLiteral("Highest") << 4 << 0;
    }

    void liveEdit()
    {
        QFETCH(int, priority);
        QFETCH(QString, shown);
        QFETCH(int, row);
        QFETCH(int, stored);
        QVERIFY(m_rig.open());
        // The start value is set on the project, not in the ini, since the page shows the
        // project's priority. The choice is then expected in both places.
        CZentrova5Project::instance()->setLiveEditPriority(priority);
        QString before;
        withSettings([&](QPreferencesWindow *preferences) {
            clickPage(preferences, 4);
            QComboBox *combo = comboNear(preferences->page(4), 0);
            before = combo->currentText();
            choose(combo, row);
            QComboBox *option = comboNear(preferences->page(4), 1);
            // With the first option current, the tool tip repeats its text. The second option is
            // then stored as its row number, 1.
            QCOMPARE(option->toolTip(), option->itemText(0));
            choose(option, 1);
            QTest::keyClick(preferences, Qt::Key_Escape);
        });
        // The table holds source texts, so they are translated here before being compared with
        // what the combo showed.
        QCOMPARE(before, QtVexWord::tr(shown.toLatin1().constData()));
        QCOMPARE(CZentrova5Project::instance()->liveEditPriority(), stored);
        QCOMPARE(m_rig.setting(QStringLiteral("Project/LiveEditPriority")).toInt(), stored);
        QCOMPARE(CZentrova5Project::instance()->liveEditOptions(), 1);
        QCOMPARE(m_rig.setting(QStringLiteral("Project/LiveEditOptions")).toInt(), 1);
    }
};

// The platform has to be chosen before the application object is built, because its constructor
// loads the platform plugin. The return value of qExec() is the number of failures and becomes the
// exit code.
ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_PreferencesWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PreferencesWindow.moc"
