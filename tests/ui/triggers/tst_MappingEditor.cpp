/*
 * Drives the mapping editor with real clicks, key presses and modal dialogs, then checks that the
 * manager, the table, the settings widgets and the undo stack agree. Tests put mappings straight
 * into a fresh manager, open the editor through `record`, act on it and compare mapping pointers,
 * rows and undo texts. A modal dialog blocks the code that opens it, so the answer helpers must be
 * started before the action; their timers then work from inside the dialog's event loop. The undo
 * stack, the scenes and the temporary home folder outlive a single test, so what one test leaves
 * on disk is there for the next.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "MappingEditorTestAccess.h"
#include "QDialogMessage.h"
#include "QGroupBoxWidget.h"
#include "QLabelHelpInfo.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexUndoCommand.h"
#include "QWidgetKeyTriggering.h"
#include "QWidgetMidiTriggering.h"
#include "QtVexMappingCommandRecorder.h"
#include "TriggerCommands.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <memory>

#include <unistd.h>

// The mapping editor as record mode shows it: the real manager, mappable
// test controls, the undo stack, and the dialogs it opens answered as a
// person would.

namespace {

// A Scene Play push button.
class SceneButton : public QPushButton, public CTriggerMappingControl
{
public:
    // The base gets the type code 107, which the duplicate test reads back from the copied action.
    SceneButton(CSceneLive *scene, QWidget *parent) : QPushButton(parent), CTriggerMappingControl(this, 107)
    {
        // Each button is tied to its own scene, so mappings of different buttons differ in their
        // target even though they share one type code.
        setActionTarget(CTriggerTarget::fromScene(scene));
    }
    // The tests look at mappings and not at the values they drive, so incoming values are dropped
    // and the reported one is constant.
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// Builds a three-byte MIDI note-on for the first channel with full velocity: note(60) gives 90 3c
// 7f. The number has to stay within 0 to 127, because a MIDI data byte has its top bit clear.
CMidiMessage note(int number)
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex("90") + char(number) + char(0x7f)), "Pads");
}

// Runs `answer` on the next window of type T once it is up, from that
// window's own event loop; gives up after two seconds so that no test hangs.
template<typename T>
void answerNext(QObject *owner, std::function<bool(T *)> answer)
{
    // The owner is the timer's parent, so an answer that was never needed dies with it. That
    // matters because the answers hold pointers or references to a test's locals.
    auto *timer = new QTimer(owner);
    // The lambda's copied captures are const, so the counter sits behind a shared pointer to be
    // able to change from one tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, owner, [=] {
        T *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // A later match overwrites an earlier one, so with several visible windows of the type
            // the last in the list is answered. Hidden ones are skipped, as a dialog may exist
            // before it is shown.
            if (auto *candidate = qobject_cast<T *>(widget); candidate && candidate->isVisible())
                window = candidate;
        }
        // An answer that returns false is asked again on the next tick, which lets it work in
        // steps and wait for the dialog in between. Each such tick counts as a try.
        if (window && answer(window)) {
            timer->stop();
            timer->deleteLater();
        } else if (++*tries >= 100) {
            // Out of tries: 100 ticks of 20 ms make the two seconds. Closing the window, or
            // failing that whatever modal widget is up, lets the blocked caller return so that the
            // test fails on its own checks.
            timer->stop();
            timer->deleteLater();
            if (window)
                window->close();
            else if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    // Returns at once; nothing is answered until an event loop runs, usually that of the dialog
    // opened next.
    timer->start(20);
}

// The message box's texts, finished with the role of Yes (5) or No (6).
void answerMessage(QObject *owner, QStringList *seen, int role)
{
    // Only the title is stored, so tests compare a list of titles, and an empty list means that no
    // box came up. The list must live at least as long as the owner's timer can fire.
    answerNext<QDialogMessage>(owner, [seen, role](QDialogMessage *box) {
        *seen << box->windowTitle();
        // Ends the dialog with the role itself as its result, as a button of that role is taken to
        // do here.
        box->done(role);
        return true;
    });
}

// The file dialog's path typed in and accepted, or the dialog cancelled for
// an empty path; what it showed is kept.
void answerFile(QObject *owner, QStringList *seen, const QString &path)
{
    // The answer below runs once per tick until it returns true; this flag is shared between those
    // runs so that the dialog's details are recorded once.
    auto shown = std::make_shared<bool>(false);
    answerNext<QFileDialog>(owner, [seen, path, shown](QFileDialog *dialog) {
        // Appends three entries in this order: title, folder, name filters. Callers check them by
        // position, so value(0) is the title.
        if (!*shown)
            *seen << dialog->windowTitle() << dialog->directory().absolutePath() << dialog->nameFilters().join(";");
        *shown = true;
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        // Cancelling needs no second step, so the answer is finished on the first tick.
        if (path.isEmpty()) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return true;
        }
        // Typed into the name field, then the accepting button once the
        // dialog has taken the text.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The first tick sets the text and returns false; the next finds it in place and goes on
        // to the button. The field is looked up by the object name it has in Qt's own file dialog,
        // so a native dialog would not work here.
        if (name->text() != path) {
            name->setText(path);
            return false;
        }
        // The standard button differs with the mode: Save when exporting, Open when importing.
        QPushButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                             : QDialogButtonBox::Open);
        // The dialog may still be working on the typed name, so an absent or disabled button means
        // another try and not a failure.
        if (!accept || !accept->isEnabled())
            return false;
        // When the file already exists, this click can bring up the dialog's question about
        // replacing it, which needs an answer of its own.
        QTest::mouseClick(accept, Qt::LeftButton);
        return true;
    });
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare with expected text or test existence separately.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lists the commands from the oldest to the newest. Undone commands that can still be redone are
// included, because the stack's count covers them too.
QStringList undoTexts()
{
    QStringList texts;
    for (int i = 0; i < undoStack()->count(); ++i)
        texts << undoStack()->text(i);
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with `init` and `cleanup` around
// each test and around each row of a `_data` table. The helpers above the slots are plain methods
// and are not run as tests.
class TestMappingEditor : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    // Lives as long as the test object and is handed to each new manager in `init`.
    QtVexMappingCommandRecorder recorder;
    // One scene per button, by the same index. The buttons' targets are made from these, and the
    // scenes stay in place while the buttons are rebuilt for each test.
    CSceneLive scenes[12];
    // Owns the buttons as their parent widget; the list below only points at them and is stale
    // once the panel is reset.
    std::unique_ptr<QWidget> panel;
    QList<SceneButton *> buttons;
    // One folder for the whole run: presets written by one test are still there in the next, and
    // it is removed together with the test object.
    QTemporaryDir home;
    QByteArray savedHome;

    // Adds a mapping directly to the manager and leaves the undo stack alone, so a test that sets
    // up this way still starts with an empty stack. Calling it twice with one button gives that
    // button two mappings.
    CTriggerMapping *mapped(int button, CTriggerEvent *event)
    {
        auto *mapping = new CTriggerMapping(manager->createAction(buttons.at(button)), event);
        manager->addMapping(event->kind(), mapping);
        return mapping;
    }

    // A global action needs no control and keeps its target in a preset.
    CTriggerMapping *globalMapped(int code, int number)
    {
        // Built from the code and an empty target, with no button involved. The action is
        // registered before a mapping uses it.
        CTriggerAction *action = manager->makeAction(code, CTriggerTarget());
        manager->registerAction(action);
        auto *mapping = new CTriggerMapping(action, new CTriggerEventMidi(note(number)));
        manager->addMapping(TriggerEventMidi, mapping);
        return mapping;
    }

    // The braced list is evaluated from left to right, so the mappings are added in the order 60,
    // 61, 62 and row n of a newly opened editor belongs to button n.
    QList<CTriggerMapping *> threeMidi()
    {
        return {mapped(0, new CTriggerEventMidi(note(60))), mapped(1, new CTriggerEventMidi(note(61))),
                mapped(2, new CTriggerEventMidi(note(62)))};
    }

    // Record mode started as the Mappings menu starts it.
    QDialogMappingEditor *record(int kind)
    {
        // Starting to record is what brings the editor up; it is then fetched from the manager.
        // Null comes back when there is no editor or it is not exposed in time, and clicks would
        // be unreliable before that.
        manager->startRecording(kind);
        QDialogMappingEditor *editor = mappingEditorOf(manager);
        if (editor && !QTest::qWaitForWindowExposed(editor))
            return nullptr;
        return editor;
    }

    // Clicks the middle of the row's first cell. `visualRect` gives viewport coordinates, so the
    // click has to go to the viewport and not to the table itself.
    void clickRow(QDialogMappingEditor *editor, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMappingTableWidget *table = editor->table();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // The entries of the context menu over the row, "!" before a disabled
    // one, and the entry chosen.
    QStringList menuOver(QDialogMappingEditor *editor, int row, const QString &choice = QString())
    {
        // Declared before the guard so that it is destroyed after it: the waiting answer writes
        // into this list by reference. When no menu opens, the list comes back empty and the guard
        // takes the unused timer away.
        QStringList entries;
        QObject guard;
        answerNext<QMenu>(&guard, [&entries, choice](QMenu *menu) {
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                // With two rows selected the result is "!Duplicate", "Delete": the mark sits
                // directly before the text.
                entries << (action->isEnabled() ? QString() : QStringLiteral("!")) + action->text();
                if (action->text() == choice)
                    chosen = action;
            }
            // Return triggers the menu's active entry, so the choice is made active first. Without
            // a matching entry, Escape closes the menu and only its contents are reported.
            if (chosen && chosen->isEnabled())
                menu->setActiveAction(chosen);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
            return true;
        });
        QMappingTableWidget *table = editor->table();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // The signal is emitted by hand in place of a right click, which leaves the row selection
        // as it was. The answer is already waiting at this point.
        emit table->customContextMenuRequested(cell.center());
        return entries;
    }

private slots:
    // Must run before a preset folder is asked for, since its path is worked out from the
    // environment.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // The documents folder, and with it the preset folders, under a
        // folder of the test's own.
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // On Linux, Qt reads the user's own folder names from the configuration directory, so this
        // is redirected too; otherwise Documents could lead out of the temporary home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // Gives the manager the means to create the editor when recording starts; it is taken back
        // in `cleanupTestCase`.
        QDialogMappingEditor::installFactory();
    }
    void cleanupTestCase()
    {
        QtVexMappingManager::setEditorFactory(nullptr);
        qputenv("HOME", savedHome);
    }

    // Starts each test with a new manager, an empty undo stack and twelve new buttons. The undo
    // stack is reached through a global function and is not renewed with the manager, so it is
    // cleared here as well.
    void init()
    {
        manager = QtVexMappingManager::createInstance();
        manager->setRecorder(&recorder);
        undoStack()->clear();
        panel = std::make_unique<QWidget>();
        buttons.clear();
        for (int i = 0; i < 12; ++i)
            buttons << new SceneButton(&scenes[i], panel.get());
    }
    // The order matters: recording stops while the controls still exist, and the commands, which
    // were given the manager and the controls, go before either of those is destroyed.
    void cleanup()
    {
        manager->stopRecording();
        undoStack()->clear();
        panel.reset();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // An empty table is covered by the help label and shows none of the six settings widgets; the
    // first recorded mapping reverses both.
    void emptyKindShowsTheHelp()
    {
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("MIDI MAPPINGS"));
        QCOMPARE(editor->table()->model()->rowCount(), 0);
        QVERIFY(editor->helpLabel()->isVisible());
        QCOMPARE(editor->helpLabel()->text(),
                 QStringLiteral("Select an overlayed control and trigger a MIDI control to associate it."));
        // The label fills the table's whole area, so no part of the empty table shows beside it.
        QCOMPARE(editor->helpLabel()->geometry(), editor->table()->rect());
        for (int kind = 0; kind < 6; ++kind)
            QVERIFY(!editor->settingsWidget(kind)->isVisible());

        // A mapping recorded while the dialog is up takes the help away.
        manager->setRecordTargets({QPoint(0, -1)});
        // A true result means the input was taken. With the first control as record target, the
        // note becomes a mapping and the table grows without being reopened.
        QVERIFY(manager->handleMidiInput(note(64)));
        QCOMPARE(editor->table()->model()->rowCount(), 1);
        QVERIFY(!editor->helpLabel()->isVisible());
        QVERIFY(editor->settingsWidget(TriggerEventMidi)->isVisible());
    }

    // Kinds 0 to 5 each name the input column differently. The row with 6 checks that the header
    // stays empty when none of those kinds is being recorded.
    void inputHeader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("header");
        QTest::newRow("keyboard") << 0 << "Key";
        QTest::newRow("MIDI") << 1 << "MIDI In";
        QTest::newRow("touch") << 2 << "Touch";
        QTest::newRow("OSC") << 3 << "OSC";
        QTest::newRow("DMX") << 4 << "DMX In";
        QTest::newRow("port") << 5 << "Port";
        QTest::newRow("not recording") << 6 << "";
    }

    void inputHeader()
    {
        QFETCH(int, kind);
        manager->startRecording(kind);
        // The model is given no kind, so the header it reports has to follow from the record mode
        // started just before. No editor is needed for this.
        MappingTableModel model;
        QTEST(model.headerData(2, Qt::Horizontal).toString(), "header");
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Category"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Target"));
        // Row headers count from one: section 4 is labelled 5.
        QCOMPARE(model.headerData(4, Qt::Vertical).toInt(), 5);
        // Only the display text is offered; asking for a tooltip gives an invalid value.
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    // The target is what remains of the description once the category is taken out. "Scene Play
    // SCENE   3 " without "Scene Play" leaves blanks around "SCENE   3", which are trimmed and
    // collapsed to "SCENE 3". If nothing remains, the text is "Global".
    void targetText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("target");
        QTest::newRow("only the type name") << "Master Show Stop" << "Master Show Stop" << "Global";
        QTest::newRow("the name and an object") << "Scene Play (Intro)" << "Scene Play" << "(Intro)";
        QTest::newRow("inner runs made one blank")
            << "Scene Play  SCENE   3 " << "Scene Play" << "SCENE 3";
        QTest::newRow("every occurrence") << "Fader A Fader B" << "Fader" << "A B";
        QTest::newRow("case counts") << "scene play 2" << "Scene Play" << "scene play 2";
        QTest::newRow("nothing at all") << "" << "No Data" << "Global";
    }

    void targetText()
    {
        QFETCH(QString, description);
        QFETCH(QString, category);
        QTEST(MappingTableModel::targetText(description, category), "target");
    }

    // Compares a mapping that belongs to a button with a global one, whose target column has no
    // object to name. Before any sorting, the rows follow the order in which the mappings were
    // added.
    void cellsOfAMapping()
    {
        CTriggerMapping *scene = mapped(0, new CTriggerEventMidi(note(60)));
        CTriggerMapping *stop = globalMapped(57, 61);
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        QAbstractItemModel *model = editor->table()->model();
        QCOMPARE(editorRows(editor), (QList<CTriggerMapping *>{scene, stop}));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Scene Play"));
        QCOMPARE(model->index(0, 2).data().toString(), scene->getEvent()->displayText());
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Master Show Stop"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("Global"));
        QCOMPARE(model->index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QVERIFY(!model->index(1, 0).data(Qt::ToolTipRole).isValid());
        // The cells are for reading and selecting; a mapping is changed through the settings
        // widget and not by typing in the table.
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));

        // A click on a header sorts by that column's text.
        QHeaderView *header = editor->table()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        // "Master Show Stop" sorts before "Scene Play", so one click on the category header swaps
        // the two rows.
        QCOMPARE(editorRows(editor), (QList<CTriggerMapping *>{stop, scene}));
    }

    // Checks the order of events on a user's click: the manager has the new selection first, and
    // the settings widget is loaded after the signal has gone out.
    void userSelectionReachesTheManagerFirst()
    {
        const QList<CTriggerMapping *> three = threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        auto *midi = static_cast<QWidgetMidiTriggering *>(editor->settingsWidget(TriggerEventMidi));
        // What the manager and the settings widget hold when the dialog
        // tells the manager.
        QList<QList<CTriggerMapping *>> managerSeen;
        QList<QList<CTriggerMapping *>> settingsSeen;
        // The lambda samples both sides at the moment of the signal, which the checks after the
        // clicks could not tell apart.
        connect(editor, &QDialogMappingEditor::selectionChanged, this, [&](QList<CTriggerMapping *> &) {
            managerSeen << manager->selectedMappings();
            settingsSeen << midi->editedMappings();
        });

        clickRow(editor, 1);
        clickRow(editor, 2, Qt::ControlModifier);
        QCOMPARE(managerSeen, (QList<QList<CTriggerMapping *>>{{three[1]}, {three[1], three[2]}}));
        // The settings lag one step behind the manager: nothing at the first click, then the first
        // click's mapping while the manager already holds two. Loading them earlier would break
        // this comparison.
        QCOMPARE(settingsSeen, (QList<QList<CTriggerMapping *>>{{}, {three[1]}}));
        QCOMPARE(midi->editedMappings(), (QList<CTriggerMapping *>{three[1], three[2]}));
        QVERIFY(midi->isVisible());
        // The selection also decides where the next recorded input goes. The x values 1 and 2 are
        // the indexes of the two buttons.
        QCOMPARE(manager->recordTargets(), (QList<QPoint>{QPoint(1, -1), QPoint(2, -1)}));

        // Shift extends from the row last clicked, row 2, up to row 0, which makes three.
        clickRow(editor, 0, Qt::ShiftModifier);
        QCOMPARE(manager->selectedMappings().size(), 3);
        clickRow(editor, 0);
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{three[0]});
        // Ctrl on the only selected row takes it out again, and with nothing left to edit the
        // settings widget hides.
        clickRow(editor, 0, Qt::ControlModifier);
        QVERIFY(manager->selectedMappings().isEmpty());
        QVERIFY(!midi->isVisible());
    }

    // The opposite direction: the manager changes the selection and the editor follows. It must
    // not emit its own signal then, or the change would come back to the manager as if the user
    // had made it.
    void syncSelectionDoesNotEcho()
    {
        const QList<CTriggerMapping *> three = threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        int told = 0;
        connect(editor, &QDialogMappingEditor::selectionChanged, this, [&told](QList<CTriggerMapping *> &) { ++told; });
        manager->setRecordTargets({QPoint(2, -1), QPoint(0, -1)});
        manager->refreshEditor();
        QCOMPARE(told, 0);
        // The targets were given as 2 then 0, but the rows are reported in table order.
        QCOMPARE(selectedEditorRows(editor), (QList<int>{0, 2}));
        QCOMPARE(editor->table()->selectedMappings().size(), 2);
        auto *midi = static_cast<QWidgetMidiTriggering *>(editor->settingsWidget(TriggerEventMidi));
        QVERIFY(midi->isVisible());
        QCOMPARE(midi->editedMappings(), manager->selectedMappings());

        // The pair -1, -1 stands for no target, and refreshing then empties the selection just as
        // silently.
        manager->selectRecordTarget(-1, -1);
        manager->refreshEditor();
        QCOMPARE(told, 0);
        QVERIFY(selectedEditorRows(editor).isEmpty());
        QVERIFY(!midi->isVisible());
    }

    // Two mappings of one button selected together stay selected through a
    // command and its undo: the settings still edit both.
    void selectionOfOneControlOutlivesCommands()
    {
        const QList<CTriggerMapping *> pair{mapped(0, new CTriggerEventMidi(note(60))),
                                            mapped(0, new CTriggerEventMidi(note(61)))};
        CTriggerMapping *other = mapped(1, new CTriggerEventMidi(note(62)));
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        // Rows are found through `editorRows` and not assumed, because deleting and undoing can
        // move a mapping to another row.
        clickRow(editor, editorRows(editor).indexOf(other));
        QTest::keyClick(editor->table(), Qt::Key_Delete);
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), pair);

        clickRow(editor, editorRows(editor).indexOf(pair[0]));
        clickRow(editor, editorRows(editor).indexOf(pair[1]), Qt::ControlModifier);
        QCOMPARE(manager->selectedMappings(), pair);
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).size(), 3);
        // The restored mapping belongs to another button. Its return rebuilds the rows but must
        // neither join the selection nor reduce the pair to one.
        QCOMPARE(manager->selectedMappings(), pair);
        QCOMPARE(editor->table()->selectedMappings().size(), 2);
        auto *midi = static_cast<QWidgetMidiTriggering *>(editor->settingsWidget(TriggerEventMidi));
        QCOMPARE(midi->editedMappings(), pair);
        // A recorded input still goes to the first of them.
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, 0)});

        undoStack()->redo();
        QCOMPARE(manager->selectedMappings(), pair);
    }

    // The value is a key code; 0 is no key and makes the test use the context menu instead.
    void twoSelectedRowsAreDeletedInOneStep_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("the menu's Delete") << 0;
    }

    void twoSelectedRowsAreDeletedInOneStep()
    {
        QFETCH(int, how);
        const QList<CTriggerMapping *> three = threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        clickRow(editor, 0);
        clickRow(editor, 2, Qt::ControlModifier);
        if (how) {
            QTest::keyClick(editor->table(), Qt::Key(how));
        } else {
            // Duplicate is offered as disabled while two rows are selected; Delete works on all of
            // them.
            QCOMPARE(menuOver(editor, 2, QStringLiteral("Delete")), (QStringList{"!Duplicate", "Delete"}));
        }
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{three[1]});
        // Both rows go in a single command, so one undo brings both back.
        QCOMPARE(undoTexts(), QStringList{"Delete Mapping(s)"});
        QCOMPARE(editorRows(editor), QList<CTriggerMapping *>{three[1]});
        undoStack()->undo();
        // Undo appends the restored mappings in the order they were deleted and does not put them
        // back in their old places: 61 stayed, then 60 and 62 follow.
        QCOMPARE(editorRows(editor), (QList<CTriggerMapping *>{three[1], three[0], three[2]}));
    }

    // Tries the key, the menu and the direct calls with no selection. None of them may push a
    // command, not even an empty one that the user would have to undo.
    void nothingSelectedDeletesNothing()
    {
        threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        editor->table()->setFocus();
        QTest::keyClick(editor->table(), Qt::Key_Delete);
        // An empty list means that no menu opened at all, as opposed to one with disabled entries.
        QCOMPARE(menuOver(editor, 0), QStringList());
        editor->deleteSelected();
        editor->duplicateSelected();
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).size(), 3);
    }

    void duplicateKeepsTheCommonSettings()
    {
        const QList<CTriggerMapping *> three = threeMidi();
        // The mappings come from MIDI events, which is what makes this cast to the MIDI settings
        // valid. Each value set below is chosen so that a lost or a copied one can be told apart
        // afterwards.
        auto *settings = static_cast<CTriggerSettingsMIDI *>(three[1]->getSettings());
        settings->tMode = 2;
        settings->cMode = ControlModeAbsolute;
        settings->minValue = 0.25f;
        settings->maxValue = 0.75f;
        settings->invert = true;
        settings->precision14Bit = true;
        settings->deviceOut = QStringLiteral("No");
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        clickRow(editor, 1);
        QCOMPARE(menuOver(editor, 1, QStringLiteral("Duplicate")), (QStringList{"Duplicate", "Delete"}));

        const QList<CTriggerMapping *> after = manager->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(after.size(), 4);
        // The copy is added at the end of its kind, which makes it row 3 of the table below.
        CTriggerMapping *copy = after.last();
        QCOMPARE(undoTexts(), QStringList{"Add Mapping(s)"});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{copy});
        QCOMPARE(editor->table()->selectedMappings(), QList<CTriggerMapping *>{copy});
        QAbstractItemModel *model = editor->table()->model();
        for (int column = 0; column < 3; ++column)
            QCOMPARE(model->index(3, column).data(), model->index(1, column).data());
        QCOMPARE(copy->getAction()->getType(), 107);
        // Same type and target, but an action object of its own.
        QVERIFY(copy->getAction() != three[1]->getAction());
        const auto *copied = static_cast<const CTriggerSettingsMIDI *>(copy->getSettings());
        QCOMPARE(copied->tMode, 2);
        QCOMPARE(copied->cMode, int(ControlModeAbsolute));
        QCOMPARE(copied->minValue, 0.25f);
        QCOMPARE(copied->maxValue, 0.75f);
        QVERIFY(copied->invert);
        // These two are not carried over: the copy has 14-bit precision off and the output device
        // "All", although the original was set to true and "No".
        QVERIFY(!copied->precision14Bit);
        QCOMPARE(copied->deviceOut, QStringLiteral("All"));
    }

    // A global mapping has no button behind it to make a second action from. The menu entry is
    // enabled all the same, and choosing it leaves both the stack and the mappings untouched.
    void duplicateWithoutAControlDoesNothing()
    {
        globalMapped(57, 70);
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        clickRow(editor, 0);
        QCOMPARE(menuOver(editor, 0, QStringLiteral("Duplicate")), (QStringList{"Duplicate", "Delete"}));
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).size(), 1);
    }

    void clearAsksAndUndoes_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("No keeps everything") << int(QDialogButtonBox::NoRole);
        QTest::newRow("Yes deletes the kind in one step") << int(QDialogButtonBox::YesRole);
    }

    void clearAsksAndUndoes()
    {
        // The answers go with the test's locals.
        QObject guard;
        QFETCH(int, role);
        const QList<CTriggerMapping *> three = threeMidi();
        CTriggerMapping *onKey = mapped(3, new CTriggerEventKeyboard(QStringLiteral("k"), QPointF(),
                                                                     CTriggerEventKeyboard::KeyPress));
        // A recorded mapping below: its command holds the mapping Clear takes.
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        // Pushing a command also runs it, so the mapping exists right after this line and is the
        // last of its kind.
        pushUndoCommand(new AddTriggerCommand(buttons.at(4), note(65), manager));
        CTriggerMapping *recorded = manager->mappingsOfKind(TriggerEventMidi).last();
        QCOMPARE(undoTexts(), QStringList{"Add Mapping(s)"});
        const QList<CTriggerMapping *> before = manager->mappingsOfKind(TriggerEventMidi);

        QStringList seen;
        answerMessage(&guard, &seen, role);
        // The three buttons share one object name and are told apart by position: 0 clears, 1
        // imports, 2 exports.
        QTest::mouseClick(editor->findChildren<QPXR5AdvancedPushButton *>(QStringLiteral("StandardButton")).at(0),
                          Qt::LeftButton);
        QCOMPARE(seen, QStringList{"CLEAR PRESET"});
        // Clear is limited to the kind being recorded, so the keyboard mapping survives either
        // answer.
        QCOMPARE(manager->mappingsOfKind(TriggerEventKeyboard), QList<CTriggerMapping *>{onKey});
        if (role == QDialogButtonBox::NoRole) {
            QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), before);
            QCOMPARE(undoTexts(), QStringList{"Add Mapping(s)"});
            return;
        }
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
        QVERIFY(editor->helpLabel()->isVisible());
        QCOMPARE(undoTexts(), (QStringList{"Add Mapping(s)", "Delete Mapping(s)"}));

        // Walks the stack down and up again: undoing Clear gives back all four, and undoing the
        // recorded mapping leaves the first three.
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), before);
        QCOMPARE(editorRows(editor), before);
        // The step below still reaches its mapping, both ways.
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), three);
        undoStack()->redo();
        // The very same object has to return, not an equal one, because the Clear command above
        // refers to the mapping by pointer and is redone next.
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).last(), recorded);
        undoStack()->redo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), three);
    }

    void exportThenImport()
    {
        // The answers go with the test's locals.
        QObject guard;
        globalMapped(50, 60);
        globalMapped(56, 61);
        globalMapped(57, 62);
        // A mapping of another kind, there to show that the export leaves it out: three entries
        // are expected in the file, not four.
        mapped(3, new CTriggerEventKeyboard(QStringLiteral("k"), QPointF(), CTriggerEventKeyboard::KeyPress));
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        const QString folder = QDialogMappingEditor::presetFolder(TriggerEventMidi);
        QCOMPARE(folder, QDir::toNativeSeparators(home.filePath(QStringLiteral("Documents/"))
                                                  + QCoreApplication::applicationName()
                                                  + QStringLiteral("/Presets/Mappings/MIDI")));
        // The folder is created on first use and the home is shared by the tests, so a test that
        // opens a preset dialog has to be declared after this one.
        QVERIFY(!QFileInfo::exists(folder));
        const QList<QPXR5AdvancedPushButton *> presets =
            editor->findChildren<QPXR5AdvancedPushButton *>(QStringLiteral("StandardButton"));
        QCOMPARE(presets.size(), 3);
        QCOMPARE(presets.at(2)->toolTip(), QStringLiteral("Export Preset..."));

        const QString path = folder + QStringLiteral("/three.xml");
        QStringList seen;
        answerFile(&guard, &seen, path);
        QTest::mouseClick(presets.at(2), Qt::LeftButton);
        // The dialog opens in the folder of the recorded kind, which had to be created by then.
        QCOMPARE(seen, (QStringList{"Export...", folder, "preset (*.xml)"}));
        const QString text = readAll(path);
        QVERIFY(text.startsWith(QStringLiteral("<SHORTCUTS><SHORTCUT TYPE=\"1\">")));
        QVERIFY(!text.contains(QLatin1Char('\n')));
        // The blank after the name keeps the enclosing SHORTCUTS element out of the count.
        QCOMPARE(text.count(QStringLiteral("<SHORTCUT ")), 3);
        QProcess xmllint;
        // Needs the xmllint program on the search path. With --noout it prints no document and
        // reports through its exit code whether the file is well formed.
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        QVERIFY(xmllint.waitForFinished(10000));
        QCOMPARE(xmllint.exitCode(), 0);

        // Each import appends the three, until ten drive each action.
        for (int round = 1; round <= 4; ++round) {
            seen.clear();
            answerFile(&guard, &seen, path);
            QTest::mouseClick(presets.at(1), Qt::LeftButton);
            QCOMPARE(seen.value(0), QStringLiteral("Open..."));
            // The file holds three mappings and three exist already, so rounds 1 to 4 give 6, 9,
            // 12 and 15 rows.
            QCOMPARE(editor->table()->model()->rowCount(), 3 * qMin(round + 1, 10));
        }
        // Ten of the same key and target give ten each, not more.
        for (int round = 0; round < 6; ++round)
            manager->importPreset(TriggerEventMidi, path);
        // The dialog rounds left five mappings per action. Six more imports would make eleven, but
        // the limit is ten each, so three actions give 30.
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).size(), 30);
        QCOMPARE(manager->mappingsOfKind(TriggerEventKeyboard).size(), 1);
        // Into another kind nothing of this preset fits.
        manager->importPreset(TriggerEventKeyboard, path);
        QCOMPARE(manager->mappingsOfKind(TriggerEventKeyboard).size(), 1);
        // Imports add their mappings without a command, so none of the rounds above can be undone.
        QCOMPARE(undoStack()->count(), 0);
    }

    // A preset that ends too early is read as far as it goes: the two mappings found are kept and
    // no message appears.
    void importOfAFileCutShort()
    {
        // The answers go with the test's locals.
        QObject guard;
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        QStringList seen;
        QStringList messages;
        // Started only to catch a box that should not come. If one did, its title would land in
        // the list and the last check would fail.
        answerMessage(&guard, &messages, QDialogButtonBox::YesRole);
        answerFile(&guard, &seen, QFileInfo(QStringLiteral(ZEN_TEST_DATA "/preset_cut.xml")).absoluteFilePath());
        editor->importPreset();
        QCOMPARE(editor->table()->model()->rowCount(), 2);
        QVERIFY(messages.isEmpty());
    }

    void cancelledImportChangesNothing()
    {
        // The answers go with the test's locals.
        QObject guard;
        threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        QStringList seen;
        answerFile(&guard, &seen, QString());
        editor->importPreset();
        QCOMPARE(seen.value(0), QStringLiteral("Open..."));
        QVERIFY(QFileInfo(QDialogMappingEditor::presetFolder(TriggerEventMidi)).isDir());
        QCOMPARE(editor->table()->model()->rowCount(), 3);
    }

    // A code with no name is shown as "No Data" but must keep its number, so that importing a
    // preset and exporting it again yields the same text.
    void aGlobalCodeWithoutANameGoesRoundUnchanged()
    {
        // The answers go with the test's locals.
        QObject guard;
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        const QString fixture = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/preset_code40.xml")).absoluteFilePath();
        QStringList seen;
        answerFile(&guard, &seen, fixture);
        editor->importPreset();
        QCOMPARE(editor->table()->model()->rowCount(), 1);
        QCOMPARE(editor->table()->model()->index(0, 0).data().toString(), QStringLiteral("No Data"));

        const QString path = home.filePath(QStringLiteral("code40.xml"));
        answerFile(&guard, &seen, path);
        editor->exportPreset();
        // Compares the whole text, so a change in attribute order or spacing would show up as well
        // as a changed code.
        QCOMPARE(readAll(path), readAll(fixture));
    }

    void failedExportKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        // Even the superuser makes no file there.
        QTest::newRow("the process file system") << false;
    }

    void failedExportKeepsTheOldFile()
    {
        // The answers go with the test's locals.
        QObject guard;
        QFETCH(bool, readOnlyFolder);
        // Permission bits do not stop the superuser, so the export would succeed and there would
        // be no failure to observe.
        if (readOnlyFolder && geteuid() == 0)
            QSKIP("The superuser writes into read-only folders.");
        globalMapped(50, 60);
        globalMapped(57, 62);
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        QTemporaryDir dir;
        const QString path =
            readOnlyFolder ? dir.filePath(QStringLiteral("old.xml")) : QStringLiteral("/proc/preset.xml");
        if (readOnlyFolder) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("<SHORTCUTS/>");
            old.close();
            // Without write permission on the folder, no file can be created or renamed in it,
            // although the old file itself stays writable. The owner can still list the folder and
            // read the file.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        QStringList seen;
        QStringList messages;
        answerFile(&guard, &seen, path);
        answerMessage(&guard, &messages, QDialogButtonBox::AcceptRole);
        // The file dialog's own question before replacing a file.
        QStringList fileDialogQuestions;
        // A separate answer for Qt's own message box, distinct from the program's. It agrees to
        // replacing the file, as the export would otherwise not be tried. Where no file exists,
        // the box never comes and the timer ends with the guard.
        answerNext<QMessageBox>(&guard, [&fileDialogQuestions](QMessageBox *box) {
            fileDialogQuestions << box->text();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
            return true;
        });
        // Blocks through the file dialog, the possible question and the failure message. The three
        // answers started above are picked up one by one from within.
        editor->exportPreset();
        // Done before the first check, because a failing check leaves the function at once, and
        // the temporary folder could not be emptied while it is read-only.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(messages, QStringList{"EXPORT PRESET..."});
        // The question is asked only where a file is already present, which is the case in the
        // read-only folder.
        QCOMPARE(fileDialogQuestions.size(), readOnlyFolder ? 1 : 0);
        if (readOnlyFolder) {
            QCOMPARE(readAll(path), QStringLiteral("<SHORTCUTS/>"));
            // The old file must be the only entry, so a half-written file left beside it would be
            // noticed too.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.xml"});
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }

    void escapeEndsRecordMode()
    {
        threeMidi();
        QDialogMappingEditor *editor = record(TriggerEventMidi);
        clickRow(editor, 0);
        // Sent to the table, which has the focus after a click, and expected to end recording as a
        // whole and not only to hide the dialog.
        QTest::keyClick(editor->table(), Qt::Key_Escape);
        QVERIFY(!manager->isRecording());
        QCOMPARE(manager->recordKind(), int(QtVexMappingManager::NoKind));
        QVERIFY(!editor->isVisible());
        QVERIFY(manager->selectedMappings().isEmpty());
        // Opened again for another kind, the same dialog shows that kind.
        QCOMPARE(record(TriggerEventKeyboard), editor);
        // One editor is kept and reused, so its title, rows and help text have to be set anew for
        // each kind.
        QCOMPARE(editor->windowTitle(), QStringLiteral("KEYBOARD MAPPINGS"));
        QVERIFY(editor->helpLabel()->isVisible());
        QCOMPARE(editor->helpLabel()->text(),
                 QStringLiteral("Select an overlayed control and press a key to associate it."));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included after the class.
ZEN_TEST_MAIN(TestMappingEditor)
#include "tst_MappingEditor.moc"
