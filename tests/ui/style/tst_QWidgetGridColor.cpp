/*
 * Drives a QWidgetGridColor the way a user and its owner would: it fills the grid, resizes it,
 * clicks its buttons and menus, and then compares the colours, the cell of each swatch and the
 * signals sent. GridWindow holds the grid in a shown window and reads cells and menu entries from
 * it. Menus and dialogs block the click that opens them, so what is to be done inside them is set
 * up beforehand with WhenOpen. Before every test and data row init() points the application at a
 * fresh palette folder, and the entry function creates a temporary home before the application
 * object exists.
 */
#include "PaletteTestFiles.h"
#include "PopupTestHelpers.h"
#include "QButtonColor.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QWidgetGridColor.h"
#include "QWidgetRename.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// n colours that differ from each other and from every built-in one.
QList<QVexColor> gridColours(int n, int hueOffset = 0)
{
    // Hues go up in steps of 23 degrees. 23 and 360 share no factor, so a hue comes round again
    // only after 360 colours. An offset of 7 gives hues 7, 30, 53 and so on, which for lists as
    // short as those used here never meet the hues of offset 0.
    QList<QVexColor> list;
    for (int i = 0; i < n; ++i)
        list << QVexColor::fromQColor(QColor::fromHsv((hueOffset + i * 23) % 360, 200, 180));
    return list;
}

// Colours read back from a palette file equal what was saved to the six
// digits of the text form.
QStringList texts(const QList<QVexColor> &colours)
{
    QStringList list;
    for (const QVexColor &colour : colours)
        list << colour.toString();
    return list;
}

// A grid, editable unless asked otherwise, in a shown window and as wide as
// asked.
struct GridWindow
{
    // Declared before the grid because the grid is created as its child. The window also deletes
    // the grid, so the pointer below needs no delete.
    QWidget window;
    QWidgetGridColor *grid;

    // The default width of 100 gives five columns: (100 + 2) / 20. Tests that expect a cell such
    // as "0,2" for the add button depend on it.
    explicit GridWindow(int width = 100, int editable = 1)
        : grid(new QWidgetGridColor(editable, &window))
    {
        window.resize(400, 300);
        grid->setGeometry(0, 0, width, 200);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QGridLayout *layout() const
    {
        // findChild() searches below the grid and not the grid itself, so the name finds an inner
        // widget that carries the layout. The cast is unchecked: that layout has to be a
        // QGridLayout.
        return static_cast<QGridLayout *>(grid->findChild<QWidget *>(QStringLiteral("QWidgetGridColor"))->layout());
    }
    // Looked up by type alone, so this holds only as long as the add button is the first
    // QPXR5AdvancedPushButton inside the grid.
    QAbstractButton *addButton() const { return grid->findChild<QPXR5AdvancedPushButton *>(); }
    QToolButton *menuButton() const { return grid->findChild<QToolButton *>(QStringLiteral("WindowsMenuButton")); }

    // "row,column" of a widget in the grid, "-" when it is in none.
    QString cell(QWidget *widget) const
    {
        const int index = layout()->indexOf(widget);
        if (index < 0)
            return QStringLiteral("-");
        int row, column, rowSpan, columnSpan;
        layout()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return QStringLiteral("%1,%2").arg(row).arg(column);
    }
    QStringList swatchCells() const
    {
        // Follows the order of buttons(), so the entry at position i is the cell of swatch i.
        QStringList cells;
        for (QButtonColor *button : grid->buttons())
            cells << cell(button);
        return cells;
    }

    // The entries of a swatch's menu, after picking one; empty when no menu
    // opened.
    QStringList swatchMenu(int position, const QString &entry)
    {
        return contextMenu(grid->buttons().at(position), entry);
    }

    // The palette menu's entries, after picking one.
    QStringList paletteMenu(const QString &entry, QStringList *disabled = nullptr)
    {
        // Filled in by the callback while the click below is still being handled. The callback
        // must be in place before the click, and the list is complete only once mouseClick() has
        // returned.
        QStringList listed;
        WhenOpen open(WhenOpen::Popup, [&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            listed = visibleEntries(menu);
            // Read before the pick, which ends the menu. Names are appended, so a caller that uses
            // its list again has to clear it first.
            if (disabled) {
                for (QAction *action : menu->actions()) {
                    if (!action->isEnabled())
                        *disabled << action->text();
                }
            }
            pick(menu, entry);
        });
        QTest::mouseClick(menuButton(), Qt::LeftButton);
        return listed;
    }
};

} // namespace

