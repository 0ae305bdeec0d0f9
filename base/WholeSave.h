#pragma once

class QSaveFile;

// Puts a QSaveFile in place of the file it replaces only once every byte
// written reached the disk. Writes wait in the file's buffer, so a full disk
// shows only when that buffer is flushed, and Qt 5.15's commit() does not
// check its own flush: it would rename the cut, even empty, file over the
// saved one. On failure the old file stays, and the new one is removed
// when the QSaveFile goes.
bool commitWholeSave(QSaveFile &file);
