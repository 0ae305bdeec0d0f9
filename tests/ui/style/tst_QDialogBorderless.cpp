/*
 * Checks how a frameless dialog stands in for the window frame it lacks: which points resize or
 * move it, what its title bar buttons do, and which result each way of ending gives. Other tests
 * turn to QVexDialog, which sizes itself by the style's ratio, stores its place in an ini file and
 * asks its page before it closes. The style, the ini path and the translation library are shared
 * by the tests, so what one changes has to be put back. Functions ending in _data supply rows, and
 * the function of the same name runs once per row.
 */
#include "QAcceptableWidget.h"
#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "Win32WindowHelper.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A page that says no until told otherwise.
class RefusingPage : public QAcceptableWidget
{
public:
    bool acceptAllowed = false;
    bool rejectAllowed = false;
    // Counts both kinds of question in one number, so a test sees how often the page was asked but
    // not which way.
    int asked = 0;
    bool canAccept() override { ++asked; return acceptAllowed; }
    bool canReject() override { ++asked; return rejectAllowed; }
};

// The label has no parent; the callers pass it straight to setContentWidget().
QWidget *fixedContent(const QSize &size)
{
    auto *label = new QLabel(QStringLiteral("content"));
    label->setFixedSize(size);
    return label;
}

} // namespace

// The frameless dialog: where its frame grabs, how its buttons end it, where
// it remembers its place, and the controller's dialog base on top of it.
class tst_QDialogBorderless : public QObject
{
    Q_OBJECT