// One object runs all the tests against the single application object. The home folder is handed
// to the constructor because it has to be chosen before the application is created, which is also
// why this class is started from an entry function of its own.
class tst_QWidgetGridColor : public QObject
{
    Q_OBJECT

public:
    explicit tst_QWidgetGridColor(const QString &home) : m_home(home) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void layoutFollowsWidth_data();
    void layoutFollowsWidth();
    void addedColourTakesTheNextCell();
    void fullGridRefusesAdditions();
    void positionAfterDelete_data();
    void positionAfterDelete();
    void swatchMenuEntries_data();
    void swatchMenuEntries();
    void setColorAt_data();
    void setColorAt();
    void notEditable();
    void paletteMenuApplies_data();
    void paletteMenuApplies();
    void manageNeedsAUserPalette();
    void savePalette_data();
    void savePalette();

private:
    QVexApplication *app() const { return QVexApplication::instance(); }

    QString m_home;
    // Raised by init() before it is used, so the first folder is case1 and no two rows share one.
    int m_caseCount = 0;
    QTemporaryDir m_settings;
    std::unique_ptr<QZentrova5Style> m_style;
};

void tst_QWidgetGridColor::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // Set before the style and the palettes are created, so that settings used from here on belong
    // to the temporary file and not to the user's own.
    QGlobalIni::setFilePath(m_settings.filePath(QStringLiteral("_global.ini")));
    m_style = std::make_unique<QZentrova5Style>();
    app()->resetDefaultPalettes();
    // Nobody is there to answer; a question keeps the file.
    app()->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                               QMessageBox::StandardButtons) { return int(QMessageBox::No); });
}

void tst_QWidgetGridColor::cleanupTestCase()
{
    m_style.reset();
    // The path lies in m_settings, which removes its folder when it is destroyed, so it is taken
    // back before that.
    QGlobalIni::setFilePath(QString());
}

// Runs before every test and every data row. Loading after the change of folder makes the
// application's list match the new, empty folder; otherwise a palette saved by an earlier row,
// such as "Long", would still be listed and upset the expected menus and counts.
void tst_QWidgetGridColor::init()
{
    const QString base = QStringLiteral("%1/case%2/").arg(m_home).arg(++m_caseCount);
    QVERIFY(QDir().mkpath(base));
    app()->setPaletteBaseFolder(base);
    app()->loadColorPalettes();
}

void tst_QWidgetGridColor::layoutFollowsWidth_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("addCell");

    // A swatch of 18 and a spacing of 2: (width + 2) / 20 columns.
    QTest::newRow("five columns") << QList<int>{100} << 5 << QStringList{"0,0", "0,1", "0,2", "0,3", "0,4"}
                                  << "1,0";
    // Three swatches need 3 * 18 + 2 * 2 = 58 pixels. At 58 the formula gives 60 / 20 = 3; at 57
    // it gives 59 / 20, which the whole-number division cuts to 2.
    QTest::newRow("exactly three") << QList<int>{58} << 3 << QStringList{"0,0", "0,1", "0,2", "1,0", "1,1"}
                                   << "1,2";
    QTest::newRow("just under three") << QList<int>{57} << 2 << QStringList{"0,0", "0,1", "1,0", "1,1", "2,0"}
                                      << "2,1";
    QTest::newRow("one") << QList<int>{19} << 1 << QStringList{"0,0", "1,0", "2,0", "3,0", "4,0"} << "5,0";
    // At 17 the formula gives 19 / 20 = 0 columns. columnCount() reports that 0, but the swatches
    // stay in the cells they got at 58, since there is no column to put them in.
    QTest::newRow("narrower than a swatch keeps the layout")
        << QList<int>{58, 17} << 0 << QStringList{"0,0", "0,1", "0,2", "1,0", "1,1"} << "1,2";
}

void tst_QWidgetGridColor::layoutFollowsWidth()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QFETCH(QString, addCell);

    // No row resizes to 200, so the first resize is a real change. Resizing a widget to the size
    // it already has sends no resize event, and nothing would be laid out.
    GridWindow w(200);
    w.grid->setColors(gridColours(5), 5);
    // Not laid out until the next resize.
    QCOMPARE(w.swatchCells(), (QStringList{"-", "-", "-", "-", "-"}));
    for (int width : widths)
        w.grid->resize(width, 200);
    QCOMPARE(w.grid->columnCount(), columns);
    QCOMPARE(w.swatchCells(), cells);
    // The add button takes the cell after the last swatch: behind five swatches in five columns
    // that is 5 / 5 = 1 and 5 % 5 = 0.
    QCOMPARE(w.cell(w.addButton()), addCell);
}

