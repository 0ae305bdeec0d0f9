#pragma once

#include <QByteArray>

// The compressed blobs inside project attributes (channel flags, channel
// data) are zlib streams written with a sync flush and never finished: they
// end after the last flush marker, without a final block or checksum.
// qCompress can neither write nor read them.

// Default compression level, output taken in 4096-byte pieces.
QByteArray deflateSyncFlush(const QByteArray &data);

// Inflates until the input is used up (there is no stream end to wait for).
// False on damaged data or when the output would grow past maxBytes; *out
// then holds what was inflated before.
bool inflateSyncFlush(const QByteArray &data, QByteArray *out, int maxBytes);
