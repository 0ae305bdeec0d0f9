/*
 * Drives the palette management dialog with real clicks and key presses, then compares the disk
 * with what was asked of it. Before each case init() gives the application a new base folder and
 * empties the trash; the case saves palettes, opens the dialog and works its rows through rename()
 * and remove(). The dialog has to hold its changes back until Ok, so snapshots of the home are
 * compared before and after the steps. Files are traced by the colour inside them, which lets
 * folderContents() and trashContents() show whose data ended up under which name.
 */
#include "OkAnswer.h"
#include "PaletteTestFiles.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QManageColorPaletteDialog.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexApplication.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Each palette of a case has one colour of its own, so a file tells whose
// colours it holds.
QVexColor colourOf(const QString &name)
{
    // The remainders keep red within 0 to 250 and green within 0 to 240, both valid for QColor. A
    // hash of 1000 gives red 247 (1000 - 3 * 251), green 3 and blue 128. The same name gives the
    // same colour throughout a run, so nothing needs to be stored.
    const uint h = qHash(name);
    return QVexColor::fromQColor(QColor(int(h % 251), int((h / 251) % 241), 128));
}

// Answers the message dialogs with Ok, noting their titles and texts.
using MessageCatcher = OkAnswer<QDialogMessage>;

} // namespace

// QtTest calls init() before each test function and again before each data row, so m_names and
// m_dialog belong to one row at a time. The helpers use QVERIFY, which returns from the helper
// alone: a caller that must stop has to ask QTest::currentTestFailed().
class tst_QManageColorPaletteDialog : public QObject
{
    Q_OBJECT

public:
    explicit tst_QManageColorPaletteDialog(const QString &home) : m_home(home) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rowsOfThePalettes();
    void sequences_data();
    void sequences();
    void takenNameRefusedUntilRemoved();
    void nameThatCannotBeAFileIsRefused_data();
    void nameThatCannotBeAFileIsRefused();
    void renameLeftAlone_data();
    void renameLeftAlone();
    void fileOfAnotherNameIsTaken();

private:
    QVexApplication *app() const { return QVexApplication::instance(); }
    QString folder() const { return app()->paletteFolder(); }
    // Read from the environment at each call. XDG_DATA_HOME must point into a folder of the test's
    // own before a case runs, because init() deletes this whole folder.
    QString trash() const { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"); }
    void savePalettes(const QStringList &names);
    QManageColorPaletteDialog *openDialog();
    QWidget *row(const QString &name) const;
    QPushButton *rowButton(const QString &name, int icon) const;
    void rename(const QString &from, const QString &to);
    void remove(const QString &name);
    QString whoseColours(const QString &path) const;
    QStringList folderContents() const;
    QStringList trashContents() const;

    QString m_home;
    // Goes up with every init(), so no two data rows share a base folder.
    int m_caseCount = 0;
    // The palettes savePalettes() wrote in this case. whoseColours() looks for these alone, so a
    // palette that came in another way has no owner.
    QStringList m_names;
    // Has no parent widget; this pointer owns it, and it stays readable after Ok or Cancel until
    // the next case replaces it.
    std::unique_ptr<QManageColorPaletteDialog> m_dialog;
    QTemporaryDir m_settings;
};

void tst_QManageColorPaletteDialog::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QGlobalIni::setFilePath(m_settings.filePath(QStringLiteral("_global.ini")));
    app()->resetDefaultPalettes();
    // Nobody is there to answer; a question would show up as a kept file.
    app()->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                               QMessageBox::StandardButtons) { return int(QMessageBox::No); });
}

// The dialog goes while the settings path still stands. The path is cleared because m_settings
// deletes its folder along with the test object.
void tst_QManageColorPaletteDialog::cleanupTestCase()
{
    m_dialog.reset();
    QGlobalIni::setFilePath(QString());
}

void tst_QManageColorPaletteDialog::init()
{
    // The last case's dialog goes before the base folder changes under the application.
    m_dialog.reset();
    // The third case gets "<home>/case3/". All case folders lie under m_home, so one snapshot of
    // m_home covers them.
    const QString base = QStringLiteral("%1/case%2/").arg(m_home).arg(++m_caseCount);
    QVERIFY(QDir().mkpath(base));
    app()->setPaletteBaseFolder(base);
    // removeRecursively() also returns true for a folder that does not exist, so a case passes
    // here when nothing was trashed before it.
    QVERIFY(QDir(trash()).removeRecursively());
    m_names.clear();
}