void tst_QWidgetGridColor::addedColourTakesTheNextCell()
{
    GridWindow w(58);
    const QList<QVexColor> colours = gridColours(4);
    w.grid->setColors(colours.mid(0, 3), 5);
    // No resize follows setColors() here, so the layout is asked for directly.
    w.grid->updateGridLayout();
    QSignalSpy changed(w.grid, &QWidgetGridColor::colorsChanged);
    // At three columns the first three colours fill row 0 and the add button stands at "1,0". The
    // new swatch takes that cell and the button moves on to "1,1", without another call to
    // updateGridLayout().
    w.grid->addColor(colours.at(3));
    QCOMPARE(w.grid->colors(), colours);
    QCOMPARE(w.swatchCells(), (QStringList{"0,0", "0,1", "0,2", "1,0"}));
    QCOMPARE(w.cell(w.addButton()), QStringLiteral("1,1"));
    QCOMPARE(w.grid->buttons().last()->color(), colours.at(3));
    // Its owner added it: nothing to report back.
    QCOMPARE(changed.count(), 0);
}

void tst_QWidgetGridColor::fullGridRefusesAdditions()
{
    GridWindow w;
    const QList<QVexColor> colours = gridColours(11);
    w.grid->setColors(colours, 5);
    w.grid->updateGridLayout();
    // The grid holds ten colours at most: the eleventh is dropped without an error, and the add
    // button is hidden because nothing more fits.
    QCOMPARE(w.grid->colors(), colours.mid(0, 10));
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents.
    QVERIFY(w.addButton()->isHidden());

    w.grid->addColor(colours.at(10));
    QCOMPARE(w.grid->colors(), colours.mid(0, 10));
    QCOMPARE(w.grid->buttons().size(), 10);
    QVERIFY(w.addButton()->isHidden());

    QSignalSpy removed(w.grid, &QWidgetGridColor::removeCustomColorClicked);
    // Deleting makes room, so nine swatches are left and the add button comes back. The signal
    // carries the position the colour had.
    w.swatchMenu(4, QStringLiteral("Delete"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 4);
    QVERIFY(!w.addButton()->isHidden());
    QCOMPARE(w.grid->buttons().size(), 9);

    QSignalSpy addClicked(w.grid, &QWidgetGridColor::addCustomColorClicked);
    // The click only reports the wish; the owner then adds the colour. Had the click filled the
    // tenth place by itself, the next addColor() would be refused and the last colour would not be
    // the expected one.
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QCOMPARE(addClicked.count(), 1);
    w.grid->addColor(colours.at(10));
    QCOMPARE(w.grid->colors().last(), colours.at(10));
    QVERIFY(w.addButton()->isHidden());
}

void tst_QWidgetGridColor::positionAfterDelete_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double-click") << true;
    QTest::newRow("Advanced Color...") << false;
}

