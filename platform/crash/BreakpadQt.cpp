/*
 * Sets up crash reporting and, once a dump is made, writes a text file of facts beside it and
 * starts the reporter program on it. The setters turn their input into ready bytes while
 * allocation is still allowed, so that dumpCallback merely copies them out. A crash or
 * writeMinidump() goes through the handler, which writes the dump and then calls dumpCallback;
 * that fills the path buffers, writes the facts and ends in startReporter. launchReporter reuses
 * the argument the last dump left behind. Nothing here takes a lock, so configuration has to be
 * finished before a dump can run beside it.
 */
#include "BreakpadQt.h"

#include "CrashExceptionHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Copies text into a fixed buffer, cut to fit, always terminated.
void copyBounded(char *buffer, std::size_t capacity, const char *text, std::size_t length)
{
    // The capacity must be at least 1, since capacity - 1 would wrap at zero. With a capacity of
    // 1024 and a length of 2000, 1023 bytes are copied and the terminator lands at index 1023.
    const std::size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// The buffer must already hold terminated text; callers clear its first byte before the first
// append. Text that does not fit is dropped without a sign to the caller.
void appendBounded(char *buffer, std::size_t capacity, const char *text)
{
    std::size_t used = std::strlen(buffer);
    while (*text && used + 1 < capacity)
        buffer[used++] = *text++;
    buffer[used] = '\0';
}

void writeAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call is repeated; any other failure drops the rest, as the callers have no
        // better way to go on after a crash.
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= std::size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath() needs the application object, and the singleton may be built before
    // that exists. The kernel's link to the running executable gives the same folder without it.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString localTimeNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
}

} // namespace

BreakpadQt &BreakpadQt::instance()
{
    // The constructor installs the handler, so crashes are caught from the first call of
    // instance() on.
    static BreakpadQt breakpad;
    return breakpad;
}

const char *BreakpadQt::defaultReporterName()
{
    return "CrashReporter";
}

BreakpadQt::BreakpadQt()
{
    // The member buffers have their initial values before this body runs, so a crash right after
    // this line finds an empty m_reporter, and startReporter stops there.
    m_handler.reset(new CrashExceptionHandler("", &BreakpadQt::dumpCallback, this));
    setReporter(QString::fromLatin1(defaultReporterName()));
    m_facts[StartupTime] = "StartupTime=" + localTimeNow().toLocal8Bit();
}

BreakpadQt::~BreakpadQt() = default;

void BreakpadQt::setDumpPath(const QString &path)
{
    QString folder = path;
    if (QDir::isRelativePath(path)) {
        // With the program in /opt/app, "dumps" becomes /opt/app/dumps.
        folder = QDir::cleanPath(programFolder() + QLatin1Char('/') + path);
        qDebug("BreakpadQt: setDumpPath: %s -> %s", qPrintable(path), qPrintable(folder));
    }
    QDir().mkpath(folder);
    if (m_handler) {
        // The encoded bytes are a temporary that dies at the end of this statement; the handler
        // copies them into its own buffer.
        m_handler->setDumpPath(QFile::encodeName(folder).constData());
        CrashExceptionHandler::refreshLocalTimeOffset();
    }
}

