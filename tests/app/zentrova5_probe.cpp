// The controller's start-up with eyes: every message box is printed instead
// of shown, and once start-up is done the probe reports what it sees, logs
// from several threads when asked, and ends the event loop so that the
// whole shut-down runs.

#include "CSceneBank.h"
#include "CZentrova5Project.h"
#include "QFixtureMenuWidget.h"
#include "QMatrixWidget.h"
#include "QOscInterface.h"
#include "QSetupWidget.h"
#include "QStripWidget.h"
#include "QVexIntEdit.h"
#include "QZentrova5MainWindow.h"
#include "QtVexMappingManager.h"
#include "Zentrova5.h"
#include "Zentrova5Main.h"

#include "../ThreadNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontInfo>
#include <QLineEdit>
#include <QSplitter>
#include <QTextStream>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>
#include <QWindow>

#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

// What start-up made of the window's settings: page, lock, edit flags,
// mapping mode, the control panel, full screen and the project it holds.
QString windowState(const QZentrova5MainWindow &window, const QWidget &frame)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    const CSceneBank *bank = project ? project->bankAt(0) : nullptr;
    const QString panel = window.isControlPanelDetached()           ? QStringLiteral("detached")
                          : window.splitter()->sizes().value(1) > 0 ? QStringLiteral("shown")
                                                                    : QStringLiteral("hidden");
    return QStringLiteral("window page %1 lock %2 edit %3 lockedit %4 mapping %5 panel %6 touchfull %7 "
                          "fullscreen %8 banks %9 scenes %10 edited %11")
        .arg(window.activePage())
        .arg(window.lockIndex())
        .arg(window.isEditMode() ? 1 : 0)
        .arg(window.lockEditMode() ? 1 : 0)
        .arg(window.mappingMode())
        .arg(panel)
        .arg(window.isTouchFullScreen() ? 1 : 0)
        .arg(frame.isFullScreen() ? 1 : 0)
        .arg(project ? project->bankCount() : 0)
        .arg(bank ? bank->count() : 0)
        .arg(project && project->editState().editedScene ? 1 : 0);
}

// A click where a person clicks: through the frame's window, at the widget.
void clickThroughWindow(QWidget *frame, QWidget *widget)
{
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(frame, widget->rect().center()));
}

// A person's first keys once start-up is done: a click on each generator tab
// and on its first number field, then digits typed there. The keys go to the
// window that has the focus, as the window system sends them.
void typeIntoGenerators(QZentrova5MainWindow &window, QWidget &frame)
{
    const QWidget *active = QApplication::activeWindow();
    say(QStringLiteral("active %1").arg(QLatin1String(active ? active->metaObject()->className() : "none")));

    QFixtureMenuWidget *library = window.setupWidget()->libraryPanel();
    const struct
    {
        int tab;
        const char *name;
        QVexIntEdit *field;
    } generators[] = {{QFixtureMenuWidget::MatrixTab, "MATRIX", library->matrixWidget()->widthEdit()},
                      {QFixtureMenuWidget::StripTab, "STRIP", library->stripWidget()->ledEdit()}};
    for (const auto &generator : generators) {
        clickThroughWindow(&frame, library->tabButtons()->button(generator.tab));
        clickThroughWindow(&frame, generator.field);
        if (QWindow *focus = QGuiApplication::focusWindow()) {
            for (const char digit : {'1', '2'})
                QTest::keyClick(focus, digit);
            QTest::keyClick(focus, Qt::Key_Return);
        }
        say(QStringLiteral("typed %1 %2").arg(QLatin1String(generator.name)).arg(generator.field->value()));
    }
}

class ProbeHooks : public Zentrova5StartupHooks
{
public:
    void applicationCreated(Zentrova5 &app) override
    {
        app.setMessageAnswer([](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons) {
            say(QStringLiteral("box %1|%2|%3|windows %4")
                    .arg(int(icon))
                    .arg(title, text)
                    .arg(QApplication::topLevelWidgets().size()));
            return int(QMessageBox::Ok);
        });
    }