// Positions must close up after a delete. With the middle one of three swatches gone, the third is
// at position 1, and both ways of editing it have to report 1 and not the 2 it started with.
void tst_QWidgetGridColor::positionAfterDelete()
{
    QFETCH(bool, doubleClick);

    GridWindow w;
    const QList<QVexColor> colours = gridColours(3);
    w.grid->setColors(colours, 5);
    w.grid->updateGridLayout();
    QSignalSpy removed(w.grid, &QWidgetGridColor::removeCustomColorClicked);
    QSignalSpy reported(w.grid, &QWidgetGridColor::gridButtonColorDoubleClicked);
    // A QPointer turns null when its object is deleted, which is how the test sees that the swatch
    // is gone and not merely hidden. The third swatch outlives the delete, so a plain pointer is
    // enough for it.
    QPointer<QButtonColor> second = w.grid->buttons().at(1);
    QButtonColor *third = w.grid->buttons().at(2);

    w.swatchMenu(1, QStringLiteral("Delete"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 1);
    QCOMPARE(w.grid->colors(), (QList<QVexColor>{colours.at(0), colours.at(2)}));
    QVERIFY(second.isNull());
    QCOMPARE(w.swatchCells(), (QStringList{"0,0", "0,1"}));
    QCOMPARE(w.cell(w.addButton()), QStringLiteral("0,2"));

    if (doubleClick)
        QTest::mouseDClick(third, Qt::LeftButton);
    else
        w.swatchMenu(1, QStringLiteral("Advanced Color..."));
    QCOMPARE(reported.count(), 1);
    // The menu entry sends the same signal as the double-click, with the position first and the
    // colour second.
    QCOMPARE(reported.at(0).at(0).toInt(), 1);
    QCOMPARE(reported.at(0).at(1).value<QVexColor>(), colours.at(2));
}

void tst_QWidgetGridColor::swatchMenuEntries_data()
{
    QTest::addColumn<bool>("deleteEntry");
    QTest::addColumn<bool>("advancedEntry");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("both") << true << true << QStringList{"Delete", "Advanced Color..."};
    QTest::newRow("Delete only") << true << false << QStringList{"Delete"};
    QTest::newRow("Advanced only") << false << true << QStringList{"Advanced Color..."};
    // With both entries switched off no menu opens at all, which swatchMenu() returns as an empty
    // list.
    QTest::newRow("none: no menu") << false << false << QStringList{};
}

void tst_QWidgetGridColor::swatchMenuEntries()
{
    QFETCH(bool, deleteEntry);
    QFETCH(bool, advancedEntry);
    QFETCH(QStringList, entries);

    GridWindow w;
    w.grid->setColors(gridColours(3), 5);
    w.grid->updateGridLayout();
    w.grid->setDeleteEntryVisible(deleteEntry);
    w.grid->setAdvancedEntryVisible(advancedEntry);
    QSignalSpy removed(w.grid, &QWidgetGridColor::removeCustomColorClicked);
    QSignalSpy reported(w.grid, &QWidgetGridColor::gridButtonColorDoubleClicked);
    QSignalSpy toggled(w.grid, &QWidgetGridColor::gridButtonColorToggled);

    // Picking nothing: the menu alone changes nothing.
    QCOMPARE(w.swatchMenu(1, QString()), entries);
    QCOMPARE(w.grid->colors(), gridColours(3));
    QCOMPARE(w.grid->buttons().size(), 3);
    // No count can be negative, so a sum of 0 means that none of the three signals was sent.
    QCOMPARE(removed.count() + reported.count() + toggled.count(), 0);
}

// Valid positions are 0 to the count less one. For three colours, -1 and 3 lie just outside and
// must leave the grid unchanged.
void tst_QWidgetGridColor::setColorAt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 2 << true;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("the count") << 3 << false;
}

void tst_QWidgetGridColor::setColorAt()
{
    QFETCH(int, index);
    QFETCH(bool, replaced);

    GridWindow w;
    const QList<QVexColor> colours = gridColours(3);
    w.grid->setColors(colours, 5);
    const QVexColor amber = QVexColor::fromQColor(QColor(255, 190, 0));
    w.grid->setColorAt(index, amber);

    QList<QVexColor> expected = colours;
    if (replaced)
        expected[index] = amber;
    QCOMPARE(w.grid->colors(), expected);
    // The swatches are read as well as the list, so that a change which reached only one of the
    // two would be noticed.
    QList<QVexColor> shown;
    for (QButtonColor *button : w.grid->buttons())
        shown << button->color();
    QCOMPARE(shown, expected);
}

void tst_QWidgetGridColor::notEditable()
{
    // The 0 makes the grid not editable from the start, which hides both the add button and the
    // palette menu button.
    GridWindow w(100, 0);
    w.grid->setColors(gridColours(3), 1);
    w.grid->updateGridLayout();
    QVERIFY(w.addButton()->isHidden());
    QVERIFY(w.menuButton()->isHidden());
    // Editable later: the add button, not the palette menu.
    w.grid->setEditable(true);
    QVERIFY(!w.addButton()->isHidden());
    QVERIFY(w.menuButton()->isHidden());
}

void tst_QWidgetGridColor::paletteMenuApplies_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QList<QVexColor>>("colours");

    // Must be the same call as the one in the test that saves "Long", since the row expects the
    // first ten of exactly those twelve colours.
    const QList<QVexColor> longPalette = gridColours(12, 7);
    QList<QVexColor> blackAndWhite;
    for (int grey : {0, 127, 255})
        blackAndWhite << QVexColor::fromQColor(QColor(grey, grey, grey));
    QTest::newRow("longer than the maximum") << "Long" << longPalette.mid(0, 10);
    QTest::newRow("built-in") << "Black And White" << blackAndWhite;
    QTest::newRow("New") << "New" << QList<QVexColor>();
}

