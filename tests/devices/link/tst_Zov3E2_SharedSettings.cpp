/*
 * Checks the shared settings record from both ends: a controller changes it through its setters,
 * and a separate segment reader looks at what was really published, partly by raw byte offset so
 * that the layout itself is pinned. A fresh controller of type 7 exists for each test run and is
 * destroyed in cleanup, which also requires the segment to be gone. Background polling is off, so
 * a poll cycle happens only where a test asks for one. The language default is the exception to
 * this pattern: it is tested in a child process.
 */
#include <QtTest>

#include "CZov3E2.h"
#include "Zov3E2TestSupport.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <functional>
#include <memory>

using zov3e2::SSettings;

namespace {

// The field at an offset of the published settings, read without the
// record's own declarations.
QString textAt(const SSettings *record, size_t offset, int units)
{
    // Offsets count bytes, while the length is given in 16-bit units.
    const auto *bytes = reinterpret_cast<const uchar *>(record) + offset;
    QString text;
    for (int i = 0; i < units; ++i) {
        // Units are stored low byte first: the bytes 64 00 give 0x0064, the letter d. Putting them
        // together from single bytes needs no aligned address.
        const quint16 unit = quint16(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // A text that fills its field without a zero ends at the given number of units instead.
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

quint8 byteAt(const SSettings *record, size_t offset)
{
    return reinterpret_cast<const uchar *>(record)[offset];
}

} // namespace

using Setter = std::function<bool(Zov3E2_SharedSettings *)>;
// Lets a setter be stored in a test data column and fetched again by QFETCH.
Q_DECLARE_METATYPE(Setter)

class TestZov3E2_SharedSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<CZov3E2> controller;

private slots:
    void initTestCase()
    {
        useOwnSegments();
        // Must come before the first controller is built. A cycle running by itself could write or
        // consume flags between a test's steps.
        CZov3E2::setPollingThreadEnabled(false);
    }
    // Runs before each data row too, so no row sees the values set by the one before.
    void init() { controller = std::make_unique<CZov3E2>(7, QString(), QString()); }
    void cleanup()
    {
        controller.reset();
        QVERIFY(!segmentExists("Zov3E2_Settings"));
    }

    void setLanguage_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("encoding dropped") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("de_DE");
        QTest::newRow("modifier dropped") << QStringLiteral("sr@latin") << QStringLiteral("sr");
        // Both suffixes go at once: cutting only at the full stop would leave ca_ES@valencia.
        QTest::newRow("modifier before full stop") << QStringLiteral("ca_ES@valencia.UTF-8") << QStringLiteral("ca_ES");
        QTest::newRow("plain name") << QStringLiteral("fr_FR") << QStringLiteral("fr_FR");
        // Twenty letters go in and the first sixteen, a to p, remain.
        QTest::newRow("cut to 16 units") << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("abcdefghijklmnop");
    }
    void setLanguage()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        Zov3E2_SharedSettings *settings = controller->settings();
        QVERIFY(settings->setLanguage(given));
        QCOMPARE(settings->language(), stored);

        Zov3E2_SharedSettings::Segment reader(nullptr);
        const SSettings *record = reader.read();
        // Sixteen characters plus one unit for the terminator. For the longest name, a missing
        // zero in the last unit would show up as an extra character.
        QCOMPARE(textAt(record, 1042, 17), stored);
        QCOMPARE(int(byteAt(record, 2622)), 1);
    }

