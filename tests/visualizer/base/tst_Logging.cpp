/*
 * Sends messages through ILogger's static broadcast and checks what arrives at the sinks. A sink
 * takes part from its construction until its destruction, so a test only has to create one.
 * CQtLogger writes the lower levels to Qt's debug channel, where the handler installed around each
 * test collects them, and shows errors in a modal box. Such a box blocks the logging call, so
 * LoggingBoxCloser is armed beforehand and answers it from a timer. RecordingSink keeps what it
 * hears and can change the set of sinks in the middle of a broadcast.
 */
#include <QtTest>

#include "CQtLogger.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "CKorvo2App.h"
#include "Ko2_MainWindow.h"

#include <memory>

namespace {

// Emptied by init(), which QtTest also runs before each data row, so no row sees the lines of
// another.
QStringList g_loggingMessages;

// The debug channel only: Qt's own warnings about the platform are no sink's.
void captureLoggingMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        g_loggingMessages << text;
}

class RecordingSink : public ILogger
{
public:
    void log(const QString &text, int level) override
    {
        // The message is noted before the callback runs, so the record is complete even when the
        // callback creates or deletes other sinks.
        received << QStringLiteral("%1:%2").arg(level).arg(text);
        if (onLog)
            onLog();
    }

    QStringList received;
    std::function<void()> onLog;
};

