#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "ILogger.h"
#include "Ko2_MainWindow.h"
#include "QMainWindowBorderless.h"

#include "../../devices/link/Zov3E2TestSupport.h"
#include "COem.h"
#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

QString MainWindowLinkPeerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../devices/Korvo2/Korvo2");
}

// Keeps what is logged at the error level, which is where a protocol
// mismatch is reported.
class MainWindowLinkErrors : public ILogger
{
public:
    void log(const QString &text, int level) override
    {
        if (level == LogLevel::Error)
            texts << text;
    }
    QStringList texts;
};

// Closes the warning box the logger shows for a report.
class MainWindowLinkBoxCloser : public QObject
{
public:
    MainWindowLinkBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// The warning-level messages Qt logs while it is installed.
QStringList g_MainWindowLinkWarnings;
void MainWindowLinkMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_MainWindowLinkWarnings << text;
}

} // namespace

// The status line's controller labels against the link's peer program as a
// controller of an older protocol version.
class TestMainWindowLink : public QObject
{
    Q_OBJECT
public:
    explicit TestMainWindowLink(const QString &folder)
        : m_folder(folder)
    {
    }

private:
    CKorvo2App *app() const { return CKorvo2App::instance(); }

    // The controller block as the peer would write it: a software type and a
    // name. Type 5 is a program with neither a default name nor a branding.
    void setControllerRecord(int softwareType, const QString &name)
    {
        CKoConfiguration::instance()->dropBranding();
        QVERIFY(app()->link()->settings()->segment()->update([&](zov3e2::SSettings &s) {
            s.softwareType = softwareType;
            s.softwareName.setText(name);
            return true;
        }));
    }

