/*
 * Asks one style object for its placeholders, sheet, palette, colours, metrics and icons and
 * compares the answers with fixed values, mostly row by row from data tables. The object lives for
 * the whole run, so its ratio, template and placeholders carry over from test to test: a test sets
 * what it depends on, and the ratio goes back to 1 after each row. Sheet tests set the ratio first
 * and then call styleSheet(), whose effects they read back. The parsing test also applies the
 * style to a window full of widgets, then has to take the style back from the application.
 */
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Filled by collect() while sheetParses() has it installed; cleared there before each row, so that
// one ratio's messages are not counted against the other.
QStringList g_messages;

// Passes nothing on and ignores the type, so messages stay out of the test output while it is
// installed, and sheetParses() picks out the ones that matter by their text.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

// Every kind of widget the sheet has rules for, with their sub-controls in
// view, so that the whole sheet is parsed and used.
QWidget *gallery()
{
    // The caller owns the window. The widgets are made without a parent, and the layout hands them
    // to the window, so deleting the window deletes them all.
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("DialogMainWidget"));
    auto *layout = new QVBoxLayout(window);
    auto *label = new QLabel(QStringLiteral("Label"));
    // The object name tells this label from the plain one. It has to be added first, because
    // sheetParses() takes the labels by position: 0 is this one, 1 the plain one.
    label->setObjectName(QStringLiteral("DialogMessageLabel"));
    layout->addWidget(label);
    layout->addWidget(new QLabel(QStringLiteral("Plain label")));
    // Must stay ahead of the spin box, which has a line edit inside it; sheetParses() reads the
    // first one it finds.
    layout->addWidget(new QLineEdit(QStringLiteral("Edit")));
    auto *row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("Button")));
    auto *check = new QCheckBox(QStringLiteral("Check"));
    check->setChecked(true);
    row->addWidget(check);
    row->addWidget(new QRadioButton(QStringLiteral("Radio")));
    auto *tool = new QToolButton;
    // The button does not take ownership of its menu, so the menu is made a child of the button.
    tool->setMenu(new QMenu(tool));
    row->addWidget(tool);
    // Only now do the widgets in the row get the window as their parent, since the row had none
    // while they were added to it.
    layout->addLayout(row);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    layout->addWidget(combo);
    layout->addWidget(new QSpinBox);
    layout->addWidget(new QSlider(Qt::Horizontal));
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Tab"));
    layout->addWidget(tabs);
    auto *tree = new QTreeWidget;
    auto *item = new QTreeWidgetItem(tree, {QStringLiteral("Parent")});
    // With a child below it, the parent item gets a branch indicator to draw.
    new QTreeWidgetItem(item, {QStringLiteral("Child")});
    layout->addWidget(tree);
    auto *table = new QTableWidget(3, 2);
    layout->addWidget(table);
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    layout->addWidget(list);
    auto *progress = new QProgressBar;
    // 40 of the default range 0 to 100, so both the filled and the empty part of the bar are
    // drawn.
    progress->setValue(40);
    layout->addWidget(progress);
    layout->addWidget(new QScrollBar(Qt::Horizontal));
    return window;
}

} // namespace

