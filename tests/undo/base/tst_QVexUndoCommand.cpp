/*
 * Tests the base undo command and its helpers on the application's one undo stack: how ids form
 * chains that merge, how groups merge child by child, how macros nest, and how views and the
 * modified mark hear of a change. Small commands write to plain ints or emit a signal, so a case
 * can read the effect of each push, undo and redo directly. The stack outlives a case, so init()
 * empties it and breaks the id chain first. The entry point moves the home folders to a temporary
 * directory before the application object exists.
 */
#include <QtTest>
#include <QUndoStack>

#include "QVexApplication.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

namespace {

// A command with its own meta-object that folds the next one of its chain
// into itself, as the range commands do.
class MergingCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // The old value is read here, not at the push, so a command must be built after the one before
    // it has run.
    MergingCommand(const QString &text, int *value, int newValue, QUndoCommand *parent = nullptr)
        : QVexUndoCommand(nullptr, parent), m_value(value), m_old(*value), m_new(newValue)
    {
        setText(text);
    }
    // A push runs redo() before the stack tries to merge, so the value is already written when
    // mergeWith() is called.
    void redo() override { *m_value = m_new; QVexUndoCommand::redo(); }
    void undo() override { *m_value = m_old; QVexUndoCommand::undo(); }
    bool canMergeWith(const QUndoCommand *other) const override
    {
        // The cast guards the static_cast in mergeWith(), which needs more than an equal id.
        const auto *next = dynamic_cast<const MergingCommand *>(other);
        return other->id() == id() && next && next->text() == text();
    }
    bool mergeWith(const QUndoCommand *other) override
    {
        // QUndoStack compares ids and then calls mergeWith() directly, so the full test is
        // repeated here.
        if (!canMergeWith(other))
            return false;
        // Only the new value is taken over. m_old stays that of the first command, so one undo
        // jumps back over the whole chain.
        m_new = static_cast<const MergingCommand *>(other)->m_new;
        ++merges;
        return true;
    }
    int merges = 0;

private:
    // Points at a local of the test case. Commands left on the stack are deleted by the next
    // init(), after that local is gone, so a destructor must not touch it.
    int *m_value;
    int m_old;
    int m_new;
};

// Has no mergeWith() of its own, so equal ids alone leave two of these as separate entries.
class OtherCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit OtherCommand(const QString &text) { setText(text); }
};

// Emits on redo and on undo, so a connected view counts one refresh for the push and one for each
// later step.
class SignallingCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit SignallingCommand(IUndoCommandView *view) : QVexUndoCommand(view) { setText(QStringLiteral("signal")); }
    void redo() override { emit updateView(); QVexUndoCommand::redo(); }
    void undo() override { emit updateView(); QVexUndoCommand::undo(); }
};