    void started(Zentrova5 &app, QWidget *frame) override
    {
        say(QStringLiteral("started"));
        say(QStringLiteral("minimum %1x%2").arg(frame->minimumWidth()).arg(frame->minimumHeight()));
        say(QStringLiteral("threads %1").arg(zentest::threadNames().join(QLatin1Char('|'))));
        {
            // What the sheet and palette make of a widget built now.
            QLineEdit edit;
            edit.ensurePolished();
            say(QStringLiteral("sheet %1px %2")
                    .arg(edit.font().pixelSize())
                    .arg(QApplication::palette().color(QPalette::Window).name()));
        }
        say(QStringLiteral("fonts %1|%2")
                .arg(QFontInfo(QFont(QStringLiteral("Open Sans"))).family(),
                     QFontInfo(QFont(QStringLiteral("Open Sans Semibold"))).family()));

        const int threads = qEnvironmentVariableIntValue("ZEN_PROBE_LOG_THREADS");
        const int lines = qEnvironmentVariableIntValue("ZEN_PROBE_LOG_LINES");
        const QByteArray filler(200, 'x');
        std::vector<std::thread> loggers;
        for (int t = 0; t < threads; ++t) {
            loggers.emplace_back([t, lines, &filler] {
                for (int i = 0; i < lines; ++i)
                    qWarning("probe-line %d %d %s", t, i, filler.constData());
            });
        }
        for (std::thread &logger : loggers)
            logger.join();

        say(QStringLiteral("project %1").arg(CZentrova5Project::instance() ? "yes" : "no"));
        if (const QZentrova5MainWindow *window = app.mainWindow())
            say(windowState(*window, *frame));
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        QOscInterface *osc = manager ? manager->oscInterface() : nullptr;
        say(QStringLiteral("manager %1").arg(manager ? "yes" : "no"));
        if (qEnvironmentVariableIsSet("ZEN_PROBE_TYPE")) {
            QTimer::singleShot(0, &app, [&app, frame] {
                if (QZentrova5MainWindow *window = app.mainWindow())
                    typeIntoGenerators(*window, *frame);
                app.quit();
            });
            return;
        }
        // The program signals itself once its event loop runs, as kill would.
        const int signal = qEnvironmentVariableIntValue("ZEN_PROBE_SIGNAL");
        if (signal != 0) {
            QTimer::singleShot(0, &app, [signal] { ::kill(::getpid(), signal); });
            return;
        }
        if (!osc || !qEnvironmentVariableIsSet("ZEN_PROBE_OSC")) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        say(QStringLiteral("osc port %1 input %2 same %3")
                .arg(osc->localPort())
                .arg(osc->inputEnabled() ? 1 : 0)
                .arg(app.oscInterface() == osc ? 1 : 0));
        // The manager connected to the endpoint first: it has handled the
        // message by the time this connection hears of it.
        manager->setInputIndicator([](int kind) { say(QStringLiteral("handled kind %1").arg(kind)); });
        QObject::connect(osc, &QOscInterface::messageReceived, &app, [&app](const QOscMessage &message) {
            say(QStringLiteral("received %1").arg(message.address()));
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
        // "/probe/ping" with the float 1.0, spelt out byte by byte: the
        // address padded to 12, the type tags ",f" padded to 4, then the
        // float big-endian.
        const QByteArray ping = QByteArray("/probe/ping\0", 12) + QByteArray(",f\0\0", 4)
                                + QByteArray("\x3f\x80\x00\x00", 4);
        QUdpSocket sender;
        sender.writeDatagram(ping, QHostAddress::LocalHost, osc->localPort());
        // A datagram that never arrives ends the run instead of hanging it.
        QTimer::singleShot(20000, &app, [&app] {
            say(QStringLiteral("nothing received"));
            app.quit();
        });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    ProbeHooks hooks;
    const int rc = zentrova5Main(argc, argv, &hooks);
    say(QStringLiteral("after exit manager %1 project %2")
            .arg(QtVexMappingManager::instance() ? "yes" : "no", CShow::instance() ? "yes" : "no"));
    say(QStringLiteral("exit %1").arg(rc));
    return rc;
}