// The controller's style: the sheet it reads and fills, its palette,
// metrics and hints, and the numbered icons in its colours.
class tst_QZentrova5Style : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

    // The application deletes the style it holds; these tests keep theirs.
    void releaseFromApplication()
    {
        // The order counts. QApplication::setStyle() deletes the style it replaces if that style
        // is the application's child, so m_style must lose its parent first; otherwise later tests
        // and cleanupTestCase() would use a deleted object.
        qApp->setStyleSheet(QString());
        m_style->setParent(nullptr);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }
    // Runs after every data row, even one that failed, so tests that never set a ratio, such as
    // iconLooks(), can count on 1.
    void cleanup() { m_style->setRatio(1.0f); }

    void placeholders_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("colour") << 1.0f << "%MAIN_BACK%" << "#2c2825";
        // 0x50 is 80, the same red, green and blue that placeholders() expects from color(58),
        // whose alpha of 100 does not show up here.
        QTest::newRow("colour without its alpha") << 1.0f << "%LIST_HOVER%" << "#505050";
        QTest::newRow("last colour") << 1.0f << "%CONTROL_HOVER_LIGHT%" << "#5f5852";
        QTest::newRow("size 7") << 1.0f << "%SIZE7%" << "7px";
        QTest::newRow("size 12 at 1.5") << 1.5f << "%SIZE12%" << "18px";
        // 1 x 1.5 = 1.5 is rounded up to 2; the rows for 2, 12 and 50 come out whole at 3, 18 and
        // 75.
        QTest::newRow("size 1 at 1.5") << 1.5f << "%SIZE1%" << "2px";
        QTest::newRow("size 2 at 1.5") << 1.5f << "%SIZE2%" << "3px";
        QTest::newRow("size 50 at 1.5") << 1.5f << "%SIZE50%" << "75px";
        // A null value says that the key must be missing altogether. 0 and 51 lie just outside the
        // sizes 1 to 50 whose ends are tested above.
        QTest::newRow("no size 0") << 1.0f << "%SIZE0%" << QString();
        QTest::newRow("no size 51") << 1.0f << "%SIZE51%" << QString();
        QTest::newRow("no border") << 1.0f << "%BORDER%" << QString();
        QTest::newRow("colour 28 has none") << 1.0f << "%CTRL_BACK_ON%" << QString();
    }
    void placeholders()
    {
        QFETCH(float, ratio);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Entries left by an earlier row, perhaps at another ratio, would otherwise answer for
        // this one.
        m_style->clearPlaceholders();
        m_style->setRatio(ratio);
        // Called for the placeholders it leaves in the style; the result is not needed.
        m_style->styleSheet();
        QCOMPARE(m_style->placeholders().value(key), value);
        // value() gives a null string for a missing key as well, so contains() is asked separately
        // to prove that the key is absent or present.
        QCOMPARE(m_style->placeholders().contains(key), !value.isNull());
        // Painting code keeps the alpha the sheet leaves out.
        QCOMPARE(m_style->color(58), QColor(80, 80, 80, 100));
    }

    void sheetIsReadFromTheResource()
    {
        // Earlier tests may have loaded the sheet already. Emptying the template first proves that
        // the text checked below was read by this call.
        m_style->setStyleSheetTemplate(QString());
        m_style->styleSheet();
        const QString sheet = m_style->styleSheetTemplate();
        QVERIFY(sheet.contains(QStringLiteral("QDialogBorderless")));
        QVERIFY(sheet.contains(QStringLiteral("%SIZE0%")));
        QVERIFY(sheet.contains(QStringLiteral("%BORDER%")));
        // A key without a value only loses its percent signs: %SIZE0% becomes SIZE0 and %BORDER%
        // becomes BORDER. That is why no percent sign may be left even though these two keys have
        // no entry.
        const QString expanded = m_style->expandedStyleSheet();
        QVERIFY(!expanded.contains(QLatin1Char('%')));
        QVERIFY(expanded.contains(QStringLiteral("SIZE0")));
        QVERIFY(expanded.contains(QStringLiteral("border: BORDER;")));
        // The application carries the style's palette by now; this is the inactive text colour
        // that palette_data() lists too.
        QCOMPARE(QApplication::palette().color(QPalette::Inactive, QPalette::Text), QColor(0x46, 0x40, 0x3B));
    }

    void missingSheetChangesNothing()
    {
        const QPalette before = QApplication::palette();
        QPalette marked = before;
        // A colour the style's own palette does not use for the window, so a palette set in spite
        // of the failed read would show. The template text "kept" serves the same purpose.
        marked.setColor(QPalette::Window, QColor(1, 2, 3));
        QApplication::setPalette(marked);
        m_style->setStyleSheetTemplate(QStringLiteral("kept"));
        // Unregisters the compiled-in resource, so that the sheet cannot be opened.
        Q_CLEANUP_RESOURCE(stylesheet);
        // Has to be announced before the call. The test also fails if the message never comes, so
        // this checks the error report as well as hiding it.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Error! Resource path wrong! File path .*PXR5.css")));
        m_style->styleSheet();
        // Registered again before the first check, because a failing QCOMPARE leaves the function
        // at once and later tests would find no sheet.
        Q_INIT_RESOURCE(stylesheet);
        QCOMPARE(m_style->styleSheetTemplate(), QStringLiteral("kept"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
        QApplication::setPalette(before);
    }

    void sheetParses_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("labelPixels");
        QTest::newRow("1") << 1.0f << 12 << 14;
        // 12 x 1.5 = 18 and 14 x 1.5 = 21.
        QTest::newRow("1.5") << 1.5f << 18 << 21;
    }
    void sheetParses()
    {
        QFETCH(float, ratio);
        QFETCH(int, fontPixels);
        QFETCH(int, labelPixels);
        m_style->setRatio(ratio);
        m_style->styleSheet();
        // The scoped pointer deletes the window even when a check below returns early.
        QScopedPointer<QWidget> window(gallery());
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QVERIFY(m_style->applyTo(window.data()));
        // Rules are looked up when widgets are polished and painted, so the window is shown and
        // grabbed while messages are still being collected.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        window->grab();
        qInstallMessageHandler(previous);
        // Other messages that arrive meanwhile, from the platform for instance, do not count as
        // failures.
        const QStringList failures = g_messages.filter(QStringLiteral("Could not parse"));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

        // The sheet's sizes follow the ratio: widgets 12, labels 14, the
        // message label 14 in the semibold face.
        const auto edits = window->findChildren<QLineEdit *>();
        QCOMPARE(edits.first()->font().pixelSize(), fontPixels);
        const auto labels = window->findChildren<QLabel *>();
        QCOMPARE(labels.at(1)->font().pixelSize(), labelPixels);
        QCOMPARE(labels.at(0)->font().family(), QStringLiteral("Open Sans Semibold"));
        QCOMPARE(edits.first()->font().family(), QStringLiteral("Open Sans"));
        // Destroyed while the style is still installed, so that changing the application's style
        // below finds no gallery widgets to polish again.
        window.reset();
        releaseFromApplication();
    }

    void palette_data()
    {
        // Groups and roles travel as int and are cast back in palette().
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        // The same role in three groups: active and disabled agree while inactive differs, so a
        // colour set for the wrong group is noticed.
        QTest::newRow("text active") << int(QPalette::Active) << int(QPalette::Text) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("text disabled") << int(QPalette::Disabled) << int(QPalette::Text) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("text inactive") << int(QPalette::Inactive) << int(QPalette::Text) << QColor(0x46, 0x40, 0x3B);
        QTest::newRow("window") << int(QPalette::Active) << int(QPalette::Window) << QColor(0x2C, 0x28, 0x25);
        QTest::newRow("base disabled") << int(QPalette::Disabled) << int(QPalette::Base) << QColor(0x26, 0x22, 0x20);
        QTest::newRow("highlighted text") << int(QPalette::Active) << int(QPalette::HighlightedText)
                                          << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("window text inactive") << int(QPalette::Inactive) << int(QPalette::WindowText)
                                              << QColor(0x5F, 0x58, 0x52);
        // QColor compares alpha too, so this expects full transparency and not opaque black.
        QTest::newRow("light disabled kept") << int(QPalette::Disabled) << int(QPalette::Light) << QColor(0, 0, 0, 0);
        QTest::newRow("tooltip") << int(QPalette::Active) << int(QPalette::ToolTipText) << QColor(0xAD, 0xA4, 0x9E);
    }
    void palette()
    {
        QFETCH(int, group);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        QCOMPARE(m_style->standardPalette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
    }

    void colours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        // The last index in the table; 77 and -1 lie just beyond its two ends.
        QTest::newRow("76") << 76 << QColor(0x46, 0x40, 0x3B);
        // Outside the table: the palette's disabled text colour.
        QTest::newRow("77") << 77 << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("-1") << -1 << QColor(0xFF, 0xFF, 0xFF);
    }
    void colours()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QCOMPARE(m_style->color(index), colour);
    }

    void metricsAndHints_data()
    {
        // Tells which question "which" belongs to: pixelMetric() when true, styleHint() when
        // false. Both enums are passed as int, so the number alone would not say.
        QTest::addColumn<bool>("metric");
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("answer");
        QTest::newRow("no horizontal shift") << true << int(QStyle::PM_ButtonShiftHorizontal) << 0;
        QTest::newRow("no vertical shift") << true << int(QStyle::PM_ButtonShiftVertical) << 0;
        QTest::newRow("no mnemonic underline") << false << int(QStyle::SH_UnderlineShortcut) << 0;
        QTest::newRow("tooltip after 300 ms") << false << int(QStyle::SH_ToolTip_WakeUpDelay) << 300;
        QTest::newRow("base hint kept") << false << int(QStyle::SH_DialogButtonLayout)
                                        << int(QDialogButtonBox::MacLayout);
    }
    void metricsAndHints()
    {
        QFETCH(bool, metric);
        QFETCH(int, which);
        QFETCH(int, answer);
        const int value = metric ? m_style->pixelMetric(QStyle::PixelMetric(which))
                                 : m_style->styleHint(QStyle::StyleHint(which));
        QCOMPARE(value, answer);
    }

    void titleBarPixmaps_data()
    {
        QTest::addColumn<int>("pixmap");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<int>("side");
        QTest::newRow("minimise") << int(QStyle::SP_TitleBarMinButton) << 1.0f << 15;
        QTest::newRow("maximise") << int(QStyle::SP_TitleBarMaxButton) << 1.0f << 15;
        // 15 x 1.5 = 22.5, rounded up to 23.
        QTest::newRow("close at 1.5") << int(QStyle::SP_TitleBarCloseButton) << 1.5f << 23;
        QTest::newRow("restore") << int(QStyle::SP_TitleBarNormalButton) << 1.0f << 15;
    }
    void titleBarPixmaps()
    {
        QFETCH(int, pixmap);
        QFETCH(float, ratio);
        QFETCH(int, side);
        m_style->setRatio(ratio);
        const QImage image = m_style->standardPixmap(QStyle::StandardPixmap(pixmap)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        int solid = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Smoothed edges are partly transparent and their stored colour can be slightly
                // off through rounding, so only fully opaque pixels are compared.
                if (c.alpha() == 255) {
                    QCOMPARE(c.rgb(), QColor(0xAD, 0xA4, 0x9E).rgb());
                    ++solid;
                }
            }
        }
        // Without this a fully transparent pixmap would pass, since the loop would have compared
        // nothing.
        QVERIFY(solid > 0);
    }

    void iconLooks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("normal") << int(QIcon::Normal) << int(QIcon::Off) << QColor(0xAD, 0xA4, 0x9E);
        QTest::newRow("disabled") << int(QIcon::Disabled) << int(QIcon::Off) << QColor(0x5F, 0x58, 0x52);
        QTest::newRow("selected") << int(QIcon::Selected) << int(QIcon::Off) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("checked") << int(QIcon::Normal) << int(QIcon::On) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("active looks normal") << int(QIcon::Active) << int(QIcon::Off) << QColor(0xAD, 0xA4, 0x9E);
    }
    void iconLooks()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(QColor, colour);
        // Play: a triangle whose middle is at (10, 12) of its 24 x 24 grid.
        const QIcon icon = m_style->icon(31, QSize(24, 24));
        // Asked for at the size of the grid, so pixel and grid coordinates are the same.
        const QImage image = icon.pixmap(QSize(24, 24), QIcon::Mode(mode), QIcon::State(state)).toImage();
        QCOMPARE(image.pixelColor(10, 12), colour);
        // The corner lies outside the triangle, so it must stay clear; a filled square would fail
        // here.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    }

    void toggleIcon_data()
    {
        QTest::addColumn<bool>("onInNormalColour");
        QTest::addColumn<QColor>("checked");
        QTest::newRow("checked in its own colour") << false << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("checked in the normal colour") << true << QColor(0xAD, 0xA4, 0x9E);
    }
    void toggleIcon()
    {
        QFETCH(bool, onInNormalColour);
        QFETCH(QColor, checked);
        // Play when off, Pause when on; asked for at 40 x 40.
        const QIcon icon = m_style->twoStateIcon(31, 32, onInNormalColour, QSize(40, 40));
        // The checked drawing keeps its own 16 x 16.
        QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>{QSize(16, 16)});
        // Active and checked has a drawing of its own, at the size that was asked for.
        QCOMPARE(icon.availableSizes(QIcon::Active, QIcon::On), QList<QSize>{QSize(40, 40)});
        const QImage on = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
        // Pause: the left bar spans x 6..10 of 24, so 4..6.7 of 16.
        QCOMPARE(on.pixelColor(5, 8), checked);
        // 8 of 16 is 12 of 24, the gap between the two bars.
        QCOMPARE(on.pixelColor(8, 8).alpha(), 0);
        const QImage active = icon.pixmap(QSize(40, 40), QIcon::Active, QIcon::On).toImage();
        // 13 of 40 is 7.8 of 24, inside the left bar. This look is white in both rows:
        // onInNormalColour does not reach it.
        QCOMPARE(active.pixelColor(13, 20), QColor(0xFF, 0xFF, 0xFF));
        const QImage off = icon.pixmap(QSize(40, 40), QIcon::Normal, QIcon::Off).toImage();
        // 17 of 40 is 10.2 of 24, inside the Play triangle but just past Pause's left bar, so the
        // wrong drawing would show here.
        QCOMPARE(off.pixelColor(17, 20), QColor(0xAD, 0xA4, 0x9E));
        const QImage disabled = icon.pixmap(QSize(40, 40), QIcon::Disabled, QIcon::Off).toImage();
        QCOMPARE(disabled.pixelColor(17, 20), QColor(0x5F, 0x58, 0x52));
    }

    void colorIcon()
    {
        // One drawing in two colours: the first is for off, the second for on.
        const QIcon icon = m_style->colorIcon(156, QColor(0xEF, 0x53, 0x2E), QColor(0x2D, 0x8C, 0xEB), QSize(24, 24));
        QCOMPARE(icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).toImage().pixelColor(12, 12),
                 QColor(0xEF, 0x53, 0x2E));
        QCOMPARE(icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::On).toImage().pixelColor(12, 12),
                 QColor(0x2D, 0x8C, 0xEB));
        // Takes a resource path and a colour directly, without an icon number.
        QCOMPARE(m_style->svgPixmap(QStringLiteral(":/Icons/Stop"), Qt::red, QSize(24, 24), 1.0f)
                     .toImage()
                     .pixelColor(12, 12),
                 QColor(Qt::red));
    }

    void iconSize_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1") << 1.0f << QSize(16, 16);
        QTest::newRow("2") << 2.0f << QSize(32, 32);
        QTest::newRow("1.5") << 1.5f << QSize(24, 24);
    }
    void iconSize()
    {
        QFETCH(float, ratio);
        QFETCH(QSize, size);
        m_style->setRatio(ratio);
        QCOMPARE(m_style->iconSize(31), size);
        QCOMPARE(m_style->iconSize(178), size);
        // With no size given the pixmap takes the style's own icon size: 32 x 32 at ratio 2,
        // although the ratio passed here stays 1.
        QCOMPARE(m_style->iconPixmap(66, Qt::white, QSize(), 1.0f).size(), size);
    }
};

ZEN_TEST_MAIN(tst_QZentrova5Style)
#include "tst_QZentrova5Style.moc"