// Closes the next modal box once it shows and notes what it said.
struct LoggingBoxCloser
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // An address that equals neither null nor a window, so a closer that never met a box fails the
    // comparison even where no parent is expected. It is compared and never dereferenced.
    QWidget *parent = reinterpret_cast<QWidget *>(1);

    void arm()
    {
        // The timer fires once an event loop runs, which is the box's own loop while the logging
        // call waits. It captures this, so the closer must outlive the box.
        QTimer::singleShot(0, [this] { closeWhenShown(0); });
    }

    void closeWhenShown(int tries)
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // Tries again every 10 ms, 500 times, which is about five seconds. After that it gives
            // up and the fields keep their defaults.
            if (tries < 500)
                QTimer::singleShot(10, [this, tries] { closeWhenShown(tries + 1); });
            return;
        }
        // Everything is read before the click, because the click ends the box and the pointer may
        // not be used afterwards.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    }
};

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    // The error test expects this name as the title of the box.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Korvo2")); }

    void init()
    {
        g_loggingMessages.clear();
        qInstallMessageHandler(captureLoggingMessage);
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    void plainText_data()
    {
        // A tag runs from an opening brace to the next closing one. Names starting with "pad" and
        // a further character, and tab, spc and spacer, become one tab in either case of letters;
        // other tags vanish. So "Qt version{pad20}{white}5.15.2{}" keeps a single tab, and the
        // number 20 has no effect.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");

        QTest::newRow("colour tags") << "{}build{white}" << "build";
        QTest::newRow("banner line") << "Qt version{pad20}{white}5.15.2{}" << "Qt version\t5.15.2";
        QTest::newRow("pad in capitals") << "a{PAD20}b" << "a\tb";
        QTest::newRow("pad without number") << "a{padX}b" << "a\tb";
        QTest::newRow("tab, spc, spacer") << "{Tab}{spc}{SPACER}" << "\t\t\t";
        QTest::newRow("near misses are colours") << "a{pa}{tabs}{spacers}b" << "ab";
        QTest::newRow("stray closing brace") << "left}right" << "leftright";
        QTest::newRow("unclosed tag") << "kept{white lost" << "kept";
        QTest::newRow("brace inside a tag") << "{ye{llow}x" << "x";
        QTest::newRow("backslash is plain") << "a\\{b}c" << "a\\c";
        QTest::newRow("empty") << "" << "";
    }

    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(CQtLogger::plainText(text), plain);
    }

    void writtenLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("line");

        QTest::newRow("debug") << 0 << "[Debug]  loaded 3 models";
        QTest::newRow("information") << 1 << "[Info]  loaded 3 models";
        QTest::newRow("warning") << 2 << "[Warning]  loaded 3 models";
        // Levels outside the known range are written as information and not lost.
        QTest::newRow("unknown level") << 9 << "[Info]  loaded 3 models";
        QTest::newRow("negative level") << -1 << "[Info]  loaded 3 models";
    }

    void writtenLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, line);

        CQtLogger logger;
        // The colour tags must be gone from the written line, leaving "loaded 3 models".
        ILogger::logToAll(level, QStringLiteral("loaded {white}3{} models"));
        QCOMPARE(g_loggingMessages, QStringList{line});
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The box stands over the main window when there is one.
    void errorIsShownNotWritten()
    {
        CQtLogger logger;
        for (bool withWindow : {false, true}) {
            // The first turn has no window and expects a null parent; the second has one, which
            // lives until the end of that turn.
            std::unique_ptr<Ko2_MainWindow> window(withWindow ? new Ko2_MainWindow : nullptr);
            LoggingBoxCloser closer;
            closer.arm();
            // Returns only after the box is closed, so the closer's fields are filled when the
            // checks read them.
            ILogger::logToAll(LogLevel::Error, QStringLiteral("Invalid{pad20}path"));
            QCOMPARE(closer.text, QStringLiteral("Invalid\tpath"));
            QCOMPARE(closer.title, QStringLiteral("Korvo2"));
            QCOMPARE(closer.icon, QMessageBox::Warning);
            QCOMPARE(closer.parent, static_cast<QWidget *>(window.get()));
        }
        QCOMPARE(g_loggingMessages, QStringList());
    }

    void broadcast()
    {
        RecordingSink first;
        RecordingSink second;
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("one"));
        // An empty message reaches no sink, which is why both lists below hold one entry.
        ILogger::logToAll(LogLevel::Debug, QString());
        QCOMPARE(first.received, QStringList{QStringLiteral("2:one")});
        QCOMPARE(second.received, QStringList{QStringLiteral("2:one")});
    }

    void sinkRemovedDuringBroadcastIsNotCalled()
    {
        RecordingSink first;
        auto *second = new RecordingSink;
        RecordingSink *third = nullptr;
        first.onLog = [&] {
            // The second sink goes away before its turn, so the broadcast has to follow the live
            // list; a copy taken at the start would call a deleted object.
            delete second;
            second = nullptr;
        };
        ILogger::logToAll(LogLevel::Information, QStringLiteral("a"));
        QVERIFY(!second);
        // A sink made during a broadcast hears that message too.
        first.onLog = [&] {
            // The callback runs again for later messages, and the guard keeps it to one new sink.
            if (!third)
                third = new RecordingSink;
        };
        ILogger::logToAll(LogLevel::Information, QStringLiteral("b"));
        QVERIFY(third);
        QCOMPARE(third->received, QStringList{QStringLiteral("1:b")});
        QCOMPARE(first.received, (QStringList{QStringLiteral("1:a"), QStringLiteral("1:b")}));
        delete third;
    }

    void formattedNamesStayLiteral()
    {
        RecordingSink sink;
        // The name is full of printf markers. As an argument it is copied as it stands; a second
        // formatting pass over the result would look for arguments that do not exist.
        const QByteArray name = QByteArrayLiteral("rig %s%n %d.ko2");
        ILogger::logFormatted(LogLevel::Information, "Opening %s (%d fixtures)", name.constData(), 12);
        QCOMPARE(sink.received, QStringList{QStringLiteral("1:Opening rig %s%n %d.ko2 (12 fixtures)")});
    }

    // Last: the end it asks for leaves no event loop running in this process.
    void fatalErrorShowsAndEndsTheLoop()
    {
        CQtLogger logger;
        LoggingBoxCloser closer;
        // A modified project is not offered for saving on the way out.
        Ko2_MainWindow window;
        CKorvo2App::setWindowModified(true);
        QVERIFY(window.isWindowModified());
        QEventLoop loop;
        // Queued so that the fatal message is logged while the loop runs and there is a loop to
        // end.
        QTimer::singleShot(0, [&] {
            closer.arm();
            ILogger::logToAll(LogLevel::FatalError, QStringLiteral("{white}Failed{} to start"));
        });
        // A way out after ten seconds: if the fatal path does not end the loop, exec() returns 7
        // and the test fails instead of hanging.
        QTimer::singleShot(10000, &loop, [&] { loop.exit(7); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(closer.text, QStringLiteral("Failed to start"));
        QCOMPARE(closer.icon, QMessageBox::Critical);
        QCOMPARE(closer.parent, &window);
        QVERIFY(!window.isWindowModified());
        QCOMPARE(g_loggingMessages, QStringList());
    }
};

ZEN_TEST_MAIN(TestLogging)
#include "tst_Logging.moc"
