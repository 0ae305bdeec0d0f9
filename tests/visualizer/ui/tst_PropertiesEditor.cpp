/*
 * Drives the properties panel the way a user would, through its fields, buttons and dialogs, and
 * reads the outcome back from the selected objects and the undo stack. A test makes its objects,
 * selects them in a chosen order, acts on a widget and then compares values, often undoing to see
 * where one step ends and the next begins. The undo stack is shared by all tests and outlives the
 * panel, so each test starts with an empty stack and a new panel. Objects and materials must be
 * deselected or detached before they are freed.
 */
#include "CPropertiesEditor.h"

#include "CFloatSpinBox.h"
#include "CKoObject3D.h"
#include "CTextBox.h"
#include "Ko2_Style.h"
#include "QCustomComboBox.h"
#include "QVexUndoCommand.h"
#include "SMaterial.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#include "ZenTestMain.h"

namespace {

// Answers the next colour dialog with the colour.
void propertiesEditorAnswerColour(QObject *context, const QColor &colour, bool *answered)
{
    // Must be called before the click that opens the dialog: the zero timer fires only when an
    // event loop runs, and here that is the one the click enters. It fires once, so if no colour
    // dialog is visible at that moment, answered stays false and the caller's check fails.
    QTimer::singleShot(0, context, [colour, answered] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QColorDialog *>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            // The colour is set first because accepting hands over whatever colour is current.
            dialog->setCurrentColor(colour);
            *answered = true;
            dialog->accept();
        }
    });
}

