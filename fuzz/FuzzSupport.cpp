/*
 * Gives the harnesses one shared Qt environment and the checks that turn a wrong result into an
 * abort. initialise has to run first: it creates the application and the scratch folder held in
 * g_scratch, from which scratchPath and writeScratchFile build their paths. Failed checks print to
 * stderr and end in std::abort, so a caller that gets control back from expectSameWrite knows that
 * the two writes match.
 */
#include "FuzzSupport.h"

#include "ProfileLibrary.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zenfuzz {

namespace {

std::unique_ptr<QTemporaryDir> g_scratch;

// Drops messages of the other types; a fatal one is printed and ends the process, so it counts as
// a finding.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
        std::abort();
    }
}

void copyFolder(const QString &from, const QString &to)
{
    // The iterator yields files, so empty folders are not recreated. Paths below the source are
    // kept: _user/TwoBeam.fpx2 lands in the target's _user folder, which mkpath makes first
    // because QFile::copy creates no folders.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

} // namespace

void initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt picks its platform plugin while the application is constructed, so this must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("ZEN_FUZZ_VERBOSE") != "1")
        qInstallMessageHandler(quietHandler);
    // QApplication keeps referring to argc and argv, which therefore have to outlive this call.
    static int argc = 1;
    static char name[] = "zenfuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    // A campaign runs a worker on every core: an effect's computation takes
    // one thread of the worker's pool, not another core each, and those an
    // input started and then cancelled end before they begin.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    g_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zenfuzz-XXXXXX"));
    copyFolder(sourcePath(QStringLiteral("tests/profiles/data/Tessary")), scratchPath(QStringLiteral("Tessary")));
    setProfileLibraryPathOverride(scratchPath(QStringLiteral("Tessary")));
    std::atexit([] { g_scratch.reset(); });
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(ZEN_SOURCE_DIR "/") + relative;
}

QString scratchPath(const QString &relative)
{
    return relative.isEmpty() ? g_scratch->path() : g_scratch->path() + QLatin1Char('/') + relative;
}

QString writeScratchFile(const QString &relative, const QByteArray &bytes)
{
    const QString path = scratchPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the scratch file", path.toUtf8());
    return path;
}

void expectSameWrite(const char *what, const QByteArray &first, const QByteArray &second)
{
    if (first == second)
        return;
    // Stops at the first differing byte, or at the shorter length when one write is a prefix of
    // the other: abc against abcd gives 3.
    int at = 0;
    while (at < first.size() && at < second.size() && first.at(at) == second.at(at))
        ++at;
    std::fprintf(stderr, "%s: the second write differs from the first at byte %d\n", what, at);
    // For a difference at byte 1000 this shows bytes 800 to 1199; near the start the window begins
    // at 0.
    std::fprintf(stderr, "first : ...%s\n", first.mid(qMax(0, at - 200), 400).constData());
    std::fprintf(stderr, "second: ...%s\n", second.mid(qMax(0, at - 200), 400).constData());
    // Whole writes for triage: a difference deep inside a compressed or
    // encoded section shows only once both are decoded.
    const QByteArray dump = qgetenv("ZEN_FUZZ_DUMP");
    if (!dump.isEmpty()) {
        QFile a(QString::fromLocal8Bit(dump) + QStringLiteral("/first"));
        QFile b(QString::fromLocal8Bit(dump) + QStringLiteral("/second"));
        if (a.open(QIODevice::WriteOnly))
            a.write(first);
        if (b.open(QIODevice::WriteOnly))
            b.write(second);
    }
    std::abort();
}

void fail(const char *what, const QByteArray &detail)
{
    std::fprintf(stderr, "%s %s\n", what, detail.constData());
    std::abort();
}

// With limit 3 the bytes 5, 97, 98, 99 give two chunks: 5 % 4 = 1 takes 97, then 98 % 4 = 2 finds
// one byte left and takes 99. A length of 0 adds an empty chunk, but its length byte is still
// consumed, so the loop ends.
QList<QByteArray> chunks(const uint8_t *data, size_t size, int limit)
{
    QList<QByteArray> list;
    size_t at = 0;
    while (at < size) {
        const size_t want = data[at] % (size_t(limit) + 1);
        ++at;
        const size_t n = qMin(want, size - at);
        list.append(QByteArray(reinterpret_cast<const char *>(data + at), int(n)));
        at += n;
    }
    return list;
}

void processEvents()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace zenfuzz
