#include "WholeSave.h"

#include <QFileDevice>
#include <QSaveFile>

namespace {

// A disk that took part of what waited in the buffer fails the flush with
// no reason of its own; only the write of the rest learns it (no room,
// file too large). Asks again for as long as each round takes some bytes.
bool flushAll(QFileDevice &file)
{
    for (;;) {
        const qint64 waiting = file.bytesToWrite();
        const bool flushed = file.flush();
        const qint64 left = file.bytesToWrite();
        if (left == 0 || left >= waiting)
            return flushed && left == 0;
    }
}

} // namespace

bool commitWholeSave(QSaveFile &file)
{
    return flushAll(file) && file.commit();
}

bool writeWhole(QFileDevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0) {
            // The buffer the write went through may still hold the cut
            // bytes: writing them out again gives the disk's reason.
            flushAll(file);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}