void tst_QWidgetGridColor::paletteMenuApplies()
{
    QFETCH(QString, entry);
    QFETCH(QList<QVexColor>, colours);

    // Saving alone writes the palette; the application lists it only after loading again, and the
    // menu is built from that list.
    QVERIFY(app()->savePalette(gridColours(12, 7), QStringLiteral("Long")));
    app()->loadColorPalettes();
    GridWindow w;
    w.grid->setColors(gridColours(3), 1);
    w.grid->updateGridLayout();
    QSignalSpy changed(w.grid, &QWidgetGridColor::colorsChanged);

    const QStringList listed = w.paletteMenu(entry);
    // The order counts: the four built-in palettes, then the user's own, then the commands.
    QCOMPARE(listed, (QStringList{"Black And White", "Basic", "Pastel", "Temperature", "Long", "New", "Save...",
                                  "Manage..."}));
    // One signal for the whole palette, not one for each colour. addColor(), in contrast, sends
    // none.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(texts(w.grid->colors()), texts(colours));
    QList<QVexColor> shown;
    for (QButtonColor *button : w.grid->buttons())
        shown << button->color();
    QCOMPARE(texts(shown), texts(colours));
    // Laid out again, five columns wide.
    QCOMPARE(w.cell(w.addButton()), QStringLiteral("%1,%2").arg(colours.size() / 5).arg(colours.size() % 5));
    QCOMPARE(w.addButton()->isHidden(), colours.size() == 10);
}

// "Manage..." is disabled while only built-in palettes exist and becomes available once a palette
// of the user's own has been saved and loaded.
void tst_QWidgetGridColor::manageNeedsAUserPalette()
{
    GridWindow w;
    QStringList disabled;
    w.paletteMenu(QString(), &disabled);
    QCOMPARE(disabled, QStringList{"Manage..."});

    QVERIFY(app()->savePalette(gridColours(2), QStringLiteral("Mine")));
    app()->loadColorPalettes();
    disabled.clear();
    QVERIFY(w.paletteMenu(QString(), &disabled).contains(QStringLiteral("Mine")));
    QCOMPARE(disabled, QStringList());
}

// An empty name that is confirmed and a name that is cancelled have the same outcome: no file and
// no new palette.
void tst_QWidgetGridColor::savePalette_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a name") << "Stage" << true << true;
    QTest::newRow("an empty name") << "" << true << false;
    QTest::newRow("a name, then Cancel") << "Stage" << false << false;
}

void tst_QWidgetGridColor::savePalette()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, saved);

    GridWindow w;
    const QList<QVexColor> colours = gridColours(4);
    w.grid->setColors(colours, 5);
    // Taken before the dialog opens, so that a row which must not save can show that the files
    // under the home folder are unchanged.
    const QMap<QString, QByteArray> before = snapshot(m_home);

    // The callback only records what it sees. A failing QVERIFY returns from the function it
    // stands in, which there would be the lambda and not the test, so the checks follow after the
    // dialog has closed.
    QString title;
    bool focused = false;
    // Set up before the menu entry is picked, because that call does not return until the dialog
    // is closed. This callback is what closes it, with Return or with Cancel.
    WhenOpen dialog(WhenOpen::Modal, [&](QWidget *window) {
        auto *box = qobject_cast<QVexDialog *>(window);
        title = window->windowTitle();
        QLineEdit *edit = window->findChild<QWidgetRename *>(QStringLiteral("DialogMainWidget"))->lineEdit();
        focused = window->focusWidget() == edit;
        QTest::keyClicks(edit, typed);
        if (ok)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    w.paletteMenu(QStringLiteral("Save..."));
    // If no dialog had opened, the title and the focus flag would still hold their starting
    // values, so this is checked first.
    QVERIFY(dialog.opened);
    QCOMPARE(title, QStringLiteral("SAVE PRESET"));
    QVERIFY(focused);

    if (!saved) {
        QCOMPARE(snapshot(m_home), before);
        // Four is the number of built-in palettes, so none has been added.
        QCOMPARE(app()->palettes().size(), 4);
        return;
    }
    const QString file = app()->paletteFolder() + QStringLiteral("Stage.xml");
    QVERIFY(QFileInfo::exists(file));
    // Reloaded: the new palette is in the list with the grid's colours.
    QCOMPARE(app()->palettes().size(), 5);
    QCOMPARE(app()->palettes().last().name, QStringLiteral("Stage"));
    QCOMPARE(texts(app()->palettes().last().colors), texts(colours));
}

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared before the application and the test object, so the folder is removed only after
    // both are gone.
    QTemporaryDir home;
    const QString path = useOwnHome(home);
    // Stops before the application is created, so a run without its own home never reaches the
    // palettes.
    if (path.isEmpty())
        return 1;

    QVexApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QCoreApplication::setApplicationName(QStringLiteral("ColorGridTest"));
    tst_QWidgetGridColor test(path + QStringLiteral("/docs"));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QWidgetGridColor.moc"
