/*
 * Checks the DMX monitor dialog and its level view against a known set of frames. The dialog tests
 * hand m_frames to setFrames, pick a universe, show the dialog and wait for its refresh timer to
 * bring the 512 bytes into the view. The drawing tests skip the dialog: they set levels on a bare
 * view, grab it as a picture and compare pixels. The universe count of the global project decides
 * how many entries the dialog lists, so cleanup puts it back after each test.
 */
#include "CKoProject.h"
#include "CEngine.h"
#include "QCustomComboBox.h"
#include "Ko2_Style.h"
#include "QDialogDmxOut.h"

#include <cmath>

#include <QToolButton>
#include <QtTest>

#include <vector>

#include "ZenTestMain.h"

namespace {

// Both the number of universes in the test frames and the count the project must start with, as
// dialogFrame runs before the first cleanup.
constexpr int kUniverses = 40;

// Every universe different from its neighbours and no byte the same as the
// next one.
std::vector<quint8> patternedFrames()
{
    // Values run from 1 to 251 and are never 0, so a universe of zeros cannot be mistaken for a
    // copied one. The same channel one universe on differs by 512 + 37 = 549, which is 47 modulo
    // 251: byte 0 is 1 and byte 512 is 48.
    std::vector<quint8> frames(kUniverses * 512);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = quint8((i + i / 512 * 37) % 251 + 1);
    return frames;
}

// Counts the paint events of the object it is installed on. It returns false so that the event
// still reaches that object and the view goes on painting.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Draws the view with one channel at the given level and the rest at 0. Channels count from 1;
// channel 0 lights none. The fixed picture format makes pixel values from different grabs
// comparable.
QImage grabLevels(Ko2::QControlDmxOut &view, int channel, int level)
{
    quint8 levels[512] = {};
    if (channel > 0)
        levels[channel - 1] = quint8(level);
    view.setValues(levels);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel where the two pictures differ.
QRect differingPixels(const QImage &a, const QImage &b)
{
    // Starts as a null rectangle, and uniting with that gives just the other one. Equal pictures
    // therefore return a null rectangle. Both pictures must have the same size, since the loops
    // follow the first.
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Both ends, left and right, are included, which matches QRect's left() and right().
bool rowIs(const QImage &image, int y, int left, int right, QRgb colour)
{
    for (int x = left; x <= right; ++x) {
        if (image.pixel(x, y) != colour)
            return false;
    }
    return true;
}

} // namespace

class tst_DmxMonitor : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so a test that changes the frames has to put the pattern
    // back.
    std::vector<quint8> m_frames = patternedFrames();

    static QByteArray shown(const QDialogDmxOut &dialog)
    {
        return QByteArray(reinterpret_cast<const char *>(dialog.view()->values()), 512);
    }
    QByteArray universe(int index) const
    {
        return QByteArray(reinterpret_cast<const char *>(m_frames.data()) + index * 512, 512);
    }

private slots:
    // The universes test raises the count to 41 in one row; without this the later tests would
    // find one entry too many.
    void cleanup() { CKoProject::instance()->SetUniverseCount(kUniverses); }

    void dialogFrame()
    {
        QDialogDmxOut dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dmx input"));
        QCOMPARE(dialog.size(), QSize(725, 613));
        QCOMPARE(dialog.view()->size(), QSize(705, 513));
        QVERIFY(!dialog.isModal());
        QCOMPARE(dialog.universeBox()->count(), kUniverses);
        QCOMPARE(dialog.universeBox()->itemText(0), QStringLiteral("Universe 1"));
        QCOMPARE(dialog.universeBox()->itemText(39), QStringLiteral("Universe 40"));
        QCOMPARE(dialog.universeBox()->currentIndex(), 0);
        // No refresh timer runs before the dialog is shown.
        QCOMPARE(dialog.refreshTimerId(), 0);
    }

    void openOnce()
    {
        QWidget window;
        QPointer<QDialogDmxOut> current;
        QDialogDmxOut *first = QDialogDmxOut::openOnce(&window, current);
        QVERIFY(first);
        QCOMPARE(current.data(), first);
        QCOMPARE(first->parentWidget(), &window);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        // While a dialog is open, a second call returns null and leaves the pointer alone instead
        // of making another.
        QVERIFY(!QDialogDmxOut::openOnce(&window, current));
        QCOMPARE(current.data(), first);
        QCOMPARE(window.findChildren<QDialogDmxOut *>().size(), 1);
        first->closeButton()->click();
        // The dialog is deleted some time after the click, so the test waits for the QPointer to
        // clear. Only then may openOnce make a new dialog.
        QTRY_VERIFY_WITH_TIMEOUT(current.isNull(), 2000);
        QVERIFY(window.findChildren<QDialogDmxOut *>().isEmpty());
        QDialogDmxOut *second = QDialogDmxOut::openOnce(&window, current);
        QVERIFY(second);
        QCOMPARE(current.data(), second);
    }

    void universes_data()
    {
        QTest::addColumn<int>("showUniverses");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("firstByte");
        QTest::newRow("universe 1: bytes 0 to 511") << kUniverses << 0 << 0;
        QTest::newRow("universe 2: bytes 512 to 1023") << kUniverses << 1 << 512;
        QTest::newRow("universe 40: bytes 19968 to 20479") << kUniverses << 39 << 19968;
        // The project has 41 universes but the frames only 40, so the last one has no bytes to
        // copy and must show zeros; -1 marks that case.
        QTest::newRow("universe 41 of 41: zeros") << kUniverses + 1 << 40 << -1;
    }
    void universes()
    {
        QFETCH(int, showUniverses);
        QFETCH(int, index);
        QFETCH(int, firstByte);
        CKoProject::instance()->SetUniverseCount(showUniverses);
        QDialogDmxOut dialog;
        dialog.setFrames(m_frames.data(), kUniverses);
        QCOMPARE(dialog.universeBox()->count(), showUniverses);
        // Something other than the answer first, so that a copy must happen.
        std::vector<quint8> stale(512, 9);
        dialog.view()->setValues(stale.data());
        dialog.universeBox()->setCurrentIndex(index);
        dialog.show();
        const QByteArray expected = firstByte < 0 ? QByteArray(512, 0) : universe(firstByte / 512);
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), expected, 2000);
    }

    void hidingStopsTheCopies()
    {
        QDialogDmxOut dialog;
        dialog.setFrames(m_frames.data(), kUniverses);
        dialog.universeBox()->setCurrentIndex(4);
        dialog.show();
        QVERIFY(dialog.refreshTimerId() != 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), universe(4), 2000);
        dialog.hide();
        QCOMPARE(dialog.refreshTimerId(), 0);
        // A copy of the bytes, taken before they are overwritten with 200. A refresh that was
        // still running would bring the 200s into the view.
        const QByteArray before = universe(4);
        std::fill(m_frames.begin() + 4 * 512, m_frames.begin() + 5 * 512, quint8(200));
        // A few periods of the refresh, bounded.
        QTest::qWait(4 * QDialogDmxOut::RefreshInterval);
        QCOMPARE(shown(dialog), before);
        // Universe 6 was not overwritten, so its pattern shows that copying starts again with the
        // new choice.
        dialog.universeBox()->setCurrentIndex(5);
        dialog.show();
        QVERIFY(dialog.refreshTimerId() != 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), universe(5), 2000);
        m_frames = patternedFrames();
    }

    void cellsOfChannels_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QRect>("bar");
        // The cell shrunk by 1, from its top down to the row above the
        // one-pixel bar that every cell shows.
        QTest::newRow("33: first column, second row") << 33 << QRect(QPoint(1, 33), QPoint(20, 51));
        // Cells are 22 by 32 pixels, with 32 in a row. Channel 512 is in column 31 and row 15, so
        // its cell starts at 682, 480 and the bar one pixel further in.
        QTest::newRow("512: last cell") << 512 << QRect(QPoint(683, 481), QPoint(702, 499));
        QTest::newRow("1: first cell") << 1 << QRect(QPoint(1, 1), QPoint(20, 19));
        QTest::newRow("32: last column, first row") << 32 << QRect(QPoint(683, 1), QPoint(702, 19));
    }
    void cellsOfChannels()
    {
        QFETCH(int, channel);
        QFETCH(QRect, bar);
        Ko2::QControlDmxOut view;
        const QImage silent = grabLevels(view, 0, 0);
        const QImage lit = grabLevels(view, channel, 255);
        // The one-pixel bar is in both pictures and cancels out, which is why the expected
        // rectangle ends one row above it.
        QCOMPARE(differingPixels(silent, lit), bar);
        QCOMPARE(view.cellRect(channel).adjusted(1, 1, -1, -1).topLeft(), bar.topLeft());
    }

    void barsOfLevels()
    {
        Ko2::QControlDmxOut view;
        const int channel = 70;
        const QRect cell = view.cellRect(channel);
        const QRect r = cell.adjusted(1, 1, -1, -1);
        // The row of the one-pixel bar. The strip below it must look the same at any level.
        const int base = r.bottom() - Ko2::QControlDmxOut::StripHeight;

        // 0: one row of bar, and nothing above it: no number.
        const QImage silent = grabLevels(view, channel, 0);
        const QRgb plain = silent.pixel(r.left(), r.top());
        for (int y = r.top(); y < base; ++y)
            QVERIFY2(rowIs(silent, y, r.left(), r.right(), plain), qPrintable(QString::number(y)));
        const QRgb bar = silent.pixel(r.left(), base);
        QVERIFY(bar != plain);
        QVERIFY(rowIs(silent, base, r.left(), r.right(), bar));

        // 255: from one pixel under the cell's top to just above the strip.
        const QImage full = grabLevels(view, channel, 255);
        QVERIFY(rowIs(full, r.top(), r.left(), r.right(), full.pixel(r.left(), r.top())));
        QVERIFY(full.pixel(r.left(), r.top()) != plain);
        QVERIFY(rowIs(full, base, r.left(), r.right(), full.pixel(r.left(), base)));
        for (int x = r.left(); x <= r.right(); ++x) {
            // The row above the bar and the first row of the strip must stay as they were, so a
            // full bar does not spill over at either end.
            QCOMPARE(full.pixel(x, cell.top()), silent.pixel(x, cell.top()));
            QCOMPARE(full.pixel(x, base + 1), silent.pixel(x, base + 1));
        }
        // The level is written: the bar's middle is not one flat colour.
        bool text = false;
        for (int y = r.top(); y < base && !text; ++y)
            text = !rowIs(full, y, r.left(), r.right(), full.pixel(r.left(), r.top()));
        QVERIFY(text);

        // 128: about half the height.
        const QImage half = grabLevels(view, channel, 128);
        // The bar grows upwards, so the factor is negative: level 0 gives base and 255 gives
        // r.top(). For channel 70 these are rows 84 and 65, and 84 - 19 * 128 / 255 = 74.46 is cut
        // to 74.
        const int top = int(base + (r.top() - base) * 128.0 / 255.0);
        QVERIFY(half.pixel(r.left(), top) != plain);
        QCOMPARE(half.pixel(r.left(), top - 1), plain);
    }

    // The number of a full bar reads on it: a contrast of 4.5 or more
    // between the bar's colour and the number's strongest pixel.
    void numbersReadOnTheBars_data()
    {
        QTest::addColumn<bool>("programStyle");
        QTest::newRow("plain style") << false;
        QTest::newRow("program style") << true;
    }

    void numbersReadOnTheBars()
    {
        QFETCH(bool, programStyle);
        if (programStyle)
            Ko2_Style::setInstance(new Ko2_Style);
        Ko2::QControlDmxOut view;
        view.resize(704, 512);
        const int channel = 70;
        // Leaves out the strip, so r.bottom() is the row of the one-pixel bar and its left end
        // gives the bar's colour.
        const QRect r = view.cellRect(channel).adjusted(1, 1, -1, -1 - Ko2::QControlDmxOut::StripHeight);
        const QImage full = grabLevels(view, channel, 188);
        // Relative luminance as WCAG defines it: each channel is made linear, then weighted. The
        // ratio below adds 0.05 to both sides, so white on black gives 1.05 / 0.05 = 21 and equal
        // colours give 1.
        const auto luminance = [](QRgb c) {
            const auto linear = [](int v) {
                const double x = v / 255.0;
                return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
        };
        const double bar = luminance(full.pixel(r.left(), r.bottom()));
        double best = 1.0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const double l = luminance(full.pixel(x, y));
                best = qMax(best, (qMax(l, bar) + 0.05) / (qMin(l, bar) + 0.05));
            }
        }
        // Done before the check, because a failing QVERIFY2 returns at once and would leave the
        // program style on for the tests that follow.
        if (programStyle) {
            QApplication::setStyle(QStringLiteral("Fusion"));
            qApp->setStyleSheet(QString());
        }
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }

    void backgroundCached()
    {
        QDialogDmxOut dialog;
        dialog.setFrames(m_frames.data(), kUniverses);
        PaintCounter counter;
        dialog.view()->installEventFilter(&counter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 10, 5000);
        // Ten or more paints must share one background; only the new size below may cause a second
        // build.
        QCOMPARE(dialog.view()->backgroundBuilds(), 1);
        dialog.view()->setFixedSize(640, 480);
        const int paints = counter.paints;
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= paints + 5, 5000);
        QCOMPARE(dialog.view()->backgroundBuilds(), 2);
        // 640 / 32 = 20 and 480 / 16 = 30, so channel 33, the first of the second row, starts at
        // 0, 30.
        QCOMPARE(dialog.view()->cellRect(33), QRect(0, 30, 20, 30));
    }
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_DmxMonitor test;
    const int result = QTest::qExec(&test, argc, argv);
    // The two singletons are deleted after the last test but while the application object still
    // exists, the project before the engine.
    delete CKoProject::instance();
    delete CEngine::instance();
    return result;
}

#include "tst_DmxMonitor.moc"
