/*
 * Checks one QVexStyle object through its public calls: lengths scaled by a ratio, a style sheet
 * template expanded with placeholders, pictures made from SVG files and font glyphs, and the
 * painting and hints it answers as a QStyle. The object is made once in initTestCase() and shared
 * by the tests, and cleanup() puts its ratio, placeholders and template back after each one, so
 * that a test starts from plain settings. Functions ending in _data supply rows for the test of
 * the same name. Files a test needs are written to a temporary folder, and drawings are judged by
 * reading single pixels back.
 */
#include "QVexStyle.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QStyleFactory>
#include <QPainter>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// The base style both programs share: scaling, placeholders and the style
// sheet, the SVG and glyph pictures, and what it draws and answers itself.
class tst_QVexStyle : public QObject
{
    Q_OBJECT

    QVexStyle *m_style = nullptr;
    // The folder and its files are removed when the test object is destroyed, so no test has to
    // delete what it writes.
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string when the file cannot be opened. WriteOnly
    // truncates, so a later row that writes the same name replaces the earlier content. The QFile
    // goes out of scope on return, which flushes and closes it before the caller reads the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The style gets no parent, so the test has to delete it itself.
        m_style = new QVexStyle;
    }
    // This is right only while the application does not own the style too; applyToWithoutWindow()
    // therefore takes it back before it ends.
    void cleanupTestCase() { delete m_style; }
    // Qt Test runs this after every test function and after every data row, so a row that sets the
    // ratio to 1.5 does not scale the next row's lengths.
    void cleanup()
    {
        m_style->setRatio(1.0f);
        m_style->clearPlaceholders();
        m_style->setStyleSheetTemplate(QString());
    }

    // A length is multiplied by the ratio. With integral set, halves go upwards, also below zero:
    // 15 * 1.5 = 22.5 gives 23, while -2.5 gives -2. The result never comes nearer to zero than 1
    // in these rows: 0.4 gives 1 and -0.4 gives -1 even without rounding, and 0 counts as positive
    // and gives 1.
    void scaled_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<float>("length");
        QTest::addColumn<bool>("integral");
        QTest::addColumn<float>("result");
        QTest::newRow("0 at 1") << 1.0f << 0.0f << true << 1.0f;
        QTest::newRow("0.4 at 1") << 1.0f << 0.4f << false << 1.0f;
        QTest::newRow("-0.4 at 1") << 1.0f << -0.4f << false << -1.0f;
        QTest::newRow("2.5 rounds up") << 1.0f << 2.5f << true << 3.0f;
        QTest::newRow("-2.5 rounds up") << 1.0f << -2.5f << true << -2.0f;
        QTest::newRow("15 at 1.5") << 1.5f << 15.0f << true << 23.0f;
        // The same product as the row before, 22.5, has to come through untouched when no whole
        // number is asked for.
        QTest::newRow("15 at 1.5 unrounded") << 1.5f << 15.0f << false << 22.5f;
        QTest::newRow("1 at 1.5") << 1.5f << 1.0f << true << 2.0f;
        QTest::newRow("0 at 1.5") << 1.5f << 0.0f << true << 1.0f;
    }
    void scaled()
    {
        QFETCH(float, ratio);
        QFETCH(float, length);
        QFETCH(bool, integral);
        QFETCH(float, result);
        m_style->setRatio(ratio);
        QCOMPARE(m_style->scaled(length, integral), result);
    }

    // Covers what happens to percent signs. A key with a value is replaced whatever its letter
    // case, and percent signs that are left afterwards are dropped, so a key without a value stays
    // as its bare name and "50%" turns into "50". A sheet can therefore not use percentages as
    // lengths.
    void expansion_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("placeholder") << "QWidget { color: %MAIN_BACK%; }" << "QWidget { color: #2c2825; }";
        QTest::newRow("other letter case") << "QWidget { color: %main_Back%; }" << "QWidget { color: #2c2825; }";
        QTest::newRow("percentage loses its sign") << "QWidget { width: 50%; }" << "QWidget { width: 50; }";
        QTest::newRow("no value left bare") << "QLabel { margin: %SIZE0%; border: %BORDER%; }"
                                            << "QLabel { margin: SIZE0; border: BORDER; }";
        // The closing percent sign belongs to the key, so %SIZE1% does not match the start of
        // %SIZE12%. Were the keys compared without it, the second word would come out as "2px2".
        QTest::newRow("longer key is its own") << "%SIZE1% %SIZE12%" << "2px 12px";
    }
    void expansion()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expanded);
        // Keys are passed with their percent signs. %SIZE0% and %BORDER% are deliberately given no
        // value, which the "no value left bare" row depends on.
        m_style->setPlaceholder(QStringLiteral("%MAIN_BACK%"), QStringLiteral("#2c2825"));
        m_style->setPlaceholder(QStringLiteral("%SIZE1%"), QStringLiteral("2px"));
        m_style->setPlaceholder(QStringLiteral("%SIZE12%"), QStringLiteral("12px"));
        m_style->setStyleSheetTemplate(sheet);
        QCOMPARE(m_style->expandedStyleSheet(), expanded);
    }

    // Keys are replaced in ascending order, so a value that holds a later
    // key is expanded again; an earlier one is not.
    void expansionOrder()
    {
        // Traced through: %A% becomes %B%, then the turn of %B% makes it %A%x. The turn of %A% is
        // over by then, so only the percent signs go and Ax is left. Two keys that name each other
        // thus end after one pass instead of looping.
        m_style->setPlaceholder(QStringLiteral("%A%"), QStringLiteral("%B%"));
        m_style->setPlaceholder(QStringLiteral("%B%"), QStringLiteral("%A%x"));
        m_style->setStyleSheetTemplate(QStringLiteral("%A%"));
        QCOMPARE(m_style->expandedStyleSheet(), QStringLiteral("Ax"));
    }

    void placeholders()
    {
        // An empty key is refused here, and removing one further down does nothing.
        m_style->setPlaceholder(QString(), QStringLiteral("ignored"));
        QVERIFY(m_style->placeholders().isEmpty());
        m_style->setReplacement(QStringLiteral("%X%"), QStringLiteral("1"));
        m_style->setPlaceholder(QStringLiteral("%Y%"), QStringLiteral("2"));
        m_style->removePlaceholder(QString());
        m_style->removePlaceholder(QStringLiteral("%X%"));
        // The whole key list is compared, so an entry under an empty key or a leftover %X% would
        // both show.
        QCOMPARE(m_style->placeholders().keys(), QStringList{QStringLiteral("%Y%")});
        m_style->clearPlaceholders();
        QVERIFY(m_style->placeholders().isEmpty());
    }

    void readStyleSheet()
    {
        // The two escaped bytes are the UTF-8 form of one accented letter. If the file were read
        // as Latin-1, they would become two characters and the comparison below would fail.
        const QString path = writeFile(QStringLiteral("sheet.css"), "QLabel { color: \xc3\xa9; }");
        QVERIFY(m_style->readStyleSheet(path));
        QCOMPARE(m_style->styleSheetTemplate(), QStringLiteral("QLabel { color: \u00e9; }"));
        // An unreadable file empties the template; an empty path keeps it.
        m_style->loadStyleSheet(QString());
        QCOMPARE(m_style->styleSheetTemplate(), QStringLiteral("QLabel { color: \u00e9; }"));
        QVERIFY(!m_style->readStyleSheet(m_dir.filePath(QStringLiteral("missing.css"))));
        QVERIFY(m_style->styleSheetTemplate().isEmpty());
        // loadStyleSheet sets the style's palette on the application.
        QCOMPARE(QApplication::palette().color(QPalette::Inactive, QPalette::Text), QColor(60, 60, 60));
    }

    // With a null window the expanded sheet goes to the application, and the style becomes the
    // application's own. Both are global, so the test has to undo them before it ends.
    void applyToWithoutWindow()
    {
        m_style->setPlaceholder(QStringLiteral("%W%"), QStringLiteral("7px"));
        m_style->setStyleSheetTemplate(QStringLiteral("QLabel { margin: %W%; }"));
        QVERIFY(m_style->applyTo(nullptr));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { margin: 7px; }"));
        // While the application has a style sheet, Qt wraps its style in an internal one. Clearing
        // the sheet first lets QApplication::style() return the plain style for the comparison.
        qApp->setStyleSheet(QString());
        QCOMPARE(QApplication::style(), static_cast<QStyle *>(m_style));
        // The application would delete the style it holds.
        m_style->setParent(nullptr);
        // setStyle() deletes the previous style only when the application is its parent. With the
        // parent taken away above, m_style survives the switch and the later tests can go on using
        // it.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    }

    // QColor's comparison includes alpha, so the window and disabled light rows ask for full
    // transparency, and an opaque black would fail them. Group and role travel as int and are cast
    // back in the test.
    void standardPalette_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("window") << int(QPalette::Active) << int(QPalette::Window) << QColor(0, 0, 0, 0);
        QTest::newRow("base") << int(QPalette::Active) << int(QPalette::Base) << QColor(Qt::black);
        QTest::newRow("text") << int(QPalette::Active) << int(QPalette::Text) << QColor(Qt::white);
        QTest::newRow("disabled text") << int(QPalette::Disabled) << int(QPalette::Text) << QColor(60, 60, 60);
        QTest::newRow("inactive text") << int(QPalette::Inactive) << int(QPalette::Text) << QColor(60, 60, 60);
        QTest::newRow("disabled light") << int(QPalette::Disabled) << int(QPalette::Light) << QColor(0, 0, 0, 0);
        QTest::newRow("highlight") << int(QPalette::Inactive) << int(QPalette::Highlight) << QColor(75, 75, 75);
    }
    void standardPalette()
    {
        QFETCH(int, group);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        QCOMPARE(m_style->standardPalette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
        // Without a table every colour is the disabled text colour.
        QCOMPARE(m_style->color(0), QColor(60, 60, 60));
    }

    // An invalid size asks for the drawing's own size times the style's ratio: 20 x 10 at 1.5
    // gives 30 x 15. A given size is a box to fit into: 20 x 10 in 40 x 40 is scaled by 2, and the
    // pixmap is 40 x 20, not padded to a square.
    void renderSvg_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QSize>("result");
        QTest::newRow("own size") << QSize() << 1.0f << QSize(20, 10);
        QTest::newRow("own size at 1.5") << QSize() << 1.5f << QSize(30, 15);
        QTest::newRow("kept aspect") << QSize(40, 40) << 1.0f << QSize(40, 20);
    }
    void renderSvg()
    {
        QFETCH(QSize, size);
        QFETCH(float, ratio);
        QFETCH(QSize, result);
        // The left half is red and the right half blue. Sampling one pixel near each end, x = 1
        // and x = 28 for a width of 30, shows whether a tint reaches the whole drawing and whether
        // the two colours survive without one.
        const QString path = writeFile(QStringLiteral("wide.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                                       "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
                                       "<rect x=\"10\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
        m_style->setRatio(ratio);
        const QImage tinted = m_style->renderSvg(path, QColor(0, 255, 0), size, 1.0f).toImage();
        QCOMPARE(tinted.size(), result);
        QCOMPARE(tinted.pixelColor(1, 1), QColor(0, 255, 0));
        QCOMPARE(tinted.pixelColor(result.width() - 2, 1), QColor(0, 255, 0));
        // An invalid colour leaves the drawing's own colours.
        const QImage own = m_style->renderSvgPixmap(path, QColor(), size, 1.0f).toImage();
        QCOMPARE(own.pixelColor(1, 1), QColor(255, 0, 0));
        QCOMPARE(own.pixelColor(result.width() - 2, 1), QColor(0, 0, 255));
        // svgSize() follows the style's ratio and not the size last drawn: the row that asks for
        // 40 x 40 still expects 20 x 10 here.
        QCOMPARE(m_style->svgSize(path), QSize(qRound(20 * ratio), qRound(10 * ratio)));
    }

    // The program's drawings are parsed once and drawn again from then on:
    // every later drawing, in any colour, size and pixel ratio, is the one a
    // drawing read afresh from the same bytes on disk gives.
    void keptDrawingsDrawAsFresh_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<float>("pixelRatio");
        // An invalid colour, which asks for the drawing in its own colours.
        const QColor none;
        QTest::newRow("icon's four looks") << 3 << QList<QColor>{Qt::white, QColor(60, 60, 60), Qt::red, Qt::green}
                                           << QList<QSize>{QSize(16, 16)} << 1.0f;
        // The size 16 x 16 comes first and last, with two other sizes between, so its second
        // request arrives after the drawing has been used at different scales.
        QTest::newRow("sizes in turn") << 17 << QList<QColor>{Qt::white} << QList<QSize>{QSize(16, 16), QSize(), QSize(40, 12), QSize(16, 16)}
                                       << 1.0f;
        // Tinted and untinted requests alternate. A tint that altered the kept drawing itself
        // would show in the untinted picture that follows it.
        QTest::newRow("own colours between tints") << 42 << QList<QColor>{Qt::blue, none, Qt::yellow, none}
                                                   << QList<QSize>{QSize(24, 24), QSize()} << 2.0f;
        QTest::newRow("another drawing after") << 178 << QList<QColor>{QColor(10, 20, 30, 128), Qt::white}
                                               << QList<QSize>{QSize(32, 32)} << 1.5f;
    }
    void keptDrawingsDrawAsFresh()
    {
        QFETCH(int, id);
        QFETCH(QList<QColor>, colours);
        QFETCH(QList<QSize>, sizes);
        QFETCH(float, pixelRatio);
        const QString kept = QVexStyle::iconPath(id);
        QFile resource(kept);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        // The id is part of the file name, so each row has a path of its own. With one shared
        // name, a picture kept under that path could come back for the bytes of another row.
        const QString fresh = writeFile(QStringLiteral("fresh%1.svg").arg(id), resource.readAll());
        // The first round meets drawings as they are first used; the second repeats each request
        // once everything has been drawn and another icon has come in between.
        for (int round = 0; round < 2; ++round) {
            for (const QSize &size : sizes) {
                for (const QColor &colour : colours) {
                    const QPixmap drawn = m_style->renderSvg(kept, colour, size, pixelRatio);
                    const QPixmap expected = m_style->renderSvg(fresh, colour, size, pixelRatio);
                    // Compared on its own because QImage's equality looks at size, format and
                    // pixels but not at the device pixel ratio.
                    QCOMPARE(drawn.devicePixelRatio(), expected.devicePixelRatio());
                    QCOMPARE(drawn.toImage(), expected.toImage());
                }
            }
            // Another drawing in between leaves this one as it was.
            m_style->renderSvg(QVexStyle::iconPath(id == 0 ? 1 : 0), Qt::white, QSize(16, 16), 1.0f);
        }
    }

    // A touch control zoomed or resized asks for its icon at every size it
    // passes: what the style keeps stays within its bound, and the last
    // size asked is still drawn right.
    void keptDrawingsStayBounded()
    {
        const QString kept = QVexStyle::iconPath(3);
        QPixmap last;
        // This asks for 79 different sizes. At four bytes a pixel, a square picture of 640 alone
        // takes 1600 KiB, and all of them together would take over 40 MiB if nothing were dropped.
        for (int side = 16; side <= 640; side += 8)
            last = m_style->renderSvg(kept, Qt::red, QSize(side, side), 1.0f);
        QVERIFY(m_style->keptDrawingsKiB() <= QVexStyle::KeptDrawingsKiB);
        // Keeping nothing at all would meet the upper bound too, so this makes sure that something
        // is kept.
        QVERIFY(m_style->keptDrawingsKiB() > 0);
        // The aspect of the drawing is kept, so only its longer side has to reach 640.
        QCOMPARE(qMax(last.width(), last.height()), 640);
        QCOMPARE(m_style->renderSvg(kept, Qt::red, QSize(640, 640), 1.0f).toImage(), last.toImage());
    }

    void renderSvgDevicePixelRatio()
    {
        const QString path = writeFile(QStringLiteral("square.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                       "<rect width=\"8\" height=\"8\"/></svg>");
        // The pixel ratio passed here is separate from the style's ratio, which is 1. The
        // drawing's own 8 x 8 is multiplied by 2 to 16 x 16 pixels, and the pixmap carries the
        // ratio so that it still covers 8 x 8 when painted.
        const QPixmap pixmap = m_style->renderSvg(path, Qt::white, QSize(), 2.0f);
        QCOMPARE(pixmap.size(), QSize(16, 16));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    }

    // A file that is not there gives a null pixmap when no size is asked for, since there is none
    // to take from the drawing. With a size it gives a fully transparent picture of that size, and
    // an icon made from it is blank as well.
    void missingSvg()
    {
        const QString missing = m_dir.filePath(QStringLiteral("none.svg"));
        QVERIFY(m_style->renderSvg(missing, Qt::white).isNull());
        const QImage sized = m_style->renderSvg(missing, Qt::white, QSize(6, 6), 1.0f).toImage();
        QCOMPARE(sized.size(), QSize(6, 6));
        QCOMPARE(sized.pixelColor(3, 3).alpha(), 0);
        const QIcon icon = m_style->svgIcon(missing, Qt::white, Qt::red, QSize(6, 6));
        QCOMPARE(icon.pixmap(QSize(6, 6), QIcon::Normal, QIcon::On).toImage().pixelColor(3, 3).alpha(), 0);
    }

    void svgIconStates()
    {
        // The rectangle names no fill, which SVG paints black, so white and red can only come from
        // the colours passed in.
        const QString path = writeFile(QStringLiteral("block.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                       "<rect width=\"8\" height=\"8\"/></svg>");
        // The first colour makes the Off picture and the second the On picture.
        const QIcon both = m_style->svgIcon(path, Qt::white, Qt::red, QSize(8, 8));
        QCOMPARE(both.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).toImage().pixelColor(4, 4), QColor(Qt::white));
        QCOMPARE(both.pixmap(QSize(8, 8), QIcon::Normal, QIcon::On).toImage().pixelColor(4, 4), QColor(Qt::red));
        // Without an on colour the checked state shows the off picture.
        const QIcon offOnly = m_style->svgIcon(path, Qt::white, QColor(), QSize(8, 8));
        QCOMPARE(offOnly.pixmap(QSize(8, 8), QIcon::Normal, QIcon::On).toImage().pixelColor(4, 4),
                 QColor(Qt::white));
    }

    void glyphPixmap()
    {
        QCOMPARE(m_style->iconFontPath(), QStringLiteral(":/fonts/icons"));
        QFont *font = m_style->iconFont(24);
        QVERIFY(font);
        QCOMPARE(font->pixelSize(), 24);
        // The pointers are compared, not the fonts: a second request for the same pixel size has
        // to return the same object. A caller must therefore not delete or alter it.
        QCOMPARE(m_style->iconFont(24), font);

        const QPixmap star = m_style->glyphPixmap(0xE900, QSize(24, 24), Qt::red);
        QCOMPARE(star.size(), QSize(24, 24));
        const QImage image = star.toImage();
        // Counts the pixels that are more than half opaque. More than 40 of the 576 shows that a
        // glyph was really drawn, and the transparent corner checked afterwards shows that the
        // square was not simply filled.
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lit += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        QVERIFY2(lit > 40, qPrintable(QString::number(lit)));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        // The buffer is shared: a later glyph must not change what a caller holds.
        m_style->glyphPixmap(0xE903, QSize(24, 24), Qt::blue);
        QCOMPARE(star.toImage(), image);
    }

    void loadFontRefusesWhatIsNoFont()
    {
        const QString path = writeFile(QStringLiteral("font.ttf"), "no font at all");
        // Content that is no font and a file that does not exist end the same way, with a null
        // pointer, so a caller has to check the result before using it.
        QCOMPARE(QVexStyle::loadFont(path), nullptr);
        QCOMPARE(QVexStyle::loadFont(m_dir.filePath(QStringLiteral("missing.ttf"))), nullptr);
    }

    // The widget passed to drawControl() decides how opaque the band is: 100 of 255 for a child
    // inside a window, fully opaque for a widget that is a window itself.
    void rubberBand_data()
    {
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<int>("alpha");
        QTest::newRow("in a window") << false << 100;
        QTest::newRow("window of its own") << true << 255;
    }
    void rubberBand()
    {
        QFETCH(bool, topLevel);
        QFETCH(int, alpha);
        QWidget parent;
        // The parent has no parent of its own and so counts as a window; the child does not.
        // Neither has to be shown for that.
        QWidget child(&parent);
        QStyleOptionRubberBand option;
        option.rect = QRect(0, 0, 20, 20);
        option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(100, 240, 30));
        QImage image(20, 20, QImage::Format_ARGB32);
        // On a transparent ground the alpha read back is that of the fill alone.
        image.fill(Qt::transparent);
        {
            // The painter lives in a block of its own because it has to be finished before the
            // image is read.
            QPainter painter(&image);
            m_style->drawControl(QStyle::CE_RubberBand, &option, &painter, topLevel ? &parent : &child);
        }
        // c / 2 + 110, at most 255.
        const QColor inside = image.pixelColor(10, 10);
        QCOMPARE(inside.alpha(), alpha);
        // For the highlight 100, 240, 30 the sum gives 160, 230 and 125. One step of tolerance is
        // left for the rounding that a partly transparent fill goes through.
        QVERIFY(qAbs(inside.red() - 160) <= 1);
        QVERIFY(qAbs(inside.green() - 230) <= 1);
        QVERIFY(qAbs(inside.blue() - 125) <= 1);
        // The outline is the highlight darkened.
        QCOMPARE(image.pixelColor(0, 10).rgb(), QColor(100, 240, 30).darker(120).rgb());
        // darker(120) divides the brightness by 1.2, so 240 becomes 200. rgb() leaves alpha out,
        // which lets both rows share the check, and testing x = 0 and x = 19 shows that the
        // outline lies within the 20 pixels of the rectangle.
        QCOMPARE(image.pixelColor(19, 10).rgb(), QColor(100, 240, 30).darker(120).rgb());
    }

    void rubberBandNeedsItsOption()
    {
        QStyleOption option;
        // The rectangle is valid, so an image that stays transparent is due to the option being a
        // plain QStyleOption and not to an empty area.
        option.rect = QRect(0, 0, 10, 10);
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            m_style->drawControl(QStyle::CE_RubberBand, &option, &painter, nullptr);
        }
        QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(m_style->styleHint(QStyle::SH_RubberBand_Mask, &option), 0);
    }

    // The answer 1 tells the caller that the mask was filled in. The region is the whole rectangle
    // at its own offset, inside included, not just a frame.
    void rubberBandMask()
    {
        QStyleOptionRubberBand option;
        option.rect = QRect(2, 3, 40, 30);
        QStyleHintReturnMask mask;
        QCOMPARE(m_style->styleHint(QStyle::SH_RubberBand_Mask, &option, nullptr, &mask), 1);
        QCOMPARE(mask.region, QRegion(QRect(2, 3, 40, 30)));
    }

    void styleHints_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("answer");
        QTest::newRow("absolute slider click") << int(QStyle::SH_Slider_AbsoluteSetButtons) << int(Qt::LeftButton);
        QTest::newRow("button order") << int(QStyle::SH_DialogButtonLayout) << int(QDialogButtonBox::MacLayout);
        QTest::newRow("no button icons") << int(QStyle::SH_DialogButtonBox_ButtonsHaveIcons) << 0;
    }
    void styleHints()
    {
        QFETCH(int, hint);
        QFETCH(int, answer);
        // Only the hint is passed, so these answers must not depend on an option or a widget.
        QCOMPARE(m_style->styleHint(QStyle::StyleHint(hint)), answer);
    }

    void dropIndicator()
    {
        QStyleOption option;
        // One pixel high and 16 wide, so the line covers x = 2 to 17 in row 5 and the pixel at 10,
        // 5 lies in its middle.
        option.rect = QRect(2, 5, 16, 1);
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            m_style->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, nullptr);
        }
        QCOMPARE(image.pixelColor(10, 5), QColor(Qt::white));
        // A null rectangle draws nothing.
        QImage empty(20, 10, QImage::Format_ARGB32);
        empty.fill(Qt::black);
        option.rect = QRect();
        {
            QPainter painter(&empty);
            m_style->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, nullptr);
        }
        // A null rectangle sits at 0, 0, so a line drawn for it by mistake would start in the
        // first row.
        for (int x = 0; x < 20; ++x)
            QCOMPARE(empty.pixelColor(x, 0), QColor(Qt::black));
    }

    void titleBarPixmaps_data()
    {
        QTest::addColumn<int>("pixmap");
        QTest::newRow("minimise") << int(QStyle::SP_TitleBarMinButton);
        QTest::newRow("maximise") << int(QStyle::SP_TitleBarMaxButton);
        QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
        QTest::newRow("restore") << int(QStyle::SP_TitleBarNormalButton);
    }
    void titleBarPixmaps()
    {
        QFETCH(int, pixmap);
        const QImage image = m_style->standardPixmap(QStyle::StandardPixmap(pixmap)).toImage();
        QVERIFY(!image.isNull());
        const QColor text = m_style->standardPalette().color(QPalette::WindowText);
        int shape = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                // Partly transparent edge pixels are held to this as well, because rgb() ignores
                // alpha. Only fully transparent ones are skipped, as they show no colour.
                QCOMPARE(c.rgb(), text.rgb());
                ++shape;
            }
        }
        QVERIFY(shape > 0);
        // Together with the check above: the picture is neither empty nor a filled block.
        QVERIFY(shape < image.width() * image.height());
    }

    void createWindowsStyle()
    {
        // The caller owns the style it gets, so the scoped pointer deletes it. The name is
        // compared in lower case because its letter case does not matter here.
        QScopedPointer<QStyle> style(QVexStyle::createWindowsStyle());
        QVERIFY(style);
        QCOMPARE(style->objectName().toLower(), QStringLiteral("windows"));
    }
};

ZEN_TEST_MAIN(tst_QVexStyle)
#include "tst_QVexStyle.moc"
