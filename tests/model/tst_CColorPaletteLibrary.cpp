/*
 * Saves and loads colour palettes in a temporary folder and checks what ends up on disk. The tests
 * cover three things: who decides about replacing a file of the same name, how stored colour
 * components are brought into range, and what remains when a write fails. Results are read back
 * through resetDefaultPalettes() followed by loadColorPalettes(), so a test sees the stored
 * palette and not just the value it passed in.
 */
#include "CColorPaletteLibrary.h"
#include "FileSizeLimit.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QtTest>

// The library shows no window: whether an existing file may be replaced is
// asked through the question the application installs.
class tst_CColorPaletteLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row.
    void overwriteGoesThroughTheInstalledQuestion_data();
    void overwriteGoesThroughTheInstalledQuestion();
    void componentsPastFullReadAsFull_data();
    void componentsPastFullReadAsFull();
    void fullDiskKeepsTheSavedPalette();
};

void tst_CColorPaletteLibrary::overwriteGoesThroughTheInstalledQuestion_data()
{
    QTest::addColumn<int>("question"); // 0 none installed, 1 answers yes, 2 answers no
    QTest::addColumn<bool>("replaced");

    QTest::newRow("nobody to ask keeps the file") << 0 << false;
    QTest::newRow("yes replaces") << 1 << true;
    QTest::newRow("no keeps") << 2 << false;
}

void tst_CColorPaletteLibrary::overwriteGoesThroughTheInstalledQuestion()
{
    QFETCH(int, question);
    QFETCH(bool, replaced);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    CColorPaletteLibrary library;
    library.setPaletteBaseFolder(base.path());
    const QVexColor red = QVexColor::fromQColor(Qt::red);
    const QVexColor green = QVexColor::fromQColor(Qt::green);
    // The name is still free here, so this save succeeds with no question installed.
    QVERIFY(library.savePalette({red}, QStringLiteral("Same")));

    QStringList asked;
    if (question != 0) {
        // Installed after the first save, so the list holds only what the second save asks.
        library.setOverwriteQuestion([&asked, question](const QString &title, const QString &text) {
            asked << title << text;
            return question == 1;
        });
    }
    // A refused overwrite is reported as false, the same as when nobody can be asked.
    QCOMPARE(library.savePalette({green}, QStringLiteral("Same")), replaced);
    if (question != 0) {
        // Exactly one title and one text: the question is put once per save.
        QCOMPARE(asked, QStringList({QStringLiteral("Save preset"),
                                     QStringLiteral("A preset with the same name already exists.\n"
                                                    "Would you like to overwrite it ?")}));
    }

    library.resetDefaultPalettes();
    library.loadColorPalettes();
    // One palette, so replacing did not add a second one beside the first.
    QCOMPARE(library.colorPalettes().size(), 1);
    QCOMPARE(library.colorPalettes().first().colors.first(), replaced ? green : red);
}

void tst_CColorPaletteLibrary::componentsPastFullReadAsFull_data()
{
    QTest::addColumn<QString>("stored"); // the red component as the file holds it
    QTest::addColumn<float>("red");

    QTest::newRow("a fraction") << QStringLiteral("0.5") << 0.5f;
    // Values above 1 count as bytes, 51 / 255 = 0.2, while 0.5 is taken as the fraction itself.
    QTest::newRow("a byte") << QStringLiteral("51") << 0.2f;
    QTest::newRow("full as a byte") << QStringLiteral("255") << 1.0f;
    // Cut to eight bits, 282 would be 26, a dark red in place of a full one.
    QTest::newRow("a byte past 255") << QStringLiteral("282") << 1.0f;
    QTest::newRow("far past") << QStringLiteral("1e30") << 1.0f;
    QTest::newRow("not a number") << QStringLiteral("nan") << 0.0f;
}

// Saved and loaded again, a palette keeps its colours and its file: a
// component read as more than full used to come back as a small byte value.
void tst_CColorPaletteLibrary::componentsPastFullReadAsFull()
{
    QFETCH(QString, stored);
    QFETCH(float, red);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    CColorPaletteLibrary library;
    library.setPaletteBaseFolder(base.path());
    QFile file(library.paletteFolder() + QStringLiteral("Warm.xml"));
    // QFile does not create folders, and no palette has been saved yet that could have made this
    // one.
    QVERIFY(QDir().mkpath(library.paletteFolder()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the first component of the preset varies with the row; the others stay fixed.
    file.write("<PRESETS VERSION=\"1\" NAME=\"Warm\" TYPE=\"1\"><PRESET VALUE=\"" + stored.toLatin1()
               + "/5/150/0/0/0/0/0/255/1/1/1/0/0/0/0/0/1\"/></PRESETS>");
    file.close();

    // value(0) gives a default colour when the list is empty, so a palette that fails to load
    // shows up as a wrong component and not as an index out of range.
    auto loaded = [&library] {
        library.resetDefaultPalettes();
        library.loadColorPalettes();
        return library.colorPalettes().value(0).colors.value(0);
    };
    const QVexColor first = loaded();
    QCOMPARE(first.component(QVexColor::Red), red);
    // With no question installed an existing file is kept, so it has to go before the name can be
    // saved again.
    QFile::remove(file.fileName());
    QVERIFY(library.savePalette({first}, QStringLiteral("Warm")));
    QFile saved(file.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // These bytes are the library's own writing of the colour, not the hand-written text above.
    const QByteArray firstBytes = saved.readAll();
    saved.close();

    const QVexColor second = loaded();
    QCOMPARE(second.component(QVexColor::Red), red);
    QFile::remove(file.fileName());
    QVERIFY(library.savePalette({second}, QStringLiteral("Warm")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Loading and saving once more must change nothing. A component that drifted on each pass
    // would show here.
    QCOMPARE(saved.readAll(), firstBytes);
}

// Replacing a palette on a disk without room says so and keeps the palette
// that was there: its last bytes only meet the full disk when they leave
// the file's buffer.
void tst_CColorPaletteLibrary::fullDiskKeepsTheSavedPalette()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    CColorPaletteLibrary library;
    library.setPaletteBaseFolder(base.path());
    // The answer is yes every time, so only the failed write can make the second save return
    // false.
    library.setOverwriteQuestion([](const QString &, const QString &) { return true; });
    const QVexColor red = QVexColor::fromQColor(Qt::red);
    QVERIFY(library.savePalette({red}, QStringLiteral("Same")));
    QFile file(library.paletteFolder() + QStringLiteral("Same.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // The limit below is 32 bytes. A palette that fitted within it would not run into the limit at
    // all.
    QVERIFY(saved.size() > 32);

    {
        // The block confines the limit to the one save that is meant to fail.
        const zentest::FileSizeLimit full(32);
        QVERIFY(full.isActive());
        QVERIFY(!library.savePalette({QVexColor::fromQColor(Qt::green), red}, QStringLiteral("Same")));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
    // No half-written or temporary file may stay beside the palette, where a later load could come
    // across it.
    QCOMPARE(QDir(library.paletteFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Same.xml")});
    library.resetDefaultPalettes();
    library.loadColorPalettes();
    QCOMPARE(library.colorPalettes().size(), 1);
    QCOMPARE(library.colorPalettes().first().colors, QList<QVexColor>{red});
}

ZEN_TEST_GUILESS_MAIN(tst_CColorPaletteLibrary)
#include "tst_CColorPaletteLibrary.moc"
