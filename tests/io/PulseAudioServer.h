#pragma once

// A PulseAudio server of a test's own, with a null sink "v" whose monitor
// "v.monitor" is the server's default source: what a player plays into the
// sink comes back to a capture of the monitor. It keeps its home, runtime
// folder and socket in the test's folder, and the test process, with
// every client it starts, reaches it through PULSE_SERVER.
//
// PulseAudio refuses to run as root as a user's server, so under root it
// runs as the "pulse" user its package creates. No sound card or kernel
// module is needed; the tests must run and pass on CI machines.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

class PulseAudioServer
{
public:
    PulseAudioServer() = default;
    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;
    ~PulseAudioServer() { stop(); }

    // Starts the server in folder and waits until it answers. Empty on
    // success, else what went wrong.
    QString start(const QString &folder)
    {
        m_folder = folder;
        const bool root = ::geteuid() == 0;
        QStringList tools{"pulseaudio", "pactl", "paplay"};
        if (root)
            tools << "setpriv";
        for (const QString &tool : qAsConst(tools)) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
        }

        // The server's home and runtime folders are its own; the socket
        // lies in the runtime folder, where the server may create it.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther;
        if (!QFile::setPermissions(folder, open) || !QDir(folder).mkpath(QStringLiteral("home"))
            || !QDir(folder).mkpath(QStringLiteral("run"))
            || !QFile::setPermissions(path(QStringLiteral("run")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return QStringLiteral("cannot prepare the server's folders in ") + folder;
        QString program = QStringLiteral("pulseaudio");
        QStringList arguments;
        if (root) {
            const passwd *user = ::getpwnam("pulse");
            if (!user)
                return QStringLiteral("the user \"pulse\" is missing (the pulseaudio package creates it)");
            for (const char *name : {"home", "run"}) {
                if (::chown(qPrintable(path(QLatin1String(name))), user->pw_uid, user->pw_gid) != 0)
                    return QStringLiteral("cannot hand the server's folders to \"pulse\"");
            }
            program = QStringLiteral("setpriv");
            arguments << QStringLiteral("--reuid=%1").arg(user->pw_uid) << QStringLiteral("--regid=%1").arg(user->pw_gid)
                      << QStringLiteral("--init-groups") << QStringLiteral("--") << QStringLiteral("pulseaudio");
        }
        arguments << QStringLiteral("-n") << QStringLiteral("--daemonize=no") << QStringLiteral("--exit-idle-time=-1")
                  << QStringLiteral("--realtime=no") << QStringLiteral("--high-priority=no")
                  << QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socketPath()
                  << QStringLiteral("--load=module-null-sink sink_name=v");

        // The server and every client of the test, this process among them,
        // keep to the test's folder and never look for a session bus.
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        // The XDG folders a test is given belong to this user, not to the
        // server's: without them the server keeps its files under its home.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toLocal8Bit());
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socketPath()).toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + path(QStringLiteral("no-bus"))).toLocal8Bit());

        m_server.setStandardInputFile(QProcess::nullDevice());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(path(QStringLiteral("pulseaudio.log")));
        m_server.start(program, arguments);
        if (!m_server.waitForStarted(5000))
            return m_server.errorString();
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
            if (answers())
                return QString();
            QTest::qWait(100);
        }
        return QStringLiteral("the server does not answer:\n") + log();
    }

    void stop()
    {
        endProcess(m_monitor);
        endProcess(m_server);
    }

    // Starts paplay on the file into the sink "v".
    static void play(QProcess &player, const QString &file)
    {
        player.setStandardInputFile(QProcess::nullDevice());
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("v"), file});
    }

    // The end of the server's log.
    QString log() const
    {
        QFile file(path(QStringLiteral("pulseaudio.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(4000)) : QString();
    }

    // Runs pactl against the server; false when it fails or hangs.
    static bool pactl(const QStringList &arguments, QByteArray *out = nullptr)
    {
        QProcess tool;
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.start(QStringLiteral("pactl"), arguments);
        if (!tool.waitForFinished(2000)) {
            tool.kill();
            tool.waitForFinished(1000);
            return false;
        }
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // A capture of the monitor for as long as the server runs: a recording
    // started on an idle sink hears it late.
    bool keepMonitorStreaming()
    {
        m_monitor.setStandardInputFile(QProcess::nullDevice());
        m_monitor.setStandardOutputFile(QProcess::nullDevice());
        m_monitor.start(QStringLiteral("parec"), {"-d", "v.monitor", "--latency-msec=20"});
        return m_monitor.waitForStarted(5000);
    }

    // Records what the sink plays for ms into file, raw mono 16-bit at
    // 44.1 kHz; false when parec does not start.
    static bool record(const QString &file, int ms)
    {
        QProcess parec;
        parec.setStandardInputFile(QProcess::nullDevice());
        parec.setStandardOutputFile(file);
        parec.start(QStringLiteral("parec"), {"-d", "v.monitor", "--channels=1", "--rate=44100", "--format=s16le",
                                              "--latency-msec=20"});
        if (!parec.waitForStarted(5000))
            return false;
        QTest::qWait(ms);
        endProcess(parec);
        return true;
    }

    // How sox reads what record writes.
    static QStringList recordedFormat() { return {"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "1"}; }

    // The server's playback streams; -1 when pactl fails.
    static int playbackStreams()
    {
        QByteArray out;
        if (!pactl({"list", "short", "sink-inputs"}, &out))
            return -1;
        return out.trimmed().isEmpty() ? 0 : out.trimmed().split('\n').size();
    }

    // Terminates the process, and kills it if it does not end.
    static void endProcess(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private:
    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString socketPath() const { return path(QStringLiteral("run/native")); }

    static bool answers() { return pactl({QStringLiteral("info")}); }

    QString m_folder;
    QProcess m_server;
    QProcess m_monitor;
};
