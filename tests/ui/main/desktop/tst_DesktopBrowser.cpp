#include "../MainWindowRig.h"

#include "QtVexWord.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// The environment the desktop's opener reads, as it was before a case.
class SavedEnvironment
{
public:
    SavedEnvironment()
    {
        for (const char *name : names())
            m_values.append(qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    ~SavedEnvironment()
    {
        for (int i = 0; i < names().size(); ++i) {
            if (m_values.at(i).isNull())
                qunsetenv(names().at(i));
            else
                qputenv(names().at(i), m_values.at(i));
        }
    }
    static const QVector<const char *> &names()
    {
        static const QVector<const char *> list{"PATH",          "BROWSER",         "XDG_CONFIG_HOME",
                                                "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                                "XDG_CURRENT_DESKTOP"};
        return list;
    }

private:
    QVector<QByteArray> m_values;
};

bool writeFile(const QString &path, const QByteArray &text, bool program = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return !program || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The web commands on a desktop session (the X platform), where the desktop's
// opener, xdg-open, starts the browser: the opener and the browsers are the
// test's own scripts in a system of folders of its own.
class tst_DesktopBrowser : public MainWindowTestCase
{
    Q_OBJECT

    // Every message box of the program, noted and closed, whenever it comes:
    // one coming late must not wait for an answer in a later case.
    QStringList m_told;
    int m_case = 0;
    QTimer m_answers;

    // The messages about this case's addresses.
    QStringList toldNow() const
    {
        QStringList mine;
        for (const QString &text : m_told) {
            if (text.endsWith(QLatin1Char('?') + QString::number(m_case)))
                mine << text;
        }
        return mine;
    }

    QAction *entry(const QString &menu, const QString &text) const
    {
        QMenu *from = menu == QLatin1String("Help") ? m_rig.window->helpMenu() : m_rig.window->toolsMenu();
        for (QAction *action : from->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            ZEN_SKIP_WITHOUT("xserver", "needs an X server (xvfb-run)");
        m_told.clear();
        if (m_answers.isActive())
            return;
        m_answers.setInterval(5);
        connect(&m_answers, &QTimer::timeout, this, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible())
                return;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                m_told << label->text();
            dialog->close();
        });
        m_answers.start();
    }
    void cleanup() { m_rig.close(); }

    // Without a browser the user is told at once, in the program's message
    // box, before the opener has had the seconds it takes to find none; with
    // one the opener gets the address, and an opener that fails all the same
    // is reported when it ends.
    void browserLookedForBeforeOpening_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opener");
        QTest::addColumn<int>("openerExit");
        // Where a browser is found: "", "BROWSER", "path", "handler", "handler gone".
        QTest::addColumn<QString>("browser");
        QTest::addColumn<bool>("toldAtOnce");
        QTest::addColumn<bool>("toldLater");

        QTest::newRow("no opener") << "Tools" << "Profile Builder" << false << 0 << "BROWSER" << true << false;
        QTest::newRow("no browser") << "Tools" << "Profile Builder" << true << 3 << "" << true << false;
        QTest::newRow("no browser, manual") << "Help" << "Online Manual..." << true << 3 << "" << true << false;
        QTest::newRow("no browser, videos") << "Help" << "Video Tutorials..." << true << 3 << "" << true << false;
        QTest::newRow("handler whose program is gone")
            << "Tools" << "Profile Builder" << true << 3 << "handler gone" << true << false;
        QTest::newRow("BROWSER") << "Tools" << "Profile Builder" << true << 0 << "BROWSER" << false << false;
        QTest::newRow("browser on the path") << "Help" << "Online Manual..." << true << 0 << "path" << false << false;
        QTest::newRow("scheme handler") << "Tools" << "Profile Builder" << true << 0 << "handler" << false << false;
        QTest::newRow("opener fails anyway") << "Help" << "Video Tutorials..." << true << 4 << "BROWSER" << false
                                             << true;
    }
    void browserLookedForBeforeOpening()
    {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(bool, opener);
        QFETCH(int, openerExit);
        QFETCH(QString, browser);
        QFETCH(bool, toldAtOnce);
        QFETCH(bool, toldLater);

        const SavedEnvironment saved;
        QTemporaryDir system;
        QVERIFY(system.isValid());
        const QString bin = system.filePath(QStringLiteral("bin"));
        const QString record = system.filePath(QStringLiteral("opened"));
        QVERIFY(QDir().mkpath(bin));
        if (opener) {
            // As xdg-open does without a browser: a while looking, then 3.
            const QByteArray script = "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.toLocal8Bit() + "'\n" +
                                      (openerExit == 3 ? "/bin/sleep 2\n" : "") + "exit " +
                                      QByteArray::number(openerExit) + "\n";
            QVERIFY(writeFile(bin + QStringLiteral("/xdg-open"), script, true));
        }
        const QByteArray browserScript = "#!/bin/sh\nexit 0\n";
        qputenv("PATH", bin.toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CONFIG_HOME", system.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", system.filePath(QStringLiteral("etc")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", system.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", system.filePath(QStringLiteral("share")).toLocal8Bit());
        if (browser == QLatin1String("BROWSER")) {
            const QString program = system.filePath(QStringLiteral("browsers/surf"));
            QVERIFY(writeFile(program, browserScript, true));
            qputenv("BROWSER", (QStringLiteral("missing-browser %s:") + program + QStringLiteral(" %s")).toLocal8Bit());
        } else if (browser == QLatin1String("path")) {
            QVERIFY(writeFile(bin + QStringLiteral("/x-www-browser"), browserScript, true));
        } else if (browser.startsWith(QLatin1String("handler"))) {
            QVERIFY(writeFile(system.filePath(QStringLiteral("config/mimeapps.list")),
                              "[Default Applications]\nx-scheme-handler/https=vendor-surf.desktop;\n"));
            // Kept under the vendor's folder, as the desktop allows.
            QVERIFY(writeFile(system.filePath(QStringLiteral("share/applications/vendor/surf.desktop")),
                              "[Desktop Entry]\nType=Application\nName=Surf\nExec=surf --new-window %u\n"));
            if (browser == QLatin1String("handler"))
                QVERIFY(writeFile(bin + QStringLiteral("/surf"), browserScript, true));
        }

        // Addresses of this case alone: a message coming late belongs to
        // the case that asked for it.
        const QByteArray tag = QByteArray::number(++m_case);
        QVERIFY(m_rig.open("[Web]\nManualEnglish=https://127.0.0.1/manual.pdf?" + tag +
                           "\nTutorials=https://127.0.0.1/videos?" + tag + "\nProfileBuilder=https://127.0.0.1/builder?" +
                           tag + "\n"));
        QAction *action = entry(menu, text);
        QVERIFY(action);
        const QString address = QGlobalIni()
                                    .value(text == QLatin1String("Profile Builder") ? "Web/ProfileBuilder"
                                           : text.startsWith(QLatin1String("Online")) ? "Web/ManualEnglish"
                                                                                      : "Web/Tutorials")
                                    .toString();
        action->trigger();
        const QString message = QStringLiteral("No web browser could be started on this system to open ") + address;
        if (toldAtOnce) {
            QCOMPARE(toldNow(), QStringList{message});
            QVERIFY(!QFile::exists(record));
            return;
        }
        QCOMPARE(toldNow(), QStringList());
        QTRY_COMPARE(readFile(record), address);
        if (toldLater) {
            QTRY_COMPARE(toldNow(), QStringList{message});
        } else {
            // The opener's end is heard on the next passes of the loop.
            QTest::qWait(300);
            QCOMPARE(toldNow(), QStringList());
        }
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    QVexApplication app(argc, argv);
    tst_DesktopBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopBrowser.moc"