// A drag on the number of a field: press, a few moves up, release.
void propertiesEditorDrag(CFloatSpinBox *box, int steps)
{
    // The events go straight to the label inside the spin box, and sendEvent delivers each before
    // it returns. The moves therefore arrive even after the position has left the label's
    // rectangle.
    QWidget *label = box->label();
    const QPoint start(label->width() / 2, label->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, start, label->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QPoint at = start;
    for (int i = 0; i < steps; ++i) {
        // Screen Y grows downwards, so -3 moves up; 5 steps end 15 pixels above the start.
        at += QPoint(0, -3);
        // A move is caused by no button, hence NoButton, while the held left button is in the
        // second argument. Without it the move would look like plain hovering.
        QMouseEvent move(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
    }
    // Qt reports the buttons still held after the event, so a release names the left button as its
    // cause and none as held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
}

} // namespace

// Qt Test runs the private slots as tests, calling init before and cleanup after each one, and for
// each row where a _data slot supplies rows. The helpers sit under plain private so that they are
// not run as tests.
class TestPropertiesEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CPropertiesEditor> m_panel;
    // Owns the objects made by object3D, so the raw pointers used in a test stay valid until
    // cleanup.
    std::vector<std::unique_ptr<CKoObject>> m_objects;

    CKoObject3D *object3D(const QString &name)
    {
        auto object = std::make_unique<CKoObject3D>(name, name + QStringLiteral(".obj"));
        // The plain pointer is taken before the move, which leaves the unique_ptr null.
        CKoObject3D *made = object.get();
        m_objects.push_back(std::move(object));
        return made;
    }
    // Adds to the selection and deselects nothing, so a test that changes its selection has to
    // deselect the old objects itself. The list order matters: several tests depend on which
    // object comes first.
    void select(const QList<CKoObject *> &objects)
    {
        for (CKoObject *object : objects)
            object->setSelected(true, true);
    }
    CPropertiesEditor &panel() { return *m_panel; }

private slots:
    void init()
    {
        undoStackClear();
        m_panel = std::make_unique<CPropertiesEditor>();
        m_panel->show();
        // Clicks, focus and typed keys need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void cleanup()
    {
        // The order counts. Objects are deselected while they and the panel still exist, and the
        // undo stack is emptied before the objects go, since its commands may refer to them. This
        // also runs after a failed check has left the test early.
        for (auto &object : m_objects)
            object->setSelected(false, true);
        m_panel.reset();
        undoStackClear();
        m_objects.clear();
    }

    // Rotate by 45° goes to the next multiple of 45 above, halves up.
    void rotateBy45_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::newRow("0") << 0.0f << 45.0f;
        QTest::newRow("10") << 10.0f << 45.0f;
        // The expected values fit rounding to the nearest multiple and then adding one step: 22.5
        // / 45 is 0.5, rounds up to 1, plus 1 gives 2, so 90. For 10 the quotient rounds to 0,
        // which gives 45.
        QTest::newRow("22.5") << 22.5f << 90.0f;
        QTest::newRow("30") << 30.0f << 90.0f;
        // 315 is 7 steps; the eighth would be 360, which is expected as 0.
        QTest::newRow("315") << 315.0f << 0.0f;
        // -100 / 45 is about -2.2, rounds to -2, plus 1 gives -1, so -45: a negative angle is not
        // brought into 0 to 360.
        QTest::newRow("-100") << -100.0f << -45.0f;
    }
    void rotateBy45()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        CKoObject3D *box = object3D(QStringLiteral("box"));
        // The 5 in Y shows that the X button leaves the other axes alone.
        box->setRotation(QVector3D(from, 5.0f, 0.0f));
        select({box});
        QTest::mouseClick(panel().rotate45Button(0), Qt::LeftButton);
        QCOMPARE(box->rotation(), QVector3D(to, 5.0f, 0.0f));
        QCOMPARE(lastUndoCommand()->text(), QStringLiteral("Object rotation changed"));
    }

    // Three clicks are one undo step.
    void rotateThreeTimes()
    {
        CKoObject3D *box = object3D(QStringLiteral("box"));
        select({box});
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(panel().rotate45Button(0), Qt::LeftButton);
        QCOMPARE(box->rotation().x(), 135.0f);
        // Without merging, this undo would only go from 135 back to 90.
        undoStackUndo();
        QCOMPARE(box->rotation().x(), 0.0f);
    }

    // Different names leave the field empty and marked, the first name in
    // the placeholder; equal names show the name.
    void names_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mark");
        QTest::newRow("A and B") << "B" << "" << true;
        QTest::newRow("A and A") << "A" << "A" << false;
    }
    void names()
    {
        QFETCH(QString, second);
        QFETCH(QString, text);
        QFETCH(bool, mark);
        CKoObject3D *a = object3D(QStringLiteral("A"));
        CKoObject3D *b = object3D(second);
        select({a, b});
        QCOMPARE(panel().nameField()->text(), text);
        // The placeholder is the same in both rows, even when the names are equal and the field
        // shows its text instead.
        QCOMPARE(panel().nameField()->placeholderText(), QStringLiteral("A, ..."));
        QCOMPARE(panel().nameField()->multipleValues, mark);
        QVERIFY(panel().nameReset()->isEnabled());
    }

    // Positions differing in Y mark only Y; a step there moves each object
    // from its own Y.
    void mixedAxisStep()
    {
        CKoObject3D *a = object3D(QStringLiteral("a"));
        CKoObject3D *b = object3D(QStringLiteral("b"));
        a->setPosition(QVector3D(5, 100, 7));
        b->setPosition(QVector3D(5, 250, 7));
        select({a, b});
        QVERIFY(!panel().field(CPropertiesEditor::PositionRow, 0)->multipleValues);
        QVERIFY(panel().field(CPropertiesEditor::PositionRow, 1)->multipleValues);
        QVERIFY(!panel().field(CPropertiesEditor::PositionRow, 2)->multipleValues);
        // One step adds 10 to each object's own value: 100 becomes 110 and 250 becomes 260.
        // Writing one common value would make both equal.
        panel().field(CPropertiesEditor::PositionRow, 1)->stepBy(1);
        QCOMPARE(a->position(), QVector3D(5, 110, 7));
        QCOMPARE(b->position(), QVector3D(5, 260, 7));
    }

    // A drag is one step; after the release the next drag is another.
    void dragSteps()
    {
        CKoObject3D *box = object3D(QStringLiteral("box"));
        box->setPosition(QVector3D(20, 0, 0));
        select({box});
        CFloatSpinBox *x = panel().field(CPropertiesEditor::PositionRow, 0);
        propertiesEditorDrag(x, 5);
        // The distance of a drag is not fixed here; the value reached is kept, so that the first
        // undo can be told from one that falls back to 20.
        const float afterFirst = box->position().x();
        QVERIFY(afterFirst != 20.0f);
        QCOMPARE(lastUndoCommand()->text(), QStringLiteral("Object position changed"));
        propertiesEditorDrag(x, 4);
        QVERIFY(box->position().x() != afterFirst);
        undoStackUndo();
        QCOMPARE(box->position().x(), afterFirst);
        undoStackUndo();
        QCOMPARE(box->position().x(), 20.0f);
    }

    // A name typed letter by letter is one step; a new selection between
    // two names starts another.
    void nameTypingSteps()
    {
        CKoObject3D *a = object3D(QStringLiteral("a"));
        CKoObject3D *b = object3D(QStringLiteral("b"));
        select({a});
        // With the old name selected, the first letter replaces it instead of being added to it.
        panel().nameField()->selectAll();
        QTest::keyClicks(panel().nameField(), QStringLiteral("Wall"));
        QCOMPARE(a->name(), QStringLiteral("Wall"));
        // Needed because select only adds: otherwise both objects would be selected and the second
        // name would go to a as well.
        a->setSelected(false, true);
        select({b});
        panel().nameField()->setFocus();
        panel().nameField()->selectAll();
        QTest::keyClicks(panel().nameField(), QStringLiteral("Floor"));
        QCOMPARE(b->name(), QStringLiteral("Floor"));
        undoStackUndo();
        QCOMPARE(b->name(), QStringLiteral("b"));
        QCOMPARE(a->name(), QStringLiteral("Wall"));
        undoStackUndo();
        QCOMPARE(a->name(), QStringLiteral("a"));
    }

    // The panel never leaves a macro open: after drags, typing, steps and
    // resets, a command pushed next (the scene tree's paste) is one step of
    // its own at the top of the stack, undone alone.
    void noMacroLeftOpen()
    {
        CKoObject3D *a = object3D(QStringLiteral("a"));
        CKoObject3D *b = object3D(QStringLiteral("b"));
        select({a, b});
        propertiesEditorDrag(panel().field(CPropertiesEditor::PositionRow, 0), 3);
        propertiesEditorDrag(panel().field(CPropertiesEditor::PositionRow, 1), 2);
        panel().nameField()->setFocus();
        panel().nameField()->selectAll();
        QTest::keyClicks(panel().nameField(), QStringLiteral("Truss"));
        panel().field(CPropertiesEditor::PositionRow, 2)->stepBy(10);
        panel().onPropertiesSizeReset();
        QUndoStack *stack = undoStack();
        // In a QUndoStack with an open macro, a pushed command becomes a child of the macro and
        // the count stays as it was. The count rising by one thus proves that the macros were
        // closed.
        const int before = stack->count();
        QVERIFY(before > 0);
        class Paste : public QVexUndoCommand
        {
        public:
            Paste() { setText(QStringLiteral("Paste")); }
            void redo() override { ++done; }
            void undo() override { --done; }
            // Redo calls minus undo calls: pushing runs redo once, giving 1, and the undo brings
            // it back to 0.
            int done = 0;
        };
        auto *paste = new Paste;
        pushUndoCommand(paste);
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(stack->command(stack->count() - 1), static_cast<const QUndoCommand *>(paste));
        QCOMPARE(paste->done, 1);
        undoStackUndo();
        // Still readable after the undo, because an undone command stays on the stack until
        // another push or a clear removes it.
        QCOMPARE(paste->done, 0);
        QCOMPARE(stack->index(), before);
        QCOMPARE(a->name(), QStringLiteral("Truss"));
    }

    // The size has no stored value of its own to reset: its reset puts the scale back to 1 on all
    // axes and is recorded as a scale change.
    void sizeResetIsScale()
    {
        CKoObject3D *box = object3D(QStringLiteral("box"));
        box->setScale(QVector3D(2, 3, 4));
        select({box});
        panel().onPropertiesSizeReset();
        QCOMPARE(box->scale(), QVector3D(1, 1, 1));
        QCOMPARE(lastUndoCommand()->text(), QStringLiteral("Object scale changed"));
    }

    // A locked first object disables the transform fields; the rotation
    // reset stays and turns only the unlocked objects.
    void lockedFirst()
    {
        CKoObject3D *locked = object3D(QStringLiteral("locked"));
        CKoObject3D *free = object3D(QStringLiteral("free"));
        locked->setLocked(true);
        // The setter works on a locked object too, as the check at the end shows; it is the
        // panel's reset that has to skip it.
        locked->setRotation(QVector3D(10, 20, 30));
        free->setRotation(QVector3D(40, 50, 60));
        select({locked, free});
        for (int row = CPropertiesEditor::PositionRow; row <= CPropertiesEditor::ScaleRow; ++row)
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY(!panel().field(row, axis)->isEnabled());
        QVERIFY(!panel().rotate45Button(0)->isEnabled());
        QVERIFY(!panel().resetButton(CPropertiesEditor::PositionRow)->isEnabled());
        QVERIFY(panel().resetButton(CPropertiesEditor::RotationRow)->isEnabled());
        QTest::mouseClick(panel().resetButton(CPropertiesEditor::RotationRow), Qt::LeftButton);
        QCOMPARE(locked->rotation(), QVector3D(10, 20, 30));
        QCOMPARE(free->rotation(), QVector3D(0, 0, 0));
    }

    // A group first: no size and a material list of "All" alone.
    void groupFirst()
    {
        // The group is not in m_objects, so cleanup does not deselect it; the test must do so
        // before the group is destroyed on return.
        auto group = std::make_unique<CKoObject>();
        group->setName(QStringLiteral("group"));
        CKoObject3D *box = object3D(QStringLiteral("box"));
        box->materials().append(new SMaterial);
        select({group.get(), box});
        for (int axis = 0; axis < 3; ++axis)
            QVERIFY(!panel().field(CPropertiesEditor::SizeRow, axis)->isEnabled());
        QVERIFY(!panel().resetButton(CPropertiesEditor::SizeRow)->isEnabled());
        QCOMPARE(panel().materialList()->count(), 1);
        QCOMPARE(panel().materialList()->itemText(0), QStringLiteral("All"));
        group->setSelected(false, true);
        // The test made this material, so it takes it out of the box's list and deletes it itself.
        delete box->materials().takeLast();
    }

    // The list names slot 0 and the filled slots; an entry acts on its own
    // slot, not on its place in the list.
    void materialEntryOwnSlot()
    {
        CKoObject3D *box = object3D(QStringLiteral("box"));
        // Owns the materials, while the box's list holds only plain pointers to them.
        std::vector<std::unique_ptr<SMaterial>> model;
        for (const char *name : std::initializer_list<const char *>{"Metal", nullptr, "Glass"}) {
            if (!name) {
                box->materials().append(nullptr);
                continue;
            }
            model.push_back(std::make_unique<SMaterial>());
            model.back()->name = QString::fromLatin1(name);
            box->materials().append(model.back().get());
        }
        select({box});
        QCOMPARE(panel().materialList()->count(), 3);
        QCOMPARE(panel().materialList()->itemText(2), QStringLiteral("Glass"));
        // Slot 0 is there from the start, so Metal, the empty slot and Glass become slots 1, 2 and
        // 3. The empty one is not listed, which puts Glass at entry 2 but in slot 3.
        panel().materialList()->setCurrentIndex(2);
        bool answered = false;
        propertiesEditorAnswerColour(this, QColor(Qt::red), &answered);
        QTest::mouseClick(panel().colourButton(), Qt::LeftButton);
        QVERIFY(answered);
        QCOMPARE(box->materials().at(3)->colour, QColor(Qt::red));
        // Slot 2 has the same number as the chosen entry; it would be filled if the entry's place
        // were taken for its slot.
        QVERIFY(!box->materials().at(2));
        // The stack is emptied first, as the colour command may refer to the materials. Then the
        // list is cut to slot 0, so that no pointer is left when model frees them.
        undoStackClear();
        box->materials().resize(1);
    }

    // The colour dialog answered with the reset grey acts as a reset: the
    // own material without texture goes.
    void greyIsReset()
    {
        CKoObject3D *box = object3D(QStringLiteral("box"));
        auto *own = new SMaterial;
        own->colour = Qt::blue;
        box->replaceOwnMaterial(own);
        select({box});
        QCOMPARE(panel().colourButton()->text(), QColor(Qt::blue).name());
        bool answered = false;
        // The same value as Qt::gray.
        propertiesEditorAnswerColour(this, QColor(0xa0, 0xa0, 0xa4), &answered);
        QTest::mouseClick(panel().colourButton(), Qt::LeftButton);
        QVERIFY(answered);
        // The slot itself remains and holds null, which the undo fills again with a blue material.
        QVERIFY(!box->materials().first());
        QCOMPARE(panel().colourButton()->text(), QStringLiteral("..."));
        undoStackUndo();
        QCOMPARE(box->materials().first()->colour, QColor(Qt::blue));
    }

    // The texture filter is one Qt reads: a non-native dialog lists the
    // image and hides the text file.
    void textureFilterLists()
    {
        QTemporaryDir folder;
        for (const char *name : {"tiles.png", "notes.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QFileDialog dialog(nullptr, QString(), folder.path(), CPropertiesEditor::textureFilter());
        // Only Qt's own dialog is built from widgets and has the child list view looked up below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        const auto shown = [list] {
            QStringList names;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
            return names;
        };
        // The file system model fills in the background, so the names are read again until they
        // match or five seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringList{QStringLiteral("tiles.png")}, 5000);
    }

    // In the program's style, at the panel's own size (the width the dock
    // gives it), every field shows its whole number and unit and every label
    // its whole text, for the widest values the fields take.
    void textsFitInProgramStyle()
    {
        // The style has to be in place before the panel is built, so the panel from init is
        // replaced by a new one.
        Ko2_Style::setInstance(new Ko2_Style);
        m_panel = std::make_unique<CPropertiesEditor>();
        m_panel->resize(m_panel->minimumSize());
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        CKoObject3D *box = object3D(QStringLiteral("box"));
        box->setPosition(QVector3D(-10000.0f, 2970.0f, -297.0f));
        box->setRotation(QVector3D(-359.0f, 180.0f, 45.0f));
        box->setScale(QVector3D(1000.5f, 0.5f, 12.5f));
        select({box});
        QCoreApplication::processEvents();
        // Collects every text that is cut off, so that one run reports them all.
        QStringList cut;
        for (QLineEdit *edit : m_panel->findChildren<QLineEdit *>()) {
            if (!edit->isVisible())
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QMargins margins = edit->textMargins();
            // Qt keeps two pixels on either side of the text.
            const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width()
                - margins.left() - margins.right() - 4;
            if (edit->fontMetrics().horizontalAdvance(edit->text()) > room)
                cut << QStringLiteral("%1 \"%2\" in %3 px").arg(QLatin1String(edit->metaObject()->className()), edit->text()).arg(room);
        }
        for (QLabel *label : m_panel->findChildren<QLabel *>()) {
            // Rich text is passed over because the font metrics would measure its tags as letters.
            if (!label->isVisible() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            const QRect room = label->contentsRect();
            // The height of 1000 lets wrapped text grow downwards, so text that needs more lines
            // than the label has shows up as too tall.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000),
                                                                   label->wordWrap() ? Qt::TextWordWrap : 0,
                                                                   label->text());
            if (needed.width() > room.width() || needed.height() > room.height())
                cut << QStringLiteral("label \"%1\" in %2x%3 px").arg(label->text()).arg(room.width()).arg(room.height());
        }
        // The panel goes and the plain style returns before the check, since a failing QVERIFY2
        // leaves the function at once and later tests would run in the program's style.
        m_panel.reset();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qApp->setStyleSheet(QString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

ZEN_TEST_MAIN(TestPropertiesEditor)
#include "tst_PropertiesEditor.moc"