    void setControllerName(bool named)
    {
        if (named)
            setControllerRecord(7, CZov3E2::defaultSoftwareName(7));
        else
            setControllerRecord(5, QString());
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        setApplicationFolderOverride(m_folder);
        QVERIFY(app()->init());
        app()->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                   QMessageBox::StandardButtons) { return int(QMessageBox::No); });
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) { return new QWidget(parent); });
        QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller"), QStringLiteral("--version"),
                                    QStringLiteral("20220100")},
                                   MainWindowLinkPeerProgram()));
        m_frame = std::make_unique<QMainWindowBorderless>(30);
        m_window = new Ko2_MainWindow;
        m_frame->setMainWindow(m_window);
        m_window->initialize();
        QVERIFY(app()->link());
        m_controller.poll();
        QTRY_VERIFY_WITH_TIMEOUT(app()->isControllerPresent(), 5000);
        QVERIFY(app()->link()->settings()->compareVersions() > 0);
    }

    void cleanupTestCase()
    {
        m_frame.reset();
        setControllerName(false);
        Ko2_MainWindow::setViewFactory({});
        if (m_controller.process.state() != QProcess::NotRunning)
            m_controller.kill();
        setApplicationFolderOverride(QString());
    }

    // Without a name the controller does not count, present or not, and
    // nothing is compared yet.
    void standAloneWithoutName()
    {
        MainWindowLinkErrors errors;
        setControllerName(false);
        QVERIFY(app()->isControllerPresent());
        m_window->updateControllerStatus();
        QCOMPARE(m_window->linkCaption()->text(), QStringLiteral("Stand Alone"));
        QCOMPARE(m_window->linkValue()->text(), QString());
        QCOMPARE(errors.texts, QStringList());
    }

    // A named controller of another protocol version is reported once per
    // run, however often the status is refreshed.
    void versionMismatchReportedOnce()
    {
        MainWindowLinkErrors errors;
        MainWindowLinkBoxCloser boxes;
        setControllerName(true);
        const QString name = CKoConfiguration::instance()->controllerTitle();
        QVERIFY(!name.isEmpty());
        m_window->updateControllerStatus();
        QCOMPARE(m_window->linkCaption()->text(), QStringLiteral("Controlled by"));
        QCOMPARE(m_window->linkValue()->text(), name);
        QCOMPARE(errors.texts,
                 QStringList{QStringLiteral("Please use the last %1 to use this version of Korvo 2").arg(name)});
        m_window->updateControllerStatus();
        m_window->retranslate();
        app()->onZov3E2OemCodeChanged();
        setControllerName(true);
        m_window->updateControllerStatus();
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(m_window->linkValue()->text(), name);
    }

    // The status line as a person reads it: the two labels' texts, with a
    // space where the layout leaves a space's width or more between them.
    void statusLineReadsAsWords()
    {
        MainWindowLinkBoxCloser boxes;
        setControllerRecord(7, QStringLiteral("Zentrova5"));
        m_window->updateControllerStatus();
        QLabel *caption = m_window->linkCaption();
        QLayout *line = caption->parentWidget()->layout();
        QVERIFY(line);
        QCOMPARE(line->indexOf(caption) + 1, line->indexOf(m_window->linkValue()));
        const bool gap = line->spacing() >= caption->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        QCOMPARE(caption->text() + (gap ? QStringLiteral(" ") : QString()) + m_window->linkValue()->text(),
                 QStringLiteral("Controlled by Zentrova5"));
        setControllerName(true);
    }

    // The name the status line shows comes from the link: the controller's own
    // name, else the title of its branding, else none.
    void controllerTitleFromTheLink_data()
    {
        QTest::addColumn<int>("softwareType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("brandingTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << 7 << QStringLiteral("  Show Desk 7 ") << false << QStringLiteral("Show Desk 7");
        QTest::newRow("unnamed, branded") << 7 << QString() << true << QString();
        QTest::newRow("blank name, branded") << 2 << QStringLiteral("   ") << true << QString();
        QTest::newRow("unnamed, no branding") << 5 << QString() << false << QString();
    }

    void controllerTitleFromTheLink()
    {
        QFETCH(int, softwareType);
        QFETCH(QString, name);
        QFETCH(bool, brandingTitle);
        QFETCH(QString, expected);
        setControllerRecord(softwareType, name);
        QVERIFY(app()->isControllerPresent());
        if (brandingTitle) {
            COem branding;
            QVERIFY(branding.InitSoftwareType(CKoConfiguration::instance()->oemCode(),
                                              Zov3E2_SharedSettings::brandingCodeOf(softwareType)));
            expected = branding.GetTitle().trimmed();
            QVERIFY(!expected.isEmpty());
        }
        QCOMPARE(CKoConfiguration::instance()->controllerTitle(), expected);
        m_window->updateControllerStatus();
        QCOMPARE(m_window->linkCaption()->text(),
                 expected.isEmpty() ? QStringLiteral("Stand Alone") : QStringLiteral("Controlled by"));
        QCOMPARE(m_window->linkValue()->text(), expected);
        setControllerName(true);
    }

    // The window writes its own "*": marking it modified in its frame, shown,
    // logs nothing about Qt's "[*]" placeholder.
    void modifiedMarkIsQuiet()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        g_MainWindowLinkWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(MainWindowLinkMessages);
        app()->setWindowModified(true);
        app()->setWindowModified(false);
        app()->setWindowModified(true);
        qInstallMessageHandler(previous);
        QCOMPARE(g_MainWindowLinkWarnings.filter(QStringLiteral("[*]")), QStringList());
        QVERIFY(m_window->isWindowModified());
        QVERIFY(m_window->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(m_window->isSaveEnabled());
        app()->setWindowModified(false);
        QVERIFY(!m_window->windowTitle().endsWith(QLatin1Char('*')));
        m_frame->hide();
    }

private:
    QString m_folder;
    Peer m_controller;
    std::unique_ptr<QMainWindowBorderless> m_frame;
    Ko2_MainWindow *m_window = nullptr;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        CKorvo2App app(argc, argv);
        TestMainWindowLink test(folder.path());
        result = QTest::qExec(&test, argc, argv);
        delete CKoProject::instance();
        delete CEngine::instance();
    }
    return result;
}

#include "tst_MainWindowLink.moc"
