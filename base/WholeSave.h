#pragma once

#include <QtGlobal>

class QFileDevice;
class QSaveFile;

// Puts a QSaveFile in place of the file it replaces only once every byte
// written reached the disk. Writes wait in the file's buffer, so a full disk
// shows only when that buffer is flushed, and Qt 5.15's commit() does not
// check its own flush: it would rename the cut, even empty, file over the
// saved one. On failure the old file stays, and the new one is removed
// when the QSaveFile goes.
bool commitWholeSave(QSaveFile &file);

// Writes every byte or fails with the disk's own error. A write larger than
// the file's buffer goes straight to the disk, and one the disk cut short
// comes back short with no error set; only the next write learns why.
bool writeWhole(QFileDevice &file, const char *data, qint64 size);
