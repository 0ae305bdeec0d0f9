/*
 * Drives the colour dialog through real clicks, key presses and menu picks, then compares what its
 * sliders show, what colorEdited reported and which custom colours the settings hold. ColorDialog
 * wraps a shown dialog with a signal spy, and describe() turns colours into text so that a failed
 * comparison can be read. The custom colours live in the settings file, which points to a
 * temporary directory for the whole run and loses its list before each test function or data row.
 * Cases that need stored colours therefore write them first and build the dialog afterwards.
 */
#include "PopupTestHelpers.h"
#include "QButtonColor.h"
#include "QDialogControlColor.h"
#include "QGlobalIni.h"
#include "QVexSliderWithText.h"
#include "QWidgetColorSlider.h"
#include "QWidgetControlColorSliders.h"
#include "QWidgetGridColor.h"
#include "QWidgetRGBColorSlider.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// rowsOn() reports in this order, and QList compares by position, so the lists expected in
// rowsFollowTheColour_data() must keep it too: White before Amber, for example.
const int kComponentRows[] = {QVexColor::White,  QVexColor::WarmWhite,   QVexColor::ColdWhite,
                              QVexColor::Amber,  QVexColor::UltraViolet, QVexColor::Intensity};

// The set components and their values: "red=1 green=0 blue=0 intensity=1".
QString describe(const QVexColor &colour)
{
    // Indexed by component number, so the order must match QVexColor's numbering; a component
    // added there needs a name here, or the loop reads past the table.
    static const char *const names[] = {"red",   "green", "blue",        "warm white", "cold white",
                                        "white", "amber", "ultraviolet", "intensity"};
    QStringList parts;
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        // A component that is set to 0 still appears, as in "green=0", while an unset one is left
        // out, so the text tells the two apart.
        if (colour.isComponentSet(i))
            parts << QStringLiteral("%1=%2").arg(QLatin1String(names[i])).arg(double(colour.component(i)));
    }
    return parts.join(QLatin1Char(' '));
}

QStringList storedCustomColors()
{
    return QGlobalIni().value(QStringLiteral("customColors")).toStringList();
}

// Call this before the dialog is built, as the custom grid is expected to show the list from the
// start.
void storeCustomColors(const QList<QVexColor> &colours)
{
    QStringList list;
    for (const QVexColor &colour : colours)
        list << colour.toString();
    QGlobalIni().setValue(QStringLiteral("customColors"), list);
}

// Up to 25 colours whose text forms read back exactly.
QList<QVexColor> customColours(int n)
{
    QList<QVexColor> list;
    // Red steps through quarters and green moves on after every five: i = 7 gives red 2/4 = 0.5
    // and green 1/4 = 0.25. Quarters are exact in a float. At i = 25 both are back at 0, so a
    // longer list would hold duplicates.
    for (int i = 0; i < n; ++i)
        list << QVexColor::fromRgbF(float(i % 5) / 4, float(i / 5 % 5) / 4, 0.5f, 1.0f);
    return list;
}

QVexColor whiteAndAmber()
{
    QVexColor colour;
    colour.setComponent(QVexColor::White, 0.5f);
    colour.setComponent(QVexColor::Amber, 0.75f);
    return colour;
}

// The dialog shown, not run: its buttons end it as they would a modal run.
struct ColorDialog
{
    // Declared before the spy, which takes its address: members are built in this order and
    // destroyed in reverse, so the spy never outlives the dialog.
    QDialogControlColor dialog;
    QSignalSpy edited;

    ColorDialog()
        : edited(&dialog, &QDialogControlColor::colorEdited)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // The grids lay their swatches out as they get their width.
        QCoreApplication::processEvents();
    }

    QWidgetControlColorSliders *sliders() const { return dialog.sliders(); }
    QString lastEdit() const
    {
        return edited.isEmpty() ? QStringLiteral("<none>") : describe(edited.last().at(0).value<QVexColor>());
    }
    // The component rows that are on, by component.
    QList<int> rowsOn() const
    {
        QList<int> on;
        for (int component : kComponentRows) {
            if (sliders()->componentRow(component)->isActive())
                on << component;
        }
        return on;
    }
    void click(QWidgetGridColor *grid, int position) const
    {
        QTest::mouseClick(grid->buttons().at(position), Qt::LeftButton);
    }
    // A negative component selects the RGB row, which covers three components and has no single
    // number of its own.
    void switchRow(int component) const
    {
        QAbstractButton *button = component < 0 ? sliders()->rgbRow()->switchButton()
                                                : sliders()->componentRow(component)->switchButton();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Selecting the old text first makes the keys replace it, and Return commits the entry. The
    // field takes percent: typing 40 sets the component to 0.4.
    void type(int component, const QString &text) const
    {
        QLineEdit *field = sliders()->componentRow(component)->slider()->textField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Picks an entry of a custom swatch's menu; the entries it listed.
    QStringList customMenu(int position, const QString &entry)
    {
        return contextMenu(dialog.customGrid()->buttons().at(position), entry);
    }
};

} // namespace

