/*
 * Limits how many log lines of one kind go out per second, and rotates a log file that has grown
 * too large. The kinds' counters and the clock sit in one table shared by the whole process, which
 * every access locks. debug and warning only supply a sink for their level; write decides under
 * the lock whether the line has room and calls the sink once the lock is released.
 */
#include "LogLimit.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The monotonic clock QElapsedTimer reads.
qint64 logLimitSteadyMs()
{
    return QDeadlineTimer::current().deadline();
}

struct SLogKind
{
    // When the kind's present second began; none before its first line.
    bool counting = false;
    qint64 secondStartMs = 0;
    int lines = 0;
    // Carried over into later seconds until a line let through reports it.
    qint64 suppressed = 0;
};

struct SLogKinds
{
    QMutex mutex;
    QHash<QString, SLogKind> kinds;
    CLogLimit::Clock clock = &logLimitSteadyMs;
};

SLogKinds &logKinds()
{
    // Never destroyed: threads may log while the program ends.
    static SLogKinds *kinds = new SLogKinds;
    return *kinds;
}

const QString &overflowKind()
{
    static const QString kind = QStringLiteral("other kinds");
    return kind;
}

} // namespace

void CLogLimit::write(const QString &kind, const QString &line, const std::function<void(const QString &)> &sink)
{
    qint64 suppressed = 0;
    QString shownKind = kind;
    {
        SLogKinds &all = logKinds();
        QMutexLocker lock(&all.mutex);
        // Kinds already in the table keep their own entry. The shared entry comes on top of the
        // 256, so the table stops growing at 257.
        if (!all.kinds.contains(kind) && all.kinds.size() >= MaxKinds)
            shownKind = overflowKind();
        SLogKind &entry = all.kinds[shownKind];
        const qint64 now = all.clock();
        // A second begins with a line, not on a fixed grid: after a first line at 0 ms, one at 990
        // ms still belongs to it and one at 1000 ms opens the next.
        if (!entry.counting || now - entry.secondStartMs >= 1000) {
            entry.counting = true;
            entry.secondStartMs = now;
            entry.lines = 0;
        }
        // Of 8 lines in one second 5 pass and 3 are counted; the kind's next line in a later
        // second reports the 3.
        if (entry.lines >= LinesPerSecond) {
            ++entry.suppressed;
            return;
        }
        ++entry.lines;
        suppressed = entry.suppressed;
        entry.suppressed = 0;
    }
    // Outside the lock: the message handler may log again.
    if (suppressed > 0)
        sink(QStringLiteral("%1: %2 more suppressed").arg(shownKind).arg(suppressed));
    sink(line);
}

void CLogLimit::debug(const QString &kind, const QString &line)
{
    write(kind, line, [](const QString &text) { qDebug().noquote() << text; });
}

void CLogLimit::warning(const QString &kind, const QString &line)
{
    write(kind, line, [](const QString &text) { qWarning().noquote() << text; });
}

void CLogLimit::reset()
{
    SLogKinds &all = logKinds();
    QMutexLocker lock(&all.mutex);
    all.kinds.clear();
}

void CLogLimit::setClock(Clock clock)
{
    SLogKinds &all = logKinds();
    QMutexLocker lock(&all.mutex);
    // Calling an empty std::function throws, so write must always find a usable clock here.
    all.clock = clock ? std::move(clock) : Clock(&logLimitSteadyMs);
}

bool rotateLogFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= maxBytes)
        return false;
    const QString older = path + QStringLiteral(".1");
    // QFile::rename does not overwrite an existing file, so the older log has to go first.
    QFile::remove(older);
    if (!QFile::rename(path, older))
        return false;
    // The log is written only while the file exists: the new one must.
    QFile fresh(path);
    return fresh.open(QIODevice::WriteOnly);
}
