#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class CrashExceptionHandler;

// Crash reporting of the controller: owns the crash handler, keeps the facts
// of the run that go into "<id>.extra" beside each "<id>.dmp", and starts the
// crash-reporter program on the dump. Configured by main during start-up, on
// the GUI thread, before any crash can happen.
class BreakpadQt
{
public:
    // Created on first use, destroyed at process exit.
    static BreakpadQt &instance();

    // A relative path is taken inside the program folder; the folder is made.
    void setDumpPath(const QString &path);
    void setDumpPath(const std::string &path);
    // A relative path is taken inside the program folder.
    void setReporter(const QString &path);
    void setReporter(const std::string &path);

    void setProductName(const QString &text);
    void setProductName(const std::string &text);
    void setSoftName(const QString &text);
    void setSoftName(const std::string &text);
    void setSoftExeName(const QString &text);
    void setSoftExeName(const std::string &text);
    void setOem(const QString &text);
    void setOem(const std::string &text);
    void setBuildId(const QString &text);
    void setBuildId(const std::string &text);
    void setVersion(const QString &text);
    void setVersion(const std::string &text);
    void setKeepFiles(bool keep);
    void setSendInBlindMode(bool blind);

    // 1: a written dump counts as handled and the signal's default action
    // ends the process; anything else hands the signal on to the handlers
    // installed before ours.
    void setHandledResult(int result);

    // A dump of the calling thread now; the program goes on.
    bool writeMinidump();
    // Starts the reporter on the last dump. Always false.
    bool launchReporter();

    void uninstall();
    void reinstall();

    // Where the handler writes dumps (8-bit file-system path).
    QString dumpPath() const;
    // The reporter program as it will be started (8-bit file-system path).
    QByteArray reporter() const { return QByteArray(m_reporter); }

    enum Fact {
        StartupTime,
        ProductName,
        SoftName,
        SoftExeName,
        Oem,
        BuildId,
        Version,
        CrashTime,
        KeepFiles,
        SendInBlindMode,
        FactCount
    };

    // Name of the reporter program in the program folder.
    static const char *defaultReporterName();

    static constexpr int ReporterCapacity = 1024;
    static constexpr int PathCapacity = 4096;
    static constexpr int ReporterArgumentCapacity = 8192;

private:
    BreakpadQt();
    ~BreakpadQt();
    BreakpadQt(const BreakpadQt &) = delete;
    BreakpadQt &operator=(const BreakpadQt &) = delete;

    void setFact(Fact fact, const char *key, const QString &text);
    static bool dumpCallback(const char *dumpFolder, const char *dumpId, void *context, bool succeeded);
    void startReporter();

    std::unique_ptr<CrashExceptionHandler> m_handler;
    // Read by the crash callback: plain buffers, never reallocated after
    // start-up.
    char m_reporter[ReporterCapacity] = {};
    QByteArray m_facts[FactCount];
    char m_crashTime[64] = {};
    int m_handledResult = 1;
    char m_dumpFile[PathCapacity] = {};
    char m_extraFile[PathCapacity] = {};
    char m_reporterArgument[ReporterArgumentCapacity] = {};
};
