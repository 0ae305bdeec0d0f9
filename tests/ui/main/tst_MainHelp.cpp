/*
 * Triggers the web, legal and account commands of the main window and checks what they open or
 * show. For https addresses init() makes the test object the desktop's URL handler, so a triggered
 * command ends in openUrl(), and the tests compare the addresses collected in m_opened. The
 * handler, the program language and the account token outlive a single window, so they are set and
 * put back around the tests. Message boxes are read by an answer registered before the command is
 * triggered.
 */
#include "MainWindowRig.h"

#include "COem.h"
#include "QDialogMessage.h"
#include "QLicenceWidget.h"
#include "QSetupWidget.h"
#include "QVexDialog.h"
#include "QtVexGoogleGateway.h"
#include "account/OAuthTestServer.h"
#include "QtVexWord.h"
#include "QFixtureMenuWidget.h"
#include "QVexIntEdit.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

// The Help menu, the legal notes, Log Out and Profile Builder of the main
// window, with the desktop's browser replaced by a handler of the test.
class tst_MainHelp : public MainWindowTestCase
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must remain a
    // slot called openUrl that takes one QUrl.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private:
    QZentrova5MainWindow *window() const { return m_rig.window; }
    QList<QUrl> m_opened;

    // The index counts separators too, since QMenu::actions() lists them: 0 is the manual, 1 the
    // tutorials and 5 the legal notes. An index past the end gives a null pointer, which the
    // callers do not test for.
    QAction *helpAction(int index) const { return window()->helpMenu()->actions().value(index); }

    // Reduces a record to the order of its lines, so one comparison covers both which lines exist
    // and where they stand. A text entry is shown as "<text>" in place of its key; a record with a
    // name and a licence text gives {Name, <text>}.
    static QStringList entryKeys(const SLibraryNotice &library)
    {
        QStringList keys;
        for (const SNoticeEntry &entry : library.entries)
            keys << (entry.isText ? QStringLiteral("<text>") : entry.key);
        return keys;
    }

