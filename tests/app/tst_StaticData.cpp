#include "QGlobalIni.h"
#include "StaticData.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The texts of the page's elements in document order, and every attribute
// value, from a strict XML read: the page must stay well formed.
struct PageContent
{
    QStringList texts;
    QStringList attributes;
    QString error;
};

PageContent readPage(const QString &page)
{
    PageContent content;
    QXmlStreamReader xml(page);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            for (const QXmlStreamAttribute &a : xml.attributes())
                content.attributes << a.name().toString() + QLatin1Char('=') + a.value().toString();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            content.texts << xml.text().toString();
        }
    }
    if (xml.hasError())
        content.error = xml.errorString();
    return content;
}

} // namespace

class tst_StaticData : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("_global.ini"));
        QFile::remove(path);
        QGlobalIni::setFilePath(path);
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void eventKindColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("colour");
        // RGB (255, 73, 92) written out by hand.
        QTest::newRow("keyboard") << 0 << "#ff495c";
        QTest::newRow("MIDI") << 1 << "#8560a8";
        QTest::newRow("touch") << 2 << "#106030";
        QTest::newRow("OSC") << 3 << "#0b7cc1";
        QTest::newRow("DMX") << 4 << "#10bdcd";
        QTest::newRow("port") << 5 << "#f79130";
        QTest::newRow("kind 6 takes the keyboard's") << 6 << "#ff495c";
        QTest::newRow("negative") << -1 << "#ff495c";
        QTest::newRow("far beyond") << 1000 << "#ff495c";
    }
    void eventKindColours()
    {
        QFETCH(int, kind);
        QTEST(StaticData::eventKindColor(kind).name(), "colour");
        QCOMPARE(StaticData::eventKindColors().size(), 6);
        if (kind >= 0 && kind < 6)
            QCOMPARE(StaticData::eventKindColors().at(kind).alpha(), 255);
    }

    void featureTypes()
    {
        const QVector<QPair<QString, int>> expected = {
            {"DIMMER", 1}, {"COLOR", 2}, {"POSITION", 3}, {"GOBO", 4},
            {"BEAM", 5},   {"FOCUS", 6}, {"OTHER", 7},    {"FADER", 0},
        };
        QCOMPARE(StaticData::featureTypes(), expected);
    }

    void noteNames_data()
    {
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("name");
        QTest::newRow("middle C") << 60 << "C4";
        QTest::newRow("A 440") << 69 << "A4";
        QTest::newRow("lowest") << 0 << "C-1";
        QTest::newRow("last of the lowest octave") << 11 << "B-1";
        QTest::newRow("sharp") << 61 << "C#4";
        QTest::newRow("highest") << 127 << "G9";
    }
    void noteNames()
    {
        QFETCH(int, note);
        QTEST(StaticData::midiNoteName(note), "name");
    }

    void noteNameTable()
    {
        const QStringList expected = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        QCOMPARE(StaticData::midiNoteNames(), expected);
        // Every note of the MIDI range is named from the table and its octave.
        for (int note = 0; note < 128; ++note)
            QCOMPARE(StaticData::midiNoteName(note),
                     expected.at(note % 12) + QString::number(note / 12 - 1));
    }

    void loginPage()
    {
        const QString page = StaticData::loginConfirmationPage();
        QCOMPARE(page.count(QStringLiteral("%1")), 1);
        const PageContent content = readPage(page.arg(QStringLiteral("https://logo.test/app.png")));
        QVERIFY2(content.error.isEmpty(), qPrintable(content.error));
        const QStringList texts = {
            "Authentification succeed",
            "You are connected!",
            "You can close this tab and go back to the application",
            QString::fromUtf8("Vous pouvez fermer cet onglet et revenir à l'application"),
            QString::fromUtf8("Sie können diese Registerkarte schließen und zur Anwendung zurückkehren"),
            QString::fromUtf8("您可以关闭此选项卡并返回应用程序"),
        };
        QCOMPARE(content.texts.mid(0, texts.size()), texts);
        QVERIFY(content.attributes.contains("src=https://logo.test/app.png"));
        QVERIFY(content.attributes.contains("lang=en-US"));
        QVERIFY(content.attributes.contains("content=#18191A"));
        QVERIFY(content.attributes.contains("content=dark"));
        QVERIFY(content.attributes.contains("charset=UTF-8"));
        QVERIFY(content.attributes.contains(QStringLiteral("href=") + StaticData::kMakerWebSiteDefault));
        QVERIFY(content.attributes.contains(QStringLiteral("href=") + StaticData::kMakerMediaServerDefault
                                            + "/css/login.css"));
        // The logo sits in the header, before the title.
        QVERIFY(page.indexOf("%1") < page.indexOf("You are connected!"));
    }

    void loginPageAddressesFromTheSettings()
    {
        {
            QGlobalIni ini;
            ini.setValue(StaticData::kMakerWebSiteKey, "https://maker.test/?a=1&b=%2");
            ini.setValue(StaticData::kMakerMediaServerKey, "https://cdn.test/media/");
        }
        const QString page = StaticData::loginConfirmationPage();
        // A percent sign in an address leaves the one placeholder alone.
        QCOMPARE(page.count(QStringLiteral("%1")), 1);
        const PageContent content = readPage(page.arg(QStringLiteral("logo.png")));
        QVERIFY2(content.error.isEmpty(), qPrintable(content.error));
        QVERIFY(content.attributes.contains("href=https://maker.test/?a=1&b=%2"));
        QVERIFY(content.attributes.contains("href=https://cdn.test/media/css/login.css"));
        QVERIFY(content.attributes.contains("src=logo.png"));
        QVERIFY(!page.contains(StaticData::kMakerWebSiteDefault));
    }
};

ZEN_TEST_MAIN(tst_StaticData)
#include "tst_StaticData.moc"
