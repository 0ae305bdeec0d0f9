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

// qCompress's format (a 4-byte big-endian length, then a whole zlib stream)
// read without trusting the length, which a damaged file can set to 2 GB:
// the output grows with what the stream really holds. Empty when the data
// is damaged, the stream does not end, or the output would pass maxBytes.
QByteArray uncompressBounded(const QByteArray &packed, int maxBytes);

// The same appended to what *out already holds, with room kept for spare
// more bytes, so that a caller can put the output between its own bytes
// without a second copy of megabytes. False, and *out as it was, where the
// above would be empty.
bool uncompressBoundedAppend(const QByteArray &packed, int maxBytes, QByteArray *out, int spare);
