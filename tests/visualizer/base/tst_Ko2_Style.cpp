/*
 * Drives the application's Qt style through its public calls and compares icons, fonts, style
 * sheet, palette and drawing with fixed expectations. One Ko2_Style is created by initTestCase,
 * made the global instance and then shared by the other slots through m_style. Slots with a _data
 * partner run once for each row. Some checks read what the style hands out, others what ends up in
 * rendered pixels or in the application's own sheet and palette. Expected colours are literal hex
 * names, so a changed colour has to be changed here as well.
 */
#include <QtTest>

#include "Ko2_MainWindow.h"
#include "Ko2_Style.h"
#include "QDialogMovieRecorder.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QHash>

#include <QFontInfo>
#include <QLineEdit>
#include <QSet>
#include <QStyleOptionFocusRect>

namespace {

// Global because a Qt message handler is a plain function pointer and can carry no state of its
// own.
QStringList g_styleWarnings;

// While installed, this replaces Qt's own output: a message without the words Qt uses for a sheet
// it cannot parse is dropped silently.
void captureStyleWarning(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("Could not parse")))
        g_styleWarnings << text;
}

} // namespace

class TestKo2_Style : public QObject
{
    Q_OBJECT

private:
    Ko2_Style *m_style = nullptr;

private slots:
    void initTestCase()
    {
        // The application owns the style it is given.
        m_style = new Ko2_Style;
        // The slots that read the application's sheet and palette install nothing themselves, so
        // the style has to be in place from here on.
        Ko2_Style::setInstance(m_style);
        QCOMPARE(Ko2_Style::instance(), m_style);
    }

    void glyphIconIsMadeOnce()
    {
        QIcon *icon = m_style->glyphIcon(0xE900);
        QVERIFY(icon && !icon->isNull());
        // The same pointer must come back for the same code, so callers may keep it; another code
        // must give another icon. The two codes used are the first and last of the font.
        QCOMPARE(m_style->glyphIcon(0xE900), icon);
        QVERIFY(m_style->glyphIcon(0xEA2D) != icon);
        QVERIFY(!m_style->glyphIcon(0xEA2D)->isNull());
    }