class View : public QObject, public IUndoCommandView
{
    Q_OBJECT
public:
    void OnUpdateView() override { ++refreshes; }

public:
    int refreshes = 0;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each, so
// moving a case changes what ran before it.
class tst_QVexUndoCommand : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        undoStack()->clear();
        // Each case starts a new chain whatever the previous case pushed last.
        pushUndoCommand(new OtherCommand(QStringLiteral("separator %1").arg(++m_separator)));
        // Drops the separator as well, so a case starts with a count of 0 while the chain stays
        // broken.
        undoStack()->clear();
    }

    void mergeIds()
    {
        int value = 0;
        auto *a = new MergingCommand(QStringLiteral("a"), &value, 1);
        pushUndoCommand(a);
        const int first = a->id();
        auto *b = new OtherCommand(QStringLiteral("a"));
        pushUndoCommand(b);
        auto *c = new MergingCommand(QStringLiteral("a"), &value, 2);
        pushUndoCommand(c);
        // The third command has the class and text of the first, but the one between them ended
        // that chain, so it gets a fresh id.
        QCOMPARE(b->id(), first + 1);
        QCOMPARE(c->id(), first + 2);
        QCOMPARE(undoStack()->count(), 3);

        // Same class, different text: a new id.
        auto *d = new OtherCommand(QStringLiteral("x"));
        pushUndoCommand(d);
        auto *e = new OtherCommand(QStringLiteral("y"));
        pushUndoCommand(e);
        QCOMPARE(e->id(), d->id() + 1);
        // Same class and text without mergeWith: same id, both stay.
        auto *f = new OtherCommand(QStringLiteral("y"));
        pushUndoCommand(f);
        QCOMPARE(f->id(), e->id());
        QCOMPARE(undoStack()->count(), 6);
    }

    void mergingChainAndClosing()
    {
        int value = 0;
        auto *first = new MergingCommand(QStringLiteral("range"), &value, 1);
        pushUndoCommand(first);
        // The 29 pushes from 2 to 30 all fold into the first command, which ends up holding old
        // value 0 and new value 30. The stack deletes each merged command, so no pointer to one is
        // kept.
        for (int v = 2; v <= 30; ++v)
            pushUndoCommand(new MergingCommand(QStringLiteral("range"), &value, v));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(first->merges, 29);
        QCOMPARE(value, 30);
        undoStack()->undo();
        QCOMPARE(value, 0);
        undoStack()->redo();
        QCOMPARE(value, 30);

        // Closing the chain: the next push stays apart, the one after merges into it.
        lastUndoCommand()->setId(-1);
        // Built while the value is 30, which becomes its old value. Merging 41 keeps that, so a
        // single undo lands on 30 and not on 0.
        auto *second = new MergingCommand(QStringLiteral("range"), &value, 40);
        pushUndoCommand(second);
        pushUndoCommand(new MergingCommand(QStringLiteral("range"), &value, 41));
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(second->merges, 1);
        QCOMPARE(first->merges, 29);
        undoStack()->undo();
        QCOMPARE(value, 30);
    }

    void groupsMergeByChildren()
    {
        int x = 0, y = 0;
        auto *group1 = new QVexGroupUndoCommand;
        group1->setText(QStringLiteral("group"));
        auto *x1 = new MergingCommand(QStringLiteral("x"), &x, 1, group1);
        auto *y1 = new MergingCommand(QStringLiteral("y"), &y, 1, group1);
        pushUndoCommand(group1);
        // The group type has no meta-object of its own, so its class name cannot tell it from a
        // plain command.
        QCOMPARE(QString::fromLatin1(group1->metaObject()->className()), QStringLiteral("QVexUndoCommand"));

        auto *group2 = new QVexGroupUndoCommand;
        group2->setText(QStringLiteral("group"));
        // This child starts from x = 1, but x1 takes over just the 2 and keeps its old value 0,
        // which is what the undo below returns to.
        new MergingCommand(QStringLiteral("x"), &x, 2, group2);
        new MergingCommand(QStringLiteral("y"), &y, 2, group2);
        pushUndoCommand(group2);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(x1->merges, 1);
        QCOMPARE(y1->merges, 1);
        QCOMPARE(x, 2);
        QCOMPARE(y, 2);
        undoStack()->undo();
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        undoStack()->redo();
        QCOMPARE(x, 2);
        QCOMPARE(y, 2);
    }

    void plainContainerAndGroupShareTheId()
    {
        int x = 0;
        auto *plain = new QVexUndoCommand;
        plain->setText(QStringLiteral("container"));
        new MergingCommand(QStringLiteral("x"), &x, 1, plain);
        pushUndoCommand(plain);
        auto *group = new QVexGroupUndoCommand;
        group->setText(QStringLiteral("container"));
        new MergingCommand(QStringLiteral("x"), &x, 2, group);
        pushUndoCommand(group);
        QCOMPARE(group->id(), plain->id());
        // Only a group below is asked to merge.
        QCOMPARE(undoStack()->count(), 2);
        auto *group2 = new QVexGroupUndoCommand;
        group2->setText(QStringLiteral("container"));
        new MergingCommand(QStringLiteral("x"), &x, 3, group2);
        // Now a group lies on top, so this one folds into it and the count stays at 2.
        pushUndoCommand(group2);
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(x, 3);
    }

    void lastCommand()
    {
        QVERIFY(!lastUndoCommand());
        auto *a = new OtherCommand(QStringLiteral("a"));
        pushUndoCommand(a);
        QCOMPARE(lastUndoCommand(), a);
        undoStack()->undo();
        // Undoing does not change the answer: it is the command pushed last, not the one the stack
        // would undo next.
        QCOMPARE(lastUndoCommand(), a);

        beginUndoMacro(QStringLiteral("macro"));
        pushUndoCommand(new OtherCommand(QStringLiteral("b")));
        endUndoMacro();
        QVERIFY(!lastUndoCommand());
    }

    void nestedMacroIsOne()
    {
        int x = 0, y = 0;
        beginUndoMacro(QStringLiteral("outer"));
        pushUndoCommand(new MergingCommand(QStringLiteral("x"), &x, 1));
        beginUndoMacro(QStringLiteral("inner"));
        pushUndoCommand(new MergingCommand(QStringLiteral("y"), &y, 1));
        endUndoMacro();
        // Still inside the outer macro.
        pushUndoCommand(new OtherCommand(QStringLiteral("z")));
        endUndoMacro();
        // The inner end must not close the outer macro, or "z" would become an entry of its own
        // and the count would be 2.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("outer"));
        undoStack()->undo();
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        // A stray end closes nothing and breaks nothing.
        endUndoMacro();
        pushUndoCommand(new OtherCommand(QStringLiteral("after")));
        // The undone macro is dropped by this push, so "after" is the sole entry.
        QCOMPARE(undoStack()->count(), 1);
    }

    // A dialog that made a command may close long before the command is
    // undone: the undo must not reach the closed screen.
    void undoAfterTheViewClosed()
    {
        // On the heap so that it can be deleted while the command is still on the stack.
        auto *view = new View;
        View other;
        auto *command = new SignallingCommand(view);
        connectUpdateView(command, &other);
        pushUndoCommand(command);
        delete view;
        undoStack()->undo();
        undoStack()->redo();
        // Push, undo and redo each reach the view that is still open.
        QCOMPARE(other.refreshes, 3);
    }

    void viewRefreshAndModifiedWindow()
    {
        View view;
        QWidget window;
        window.setWindowTitle(QStringLiteral("show[*]"));
        QVexApplication::instance()->setMainWindow(&window);
        auto *command = new SignallingCommand(&view);
        pushUndoCommand(command);
        QCOMPARE(view.refreshes, 1);
        QVERIFY(window.isWindowModified());

        // Cleared so that the undo has to set the flag again by itself.
        window.setWindowModified(false);
        View other;
        // Connected after the push, so this view misses the first refresh and ends one behind.
        connectUpdateView(command, &other);
        undoStack()->undo();
        QCOMPARE(view.refreshes, 2);
        QCOMPARE(other.refreshes, 1);
        QVERIFY(window.isWindowModified());
        // The window is a local, so the application must let go of it before the case returns.
        QVexApplication::instance()->setMainWindow(nullptr);
    }

    // Last: it takes the application object's mark away.
    void changesMarkWhatTheProgramInstalled()
    {
        int marks = 0;
        QVexUndoCommand::setModifiedMark([&marks] { ++marks; });
        pushUndoCommand(new OtherCommand(QStringLiteral("marked")));
        undoStackUndo();
        undoStackRedo();
        QCOMPARE(marks, 3);

        // Without a program's mark (a tool with no document) a change marks
        // nothing and still goes on the stack.
        QVexUndoCommand::setModifiedMark({});
        const int count = undoStack()->count();
        pushUndoCommand(new OtherCommand(QStringLiteral("unmarked")));
        undoStackUndo();
        QCOMPARE(marks, 3);
        // An undone command still counts as an entry, because it can be redone.
        QCOMPARE(undoStack()->count(), count + 1);
    }

private:
    int m_separator = 0;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir home;
    // Without a temporary folder the run stops here rather than use the real home.
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    // Declared after the folder, so it is destroyed before the folder is removed.
    QVexApplication app(argc, argv);
    tst_QVexUndoCommand test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_QVexUndoCommand.moc"
