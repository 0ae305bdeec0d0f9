/*
 * Drives two entries of the Mappings menu through a full cycle: trigger the entry, fetch the
 * editor from the mapping manager, close it with Escape, then trigger the entry again. The manager
 * gets its editor factory before each test, and cleanup takes it away after first leaving mapping
 * mode. The data rows carry the entry's text, the number of the kind and the expected title, so
 * both kinds run through the same steps.
 */
#include "MainWindowRig.h"

#include "QDialogMappingEditor.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QMenu>

// The mapping editor reached the way a user reaches it: the Mappings menu
// starts record mode and shows it over the main window, and closing it
// leaves record mode and unchecks the window's entry of the kind.
class tst_MappingEditorFromMenu : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

    // Texts are compared exactly and untranslated, so a renamed menu or entry gives null, which
    // the caller has to check before it triggers the action.
    QAction *mappingItem(const QString &text) const
    {
        for (QAction *menu : window()->mainMenu()->actions()) {
            if (!menu->menu() || menu->text() != QLatin1String("Mappings"))
                continue;
            for (QAction *action : menu->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }

private slots:
    void init() { QDialogMappingEditor::installFactory(); }
    void cleanup()
    {
        // Cleanup also runs after a failed check, when the window may not exist or may still be in
        // a mapping mode.
        if (window())
            window()->setMappingMode(QZentrova5MainWindow::NoMapping);
        QtVexMappingManager::setEditorFactory(nullptr);
    }

    void closingTheEditorUnchecksTheMenuEntry_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("MIDI") << "Map MIDI" << 1 << "MIDI MAPPINGS";
        QTest::newRow("keyboard") << "Map Keyboard" << 0 << "KEYBOARD MAPPINGS";
    }

    void closingTheEditorUnchecksTheMenuEntry()
    {
        QFETCH(QString, item);
        QFETCH(int, kind);
        QVERIFY(m_rig.open());
        QAction *entry = mappingItem(item);
        QVERIFY(entry);
        entry->trigger();
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        auto *editor = qobject_cast<QDialogMappingEditor *>(manager->mappingEditor());
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), window());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QTEST(editor->windowTitle(), "title");
        QCOMPARE(editor->kind(), kind);
        // The kind doubles as the index into the window's mapping actions: 0 for the keyboard, 1
        // for MIDI.
        QAction *mode = window()->mappingActions().at(kind);
        QVERIFY(mode->isChecked());

        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!manager->isRecording());
        QVERIFY(!editor->isVisible());
        QCOMPARE(window()->mappingMode(), int(QZentrova5MainWindow::NoMapping));
        QVERIFY(!mode->isChecked());
        // The menu opens the same dialog again.
        entry->trigger();
        // Compared with the pointer from the first opening, so an editor built anew for the second
        // one would fail here.
        QCOMPARE(manager->mappingEditor(), editor);
        QVERIFY(editor->isVisible());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads the platform name while the application object is built, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MappingEditorFromMenu test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MappingEditorFromMenu.moc"