void tst_QManageColorPaletteDialog::savePalettes(const QStringList &names)
{
    for (const QString &name : names) {
        QVERIFY(app()->savePalette({colourOf(name)}, name));
        m_names << name;
    }
    // Loaded once, after the last save, so a file that a case put into the folder by hand
    // beforehand is there to be read as well.
    app()->loadColorPalettes();
}

// Returns null when the window does not become active in time, so callers wrap it in QVERIFY. The
// typing in rename() needs an active window, or the line edit never gets the focus.
QManageColorPaletteDialog *tst_QManageColorPaletteDialog::openDialog()
{
    m_dialog.reset(new QManageColorPaletteDialog);
    m_dialog->resize(320, 400);
    m_dialog->show();
    QApplication::setActiveWindow(m_dialog.get());
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
    return m_dialog.get();
}

// Finds a row by the text of its label, whether the label is showing or not, so a row is still
// found under its old name while its line edit is open. Returns null when no row has the name. The
// tests look rows up anew instead of keeping the pointer across a change.
QWidget *tst_QManageColorPaletteDialog::row(const QString &name) const
{
    auto *view = m_dialog->findChild<QListView *>(QStringLiteral("ColorListView"));
    for (int i = 0; i < view->model()->rowCount(); ++i) {
        QWidget *widget = view->indexWidget(view->model()->index(i, 0));
        auto *label = widget ? widget->findChild<QLabel *>(QStringLiteral("ContentsLabel")) : nullptr;
        if (label && label->text() == name)
            return widget;
    }
    return nullptr;
}

// The row's buttons share one object name, so the icon number tells them apart: 6 is Rename and 5
// is Remove, as rowsOfThePalettes() confirms by their tooltips. Null when the row or the button is
// missing.
QPushButton *tst_QManageColorPaletteDialog::rowButton(const QString &name, int icon) const
{
    QWidget *widget = row(name);
    if (!widget)
        return nullptr;
    for (auto *button : widget->findChildren<QPXR5AdvancedPushButton *>(QStringLiteral("StandardButton"))) {
        if (button->iconId() == icon)
            return button;
    }
    return nullptr;
}

