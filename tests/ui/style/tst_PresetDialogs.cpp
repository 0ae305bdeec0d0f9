// The preset properties dialog and the gobo icon selector it opens, over a
// profile library made in a temporary folder.
#include <QtTest>

#include "CFPXPreset.h"
#include "ProfileLibrary.h"
#include "QDialogFPXPresetProperties.h"
#include "QDialogIconSelector.h"
#include "QVexIntEdit.h"
#include "QVexLineEdit.h"
#include "ZenTestMain.h"

#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A picture of one colour in a format the name gives (".png", ".ico").
bool writePicture(const QString &path, const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    // QImage::save() makes no folders, so the path is created first; a failure of either step
    // gives false.
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

QLabel *iconLabel(QDialogFPXPresetProperties &dialog)
{
    // The only label that carries no text.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // The title label is ruled out by name, so that it is not mistaken for the icon even when
        // its text is empty.
        if (label->text().isEmpty() && label->objectName() != QLatin1String("DialogBorderlessTitle"))
            return label;
    }
    // The caller has to check for null before using the label.
    return nullptr;
}

} // namespace

// One library, filled in initTestCase(), serves all the tests. The path to it is a setting outside
// this class, so a test that changes it must put it back before the next one runs.
class tst_PresetDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept so that selectorWithoutIconFolder() can restore the path after using another.
    QString m_library;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconOfThePreset_data();
    void iconOfThePreset();
    void fieldsShowThePreset();
    void okWritesNothingBack();
    void selectorListsOnlyGoboIcons();
    void selectorWithoutIconFolder();
};

void tst_PresetDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // ICO support comes from a Qt image plugin. Checked here, its absence is named at once instead
    // of showing up as a missing icon later.
    QVERIFY(QImageReader::supportedImageFormats().contains("ico"));
    m_library = m_dir.filePath(QStringLiteral("Tessary"));
    setProfileLibraryPathOverride(m_library);
    // Preset icon names are relative to the library's parent folder.
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("Tessary/icon/Presets/Gobo/Both.png")), Qt::red));
    // The same base name as the PNG in another colour, so the colour shown tells which file was
    // read.
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("Tessary/icon/Presets/Gobo/Both.ico")), Qt::green));
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("Tessary/icon/Presets/Gobo/IcoOnly.ico")), Qt::blue));
    // Each name tests one rule of the selector. The last makes a folder called "GoboFolder.ico",
    // which looks like a fitting icon file by name alone.
    for (const char *name : {"G001.ico", "Gobo 10.ico", "G2.png", "Prism.ico", "GoboFolder.ico/x.ico"})
        QVERIFY(writePicture(m_dir.filePath(QStringLiteral("Tessary/icon/") + QLatin1String(name)), Qt::white));
}

void tst_PresetDialogs::cleanupTestCase()
{
    setProfileLibraryPathOverride(QString());
}

void tst_PresetDialogs::iconOfThePreset_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("expected");

    // The names carry no suffix, so the dialog has to find the file itself. "Both" exists as a red
    // PNG and a green ICO, and red shows that the PNG wins.
    QTest::newRow("png first") << QStringLiteral("Tessary/icon/Presets/Gobo/Both") << QColor(Qt::red);
    QTest::newRow("only ico") << QStringLiteral("Tessary/icon/Presets/Gobo/IcoOnly") << QColor(Qt::blue);
    // An invalid colour stands for no picture at all.
    QTest::newRow("neither") << QStringLiteral("Tessary/icon/Presets/Gobo/Nowhere") << QColor();
}

void tst_PresetDialogs::iconOfThePreset()
{
    QFETCH(QString, icon);
    QFETCH(QColor, expected);

    CFPXPreset preset;
    preset.setIconPath(icon);
    QDialogFPXPresetProperties dialog(preset);
    QLabel *label = iconLabel(dialog);
    QVERIFY(label);
    // ReturnByValue gives the pixmap itself rather than a pointer, and a label without a picture
    // gives a null pixmap.
    const QPixmap picture = label->pixmap(Qt::ReturnByValue);
    if (!expected.isValid()) {
        QVERIFY(picture.isNull());
        return;
    }
    // 50 pixels whatever the style's ratio.
    QCOMPARE(picture.size(), QSize(50, 50));
    // The 32 pixel picture has been scaled to 50; the centre is far from any edge that scaling
    // could blend.
    QCOMPARE(picture.toImage().pixelColor(25, 25), expected);
}