    QVexStyle *m_style = nullptr;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        m_style = new QVexStyle;
        QVERIFY(m_dir.isValid());
        // Set before any dialog is made, so that remembered places go to the temporary directory
        // and the run starts with none saved.
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }
    void cleanupTestCase()
    {
        QGlobalIni::setFilePath(QString());
        delete m_style;
    }
    // Runs after every test function and every data row, also a failed one. Without it a row at
    // ratio 2 would leave its scale to the next test that counts on a caption of 30 pixels.
    void cleanup() { m_style->setRatio(1.0f); }

    void hitTest_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<bool>("fullScreen");
        // A point of the window, negative coordinates counted from the right
        // or bottom edge; or the centre of a named part.
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("code");
        const int top = Win32WindowHelper::HTTOP;
        const int caption = Win32WindowHelper::HTCAPTION;
        const int client = Win32WindowHelper::HTCLIENT;
        // At ratio 1 the top border is 6 pixels deep: y 5 still resizes, y 6 already moves the
        // window.
        QTest::newRow("5 below the top") << 1.0f << true << false << QPoint(150, 5) << "" << top;
        QTest::newRow("6 below the top") << 1.0f << true << false << QPoint(150, 6) << "" << caption;
        QTest::newRow("top-left corner") << 1.0f << true << false << QPoint(2, 2) << ""
                                         << int(Win32WindowHelper::HTTOPLEFT);
        QTest::newRow("left edge") << 1.0f << true << false << QPoint(0, 100) << ""
                                   << int(Win32WindowHelper::HTLEFT);
        QTest::newRow("bottom-right corner") << 1.0f << true << false << QPoint(-2, -2) << ""
                                             << int(Win32WindowHelper::HTBOTTOMRIGHT);
        QTest::newRow("fixed, top edge in the strip") << 1.0f << false << false << QPoint(150, 2) << "" << caption;
        QTest::newRow("fixed, top-left corner") << 1.0f << false << false << QPoint(2, 2) << "" << caption;
        QTest::newRow("fixed, left edge") << 1.0f << false << false << QPoint(0, 100) << "" << client;
        QTest::newRow("fixed, bottom-right corner") << 1.0f << false << false << QPoint(-2, -2) << "" << client;
        // The caption is 30 high at ratio 1, so 60 at ratio 2: rows 0 to 59 belong to it and row
        // 60 is client area. The dialog is fixed, so no border takes part.
        QTest::newRow("ratio 2, last caption row") << 2.0f << false << false << QPoint(40, 59) << "" << caption;
        QTest::newRow("ratio 2, caption ended") << 2.0f << false << false << QPoint(40, 60) << "" << client;
        QTest::newRow("close button") << 1.0f << true << false << QPoint() << "close" << client;
        QTest::newRow("maximize button") << 1.0f << true << false << QPoint() << "maximize" << client;
        QTest::newRow("title") << 1.0f << true << false << QPoint() << "title" << caption;
        // Full screen turns off both resizing and moving, even for a dialog set resizable.
        QTest::newRow("full screen, top edge") << 1.0f << true << true << QPoint(150, 2) << "" << client;
        QTest::newRow("full screen, title") << 1.0f << true << true << QPoint() << "title" << client;
    }

    void hitTest()
    {
        QFETCH(float, ratio);
        QFETCH(bool, resizable);
        QFETCH(bool, fullScreen);
        QFETCH(QPoint, point);
        QFETCH(QString, part);
        QFETCH(int, code);
        m_style->setRatio(ratio);
        QDialogBorderless dialog(nullptr, QDialogButtonBox::Ok);
        // Flags come before show() because changing them hides a visible widget. The maximize hint
        // is also what makes that button appear for the row that aims at it.
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        dialog.setTitle(QStringLiteral("Hit test"));
        dialog.setContentWidget(fixedContent(QSize(300, 200)));
        if (resizable)
            dialog.setResizable(true);
        if (fullScreen)
            dialog.showFullScreen();
        else
            dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.minimumSize() == dialog.maximumSize(), !resizable && !fullScreen);

        // The centre of a named part is taken only now, after the window is exposed and its layout
        // has placed the title bar.
        if (part == QLatin1String("close"))
            point = dialog.closeButton()->mapTo(&dialog, dialog.closeButton()->rect().center());
        else if (part == QLatin1String("maximize"))
            point = dialog.maximizeButton()->mapTo(&dialog, dialog.maximizeButton()->rect().center());
        else if (part == QLatin1String("title"))
            point = dialog.titleLabel()->mapTo(&dialog, dialog.titleLabel()->rect().center());
        // The offset is added here because the final size is known only after the show: x = -2 in
        // a window 300 wide becomes 298.
        if (point.x() < 0)
            point.rx() += dialog.width();
        if (point.y() < 0)
            point.ry() += dialog.height();
        const QPoint global = dialog.mapToGlobal(point);
        QCOMPARE(dialog.windowHelper()->hitTest(global.x(), global.y()), code);
    }

    // The rule itself, on sizes no real window takes.
    void hitTestOfTinyWindow()
    {
        Win32WindowHelper::HitInput in;
        in.size = QSize(8, 100);
        in.captionHeight = 30;
        in.point = QPoint(4, 50); // both side borders at once: neither wins
        QCOMPARE(Win32WindowHelper::hitTest(in), int(Win32WindowHelper::HTCLIENT));
        in.point = QPoint(4, 20);
        QCOMPARE(Win32WindowHelper::hitTest(in), int(Win32WindowHelper::HTCAPTION));
        // The point stays in the caption; the clickable child under it takes precedence, which is
        // what keeps title bar buttons usable.
        in.overClickable = true;
        QCOMPARE(Win32WindowHelper::hitTest(in), int(Win32WindowHelper::HTCLIENT));
        // The other direction: a corner code splits into its two edges, and a code that is no
        // border gives an empty set.
        QCOMPARE(Win32WindowHelper::edgesOf(Win32WindowHelper::HTBOTTOMLEFT), Qt::BottomEdge | Qt::LeftEdge);
        QCOMPARE(Win32WindowHelper::edgesOf(Win32WindowHelper::HTCAPTION), Qt::Edges());
    }

    void captionDoubleClickMaximizes()
    {
        QDialogBorderless dialog(nullptr);
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMaximizeButtonHint);
        dialog.setTitle(QStringLiteral("Dimmer curve"));
        dialog.setContentWidget(fixedContent(QSize(300, 200)));
        dialog.setResizable(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QToolButton *maximize = dialog.maximizeButton();
        QVERIFY(maximize->isVisible());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        QVERIFY(maximize->property("isMaximizeIcon").toBool());

        const QPoint title = dialog.titleLabel()->mapTo(&dialog, dialog.titleLabel()->rect().center());
        // Sent to the QWindow and not to the label, so that it takes the way of a platform event.
        // The dialog is a top-level widget, so its coordinates are those of the window.
        QTest::mouseDClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, title);
        // The window system may confirm the new state later, so the test waits before it reads the
        // tool tip and the icon.
        QTRY_VERIFY(dialog.windowHelper()->isMaximized());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Show Normal"));
        QVERIFY(!maximize->property("isMaximizeIcon").toBool());

        maximize->click();
        QTRY_VERIFY(!dialog.windowHelper()->isMaximized());
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        QVERIFY(maximize->property("isMaximizeIcon").toBool());
    }

    void captionDoubleClickLeavesFixedDialog()
    {
        QDialogBorderless dialog(nullptr);
        // The maximize button is allowed, yet without setResizable(true) the size stays fixed and
        // the double click has to do nothing.
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMaximizeButtonHint);
        dialog.setTitle(QStringLiteral("Dimmer curve"));
        dialog.setContentWidget(fixedContent(QSize(300, 200)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint title = dialog.titleLabel()->mapTo(&dialog, dialog.titleLabel()->rect().center());
        QTest::mouseDClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, title);
        // Gives a wrongly requested change the chance to arrive; checked at once, the test could
        // pass too early.
        QCoreApplication::processEvents();
        QVERIFY(!dialog.isMaximized());
    }

    void layoutAndNames()
    {
        // Neither dialog here is shown, so isHidden() is asked, which tells an explicit hide from
        // a parent that is not visible yet.
        QDialogBorderless bare(nullptr);
        QVERIFY(!bare.buttonBox());
        QVERIFY(!bare.findChild<QWidget *>(QStringLiteral("DialogButtonBoxDialogBorderless")));
        QVERIFY(bare.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(bare.isModal());
        // Only the close button until a subclass asks for more.
        QVERIFY(!bare.closeButton()->isHidden());
        QVERIFY(bare.minimizeButton()->isHidden());
        QVERIFY(bare.maximizeButton()->isHidden());
        bare.setCloseButtonEnabled(false);
        QVERIFY(bare.closeButton()->isHidden());

        QDialogBorderless dialog(nullptr, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Cancel);
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("DialogBorderlessTitleBar")));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("DialogBorderlessContent")));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("DialogButtonBoxDialogBorderless")));
        QCOMPARE(dialog.titleLabel()->objectName(), QStringLiteral("DialogBorderlessTitle"));
        QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QPushButton *cancel = dialog.buttonBox()->button(QDialogButtonBox::Cancel);
        QCOMPARE(ok->text(), ok->text().toUpper());
        QCOMPARE(ok->objectName(), QStringLiteral("DialogBorderlessButton"));
        QVERIFY(cancel->isDefault());
        QVERIFY(!ok->isDefault());
        dialog.setTitle(QStringLiteral("Mixed Case"));
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("Mixed Case"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Mixed Case"));

        // The size asked for is the content's: 300 high plus the 30 of the title bar is 330, and
        // the button row is not added. The outer size is 12 more each way, 412 by 342.
        dialog.resizeContent(QSize(400, 300));
        QCOMPARE(dialog.size(), QSize(400, 330));
        QCOMPARE(dialog.outerSize(), QSize(412, 342));
        dialog.setFixedOuterSize(QSize(500, 200));
        QCOMPARE(dialog.minimumSize(), QSize(500, 200));
        QCOMPARE(dialog.maximumSize(), QSize(500, 200));
    }

    // Results 1 and 0 are QDialog's Accepted and Rejected; a destructive button gives 2 and a
    // reset button 7, so a caller can tell them from both.
    void results_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press"); // 0: Escape
        QTest::addColumn<int>("result");
        const int okCancel = int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QTest::newRow("Ok") << okCancel << int(QDialogButtonBox::Ok) << 1;
        QTest::newRow("Cancel") << okCancel << int(QDialogButtonBox::Cancel) << 0;
        QTest::newRow("Escape") << okCancel << 0 << 0;
        QTest::newRow("destructive") << int(QDialogButtonBox::Ok | QDialogButtonBox::Discard)
                                     << int(QDialogButtonBox::Discard) << 2;
        QTest::newRow("reset") << int(QDialogButtonBox::Ok | QDialogButtonBox::Reset)
                               << int(QDialogButtonBox::Reset) << 7;
    }

    void results()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        QDialogBorderless dialog(nullptr, QDialogButtonBox::StandardButtons(buttons), QDialogButtonBox::Ok);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // exec() blocks, so the press is queued first and runs once the dialog's own event loop
        // turns.
        QTimer::singleShot(0, &dialog, [&] {
            if (press)
                dialog.buttonBox()->button(QDialogButtonBox::StandardButton(press))->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(dialog.exec(), result);
        // Exactly one: a button that ended the dialog by two routes would show here as a second
        // signal.
        QCOMPARE(finished.count(), 1);
    }

    void closeButtonRejectsAndSignals()
    {
        QDialogBorderless dialog(nullptr, QDialogButtonBox::Ok);
        QSignalSpy closing(&dialog, &QDialogBorderless::closeRequested);
        dialog.show();
        dialog.closeButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(closing.count(), 1);
    }

    // Every round uses a new dialog, so a moved place that comes back can only have come from the
    // ini file. The path is: show, move, hide saves, next show restores.
    void geometryIsRemembered()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 800, 600);
        parent.show();
        const auto makeDialog = [&parent] {
            auto dialog = std::make_unique<QVexDialog>(&parent, QDialogButtonBox::Ok);
            // The storage key is made from the title, "Preferences" giving window/preferencesPos,
            // so the dialogs must share the title to find the same entry.
            dialog->setTitle(QStringLiteral("Preferences"));
            dialog->setRememberGeometry(true);
            dialog->setContentWidget(fixedContent(QSize(200, 100)));
            return dialog;
        };
        auto dialog = makeDialog();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("PREFERENCES"));
        QCOMPARE(dialog->geometryKey(), QStringLiteral("window/preferencesPos"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QPoint centred = dialog->pos();
        dialog->move(centred + QPoint(100, 50));
        const QPoint moved = dialog->pos();
        dialog->hide();
        QVERIFY(QGlobalIni().contains(QStringLiteral("window/preferencesPos")));

        dialog = makeDialog();
        dialog->show();
        QCOMPARE(dialog->pos(), moved);
        dialog->hide();

        // Ctrl held at show: the default place, and the hide saves that.
        dialog = makeDialog();
        // Sent to the parent because the new dialog has not been shown yet. What counts is the
        // application-wide modifier state, which the next line confirms and the release after the
        // show clears.
        QTest::keyPress(parent.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
        dialog->show();
        QTest::keyRelease(parent.windowHandle(), Qt::Key_Control);
        QCOMPARE(dialog->pos(), centred);
        dialog->hide();
        // No Ctrl this time: the default place now comes from the file, where it has replaced the
        // moved one.
        dialog = makeDialog();
        dialog->show();
        QCOMPARE(dialog->pos(), centred);
    }

    void geometryComesBackOnScreen()
    {
        const QRect screens = QGuiApplication::primaryScreen()->geometry();
        QWidget saved;
        // Wrong in two ways: on a screen of 800 by 600 at the origin the left edge is 799 + 500 =
        // 1299 and the width 1100. Moving alone cannot bring that inside, so the width has to
        // shrink too.
        saved.setGeometry(screens.right() + 500, screens.top() + 40, screens.width() + 300, 200);
        const QByteArray bytes = saved.saveGeometry();

        QWidget restored;
        QVERIFY(restoreGeometryOnScreens(&restored, bytes));
        QVERIFY(screens.contains(restored.geometry()));
        QVERIFY(restored.width() <= screens.width());
    }

    // Saved before its contents grew: the window comes back at the size its
    // layout needs, still inside the screens.
    void grownWindowComesBackOnScreen()
    {
        const QRect screens = QGuiApplication::primaryScreen()->geometry();
        QWidget saved;
        // On a screen 800 wide, a window fitted by its saved width of 100 could start at 700, but
        // at the 300 its layout needs it would end at 1000. The place has to be worked out from
        // the grown size.
        saved.setGeometry(screens.right() + 500, screens.bottom() + 400, 100, 80);
        const QByteArray bytes = saved.saveGeometry();

        QWidget restored;
        auto *layout = new QVBoxLayout(&restored);
        auto *content = new QWidget(&restored);
        content->setMinimumSize(300, 200);
        layout->addWidget(content);
        QVERIFY(restoreGeometryOnScreens(&restored, bytes));
        QVERIFY(restored.width() >= 300 && restored.height() >= 200);
        QVERIFY(screens.contains(restored.geometry()));
    }

    void vexDialogSizesAtRatio()
    {
        m_style->setRatio(1.5f);
        QVexDialog dialog(nullptr, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(dialog.titleBar()->height(), 45);
        QCOMPARE(dialog.titleBar()->minimumHeight(), 45);
        QCOMPARE(dialog.closeButton()->size(), QSize(42, 42));
        QCOMPARE(dialog.closeButton()->iconSize(), QSize(23, 23));
        QCOMPARE(dialog.closeButton()->focusPolicy(), Qt::NoFocus);
        for (QAbstractButton *button : dialog.buttonBox()->buttons()) {
            QVERIFY(button->minimumWidth() >= 120);
            QVERIFY(button->minimumHeight() >= 48);
        }
        QCOMPARE(dialog.contentsMargins(), QMargins(1, 1, 1, 1));
        dialog.setTitleBarHeight(30); // scaled by the rounded ratio, 2
        // 30 * 2 = 60, where the fractional ratio would give the 45 from above.
        QCOMPARE(dialog.titleBar()->minimumHeight(), 60);
    }

    void acceptablePageVetoes_data()
    {
        QTest::addColumn<int>("press"); // 0: Escape
        QTest::newRow("Ok") << int(QDialogButtonBox::Ok);
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel);
        QTest::newRow("Escape") << 0;
    }

    void acceptablePageVetoes()
    {
        QFETCH(int, press);
        QVexDialog dialog(nullptr, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        auto *page = new RefusingPage;
        page->setMinimumSize(100, 60);
        dialog.setContentWidget(page);
        dialog.show();
        // One action used twice, so the only difference between the refused and the accepted
        // attempt is the page's answer.
        const auto act = [&] {
            if (press)
                dialog.buttonBox()->button(QDialogButtonBox::StandardButton(press))->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        };
        act();
        QVERIFY(dialog.isVisible());
        // One question per attempt: a dialog that went through its veto twice would count 2.
        QCOMPARE(page->asked, 1);
        page->acceptAllowed = page->rejectAllowed = true;
        act();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), press == int(QDialogButtonBox::Ok) ? 1 : 0);
    }

    void plainPageLetsTheDialogClose()
    {
        QVexDialog dialog(nullptr, QDialogButtonBox::Ok);
        dialog.setContentWidget(new QAcceptableWidget);
        dialog.show();
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), 1);
    }

    // Dialogs take their tool tips from the library in force when they are built, so each dialog
    // here is made after the switch it is to show.
    void textsThroughTheLibraryByName()
    {
        // The linked translation library without a language: source texts.
        QCOMPARE(borderlessTr("Maximize"), QStringLiteral("Maximize"));
        // The name comes from the build. This library answers in upper case, so a translated text
        // can be told from its source.
        setBorderlessTranslationLibrary(QStringLiteral(ZEN_UPPERCASE_TR));
        QCOMPARE(borderlessTr("Show Normal"), QStringLiteral("SHOW NORMAL"));
        {
            QDialogBorderless dialog(nullptr, QDialogButtonBox::Ok);
            QCOMPARE(dialog.minimizeButton()->toolTip(), QStringLiteral("MINIMIZE"));
            QCOMPARE(dialog.closeButton()->toolTip(), QStringLiteral("CLOSE"));
        }
        // A library that cannot be loaded must neither leave texts empty nor keep those of the one
        // before: the source text comes back.
        setBorderlessTranslationLibrary(QStringLiteral("./libzen_no_such_library.so"));
        QCOMPARE(borderlessTr("Close"), QStringLiteral("Close"));
        QDialogBorderless dialog(nullptr);
        QCOMPARE(dialog.maximizeButton()->toolTip(), QStringLiteral("Maximize"));
        // The setting outlives this test, so the missing library is not left behind for the next.
        setBorderlessTranslationLibrary(QString());
    }

    void waitLabel_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0f << "Saving 0% done";
        // 0.125 is exact in binary, so the percentage is 12.5 with no error and shows the
        // rounding: up to 13. In the next row 0.334 gives about 33.4 and goes down to 33.
        QTest::newRow("half up") << 0.125f << "Saving 13% done";
        QTest::newRow("down") << 0.334f << "Saving 33% done";
        QTest::newRow("end") << 1.0f << "Saving 100% done";
    }

    void waitLabel()
    {
        QFETCH(float, ratio);
        QFETCH(QString, text);
        QVexDialog dialog(nullptr);
        dialog.updateWaitRatio(0.5f); // no label yet: nothing to do
        QLabel label;
        dialog.setWaitLabel(&label, QStringLiteral("Saving "), QStringLiteral(" done"));
        QCOMPARE(label.text(), QStringLiteral("Saving 0% done"));
        dialog.updateWaitRatio(ratio);
        QCOMPARE(label.text(), text);
    }
};

ZEN_TEST_MAIN(tst_QDialogBorderless)
#include "tst_QDialogBorderless.moc"
