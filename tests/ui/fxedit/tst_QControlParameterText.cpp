/*
 * Drives a live QControlParameterText through its line edit and font button and checks what
 * valueChanged reports. init() gives each test a fresh widget in its own window and cleanup()
 * closes it. The tests rest on one contract: changes made by the user are signalled with text and
 * font together, while changes made from code are silent. The font dialog is answered by a handler
 * registered before the click that opens it.
 */
#include "EditorRig.h"

#include "QControlParameterText.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>

// The text parameter's field and its font dialog.
class tst_QControlParameterText : public editors::EditorTestCase
{
    Q_OBJECT

    QControlParameterText *m_text = nullptr;

    // The comparison is exact, so the tab after QLineEdit and the two spaces before font-size
    // belong to the expected text.
    static QString sheetFor(const QString &family)
    {
        return QStringLiteral("QLineEdit\t{font-family: %1;  font-size: 12px;}").arg(family);
    }

private slots:
    void initTestCase() { startRig(); }
    void cleanupTestCase() { stopRig(); }
    void init()
    {
        m_text = new QControlParameterText;
        openWindow(m_text, QRect(0, 0, 200, 24));
    }
    void cleanup() { closeWindow(); }

    void typingEmitsSettingDoesNot()
    {
        QFont font(QStringLiteral("Sans"));
        font.setPointSize(30);
        m_text->setTextFont(font);
        QSignalSpy changed(m_text, &QControlParameterText::valueChanged);
        m_text->setText(QStringLiteral("set"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_text->lineEdit()->text(), QStringLiteral("set"));

        // Clearing from code must stay silent too: the two key clicks alone account for the count
        // of 2, one signal for "a" and one for "ab".
        m_text->lineEdit()->clear();
        QTest::keyClicks(m_text->lineEdit(), QStringLiteral("ab"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("ab"));
        QCOMPARE(changed.at(1).at(1).value<QFont>(), font);
    }

    void cancelledFontChangesNothing()
    {
        QFont font(QStringLiteral("Sans"));
        m_text->setTextFont(font);
        const QString sheet = m_text->lineEdit()->styleSheet();
        QSignalSpy changed(m_text, &QControlParameterText::valueChanged);
        bool seen = false;
        // The seen flag proves that the dialog opened; without it, a button that does nothing
        // would pass the checks below.
        fxedit::answerWindow<QFontDialog>([](QFontDialog *dialog) { dialog->reject(); }, &seen);
        QTest::mouseClick(m_text->fontButton(), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_text->textFont(), font);
        QCOMPARE(m_text->lineEdit()->styleSheet(), sheet);
    }

    // The field shows the family at 12 pixels; the signal carries the rest.
    void chosenFontTravelsWhole()
    {
        m_text->setText(QStringLiteral("Hello"));
        // A family with a bold face that the style sheet can name without
        // quotes.
        const QFontDatabase fonts;
        QString family;
        // The isEmpty() test keeps the first family that matches. A machine with no such family
        // fails at the check after the loop.
        for (const QString &f : fonts.families().filter(QRegularExpression(QStringLiteral("^[A-Za-z ]+$")))) {
            if (family.isEmpty() && fonts.styles(f).contains(QStringLiteral("Bold")))
                family = f;
        }
        QVERIFY(!family.isEmpty());
        QFont big(family);
        big.setPointSize(48);
        big.setBold(true);
        QSignalSpy changed(m_text, &QControlParameterText::valueChanged);
        fxedit::answerWindow<QFontDialog>([big](QFontDialog *dialog) {
            dialog->setCurrentFont(big);
            dialog->accept();
        });
        QTest::mouseClick(m_text->fontButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Hello"));
        const QFont sent = changed.at(0).at(1).value<QFont>();
        QCOMPARE(sent.pointSize(), 48);
        QVERIFY(sent.bold());
        QCOMPARE(sent.family(), family);
        QCOMPARE(m_text->lineEdit()->styleSheet(), sheetFor(family));
        // The 48 points go out with the signal but must not enlarge the field itself.
        QCOMPARE(QFontInfo(m_text->lineEdit()->font()).pixelSize(), 12);

        // Still one signal after this call: the setter updates the style sheet without emitting.
        m_text->setTextFont(QFont(QStringLiteral("Serif")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_text->lineEdit()->styleSheet(), sheetFor(QStringLiteral("Serif")));
    }
};

EDITOR_TEST_MAIN(tst_QControlParameterText)
#include "tst_QControlParameterText.moc"