void tst_PresetDialogs::fieldsShowThePreset()
{
    CFPXPreset preset;
    preset.setName(QStringLiteral("Dots"));
    preset.setParamMin(-20);
    preset.setParamMax(300);
    QDialogFPXPresetProperties dialog(preset);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("PROPERTIES"));
    auto *name = dialog.findChild<QVexLineEdit *>();
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("Dots"));
    // findChildren() follows the order in which children were added, so the checks below need the
    // minimum field to be created before the maximum.
    const QList<QVexIntEdit *> range = dialog.findChildren<QVexIntEdit *>();
    QCOMPARE(range.size(), 2);
    QCOMPARE(range.at(0)->value(), -20);
    QCOMPARE(range.at(1)->value(), 300);

    QStringList titles;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // inherits() finds the class by its name, so no header is needed for it. It also keeps
        // other labels, such as the icon's, out of the list.
        if (label->inherits("QElideLabel"))
            titles << label->text();
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("Name"), QStringLiteral("Icon"), QStringLiteral("Min parameter"),
                                  QStringLiteral("Max parameter")}));

    // The selector opened with it, and goes with it.
    auto *selector = dialog.findChild<QDialogIconSelector *>();
    QVERIFY(selector);
    // Nothing here calls show(), so building the properties dialog must have opened the selector.
    QVERIFY(selector->isVisible());
    // QPointer turns null when its object is deleted. It is pointed at the second dialog's
    // selector in the block, and the end of the block destroys that dialog.
    QPointer<QDialogIconSelector> guard(selector);
    {
        QDialogFPXPresetProperties other(preset);
        guard = other.findChild<QDialogIconSelector *>();
        QVERIFY(guard);
    }
    QVERIFY(guard.isNull());
}

void tst_PresetDialogs::okWritesNothingBack()
{
    CFPXPreset preset;
    preset.setName(QStringLiteral("Dots"));
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/Both"));
    preset.setParamMin(10);
    preset.setParamMax(20);
    QDialogFPXPresetProperties dialog(preset);
    dialog.show();
    auto *name = dialog.findChild<QVexLineEdit *>();
    // Selects "Dots" so that the typing replaces it instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Stars"));
    QTest::keyClick(name, Qt::Key_Tab);
    const QList<QVexIntEdit *> range = dialog.findChildren<QVexIntEdit *>();
    QTest::mouseDClick(range.at(0), Qt::LeftButton);
    // Selects the old 10, so that 99 takes its place rather than joining its digits.
    QTest::keyClick(range.at(0), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(range.at(0), QStringLiteral("99"));
    QTest::keyClick(range.at(0), Qt::Key_Return);
    // The fields must hold the new values first; otherwise an unchanged preset would prove
    // nothing.
    QCOMPARE(name->text(), QStringLiteral("Stars"));
    QCOMPARE(range.at(0)->value(), 99);
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // OK was accepted with a new name and minimum in the fields, yet the caller's preset still has
    // all its old values.
    QCOMPARE(preset.name(), QStringLiteral("Dots"));
    QCOMPARE(preset.iconPath(), QStringLiteral("Tessary/icon/Presets/Gobo/Both"));
    QCOMPARE(preset.paramMin(), 10);
    QCOMPARE(preset.paramMax(), 20);
}

void tst_PresetDialogs::selectorListsOnlyGoboIcons()
{
    QDialogIconSelector selector;
    QCOMPARE(selector.windowTitle(), QString());
    QStringList buttons;
    for (QPushButton *button : selector.findChildren<QPushButton *>())
        buttons << button->text();
    QVERIFY(buttons.contains(QStringLiteral("Import Gobo")));
    QListWidget *list = selector.iconList();
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->iconSize(), QSize(48, 48));
    // "G001.ico" and "Gobo 10.ico"; not the PNG, not Prism, not the folder.
    QCOMPARE(list->count(), 2);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        QVERIFY(item->text().isEmpty());
        QCOMPARE(item->sizeHint(), QSize(48, 48));
        // value(0) gives an invalid size when the icon has no pixmap, so the comparison fails
        // instead of reading past the end. The 32 pixel sources must have been scaled to 40,
        // leaving room inside the 48 pixel cell.
        QCOMPARE(item->icon().availableSizes().value(0), QSize(40, 40));
    }
}

void tst_PresetDialogs::selectorWithoutIconFolder()
{
    QTemporaryDir empty;
    // The folder named here is never created, so the selector has no icon folder to read.
    setProfileLibraryPathOverride(empty.filePath(QStringLiteral("Tessary")));
    QDialogIconSelector selector;
    // Put back before the check, since a failing QCOMPARE returns at once and would leave the
    // wrong path set. The list must therefore be filled while the selector is being constructed.
    setProfileLibraryPathOverride(m_library);
    QCOMPARE(selector.iconList()->count(), 0);
}

ZEN_TEST_MAIN(tst_PresetDialogs)
#include "tst_PresetDialogs.moc"