void BreakpadQt::setDumpPath(const std::string &path)
{
    setDumpPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

void BreakpadQt::setReporter(const QString &path)
{
    // The reporter is installed beside the program; the current directory
    // is wherever the program was started from or last moved to.
    QString program = path;
    if (QDir::isRelativePath(path)) {
        program = QDir::cleanPath(programFolder() + QLatin1Char('/') + path);
        qDebug("BreakpadQt: setReporter: %s -> %s", qPrintable(path), qPrintable(program));
    }
    const QByteArray encoded = QFile::encodeName(program);
    copyBounded(m_reporter, sizeof(m_reporter), encoded.constData(), std::size_t(encoded.size()));
}

void BreakpadQt::setReporter(const std::string &path)
{
    setReporter(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Stores the finished line, key included, because the conversion allocates and cannot be done in
// the callback: setOem("Acme") keeps "OEM=Acme". Setting a fact again replaces its line.
void BreakpadQt::setFact(Fact fact, const char *key, const QString &text)
{
    m_facts[fact] = QByteArray(key) + text.toLocal8Bit();
}

void BreakpadQt::setProductName(const QString &text) { setFact(ProductName, "ProductName=", text); }
void BreakpadQt::setProductName(const std::string &text) { setProductName(QString::fromStdString(text)); }
void BreakpadQt::setSoftName(const QString &text) { setFact(SoftName, "SoftName=", text); }
void BreakpadQt::setSoftName(const std::string &text) { setSoftName(QString::fromStdString(text)); }
void BreakpadQt::setSoftExeName(const QString &text) { setFact(SoftExeName, "SoftExeName=", text); }
void BreakpadQt::setSoftExeName(const std::string &text) { setSoftExeName(QString::fromStdString(text)); }
void BreakpadQt::setOem(const QString &text) { setFact(Oem, "OEM=", text); }
void BreakpadQt::setOem(const std::string &text) { setOem(QString::fromStdString(text)); }
void BreakpadQt::setBuildId(const QString &text) { setFact(BuildId, "BuildID=", text); }
void BreakpadQt::setBuildId(const std::string &text) { setBuildId(QString::fromStdString(text)); }
void BreakpadQt::setVersion(const QString &text) { setFact(Version, "Version=", text); }
void BreakpadQt::setVersion(const std::string &text) { setVersion(QString::fromStdString(text)); }

void BreakpadQt::setKeepFiles(bool keep)
{
    m_facts[KeepFiles] = keep ? QByteArrayLiteral("bKeepFiles=1") : QByteArrayLiteral("bKeepFiles=0");
}

void BreakpadQt::setSendInBlindMode(bool blind)
{
    m_facts[SendInBlindMode] = blind ? QByteArrayLiteral("bSendInBlindMode=1")
                                     : QByteArrayLiteral("bSendInBlindMode=0");
}

void BreakpadQt::setHandledResult(int result)
{
    m_handledResult = result;
}

QString BreakpadQt::dumpPath() const
{
    return m_handler ? QFile::decodeName(m_handler->dumpPath()) : QString();
}

bool BreakpadQt::writeMinidump()
{
    // The handler runs dumpCallback before it returns, so a dump on request also gets its ".extra"
    // file and starts the reporter. After uninstall() there is no handler and the result is false.
    const bool written = m_handler && m_handler->writeMinidump();
    if (written)
        qDebug("BreakpadQt: writeMinidump() successed.");
    else
        qWarning("BreakpadQt: writeMinidump() failed.");
    return written;
}

bool BreakpadQt::launchReporter()
{
    // Uses QProcess, which allocates, so this is for normal running and not for the crash path,
    // where startReporter does the work. The argument is the dump path that dumpCallback stored
    // last.
    const QString program = QFile::decodeName(QByteArray(m_reporter));
    const QString argument = QFile::decodeName(QByteArray(m_reporterArgument));
    qDebug("launcher %s %s", m_reporter, m_reporterArgument);
    QProcess::startDetached(program, QStringList{argument});
    return false;
}

void BreakpadQt::uninstall()
{
    m_handler.reset();
}

void BreakpadQt::reinstall()
{
    // dumpPath() points into the handler that the next line destroys, so the folder is copied
    // first.
    const QByteArray folder = m_handler ? QByteArray(m_handler->dumpPath()) : QByteArray();
    // Destroying the old handler puts the earlier signal handlers back, so the new one registers
    // afresh and saves those as its predecessors.
    m_handler.reset();
    m_handler.reset(new CrashExceptionHandler(folder.constData(), &BreakpadQt::dumpCallback, this));
}

// From here on: runs after a crash, on the crashed thread; async-signal-safe
// calls only, no allocation.
bool BreakpadQt::dumpCallback(const char *dumpFolder, const char *dumpId, void *context, bool succeeded)
{
    BreakpadQt *self = static_cast<BreakpadQt *>(context);

    // Folder "/var/d" and id "ab" give "/var/d/ab.dmp" here and "/var/d/ab.extra" below. The
    // buffers are members, so they take no room on the signal stack.
    self->m_dumpFile[0] = '\0';
    appendBounded(self->m_dumpFile, sizeof(self->m_dumpFile), dumpFolder);
    appendBounded(self->m_dumpFile, sizeof(self->m_dumpFile), "/");
    appendBounded(self->m_dumpFile, sizeof(self->m_dumpFile), dumpId);
    appendBounded(self->m_dumpFile, sizeof(self->m_dumpFile), ".dmp");
    self->m_extraFile[0] = '\0';
    appendBounded(self->m_extraFile, sizeof(self->m_extraFile), dumpFolder);
    appendBounded(self->m_extraFile, sizeof(self->m_extraFile), "/");
    appendBounded(self->m_extraFile, sizeof(self->m_extraFile), dumpId);
    appendBounded(self->m_extraFile, sizeof(self->m_extraFile), ".extra");

    // Copies the ten characters of the key without a terminator; formatLocalTime writes 23
    // characters and the terminator straight after them, 34 bytes of the 64.
    std::memcpy(self->m_crashTime, "CrashTime=", 10);
    CrashExceptionHandler::formatLocalTime(self->m_crashTime + 10);

    // The facts are written and the file closed before the reporter starts, so it finds them
    // complete. If the file cannot be opened, the reporter is started all the same.
    const int fd = ::open(self->m_extraFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Lines come out in the order of the Fact enum, and a fact that was never set leaves an
        // empty line. The CrashTime slot of m_facts stays unused, since its text exists only now.
        for (int i = 0; i < FactCount; ++i) {
            if (i == CrashTime)
                writeText(fd, self->m_crashTime);
            else
                writeAll(fd, self->m_facts[i].constData(), std::size_t(self->m_facts[i].size()));
            writeAll(fd, "\n", 1);
        }
        ::close(fd);
    }

    self->m_reporterArgument[0] = '\0';
    appendBounded(self->m_reporterArgument, sizeof(self->m_reporterArgument), self->m_dumpFile);
    self->startReporter();

    // Even with a handled result of 1, a dump that could not be written is reported as not
    // handled, so the signal goes on to the earlier handlers.
    return self->m_handledResult == 1 ? succeeded : false;
}

void BreakpadQt::startReporter()
{
    writeText(STDERR_FILENO, "launcher ");
    writeText(STDERR_FILENO, m_reporter);
    writeText(STDERR_FILENO, " ");
    writeText(STDERR_FILENO, m_reporterArgument);
    writeText(STDERR_FILENO, "\n");

    // Tested before forking, because a failed exec in the grandchild would go unnoticed: nobody
    // collects its exit code.
    if (m_reporter[0] == '\0' || ::access(m_reporter, X_OK) != 0) {
        writeText(STDERR_FILENO, "The crash reporter is not installed: ");
        writeText(STDERR_FILENO, m_reporter);
        writeText(STDERR_FILENO, "\n");
        return;
    }

    // Twice forked: the reporter belongs to no one here, outlives the crashed
    // program and never becomes its zombie. A raw fork, since glibc's fork
    // runs handlers that take the allocator's locks the crashed thread may
    // hold.
#ifdef SYS_fork
    const pid_t child = pid_t(::syscall(SYS_fork));
#else
    // Architectures without a fork system call get the same effect from clone: no sharing flags, a
    // null stack so the child goes on with its copy of this one, and SIGCHLD so that waitpid sees
    // it end.
    const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
    // The middle process exits at once, which hands the grandchild to init or a subreaper. Both
    // leave through _exit, so no exit handlers or static destructors run in the copied process.
    if (child == 0) {
#ifdef SYS_fork
        const pid_t grandchild = pid_t(::syscall(SYS_fork));
#else
        const pid_t grandchild = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
        if (grandchild == 0) {
            ::setsid();
            // The crash handler runs with the fatal signals blocked, and
            // exec keeps the mask.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            char *const argv[] = {m_reporter, m_reporterArgument, nullptr};
            ::execve(m_reporter, argv, environ);
            ::_exit(127);
        }
        ::_exit(0);
    }
    if (child > 0) {
        // Collects the middle process, so the wait is short and does not depend on how long the
        // reporter runs.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}