    // Every command of the window, its scene tree and the movie recorder
    // shows a picture of its own; one command in two places (About in the
    // menu and on the bar) keeps its one picture.
    void commandsHaveIconsOfTheirOwn()
    {
        // Plain widgets stand in for the views, whatever index is asked for. The factory is set on
        // the class, not on the window, so it must be there before initialize() and is emptied
        // afterwards to keep it out of later windows.
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) -> QWidget * { return new QWidget(parent); });
        Ko2_MainWindow window;
        window.initialize();
        Ko2_MainWindow::setViewFactory({});
        QDialogMovieRecorder recorder(nullptr);
        // Maps the drawn pixels to the command that showed them first, so pictures are compared by
        // look and not by glyph code.
        QHash<QByteArray, QString> commandOf;
        int pictures = 0;
        for (QAction *action : window.findChildren<QAction *>() + recorder.findChildren<QAction *>()) {
            if (action->icon().isNull())
                continue;
            // The mnemonic mark goes, so that "&About" and "About" count as one command.
            const QString command = action->text().remove(QLatin1Char('&'));
            const QImage picture = action->icon().pixmap(32, QIcon::Normal, QIcon::Off).toImage();
            // This constructor copies the pixels, so the key stays valid after the image of this
            // turn is gone.
            const QByteArray key(reinterpret_cast<const char *>(picture.constBits()), int(picture.sizeInBytes()));
            const QString owner = commandOf.value(key);
            // A picture not seen before yields an empty owner and passes, as does the same command
            // again. If "Cut" and "Copy" shared a picture, the second would fail with "Cut /
            // Copy".
            QVERIFY2(owner.isEmpty() || owner == command, qPrintable(owner + QStringLiteral(" / ") + command));
            commandOf.insert(key, command);
            ++pictures;
        }
        // The camera menu alone has seven commands.
        QVERIFY2(commandOf.size() >= 40, qPrintable(QString::number(commandOf.size())));
        QVERIFY(pictures >= commandOf.size());
    }

    void outsideTheFontIsEmpty_data()
    {
        // The first two rows are the direct neighbours of the range 0xE900 to 0xEA2D, where a
        // bound that is off by one would show.
        QTest::addColumn<int>("codePoint");
        QTest::newRow("below") << 0xE8FF;
        QTest::newRow("above") << 0xEA2E;
        QTest::newRow("letter") << int('A');
        QTest::newRow("negative") << -1;
    }

    void outsideTheFontIsEmpty()
    {
        QFETCH(int, codePoint);
        QIcon *icon = m_style->glyphIcon(codePoint);
        // Even an unknown code gives a real pointer to an empty icon, so callers can dereference
        // the result and ask isNull() on the icon.
        QVERIFY(icon);
        QVERIFY(icon->isNull());
    }

    void glyphColours_data()
    {
        // Mode and state travel as ints, which need no meta-type declaration, and are cast back in
        // the test. The state makes a difference for the active rows: off keeps the normal colour,
        // on turns white.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("colour");

        QTest::newRow("normal") << int(QIcon::Normal) << int(QIcon::Off) << "#a39db8";
        QTest::newRow("normal on") << int(QIcon::Normal) << int(QIcon::On) << "#a39db8";
        QTest::newRow("active off") << int(QIcon::Active) << int(QIcon::Off) << "#a39db8";
        QTest::newRow("active on") << int(QIcon::Active) << int(QIcon::On) << "#ffffff";
        QTest::newRow("disabled") << int(QIcon::Disabled) << int(QIcon::On) << "#2d2638";
        QTest::newRow("selected") << int(QIcon::Selected) << int(QIcon::Off) << "#d3cef4";
    }

    void glyphColours()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(QString, colour);

        const auto m = QIcon::Mode(mode);
        const auto s = QIcon::State(state);
        QCOMPARE(m_style->glyphColor(m, s).name(), colour);
        // U+E900 is a full disc: its middle is the colour, its corner bare.
        for (int size : {16, 32, 128}) {
            const QImage image = m_style->glyphIcon(0xE900)->pixmap(QSize(size, size), m, s).toImage();
            // QIcon may hand back a smaller pixmap than asked for; here each size has to be met
            // exactly.
            QCOMPARE(image.size(), QSize(size, size));
            const QColor middle = image.pixelColor(size / 2, size / 2);
            // Opacity needs its own check because name() leaves alpha out, and a half-covered
            // pixel could carry the right name.
            QCOMPARE(middle.alpha(), 255);
            QCOMPARE(middle.name(), colour);
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        }
    }

    void everyCodePointHasItsOwnOutline()
    {
        QSet<QByteArray> outlines;
        for (int code = Ko2_Style::FirstGlyph; code <= Ko2_Style::LastGlyph; ++code) {
            const QImage image = m_style->glyphPixmap(ushort(code), QSize(48, 48), Qt::black).toImage();
            const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
            // Black ink on a clear ground leaves only alpha bytes above zero, so an image of
            // nothing but zero bytes means that the glyph drew nothing.
            QVERIFY2(bytes.count('\0') < bytes.size(), qPrintable(QString::number(code, 16)));
            outlines.insert(bytes);
        }
        // Equal images collapse into one set entry, so two codes with the same outline make the
        // set smaller than the glyph count.
        QCOMPARE(outlines.size(), int(Ko2_Style::GlyphCount));
    }

    void iconFontCoversItsRange()
    {
        // An independent reader of the font file the build made.
        const QString font = QStringLiteral(ZEN_TEST_BUILD "/../../../visualizer/base/fonts/korvo2icons.ttf");
        QVERIFY2(QFile::exists(font), qPrintable(font));
        QProcess query;
        // Needs fontconfig's fc-query on the machine; without it waitForFinished() returns false
        // and the test fails instead of being skipped.
        query.start(QStringLiteral("fc-query"), {QStringLiteral("--format=%{charset}|%{family}"), font});
        QVERIFY(query.waitForFinished(30000));
        QCOMPARE(query.exitCode(), 0);
        // One unbroken range means no gap: 0xea2d - 0xe900 + 1 = 302 code points.
        QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), QStringLiteral("e900-ea2d|Korvo2 Icons"));
    }

    void textFontIsOpenSans()
    {
        QFont *font = m_style->textFont();
        QVERIFY(font);
        QCOMPARE(m_style->textFont(), font);
        QCOMPARE(font->pixelSize(), 10);
        QCOMPARE(font->letterSpacingType(), QFont::PercentageSpacing);
        // In percentage spacing 100 leaves the letters as they are, so 90 sets them tighter.
        QCOMPARE(font->letterSpacing(), 90.0);
        // QFont only repeats the family asked for. QFontInfo tells which one was matched, so a
        // silent substitute is caught here.
        QCOMPARE(QFontInfo(*font).family(), QStringLiteral("Open Sans"));
    }

    void sheetHasEveryPlaceholderFilled()
    {
        // The template still carries its placeholders and CRLF line ends, while the sheet applied
        // to the application has the colours filled in.
        const QString sheet = m_style->styleSheetTemplate();
        QVERIFY(sheet.contains(QLatin1String("%COLOR4%")));
        QVERIFY(sheet.contains(QLatin1String("\r\n")));
        for (const char *name : {"iconic", "iconicChk", "std", "gpb", "gpbTitleBar", "gpbTitleText", "vertSep",
                                    "horSep", "QTimeEditor", "QTimeEditorPlus", "QTimeEditorMinus"})
            QVERIFY2(sheet.contains(QLatin1Char('#') + QLatin1String(name)), name);
        const QString applied = qApp->styleSheet();
        // A percent sign left over counts as an unfilled placeholder, so the sheet cannot use a
        // literal one either.
        QVERIFY(!applied.contains(QLatin1Char('%')));
        QVERIFY(applied.contains(QLatin1String("color: #736d86")));
        for (int i = 0; i < 7; ++i)
            QVERIFY(applied.contains(m_style->color(i).name()));

        // Qt must understand every rule.
        qInstallMessageHandler(captureStyleWarning);
        QLineEdit edit;
        // The name ties the widget to the #std selector looked for above. Polishing applies the
        // sheet, which is why it comes before the palette is read.
        edit.setObjectName(QStringLiteral("std"));
        edit.show();
        edit.ensurePolished();
        // Null brings Qt's default handler back. This stands before the checks because a failing
        // one leaves the slot at once.
        qInstallMessageHandler(nullptr);
        QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join(QLatin1Char('\n'))));
        QCOMPARE(edit.palette().color(QPalette::Text).name(), QStringLiteral("#736d86"));
    }

    void colourTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("colour");
        const char *colours[] = {"#050407", "#1f1b2d", "#2d2638", "#504b63", "#736d86", "#d3cef4", "#ffffff"};
        for (int i = 0; i < 7; ++i)
            QTest::newRow(colours[i]) << i << colours[i];
    }

    void colourTable()
    {
        QFETCH(int, index);
        QFETCH(QString, colour);
        QCOMPARE(m_style->color(index).name(), colour);
        // arg() replaces only the %1 inside the key, so index 4 gives "%COLOR4%".
        QCOMPARE(m_style->placeholders().value(QStringLiteral("%COLOR%1%").arg(index)), colour);
    }

    void paletteAndMetrics()
    {
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Window).name(), QStringLiteral("#050407"));
        QCOMPARE(palette.color(QPalette::ToolTipText).name(), QStringLiteral("#736d86"));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText).name(), QStringLiteral("#1f1b2d"));
        // Only alpha is compared, since a fully clear colour has no visible red, green or blue.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Light).alpha(), 0);
        QCOMPARE(palette.color(QPalette::Highlight).name(), QStringLiteral("#ffffff"));
        QCOMPARE(m_style->pixelMetric(QStyle::PM_SliderThickness), 23);
        QCOMPARE(m_style->pixelMetric(QStyle::PM_SliderLength), 41);
        QCOMPARE(m_style->pixelMetric(QStyle::PM_SmallIconSize), 16);
        QCOMPARE(m_style->selectionRectColor.name(), QStringLiteral("#0080ff"));
        QCOMPARE(m_style->selectedObjectColor.name(), QStringLiteral("#a349a4"));
    }

    void noFocusRectangle()
    {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QLineEdit edit;
        QStyleOptionFocusRect option;
        option.initFrom(&edit);
        // Two pixels in from each edge, 36 by 16 in the 40 by 20 image, so a frame drawn on the
        // rectangle would land inside the picture.
        option.rect = image.rect().adjusted(2, 2, -2, -2);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&image);
            m_style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &edit);
        }
        QImage blank(image.size(), image.format());
        blank.fill(Qt::transparent);
        QCOMPARE(image, blank);
        // Other primitives still draw.
        QStyleOptionFrame frame;
        frame.initFrom(&edit);
        frame.rect = image.rect();
        frame.lineWidth = 1;
        {
            QPainter painter(&image);
            m_style->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, &edit);
        }
        // Shows that the blank result above comes from the focus rectangle being left out and not
        // from a style that draws nothing.
        QVERIFY(image != blank);
    }

    void reloadKeepsTheSheet()
    {
        const QString before = m_style->styleSheetTemplate();
        // With an empty template set first, the reload has to end with the full text by itself.
        m_style->setStyleSheetTemplate(QString());
        m_style->reloadStyleSheet();
        QCOMPARE(m_style->styleSheetTemplate(), before);
    }
};

ZEN_TEST_MAIN(TestKo2_Style)
#include "tst_Ko2_Style.moc"
