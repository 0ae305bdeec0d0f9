#include "QDialogBorderless.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QPushButton>
#include <QtTest>

// The buttons of the program's dialogs under its own style sheet: the one
// that holds the keyboard focus is framed in the bright border colour, the
// others in the plain one, and Shift+Tab moves the frame with the focus.
class tst_DialogButtonFocus : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

    // The colour of the button's left border, halfway down.
    static QColor leftBorder(QPushButton *button)
    {
        const QImage image = button->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        m_style->styleSheet();
        QVERIFY(m_style->applyTo(nullptr));
    }
    // The application owns the style once it is set.
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void focusIsFramed()
    {
        QDialogBorderless dialog(nullptr, QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        QTRY_VERIFY(dialog.isActiveWindow());
        QPushButton *yes = dialog.buttonBox()->button(QDialogButtonBox::Yes);
        QPushButton *no = dialog.buttonBox()->button(QDialogButtonBox::No);
        const QColor bright = m_style->color(32);
        const QColor plain = m_style->color(2);
        QTRY_VERIFY(yes->hasFocus());
        QCOMPARE(leftBorder(yes), bright);
        QCOMPARE(leftBorder(no), plain);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(no->hasFocus());
        QCOMPARE(leftBorder(no), bright);
        QCOMPARE(leftBorder(yes), plain);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_DialogButtonFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DialogButtonFocus.moc"
