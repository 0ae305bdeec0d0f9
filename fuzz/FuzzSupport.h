#pragma once

// What every harness shares: the application object the readers expect, a
// scratch folder of the process, the repository's fixture files, and the
// round-trip check.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zenfuzz {

// Once per process, before anything else: an offscreen application, quiet
// logging (ZEN_FUZZ_VERBOSE=1 keeps it), and a profile library copied into
// the scratch folder, so that nothing a harness does touches the sources.
void initialise();

// A file or folder of the repository.
QString sourcePath(const QString &relative);
// The process's own folder, removed at exit.
QString scratchPath(const QString &relative = QString());
// Replaces the scratch file with the bytes; answers its full path.
QString writeScratchFile(const QString &relative, const QByteArray &bytes);

// The second write of what the first write read back must give the same
// bytes; otherwise both are printed and the process aborts, which the fuzzer
// and the replay both report as a failure.
void expectSameWrite(const char *what, const QByteArray &first, const QByteArray &second);
// Any other broken promise of a reader.
[[noreturn]] void fail(const char *what, const QByteArray &detail = QByteArray());

// Splits the input into short byte sequences: each starts with a length
// byte (taken modulo limit + 1), the last one takes what is left.
QList<QByteArray> chunks(const uint8_t *data, size_t size, int limit = 255);

// Runs the application's posted events, as the event loop would between
// datagrams.
void processEvents();

} // namespace zenfuzz