// Renames as a person would: click, type over the old name, press Return. It does not check that
// the new name was accepted, so the refusal tests can use it too. The row "from" must exist.
void tst_QManageColorPaletteDialog::rename(const QString &from, const QString &to)
{
    QPushButton *button = rowButton(from, 6);
    QVERIFY2(button, qPrintable(from));
    // A message box may have had the focus: the person's click brings the
    // dialog back.
    QApplication::setActiveWindow(m_dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTest::mouseClick(button, Qt::LeftButton);
    auto *edit = row(from)->findChild<QLineEdit *>(QStringLiteral("ColorPaletteLineEdit"));
    QVERIFY(edit->isVisible());
    // The focus may arrive only after some events have run, and keys sent before that would not
    // test real typing.
    QTRY_VERIFY(edit->hasFocus());
    // The whole old name must be selected, since typing then replaces it: "Y" typed over "X" gives
    // "Y" and not "XY".
    QCOMPARE(edit->selectedText(), from);
    QTest::keyClicks(edit, to);
    QTest::keyClick(edit, Qt::Key_Return);
    // Objects dropped with deleteLater() otherwise wait for an event loop. Deleting them now keeps
    // the next row() from searching among widgets on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Nothing is typed here, so unlike rename() it does not wait for the window to be active.
void tst_QManageColorPaletteDialog::remove(const QString &name)
{
    QPushButton *button = rowButton(name, 5);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches the file for each saved palette's colour as text. One match gives "X", two give "X+Y"
// in the order of saving, none gives an empty string, so mixed or foreign contents show up in the
// comparison.
QString tst_QManageColorPaletteDialog::whoseColours(const QString &path) const
{
    const QByteArray bytes = readAll(path);
    QStringList owners;
    for (const QString &name : m_names) {
        if (bytes.contains(colourOf(name).toString().toUtf8()))
            owners << name;
    }
    return owners.join(QLatin1Char('+'));
}

// "file=whose colours", sorted.
QStringList tst_QManageColorPaletteDialog::folderContents() const
{
    QStringList contents;
    // Hidden files are listed too, so a temporary file left behind would fail the comparison. The
    // order is case-sensitive: "Warmer.xml" comes before "warm.xml".
    for (const QString &file : QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        contents << file + QLatin1Char('=') + whoseColours(folder() + file);
    return contents;
}

// "file it was when trashed=whose colours", sorted: the trash keeps the
// place each file came from beside it.
QStringList tst_QManageColorPaletteDialog::trashContents() const
{
    QStringList contents;
    const QString files = trash() + QStringLiteral("/files/");
    // Two files of one name cannot both keep it in the trash, so the name there proves nothing;
    // the original one is taken from the matching .trashinfo file.
    for (const QString &file : QDir(files).entryList(QDir::Files | QDir::Hidden)) {
        const QByteArray info = readAll(trash() + QStringLiteral("/info/") + file + QStringLiteral(".trashinfo"));
        QString from;
        for (const QByteArray &line : info.split('\n')) {
            // mid(5) drops "Path=", and the rest is percent-encoded: a path ending in
            // "Deep%20blue.xml" gives "Deep blue.xml".
            if (line.startsWith("Path="))
                from = QFileInfo(QUrl::fromPercentEncoding(line.mid(5))).fileName();
        }
        contents << from + QLatin1Char('=') + whoseColours(files + file);
    }
    // The listing followed the names in the trash, not the original ones. Sorted by the full text,
    // "Y.xml=X" comes before "Y.xml=Y".
    contents.sort();
    return contents;
}

void tst_QManageColorPaletteDialog::rowsOfThePalettes()
{
    savePalettes({QStringLiteral("Amber"), QStringLiteral("Cyan"), QStringLiteral("Deep blue")});
    QVERIFY(openDialog());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("MANAGE COLOR"));
    for (const QString &name : m_names) {
        QWidget *widget = row(name);
        QVERIFY2(widget, qPrintable(name));
        auto *edit = widget->findChild<QLineEdit *>(QStringLiteral("ColorPaletteLineEdit"));
        QVERIFY(edit->isHidden());
        QCOMPARE(edit->text(), name);
        QCOMPARE(rowButton(name, 6)->toolTip(), QStringLiteral("Rename"));
        QCOMPARE(rowButton(name, 5)->toolTip(), QStringLiteral("Remove"));
        QCOMPARE(rowButton(name, 6)->size(), QSize(24, 24));
        // The strip: the palette's one colour across the whole width.
        QLabel *strip = nullptr;
        // The strip is recognised by having a pixmap, which the row's name label lacks.
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                strip = label;
        }
        QVERIFY(strip);
        const QImage image = strip->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(image.size(), QSize(100, 10));
        QCOMPARE(image.pixelColor(50, 5), colourOf(name).toQColor(false));
    }
    auto *view = m_dialog->findChild<QListView *>(QStringLiteral("ColorListView"));
    // The loop proves that the three rows exist; the count proves that there are no others.
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
}

// Steps are split at spaces, so the names in them must not contain any. "folder" and "trashed"
// take the form of folderContents() and trashContents(), in sorted order.
void tst_QManageColorPaletteDialog::sequences_data()
{
    QTest::addColumn<QStringList>("palettes");
    // "remove A", "rename A B"; the dialog ends with Ok unless "cancel".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QStringList>("trashed");

    QTest::newRow("remove Y, rename X to Y")
        << QStringList{"K", "X", "Y"} << QStringList{"remove Y", "rename X Y"}
        << QStringList{"K.xml=K", "Y.xml=X"} << QStringList{"Y.xml=Y"};
    // The trashed file is expected as B.xml with A's colours: the removal applies to the palette
    // under its new name.
    QTest::newRow("rename A to B, remove B")
        << QStringList{"A", "K"} << QStringList{"rename A B", "remove B"} << QStringList{"K.xml=K"}
        << QStringList{"B.xml=A"};
    QTest::newRow("rename A to B, then B to C")
        << QStringList{"A", "K"} << QStringList{"rename A B", "rename B C"} << QStringList{"C.xml=A", "K.xml=K"}
        << QStringList{};
    QTest::newRow("remove Y, rename X to Y, rename Y to Z")
        << QStringList{"K", "X", "Y"} << QStringList{"remove Y", "rename X Y", "rename Y Z"}
        << QStringList{"K.xml=K", "Z.xml=X"} << QStringList{"Y.xml=Y"};
    // Both reach the trash, each from Y.xml.
    QTest::newRow("remove Y, rename X to Y, remove that Y too")
        << QStringList{"K", "X", "Y"} << QStringList{"remove Y", "rename X Y", "remove Y"}
        << QStringList{"K.xml=K"} << QStringList{"Y.xml=X", "Y.xml=Y"};
    // A becomes T, B becomes A, then T becomes B. Both names are in use at the start and at the
    // end, so carrying out the net renames one by one on the disk would overwrite a file.
    QTest::newRow("two palettes swap names through a third")
        << QStringList{"A", "B"} << QStringList{"rename A T", "rename B A", "rename T B"}
        << QStringList{"A.xml=B", "B.xml=A"} << QStringList{};
    // The old X has to reach the trash before Y's file takes the name X.xml, or one of the two
    // would be lost.
    QTest::newRow("rename Y away, remove X, give Y the old name X")
        << QStringList{"X", "Y"} << QStringList{"rename Y W", "remove X", "rename W X"}
        << QStringList{"X.xml=Y"} << QStringList{"X.xml=X"};
    QTest::newRow("changes, then Cancel")
        << QStringList{"K", "X", "Y"} << QStringList{"remove Y", "rename X Y", "rename K Z", "cancel"}
        << QStringList{"K.xml=K", "X.xml=X", "Y.xml=Y"} << QStringList{};
}

void tst_QManageColorPaletteDialog::sequences()
{
    QFETCH(QStringList, palettes);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, folder);
    QFETCH(QStringList, trashed);

    savePalettes(palettes);
    const QMap<QString, QByteArray> before = snapshot(m_home);
    QVERIFY(openDialog());
    bool cancel = false;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("remove"))
            remove(words.at(1));
        else if (words.at(0) == QLatin1String("rename"))
            rename(words.at(1), words.at(2));
        else
            cancel = true;
        // A failed check inside rename() or remove() has returned from that helper only; without
        // this the loop would go on with a dialog in an unknown state.
        if (QTest::currentTestFailed())
            return;
        // Nothing reaches the disk before the dialog ends.
        QCOMPARE(snapshot(m_home), before);
    }
    QTest::mouseClick(m_dialog->buttonBox()->button(cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QCOMPARE(m_dialog->result(), cancel ? int(QDialog::Rejected) : int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());

    if (cancel)
        QCOMPARE(snapshot(m_home), before);
    QCOMPARE(folderContents(), folder);
    QCOMPARE(trashContents(), trashed);
    // The application lists what is on disk now.
    QStringList listed;
    // Built from the palette's name, not its file name, so a renamed file whose palette still
    // bears the old name fails here. The order has to match the sorted folder as well.
    for (const ColorPalette &palette : app()->colorPalettes())
        listed << palette.name + QStringLiteral(".xml=") + whoseColours(palette.filePath);
    QCOMPARE(listed, folder);
}

void tst_QManageColorPaletteDialog::takenNameRefusedUntilRemoved()
{
    savePalettes({QStringLiteral("X"), QStringLiteral("Y")});
    QVERIFY(openDialog());
    {
        // The catcher lives for this one rename; the second block has its own, which must stay
        // empty.
        MessageCatcher catcher;
        rename(QStringLiteral("X"), QStringLiteral("Y"));
        QCOMPARE(catcher.titles, QStringList{"RENAME PRESET"});
        QCOMPARE(catcher.texts, QStringList{"Cannot rename preset. A preset with the same name already exists."});
    }
    QVERIFY(row(QStringLiteral("X")));
    QVERIFY(row(QStringLiteral("X"))->findChild<QLineEdit *>(QStringLiteral("ColorPaletteLineEdit"))->isHidden());

    // Y.xml is still on the disk after this, as removal waits for Ok, yet the name has to be free
    // within the dialog at once.
    remove(QStringLiteral("Y"));
    {
        MessageCatcher catcher;
        rename(QStringLiteral("X"), QStringLiteral("Y"));
        QVERIFY(catcher.titles.isEmpty());
    }
    QVERIFY(!row(QStringLiteral("X")));
    QVERIFY(row(QStringLiteral("Y")));
    QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(folderContents(), QStringList{"Y.xml=X"});
    QCOMPARE(trashContents(), QStringList{"Y.xml=Y"});
}

// A name the palette files cannot take is refused when typed, with the
// reason, and the palette keeps its name and file.
void tst_QManageColorPaletteDialog::nameThatCannotBeAFileIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("parent folder") << "..";
}

