/*
 * Draws the same text into two equal images, once with QPainter::drawText and once through a
 * QtTimeLineText, and requires the images to match pixel for pixel. One test runs a table of
 * texts, flags, sizes, boxes and directions at three offsets; the other changes text and font size
 * between draws. In both, a single QtTimeLineText lives through the whole test function, so what
 * it kept from one draw is put to the test by the next.
 */
#include "ZenTestMain.h"

#include "QtTimeLineText.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Lets the enum be the type of a test data column: addColumn and QFETCH look a type up by its meta
// type id.
Q_DECLARE_METATYPE(Qt::LayoutDirection)

// A block's text laid out once must draw what QPainter::drawText draws, at
// every place the block moves it to, for every text and flag it is given.
class TestTimeLineText : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        const int centred = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::LayoutDirection ltr = Qt::LeftToRight;
        QTest::newRow("top left") << "Track 1.2" << 0 << 13 << QRectF(5, 3, 120, 20) << ltr;
        // The vertical centre falls at 22.7 + 19.9 / 2 = 32.65, so the rounding to pixels has to
        // agree with drawText as well.
        QTest::newRow("centred between pixels") << "00:02.800" << centred << 10 << QRectF(5.3, 22.7, 90.4, 19.9) << ltr;
        QTest::newRow("wider than its box, clipped") << "A name far too long for it" << centred << 13
                                                     << QRectF(4.5, 2.25, 60, 18) << ltr;
        QTest::newRow("taller than its box, clipped") << "Track" << 0 << 13 << QRectF(4, 2, 100, 7.5) << ltr;
        QTest::newRow("wider than its box, not clipped")
            << "... A name far too long for it" << (centred | Qt::TextDontClip) << 13 << QRectF(5, 16, 60, 13) << ltr;
        QTest::newRow("trailing spaces") << "Track   " << centred << 13 << QRectF(2, 2, 200, 30) << ltr;
        // Without Qt::TextShowMnemonic the ampersand is an ordinary character and must be drawn.
        QTest::newRow("mnemonic") << "Drums & bass" << centred << 13 << QRectF(2, 2, 200, 30) << ltr;
        QTest::newRow("two lines") << "Verse\nChorus" << centred << 10 << QRectF(2, 2, 200, 40) << ltr;
        // The cast is needed because a streamed value must have the type of its column, and the
        // combined flags are not an int.
        QTest::newRow("right aligned") << "Track 1.2" << int(Qt::AlignRight | Qt::AlignVCenter) << 13
                                       << QRectF(2, 2, 150, 30) << ltr;
        QTest::newRow("right to left") << "Track 1.2" << centred << 13 << QRectF(2, 2, 150, 30) << Qt::RightToLeft;
        QTest::newRow("empty") << "" << centred << 13 << QRectF(2, 2, 150, 30) << ltr;
    }
    void drawsAsDrawText()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(int, pixelSize);
        QFETCH(QRectF, rect);
        QFETCH(Qt::LayoutDirection, direction);
        // Made outside the loop: a new object for each shift would never draw from a kept layout.
        QtTimeLineText line;
        // Drawn again after a move, from the layout kept by the first.
        for (const QPointF &shift : {QPointF(0, 0), QPointF(17.35, 0.5), QPointF(-0.6, 9.25)}) {
            auto drawn = [&](bool withDrawText) {
                // Holds the boxes at their furthest: the right edge reaches 2 + 200 + 17.35 =
                // 219.35 and the bottom 22.7 + 19.9 + 9.25 = 51.85.
                QImage image(240, 70, QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(40, 50, 60));
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.setLayoutDirection(direction);
                QFont font = painter.font();
                font.setPixelSize(pixelSize);
                painter.setFont(font);
                painter.setPen(QColor(220, 210, 200));
                if (withDrawText)
                    painter.drawText(rect.translated(shift), flags, text);
                else
                    line.draw(&painter, rect.translated(shift), flags, text);
                return image;
            };
            const QImage expected = drawn(true);
            QCOMPARE(drawn(false), expected);
        }
    }

    // The kept layout follows the text and the font it is drawn in.
    void followsTextAndFont()
    {
        QtTimeLineText line;
        const QRectF rect(3.5, 4, 200, 24);
        auto drawn = [&](const QString &text, int pixelSize, bool withDrawText) {
            QImage image(220, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            QFont font = painter.font();
            font.setPixelSize(pixelSize);
            painter.setFont(font);
            if (withDrawText)
                painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
            else
                line.draw(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, text);
            return image;
        };
        QCOMPARE(drawn("Track 1.1", 13, false), drawn("Track 1.1", 13, true));
        // Only the text changes here, and in the next comparison only the font size.
        QCOMPARE(drawn("Track 1.2", 13, false), drawn("Track 1.2", 13, true));
        QCOMPARE(drawn("Track 1.2", 10, false), drawn("Track 1.2", 10, true));
        // Text and size both return to those of the first draw, so a layout left from any draw in
        // between would show.
        QCOMPARE(drawn("Track 1.1", 13, false), drawn("Track 1.1", 13, true));
    }
};

ZEN_TEST_MAIN(TestTimeLineText)
#include "tst_TimeLineText.moc"