    void languageForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        // The fallback is spelt with a hyphen, unlike the listed names, which keep their
        // underscore.
        QTest::newRow("Turkish falls back") << QStringLiteral("tr_TR") << QStringLiteral("en-US");
        QTest::newRow("Brazilian Portuguese stays") << QStringLiteral("pt_BR") << QStringLiteral("pt_BR");
        QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("last of the list") << QStringLiteral("ro_RO") << QStringLiteral("ro_RO");
        QTest::newRow("C locale") << QStringLiteral("C") << QStringLiteral("en-US");
        QTest::newRow("compared case-sensitively") << QStringLiteral("EN_us") << QStringLiteral("en-US");
        QTest::newRow("with encoding") << QStringLiteral("sv_SE.UTF-8") << QStringLiteral("sv_SE");
    }
    void languageForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(Zov3E2_SharedSettings::languageForLocale(locale), language);
    }

    // The system locale as a freshly started program sees it.
    void defaultLanguageOfProcess_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("language");
        QTest::newRow("tr_TR") << QStringLiteral("tr_TR.UTF-8") << QStringLiteral("en-US");
        QTest::newRow("pt_BR") << QStringLiteral("pt_BR.UTF-8") << QStringLiteral("pt_BR");
    }
    void defaultLanguageOfProcess()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, language);
        // A new process is needed because the system locale is taken from the environment at
        // start-up. LC_ALL takes precedence over LANG, so both are set alike.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), lcAll);
        environment.insert(QStringLiteral("LANG"), lcAll);
        program.setProcessEnvironment(environment);
        program.start(peerProgram(), {QStringLiteral("--default-language")});
        QVERIFY(program.waitForFinished(20000));
        // The peer ends its reply with a line break, which has to be trimmed before comparing.
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), language);
    }

    // A setter that finds its value already stored writes nothing.
    void setterWritesOnlyChanges_data()
    {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<int>("flagOffset");
        QTest::newRow("full mode") << Setter([](Zov3E2_SharedSettings *s) { return s->setFullMode(true); }) << 2621;
        QTest::newRow("shutdown") << Setter([](Zov3E2_SharedSettings *s) { return s->setShutdownRequested(true); })
                                  << 2626;
        // The encoding makes this row stricter: the second call must compare nl_NL, not the text
        // as given, or it would count as a change.
        QTest::newRow("language")
            << Setter([](Zov3E2_SharedSettings *s) { return s->setLanguage(QStringLiteral("nl_NL.UTF-8")); }) << 2622;
        QTest::newRow("opened show file")
            << Setter([](Zov3E2_SharedSettings *s) { return s->setOpenedShowFile(QStringLiteral("/a.ko2")); }) << 1035;
        QTest::newRow("requested show file")
            << Setter([](Zov3E2_SharedSettings *s) { return s->requestShowFile(QStringLiteral("/b.ko2")); }) << 2625;
    }
    void setterWritesOnlyChanges()
    {
        QFETCH(Setter, set);
        QFETCH(int, flagOffset);
        Zov3E2_SharedSettings::Segment reader(nullptr);
        // The visualizer's side consumes the start-up flags.
        QVERIFY(reader.update([](SSettings &s) {
            s.changedFullMode = s.changedLanguage = s.changedLightingSoftware = s.changedOemCode = 0;
            return true;
        }));
        bool changed = false;
        QVERIFY(set(controller->settings()));
        const SSettings *record = reader.read(&changed);
        QVERIFY(changed);
        QCOMPARE(int(byteAt(record, size_t(flagOffset))), 1);

        // An unchanged value still counts as success. The read above has already taken in the
        // first write, so the next one reports only what this call did.
        QVERIFY(set(controller->settings()));
        reader.read(&changed);
        QVERIFY(!changed);
    }

    void brandingCodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oem");
        QTest::addColumn<int>("code");
        QTest::newRow("demo") << 1 << QStringLiteral("Demo app") << QString() << 0;
        QTest::newRow("previous generation") << 2 << QStringLiteral("Zentrova 4") << QStringLiteral("ZENTROVA") << 11;
        QTest::newRow("stand-alone product") << 3 << QStringLiteral("Marrel 2") << QStringLiteral("HALVANE") << 19;
        // Same OEM as the row above but code 22 instead of 19, so the code can't be derived from
        // the OEM name alone.
        QTest::newRow("sibling suite") << 4 << QStringLiteral("Halvane Suite 3") << QStringLiteral("HALVANE") << 22;
        QTest::newRow("type 5") << 5 << QString() << QString() << 0;
        QTest::newRow("this controller") << 7 << QStringLiteral("Zentrova 5") << QStringLiteral("ZENTROVA") << 12;
    }
    void brandingCodes()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, oem);
        QFETCH(int, code);
        // Assigning alone would build the new controller while the old one still lived, and the
        // old one's exit would then clear the block just filled.
        controller.reset();
        controller = std::make_unique<CZov3E2>(type, QString(), QString());
        QCOMPARE(controller->settings()->softwareName(), name);
        QCOMPARE(controller->settings()->oemCode(), oem);
        QCOMPARE(controller->settings()->brandingSoftwareType(), code);
        QCOMPARE(controller->settings()->softwareType(), type);
    }

    // The two programs write the same record; a poll cycle of one must not
    // put back what it read before the other wrote.
    void concurrentWritesAreKept()
    {
        auto visualizer = std::make_unique<CZov3E2>(0, QString(), QString());
        std::atomic<bool> done{false};
        // Needs no atomic: it is read only after the writer thread has been waited for.
        int overwritten = 0;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            // Only the controller's cycles write besides us: whatever they
            // write must still hold the path we wrote last.
            Zov3E2_SharedSettings::Segment observer(nullptr);
            for (int i = 0; i < 4000; ++i) {
                const QString path = QStringLiteral("/shows/%1.ko2").arg(i);
                visualizer->settings()->setOpenedShowFile(path);
                QMutexLocker guard(&observer.guard());
                // Repeated looks give the controller's cycles time to put back an old path. Each
                // path counts at most once because of the break.
                for (int look = 0; look < 30; ++look) {
                    if (!observer.read()->openedShowFile.equals(path)) {
                        ++overwritten;
                        break;
                    }
                }
            }
            done = true;
        }));
        writer->start();
        Zov3E2_SharedSettings *settings = controller->settings();
        // Polls without pause, so that many cycles fall between and during the other side's 4000
        // writes.
        while (!done)
            settings->poll();
        QVERIFY(writer->wait(60000));
        QCOMPARE(overwritten, 0);
        // The tight loop stands for many periods in which the visualizer
        // never polled, so the controller may have counted it out: read the
        // field itself.
        settings->poll();
        Zov3E2_SharedSettings::Segment reader(nullptr);
        QCOMPARE(reader.read()->openedShowFile.text(), QStringLiteral("/shows/3999.ko2"));
        visualizer.reset();
    }

    // A controller's exit clears its block and raises the flags the
    // visualizer needs to notice.
    void controllerExitClearsItsBlock()
    {
        QVERIFY(controller->settings()->setFullMode(true));
        QVERIFY(controller->settings()->requestShowFile(QStringLiteral("/c.ko2")));
        Zov3E2_SharedSettings::Segment reader(nullptr);
        QVERIFY(reader.update([](SSettings &s) {
            // Cleared so that each flag found set afterwards was raised by the exit itself.
            s.changedFullMode = s.changedLanguage = s.changedLightingSoftware = s.changedOemCode = 0;
            s.changedRequestedShowFile = 0;
            return true;
        }));
        controller.reset();
        // Read again after the exit, before the local copy is examined.
        const SSettings *record = reader.read();
        QCOMPARE(reader.local()->controllerVersion, 0u);
        QCOMPARE(reader.local()->softwareType, 0);
        QCOMPARE(reader.local()->controllerHeartbeat, 0);
        QCOMPARE(textAt(record, 1084, 128), QString());
        QCOMPARE(textAt(record, 1042, 17), QString());
        // This field runs up to the flags: 1596 plus 512 units of two bytes is 2620.
        QCOMPARE(textAt(record, 1596, 512), QString());
        QCOMPARE(int(byteAt(record, 1040)), 0);
        // full mode, language, lighting software, OEM, request; no visualizer
        // ran, so no shutdown request.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record) + 2620, 7),
                 QByteArray::fromHex("00010101010100"));
    }
};

// The moc output has to be included after this because the Q_OBJECT class is defined in a source
// file, not a header.
ZEN_TEST_GUILESS_MAIN(TestZov3E2_SharedSettings)
#include "tst_Zov3E2_SharedSettings.moc"