void tst_QManageColorPaletteDialog::nameThatCannotBeAFileIsRefused()
{
    QFETCH(QString, name);
    savePalettes({QStringLiteral("X")});
    QVERIFY(openDialog());
    {
        MessageCatcher catcher;
        rename(QStringLiteral("X"), name);
        QCOMPARE(catcher.titles, QStringList{"RENAME PRESET"});
        QCOMPARE(catcher.texts.size(), 1);
        // Only the start of the message is compared: the refused name in quotes, then the fixed
        // words. The reason after them may differ from name to name.
        QVERIFY(catcher.texts.first().startsWith(QLatin1Char('"') + name + QStringLiteral("\" cannot name a palette")));
    }
    QVERIFY(row(QStringLiteral("X")));
    QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(folderContents(), QStringList{"X.xml=X"});
}

// "typed" goes in over the selected old name, then "keys" are pressed one by one. None of the rows
// may change the palette.
void tst_QManageColorPaletteDialog::renameLeftAlone_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Escape restores the name") << QList<int>{Qt::Key_Escape} << "Other";
    // Typing nothing leaves the old name selected, so Delete clears the field and Return confirms
    // an empty name.
    QTest::newRow("emptied") << QList<int>{Qt::Key_Delete, Qt::Key_Return} << "";
    // The name is in use by the row itself, which must not count as taken.
    QTest::newRow("the same name again") << QList<int>{Qt::Key_Return} << "X";
    QTest::newRow("focus taken away, same name") << QList<int>{Qt::Key_Tab} << "X";
}

