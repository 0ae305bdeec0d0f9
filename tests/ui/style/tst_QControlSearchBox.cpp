/*
 * Drives a search box with simulated keys and clicks and checks the two small widgets at its right
 * end: a search icon while the text is empty, a clear button once there is text. The button is
 * found by object name, the icon by type. Each test builds its own box, while one style made
 * before the first test serves them all. Typing, clearing and a direct call are each expected to
 * swap the two widgets.
 */
#include "QControlSearchBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One entry per emission, in order, so a comparison also catches a signal too many or too few.
// Empty texts stay in the list.
QStringList searches(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << call.at(0).toString();
    return texts;
}

} // namespace

class tst_QControlSearchBox : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

    static QPXR5AdvancedPushButton *clearButton(QControlSearchBox &box)
    {
        return box.findChild<QPXR5AdvancedPushButton *>(QStringLiteral("ClearButton"));
    }
    static QLabel *searchIcon(QControlSearchBox &box) { return box.findChild<QLabel *>(); }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void startsWithTheSearchIcon()
    {
        QControlSearchBox box;
        box.resize(200, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPXR5AdvancedPushButton *clear = clearButton(box);
        QLabel *icon = searchIcon(box);
        QVERIFY(clear);
        QVERIFY(icon);
        QVERIFY(!clear->isVisible());
        QVERIFY(icon->isVisible());
        QCOMPARE(clear->size(), QSize(18, 18));
        QCOMPARE(icon->size(), QSize(18, 18));
        QCOMPARE(clear->iconId(), 5);
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear search"));
        QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(box.palette().color(QPalette::PlaceholderText), m_style->color(8));

        // Both at the right end, one over the other.
        const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // QRect::right() and bottom() are the last pixel, one less than width and height. At a
        // height of 24 this gives y = (23 - 18 + 2) / 2 = 3 in integer division.
        const QPoint corner(box.rect().right() - frame - 18, (box.rect().bottom() - 18 + 2) / 2);
        QCOMPARE(clear->pos(), corner);
        QCOMPARE(icon->pos(), corner);
        QVERIFY(box.minimumHeight() >= 18 + 2 * frame + 2);
    }

    void typingAndClearing()
    {
        QControlSearchBox box;
        box.resize(200, 24);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QSignalSpy search(&box, &QControlSearchBox::search);

        QTest::keyClick(&box, Qt::Key_S);
        QVERIFY(clearButton(box)->isVisible());
        QVERIFY(!searchIcon(box)->isVisible());
        QTest::keyClicks(&box, QStringLiteral("po"));
        QCOMPARE(searches(search), (QStringList{"s", "sp", "spo"}));
        QVERIFY(clearButton(box)->isVisible());

        QTest::mouseClick(clearButton(box), Qt::LeftButton);
        QCOMPARE(box.text(), QString());
        QVERIFY(!clearButton(box)->isVisible());
        QVERIFY(searchIcon(box)->isVisible());
        QCOMPARE(searches(search), (QStringList{"s", "sp", "spo", ""}));

        // Backspace to nothing shows the icon again as well.
        QTest::keyClick(&box, Qt::Key_W);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QVERIFY(searchIcon(box)->isVisible());
        // The first four emissions were checked above; mid(4) leaves those of the W and the
        // Backspace.
        QCOMPARE(searches(search).mid(4), (QStringList{"w", ""}));
    }

    void setClearButtonVisible()
    {
        // The box is never shown, so isVisible() would be false for both children whatever the
        // call did. isHidden() looks at each child's own state.
        QControlSearchBox box;
        box.setClearButtonVisible(true);
        QVERIFY(!clearButton(box)->isHidden());
        QVERIFY(searchIcon(box)->isHidden());
        box.setClearButtonVisible(false);
        QVERIFY(clearButton(box)->isHidden());
        QVERIFY(!searchIcon(box)->isHidden());
    }
};

ZEN_TEST_MAIN(tst_QControlSearchBox)
#include "tst_QControlSearchBox.moc"
