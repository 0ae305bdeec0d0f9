#pragma once

#include <QString>

#include <functional>

// Lines about network input come as fast as a peer sends: each kind of
// line goes out a few times a second at most, and the first one let through
// after a spell of silence says how many were left out.
class CLogLimit
{
public:
    // Steady milliseconds; the seconds of the limit are counted with it.
    using Clock = std::function<qint64()>;

    static constexpr int LinesPerSecond = 5;
    // Kinds remembered at most; a line of a kind past them is counted with
    // the others that did not fit.
    static constexpr int MaxKinds = 256;

    // Writes the line through sink when its kind has room this second.
    // Before it, when lines of the kind were held back, one line
    // "<kind>: K more suppressed".
    static void write(const QString &kind, const QString &line, const std::function<void(const QString &)> &sink);
    // As write, at debug level.
    static void debug(const QString &kind, const QString &line);
    static void warning(const QString &kind, const QString &line);
    // Forgets every kind (tests).
    static void reset();
    // Counts the seconds with clock from now on; an empty one is the steady
    // clock (tests).
    static void setClock(Clock clock);
};

// Bounds a log file: once it holds more than maxBytes, it becomes
// "<name>.1" (the one before that is removed) and a new file is begun.
// True when the file was rotated.
bool rotateLogFile(const QString &path, qint64 maxBytes);
