/*
 * Checks which pairs of brand code and software kind COem accepts, and the title, web address,
 * icon and splash that follow. A refused InitSoftwareType changes nothing: a new object stays
 * empty, and one already set up keeps its brand. The drawn images are checked by sampling single
 * pixels. The last two cases cover the instance pointer that COem objects share and the brand code
 * in the staged _global.ini.
 */
#include <QtTest>

#include "COem.h"
#include "ZenTestMain.h"

#include <QSettings>

class TestCOem : public QObject
{
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("web");

        QTest::newRow("own brand") << "ZENTROVA" << 12 << true << "Zentrova5" << "www.zentrova.example";
        QTest::newRow("own brand, visualizer") << "ZENTROVA" << 13 << true << "Korvo2" << "www.zentrova.example";
        QTest::newRow("own brand, Korvo2") << "ZENTROVA" << 21 << true << "Korvo2" << "www.zentrova.example";
        QTest::newRow("visualizer fallback brand") << "HALVANE" << 21 << true << "Halvane Korvo 2" << "www.halvane.example";
        QTest::newRow("fallback brand, controller") << "HALVANE" << 12 << true << "Halvane Zentrova" << "www.halvane.example";
        QTest::newRow("BRK, Korvo2") << "BRK" << 21 << true << "BRK Stage 3D" << "www.brk-lightdesk.example";
        QTest::newRow("unknown for Korvo2") << "ACME" << 21 << false << "" << "";
        QTest::newRow("BRK") << "BRK" << 12 << true << "BRK Lightdesk" << "www.brk-lightdesk.example";
        // Codes are matched exactly: neither case nor surrounding blanks are normalised, so this
        // row and the next are refused.
        QTest::newRow("lower case") << "zentrova" << 12 << false << "" << "";
        QTest::newRow("blank around") << " BRK" << 12 << false << "" << "";
        QTest::newRow("empty") << "" << 12 << false << "" << "";
        QTest::newRow("unknown") << "ACME" << 12 << false << "" << "";
        QTest::newRow("unknown kind") << "ZENTROVA" << 7 << false << "" << "";
        QTest::newRow("link's kind 0") << "ZENTROVA" << 0 << false << "" << "";
        // The programs a visualizer link may name keep their own titles.
        QTest::newRow("previous controller") << "ZENTROVA" << 11 << true << "Zentrova 4" << "www.zentrova.example";
        QTest::newRow("stand-alone product") << "HALVANE" << 19 << true << "Marrel 2" << "www.halvane.example";
        // The title follows the kind while the web address follows the code, so BRK with 22 pairs
        // another brand's title with its own site.
        QTest::newRow("sibling suite, BRK") << "BRK" << 22 << true << "Halvane Suite 3" << "www.brk-lightdesk.example";
    }

    void codes()
    {
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, title);
        QFETCH(QString, web);

        // A new object for each row, so a refused row must show empty values and null images, not
        // those of an earlier row.
        COem oem;
        QCOMPARE(oem.InitSoftwareType(code, kind), accepted);
        QCOMPARE(oem.isInitialised(), accepted);
        QCOMPARE(oem.GetTitle(), title);
        QCOMPARE(oem.GetWeb(), web);
        QCOMPARE(oem.GetStringCodeOem(), accepted ? code : QString());
        QCOMPARE(oem.GetIcon().isNull(), !accepted);
        QCOMPARE(oem.GetImageSplash().isNull(), !accepted);
    }

    void refusedCodeKeepsTheAcceptedOne()
    {
        COem oem;
        QVERIFY(oem.InitSoftwareType(QStringLiteral("BRK"), COem::Controller));
        QVERIFY(!oem.InitSoftwareType(QStringLiteral("NOPE"), COem::Controller));
        QCOMPARE(oem.GetStringCodeOem(), QStringLiteral("BRK"));
    }

    void imagesAreDrawnInTheBrandColour()
    {
        COem oem;
        QVERIFY(oem.InitSoftwareType(QStringLiteral("ZENTROVA"), COem::Controller));
        // QIcon does not enlarge a smaller pixmap, so the size check below also proves that the
        // sampled coordinates lie inside the image.
        const QImage icon = oem.GetIcon().pixmap(64, 64).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        // A corner pixel stays clear of the rounded tile, an edge midpoint
        // is on it and away from the letter.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        // Building a QColor from a QRgb ignores alpha, so this compares the colour only.
        QCOMPARE(QColor(icon.pixel(32, 2)).rgb(), QColor(0x0C, 0x8C, 0xCD).rgb());
        const QImage splash = oem.GetImageSplash();
        QCOMPARE(splash.size(), QSize(640, 360));
        // Dark at the top, the brand colour at the bottom.
        const QColor bottom(splash.pixel(2, 359));
        // Allows each channel to be off by 2, as a gradient's last row need not hit the end colour
        // exactly: red 0x0C is 12, so 10 to 14 pass.
        QVERIFY(qAbs(bottom.red() - 0x0C) <= 2 && qAbs(bottom.green() - 0x8C) <= 2 && qAbs(bottom.blue() - 0xCD) <= 2);
        // value() is the largest of the three channels and 0xCD / 2 is 102, so red, green and blue
        // must all be below 102.
        QVERIFY(QColor(splash.pixel(2, 0)).value() < 0xCD / 2);
    }

    void instanceIsTheLastMade()
    {
        QVERIFY(!COem::instance());
        {
            COem a;
            QCOMPARE(COem::instance(), &a);
            {
                COem b;
                QCOMPARE(COem::instance(), &b);
            }
            // The outer object is still alive here: destroying the latest one clears the pointer
            // and does not hand it back to the one before.
            QVERIFY(!COem::instance());
        }
        QVERIFY(!COem::instance());
    }

    void stagedSettingsCarryTheOwnBrand()
    {
        const QString path = QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../../resources/_global.ini"));
        // QSettings opens a missing file without complaint and would just give an empty code, so
        // the path is checked first and printed on failure.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QSettings ini(path, QSettings::IniFormat);
        const QString code = ini.value(QStringLiteral("OEM")).toString();
        QCOMPARE(code, QStringLiteral("ZENTROVA"));
        COem oem;
        QVERIFY(oem.InitSoftwareType(code, COem::Controller));
        QVERIFY(COem::knownCodes().contains(code));
    }
};

ZEN_TEST_MAIN(TestCOem)
#include "tst_COem.moc"