void tst_QManageColorPaletteDialog::renameLeftAlone()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);

    savePalettes({QStringLiteral("X"), QStringLiteral("Y")});
    const QMap<QString, QByteArray> before = snapshot(m_home);
    QVERIFY(openDialog());
    // rename() always ends with Return, so the clicks and keys are sent by hand here.
    QTest::mouseClick(rowButton(QStringLiteral("X"), 6), Qt::LeftButton);
    auto *edit = row(QStringLiteral("X"))->findChild<QLineEdit *>(QStringLiteral("ColorPaletteLineEdit"));
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, typed);
    for (int key : keys)
        QTest::keyClick(edit, Qt::Key(key));
    QVERIFY(edit->isHidden());
    QVERIFY(!row(QStringLiteral("X"))->findChild<QLabel *>(QStringLiteral("ContentsLabel"))->isHidden());
    // Escape and Return mean something to a QDialog as well; they must end the edit and not close
    // the dialog.
    QVERIFY(m_dialog->isVisible());

    QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(snapshot(m_home), before);
}

void tst_QManageColorPaletteDialog::fileOfAnotherNameIsTaken()
{
    // "Warm" lives in warm.xml: renaming another palette to "warm" would
    // write over it.
    QDir().mkpath(folder());
    // QFile::copy() creates no folders, hence the mkpath() before it. The copy precedes
    // savePalettes(), which makes the application load the folder.
    QVERIFY(QFile::copy(QStringLiteral(ZEN_TEST_DATA "/palettes/warm.xml"), folder() + QStringLiteral("warm.xml")));
    savePalettes({QStringLiteral("X")});
    const QMap<QString, QByteArray> before = snapshot(m_home);
    QVERIFY(openDialog());
    // The row bears the palette's name "Warm", while the file is called warm.xml; the clash below
    // is with the file name alone.
    QVERIFY(row(QStringLiteral("Warm")));
    {
        MessageCatcher catcher;
        rename(QStringLiteral("X"), QStringLiteral("warm"));
        QCOMPARE(catcher.titles, QStringList{"RENAME PRESET"});
    }
    // Once Warm has a file of its own name, "warm" is free.
    rename(QStringLiteral("Warm"), QStringLiteral("Warmer"));
    rename(QStringLiteral("X"), QStringLiteral("warm"));
    QVERIFY(row(QStringLiteral("warm")));
    QCOMPARE(snapshot(m_home), before);
    QTest::mouseClick(m_dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Warm's colours are none of the case's own.
    QCOMPARE(folderContents(), (QStringList{"Warmer.xml=", "warm.xml=X"}));
    QCOMPARE(trashContents(), QStringList());
    // Warm is not in m_names, so whoseColours() cannot vouch for it; this text shows that its
    // contents moved along to the new file.
    QVERIFY(readAll(folder() + QStringLiteral("Warmer.xml")).contains("0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0"));
}

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared before the application and the test, so it is destroyed after both and the folder
    // outlives whatever still uses it.
    QTemporaryDir home;
    const QString path = useOwnHome(home);
    if (path.isEmpty())
        return 1;

    QVexApplication app(argc, argv);
    // Fixes the logical resolution, so the sizes checked in pixels do not depend on the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QCoreApplication::setApplicationName(QStringLiteral("PaletteManagerTest"));
    // Declared after the application, so the dialog it owns is destroyed while the application
    // still exists.
    tst_QManageColorPaletteDialog test(path + QStringLiteral("/docs"));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QManageColorPaletteDialog.moc"
