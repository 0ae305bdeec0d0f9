#include "CColorPaletteLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

// The library shows no window: whether an existing file may be replaced is
// asked through the question the application installs.
class tst_CColorPaletteLibrary : public QObject
{
    Q_OBJECT

private slots:
    void overwriteGoesThroughTheInstalledQuestion_data();
    void overwriteGoesThroughTheInstalledQuestion();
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
    QVERIFY(library.savePalette({red}, QStringLiteral("Same")));

    QStringList asked;
    if (question != 0) {
        library.setOverwriteQuestion([&asked, question](const QString &title, const QString &text) {
            asked << title << text;
            return question == 1;
        });
    }
    QCOMPARE(library.savePalette({green}, QStringLiteral("Same")), replaced);
    if (question != 0) {
        QCOMPARE(asked, QStringList({QStringLiteral("Save preset"),
                                     QStringLiteral("A preset with the same name already exists.\n"
                                                    "Would you like to overwrite it ?")}));
    }

    library.resetDefaultPalettes();
    library.loadColorPalettes();
    QCOMPARE(library.colorPalettes().size(), 1);
    QCOMPARE(library.colorPalettes().first().colors.first(), replaced ? green : red);
}

QTEST_GUILESS_MAIN(tst_CColorPaletteLibrary)
#include "tst_CColorPaletteLibrary.moc"