class tst_QDialogControlColor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    std::unique_ptr<QZentrova5Style> m_style;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        // Redirected before the style or a dialog exists, so that any settings they touch go to
        // the temporary file and not to the user's own.
        QGlobalIni::setFilePath(m_settings.filePath(QStringLiteral("_global.ini")));
        m_style = std::make_unique<QZentrova5Style>();
    }
    void cleanupTestCase()
    {
        m_style.reset();
        QGlobalIni::setFilePath(QString());
    }
    void init() { QGlobalIni().remove(QStringLiteral("customColors")); }

    void threeGridsToStartFrom()
    {
        storeCustomColors(customColours(2));
        ColorDialog d;
        QCOMPARE(d.dialog.windowTitle(), QStringLiteral("ADVANCED COLOR"));
        QCOMPARE(d.dialog.basicGrid()->colors(), basicColorList() + pastelColorList());
        QCOMPARE(d.dialog.temperatureGrid()->colors(), temperatureColorList());
        // Swatch 4 is the one that rowsFollowTheColour() clicks as 3000 K; a new order of
        // temperatures would break both.
        QCOMPARE(d.dialog.temperatureGrid()->buttons().at(4)->temperatureText(), QStringLiteral("3k"));
        QCOMPARE(d.dialog.customGrid()->colors(), customColours(2));
        // Only the custom colours grow, and only they have palettes.
        const auto canGrow = [](QWidgetGridColor *grid) {
            // Both children have to exist in each of the grids, merely hidden where the grid can't
            // grow. isVisible() is also false below a hidden parent, so this needs the dialog
            // shown.
            auto *add = grid->findChild<QPushButton *>();
            auto *menu = grid->findChild<QToolButton *>(QStringLiteral("WindowsMenuButton"));
            return add->isVisible() && menu->isVisible();
        };
        QVERIFY(!canGrow(d.dialog.basicGrid()));
        QVERIFY(!canGrow(d.dialog.temperatureGrid()));
        QVERIFY(canGrow(d.dialog.customGrid()));
        // A dialog that only opened edits nothing.
        QCOMPARE(d.edited.count(), 0);
        QVERIFY(!d.dialog.color().hasAnyComponent());
    }

    // The rows a colour switches on, and the colour they give back.
    void rowsFollowTheColour_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("rgbOn");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("edits");

        const QVexColor k3000 = QVexColor::fromTemperature(3000);
        // Taken from the colour itself, so a change in the temperature conversion doesn't need new
        // numbers here. Components 0 to 2 are red, green and blue.
        const QString k3000Rgb = describe(QVexColor::fromRgbF(k3000.component(0), k3000.component(1),
                                                              k3000.component(2), 1.0f));
        QTest::newRow("setColor, white and amber only")
            << "set white and amber" << false << "" << QList<int>{QVexColor::White, QVexColor::Amber}
            << "white=0.5 amber=0.75" << 1;
        QTest::newRow("click on basic red")
            << "click basic 7" << true << "red=1 green=0 blue=0 intensity=1" << QList<int>{QVexColor::Intensity}
            << "red=1 green=0 blue=0 intensity=1" << 1;
        QTest::newRow("click on 3000 K")
            << "click temperature 4" << true << k3000Rgb << QList<int>{} << k3000Rgb << 1;
        // From red: RGB off, Alpha off, White on and typed. Each switch is an
        // edit, and the typed value is one as it moves and one once it is set.
        QTest::newRow("RGB and Alpha off, White at 0.4")
            << "white alone" << false << "red=1 green=0 blue=0 intensity=1" << QList<int>{QVexColor::White}
            << "white=0.4" << 5;
    }
    void rowsFollowTheColour()
    {
        QFETCH(QString, input);
        QFETCH(bool, rgbOn);
        QFETCH(QString, rgb);
        QFETCH(QList<int>, on);
        QFETCH(QString, result);
        QFETCH(int, edits);

        ColorDialog d;
        // The input texts are commands matched here word for word. One that matches none of the
        // three runs the last branch, the "white alone" steps.
        if (input == QLatin1String("set white and amber")) {
            // Start from a colour with everything on: each row must follow.
            d.click(d.dialog.basicGrid(), 7);
            d.edited.clear();
            d.dialog.setColor(whiteAndAmber());
        } else if (input == QLatin1String("click basic 7")) {
            // Starts with White and Amber on, so the click on red has to switch both off as well
            // as RGB and Intensity on.
            d.dialog.setColor(whiteAndAmber());
            d.edited.clear();
            d.click(d.dialog.basicGrid(), 7);
        } else if (input == QLatin1String("click temperature 4")) {
            d.click(d.dialog.temperatureGrid(), 4);
        } else {
            d.click(d.dialog.basicGrid(), 7);
            d.edited.clear();
            d.switchRow(-1);
            d.switchRow(QVexColor::Intensity);
            d.switchRow(QVexColor::White);
            d.type(QVexColor::White, QStringLiteral("40"));
        }

        QCOMPARE(d.sliders()->rgbRow()->isActive(), rgbOn);
        // An empty text skips the check. The "white alone" case does check it: the row is off by
        // then but still holds red.
        if (!rgb.isEmpty())
            QCOMPARE(describe(d.sliders()->rgbRow()->color()), rgb);
        QCOMPARE(d.rowsOn(), on);
        QCOMPARE(describe(d.sliders()->color()), result);
        QCOMPARE(d.lastEdit(), result);
        QCOMPARE(d.edited.count(), edits);
    }

    // Ok makes the sliders' colour the result, Cancel keeps the colour given;
    // a custom colour added on the way stays either way.
    void endingKeepsAddedCustomColour_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        QTest::newRow("Ok") << true << "red=1 green=0 blue=0 intensity=1";
        QTest::newRow("Cancel") << false << "white=0.5 amber=0.75";
    }
    void endingKeepsAddedCustomColour()
    {
        QFETCH(bool, ok);
        QFETCH(QString, result);

        storeCustomColors(customColours(1));
        ColorDialog d;
        // Cancel has to bring this colour back, although the click on red that follows has
        // replaced it in the sliders.
        d.dialog.setColor(whiteAndAmber());
        d.click(d.dialog.basicGrid(), 7);
        auto *add = d.dialog.customGrid()->findChild<QPushButton *>();
        QVERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        const QVexColor red = d.sliders()->color();
        QCOMPARE(storedCustomColors(), (QStringList{customColours(1).at(0).toString(), red.toString()}));
        QCOMPARE(d.dialog.customGrid()->colors(), (QList<QVexColor>{customColours(1).at(0), red}));

        QTest::mouseClick(d.dialog.buttonBox()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QCOMPARE(d.dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(describe(d.dialog.color()), result);
        QCOMPARE(storedCustomColors(), (QStringList{customColours(1).at(0).toString(), red.toString()}));
    }

    void deletingACustomColour_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("second of three") << 3 << 1;
        QTest::newRow("last of three") << 3 << 2;
        QTest::newRow("only one") << 1 << 0;
    }
    void deletingACustomColour()
    {
        QFETCH(int, stored);
        QFETCH(int, position);

        const QList<QVexColor> colours = customColours(stored);
        storeCustomColors(colours);
        ColorDialog d;
        QCOMPARE(d.customMenu(position, QStringLiteral("Delete")), QStringList{"Delete"});
        QList<QVexColor> expected = colours;
        expected.removeAt(position);
        QStringList texts;
        for (const QVexColor &colour : expected)
            texts << colour.toString();
        QCOMPARE(storedCustomColors(), texts);
        QCOMPARE(d.dialog.customGrid()->colors(), expected);
    }

    void deleteOutsideTheStoredList()
    {
        storeCustomColors(customColours(3));
        const QStringList before = storedCustomColors();
        QDialogControlColor dialog;
        // With three stored, the valid positions are 0 to 2, so 3 lies just past the end and -1
        // before the start; neither may touch the setting.
        dialog.onDeleteCustomColor(3);
        dialog.onDeleteCustomColor(-1);
        QCOMPARE(storedCustomColors(), before);
    }

    void manyStoredShowTwenty()
    {
        storeCustomColors(customColours(25));
        ColorDialog d;
        QCOMPARE(d.dialog.customGrid()->buttons().size(), 20);
        QCOMPARE(d.dialog.customGrid()->colors(), customColours(20));
        auto *add = d.dialog.customGrid()->findChild<QPushButton *>();
        QVERIFY(add && !add->isVisible());
        // The setting is left as it was until the grid changes.
        QCOMPARE(storedCustomColors().size(), 25);
    }

    void paletteChangeStoresTheGrid()
    {
        storeCustomColors(customColours(3));
        ColorDialog d;
        // Armed before the click that opens the menu, so it is ready when the popup appears.
        // Picking "New" empties the grid, and that change alone must replace the three stored
        // colours with an empty list.
        WhenOpen open(WhenOpen::Popup,
                      [](QWidget *popup) { pick(qobject_cast<QMenu *>(popup), QStringLiteral("New")); });
        QTest::mouseClick(d.dialog.customGrid()->findChild<QToolButton *>(QStringLiteral("WindowsMenuButton")),
                          Qt::LeftButton);
        QCOMPARE(d.dialog.customGrid()->colors(), QList<QVexColor>());
        QCOMPARE(storedCustomColors(), QStringList());
    }
};

ZEN_TEST_MAIN(tst_QDialogControlColor)

#include "tst_QDialogControlColor.moc"
