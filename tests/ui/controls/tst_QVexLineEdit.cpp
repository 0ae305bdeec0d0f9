/*
 * Tests a line edit for renaming, whose owner relies on editingFinished to learn that editing is
 * over. Escape restores the original text and reports, Return reports as in a plain QLineEdit, and
 * losing the focus reports whatever the text is. Each test starts from a window whose field holds
 * "Bank 1" and has been given the focus.
 */
#include "ControlGestures.h"
#include "QVexLineEdit.h"
#include "ZenTestMain.h"

#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QtTest>

class tst_QVexLineEdit : public QObject
{
    Q_OBJECT

    struct RenameWindow
    {
        QWidget window;
        QVexLineEdit* field;
        QLineEdit* other;

        RenameWindow()
            : field(new QVexLineEdit(QStringLiteral("Bank 1"), &window))
            , other(new QLineEdit(&window))
        {
            gesture::showWithFocusPartner(&window, field, other);
            field->setFocus();
        }
    };

private slots:
    void escapeRestoresAndFocusLossReportsAgain()
    {
        RenameWindow w;
        // Waits until the focus has arrived, because without it the later focus change would not
        // send a focus-out event.
        QTRY_VERIFY(w.field->hasFocus());
        QSignalSpy finished(w.field, &QLineEdit::editingFinished);

        w.field->selectAll();
        QTest::keyClicks(w.field, QStringLiteral("Intro"));
        QCOMPARE(w.field->text(), QStringLiteral("Intro"));
        QTest::keyClick(w.field, Qt::Key_Escape);
        QCOMPARE(w.field->text(), QStringLiteral("Bank 1"));
        QCOMPARE(finished.count(), 1);

        w.other->setFocus();
        // The report from Escape does not use up the one for the focus loss, so an owner must cope
        // with two for one edit.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(w.field->text(), QStringLiteral("Bank 1"));
    }

    // The owner takes the field away when editing ends, whatever it holds.
    void focusLossReportsUnacceptableText()
    {
        RenameWindow w;
        QTRY_VERIFY(w.field->hasFocus());
        w.field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z][a-z]{3,}")), w.field));
        w.field->clear();
        QTest::keyClicks(w.field, QStringLiteral("Ab"));
        // Confirms that "Ab" fails the pattern, which wants at least three lower-case letters. A
        // plain QLineEdit withholds editingFinished for such input.
        QVERIFY(!w.field->hasAcceptableInput());
        QSignalSpy finished(w.field, &QLineEdit::editingFinished);

        w.other->setFocus();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(w.field->text(), QStringLiteral("Ab"));
    }

    void returnFinishesAsALineEdit()
    {
        RenameWindow w;
        QSignalSpy finished(w.field, &QLineEdit::editingFinished);
        QTest::keyClick(w.field, Qt::Key_End);
        QTest::keyClicks(w.field, QStringLiteral("0"));
        QTest::keyClick(w.field, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(w.field->text(), QStringLiteral("Bank 10"));
        QCOMPARE(w.field->textMargins(), QMargins(-2, 0, 0, 0));
    }
};

ZEN_TEST_MAIN(tst_QVexLineEdit)
#include "tst_QVexLineEdit.moc"