private slots:
    void init()
    {
        // One test object serves all tests and rows, so addresses from an earlier row would
        // otherwise upset the size checks.
        m_opened.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    void cleanup()
    {
        // The URL handler and the language belong to the whole process, not to the window. Without
        // this, a French row would leave the next test running in French.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QtVexWord::instance()->setLanguage(0);
        m_rig.close();
    }

    void manualByLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("manual");
        QTest::addRow("French") << 1 << QStringLiteral("_FR.pdf");
        QTest::addRow("German") << 3 << QStringLiteral("_DE.pdf");
        // Language 4 has no manual of its own in this table and falls back to the English one.
        QTest::addRow("Italian") << 4 << QStringLiteral("_EN.pdf");
        QTest::addRow("English") << 0 << QStringLiteral("_EN.pdf");
    }

    void manualByLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, manual);
        QVERIFY(m_rig.open());
        QVERIFY(QtVexWord::instance()->setLanguage(language));
        helpAction(0)->trigger();
        QCOMPARE(m_opened.size(), 1);
        // Only the end of the path is compared, so the row tests the choice of language and not
        // where the manual is hosted.
        QVERIFY2(m_opened.first().path().endsWith(manual), qPrintable(m_opened.first().toString()));

        helpAction(1)->trigger();
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(m_opened.last().toString().contains(QStringLiteral("tutorials")));
    }

    void brandedManualOpensTheBrandSite()
    {
        COem brand;
        QVERIFY(brand.InitSoftwareType(QStringLiteral("BRK"), COem::Controller));
        QVERIFY(m_rig.open());
        // French is chosen so that a manual picked by language would show up as a wrong address.
        // For this brand the language must make no difference.
        QVERIFY(QtVexWord::instance()->setLanguage(1));
        helpAction(0)->trigger();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://") + brand.GetWeb() + QLatin1Char('/'))});
    }

    void addressesComeFromTheSettings()
    {
        // Keys in the [Web] group replace the built-in addresses, and they are in the settings
        // before the window opens.
        QVERIFY(m_rig.open("[Web]\nManualEnglish=https://127.0.0.1/manual.pdf\nProfileBuilder=https://127.0.0.1/builder\n"));
        helpAction(0)->trigger();
        const QList<QAction *> tools = window()->toolsMenu()->actions();
        for (QAction *action : tools) {
            if (action->text() == QtVexWord::tr("Profile Builder"))
                action->trigger();
        }
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into further macro arguments. Comparing the whole list also catches a command that opens
        // its address twice.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/manual.pdf")),
                                        QUrl(QStringLiteral("https://127.0.0.1/builder"))}));
    }

    // With no web browser on the system each web command says so, with the
    // address, in the program's own message box.
    void noBrowserIsReported_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::newRow("Online Manual") << "Help" << "Online Manual..." << "https://127.0.0.1/manual.pdf";
        QTest::newRow("Video Tutorials") << "Help" << "Video Tutorials..." << "https://127.0.0.1/videos";
        QTest::newRow("Profile Builder") << "Tools" << "Profile Builder" << "https://127.0.0.1/builder";
    }
    void noBrowserIsReported()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, address);
        QVERIFY(m_rig.open("[Web]\nManualEnglish=https://127.0.0.1/manual.pdf\nTutorials=https://127.0.0.1/videos\n"
                           "ProfileBuilder=https://127.0.0.1/builder\n"));
        // With the handler from init() still in place the address would be collected in m_opened,
        // and the search for a browser would never take place.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QTemporaryDir empty;
        // Both values are kept so that they can be put back once the command has run, since the
        // environment is shared by the whole process.
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        // An empty folder as PATH leaves no browser or opener program to be found by name. The
        // variables removed below could otherwise name one directly.
        qputenv("PATH", empty.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        QMenu *from = menu == QLatin1String("Help") ? window()->helpMenu() : window()->toolsMenu();
        QAction *action = nullptr;
        for (QAction *candidate : from->actions()) {
            if (candidate->text() == entry)
                action = candidate;
        }
        QVERIFY(action);
        QString text;
        QString objectName;
        answerNextModal(window(), [&text, &objectName](QWidget *dialog) {
            // The class name comes from the meta-object, which tells the program's own
            // QDialogMessage from a plain Qt message box that might show the same text.
            objectName = dialog->metaObject()->className();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                text = label->text();
            dialog->close();
        });
        action->trigger();
        // PATH is restored before the comparisons, because a failing one returns from the function
        // at once and would skip anything placed after it.
        qputenv("PATH", path);
        // qgetenv() gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Only the former must stay unset.
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        QCOMPARE(objectName, QStringLiteral("QDialogMessage"));
        QCOMPARE(text, QStringLiteral("No web browser could be started on this system to open ") + address);
        QVERIFY(m_opened.isEmpty());
    }

    // The notes name what the program runs with: Qt at the version loaded,
    // every library this process has mapped, nothing it does not use.
    void legalNotesList()
    {
        const QList<SLibraryNotice> notices = QZentrova5MainWindow::legalNotices(QStringLiteral(":/Licenses"));
        QStringList names;
        for (const SLibraryNotice &library : notices)
            names << library.name;
        // The order counts as well as the names, because the checks below reach into the list by
        // position: 0 is Qt, 3 is Ableton Link, 4 is FFmpeg and 7 is OpenGL.
        QCOMPARE(names, (QStringList{QStringLiteral("Qt"), QStringLiteral("Qt Advanced Docking System"),
                                     QStringLiteral("RtMidi"), QStringLiteral("Ableton Link"), QStringLiteral("FFmpeg"),
                                     QStringLiteral("aubio"), QStringLiteral("Freetype"), QStringLiteral("OpenGL"),
                                     QStringLiteral("OpenSSL"), QStringLiteral("zlib")}));
        const QString name = QtVexWord::tr("Name");
        const QString version = QtVexWord::tr("Version");
        const QString project = QtVexWord::tr("Project");
        const QString sources = QtVexWord::tr("Sources");
        const QString license = QtVexWord::tr("License");
        const QString text = QStringLiteral("<text>");
        const SLibraryNotice &qt = notices.at(0);
        QCOMPARE(entryKeys(qt), (QStringList{name, version, project, sources, license, text}));
        // qVersion() reports the Qt library loaded at run time, which can differ from the version
        // the program was built against.
        QCOMPARE(qt.entries.at(1).value, QString::fromLatin1(qVersion()));
        QCOMPARE(qt.entries.at(3).linkText,
                 QStringLiteral("qt-everywhere-src-%1.tar.xz").arg(QString::fromLatin1(qVersion())));
        QVERIFY(qt.entries.at(3).value.contains(QString::fromLatin1(qVersion())));
        // The licence text claims no version of its own.
        const QString qtText = qt.entries.last().value;
        QVERIFY(qtText.contains(QStringLiteral("LGPL")));
        // The pattern finds three numbers joined by dots, such as 1.2.3. A version fixed in the
        // text could contradict the version line above it.
        QVERIFY2(!qtText.contains(QRegularExpression(QStringLiteral("\\d+\\.\\d+\\.\\d+"))), qPrintable(qtText));
        // Records need not share one shape: this one has no version line and puts the sources
        // before the project, and the next one checked has neither sources nor licence text.
        QCOMPARE(entryKeys(notices.at(3)), (QStringList{name, sources, project, license, text}));
        QCOMPARE(entryKeys(notices.at(7)), (QStringList{name, project, license}));
        QVERIFY(notices.at(4).entries.at(4).isLink);
        QCOMPARE(notices.at(4).entries.at(4).linkText, QStringLiteral("LGPLv2.1"));
        for (const SLibraryNotice &library : notices) {
            for (const SNoticeEntry &entry : library.entries) {
                // A record may do without a version line, but one that has it must not leave it
                // blank.
                if (entry.key == version)
                    QVERIFY2(!entry.value.trimmed().isEmpty(), qPrintable(library.name));
            }
        }

        // Each shared library of the table that this process maps is named.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString mapped = QString::fromLatin1(maps.readAll());
        // The leading slash ties a name to the start of a file name, and the open end accepts a
        // version suffix, so "/libz.so" also matches "/libz.so.1".
        const QList<QPair<QString, QString>> linked{
            {QStringLiteral("/libQt5Core.so"), QStringLiteral("Qt")},
            {QStringLiteral("/libqtadvanceddocking.so"), QStringLiteral("Qt Advanced Docking System")},
            {QStringLiteral("/librtmidi.so"), QStringLiteral("RtMidi")},
            {QStringLiteral("/libz.so"), QStringLiteral("zlib")},
            {QStringLiteral("/libfreetype.so"), QStringLiteral("Freetype")}};
        int seen = 0;
        for (const auto &library : linked) {
            if (!mapped.contains(library.first))
                continue;
            ++seen;
            QVERIFY2(names.contains(library.second), qPrintable(library.first));
        }
        // Libraries that are not mapped are skipped above. Requiring four of the five keeps the
        // loop from passing without having compared anything.
        QVERIFY(seen >= 4);
        for (const char *unused : {"OpenCV", "MiniBPM", "libmbedtls"})
            QVERIFY2(!names.contains(QLatin1String(unused)), unused);
        QVERIFY(!mapped.contains(QStringLiteral("libopencv")));

        // Without the licence files the records keep their other lines.
        const QList<SLibraryNotice> bare = QZentrova5MainWindow::legalNotices(QStringLiteral(":/NoSuchFolder"));
        // Only the text entry depends on the folder: the Qt record shrinks from six lines to five,
        // and the order of the rest is unchanged.
        QCOMPARE(entryKeys(bare.at(0)), (QStringList{name, version, project, sources, license}));
        QCOMPARE(entryKeys(bare.at(3)), (QStringList{name, sources, project, license}));
    }

    void legalNotesDialog()
    {
        QVERIFY(m_rig.open());
        QStringList libraries;
        QString title;
        QSize size;
        // Everything is copied out while the dialog is still open. If the combo box is missing,
        // the list stays empty and the size check below reports it.
        answerNextModal(this, [&](QWidget *dialog) {
            title = dialog->windowTitle();
            size = dialog->size();
            if (auto *combo = dialog->findChild<QLicenceWidget *>()->findChild<QComboBox *>()) {
                for (int i = 0; i < combo->count(); ++i)
                    libraries << combo->itemText(i);
            }
            dialog->close();
        });
        helpAction(5)->trigger();
        QCOMPARE(title, QtVexWord::tr("Third-part legal notes").toUpper());
        QCOMPARE(size, QSize(400, 600));
        // The ten entries correspond to the ten names that legalNotesList() expects from
        // legalNotices().
        QCOMPARE(libraries.size(), 10);
        QCOMPARE(libraries.first(), QStringLiteral("Qt"));
    }

    void logOut()
    {
        QVERIFY(m_rig.open());
        QtVexGoogleGateway *gateway = QtVexGoogleGateway::instance();
        setAccountToken(QString());
        // Emitting the signal by hand makes the window update the entry just as opening the menu
        // would, without a popup on the screen.
        emit window()->editMenu()->aboutToShow();
        QVERIFY(!window()->logOutAction()->isEnabled());

        setAccountToken(QStringLiteral("token"));
        emit window()->editMenu()->aboutToShow();
        QVERIFY(window()->logOutAction()->isEnabled());
        QVERIFY(gateway->isTokenValid());
        // A stale index the setup page's refresh puts right again.
        QCOMPARE(window()->activePage(), int(QZentrova5MainWindow::SetupPage));
        QVexIntEdit *index = window()->setupWidget()->libraryPanel()->indexEdit();
        window()->setupWidget()->refreshView();
        const int fresh = index->value();
        // The offset makes the shown index wrong on purpose. If logging out did not refresh the
        // setup page, the value would still be fresh + 40 at the check below.
        index->setValue(fresh + 40);
        QString text;
        answerNextModal(this, [&text](QWidget *dialog) {
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                text = label->text();
            dialog->close();
        });
        window()->logOutAction()->trigger();
        QVERIFY(!gateway->isTokenValid());
        // Logging out ends the token's validity but leaves its string in the gateway, so whether
        // someone is logged in has to be asked through isTokenValid().
        QCOMPARE(gateway->accessToken(), QStringLiteral("token"));
        QCOMPARE(index->value(), fresh);
        QCOMPARE(text, QtVexWord::tr("You have been logged out from your user profile"));
        // Logged out, the entry is off the next time the menu opens.
        emit window()->editMenu()->aboutToShow();
        QVERIFY(!window()->logOutAction()->isEnabled());
        // The gateway is a single instance for the process, so the token is cleared for whatever
        // runs next.
        setAccountToken(QString());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    // The test object is created after the application and destroyed before it, so the application
    // exists for as long as its windows and URL handler are in use.
    tst_MainHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainHelp.moc"
