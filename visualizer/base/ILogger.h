#pragma once

#include <QString>
#include <QtGlobal>

// Message levels: 0 to 2 are written, 3 and 4 shown to the user, 4 also
// ends the program. Anything else is written like Information.
namespace LogLevel {
enum : int { Debug = 0, Information = 1, Warning = 2, Error = 3, FatalError = 4 };
}

// A log sink. Every sink registers itself for the broadcast while it lives;
// the registry does not own them. GUI thread only, except levels 0 to 2,
// which the sinks may take from any thread.
class ILogger
{
public:
    ILogger();
    virtual ~ILogger();

    ILogger(const ILogger &) = delete;
    ILogger &operator=(const ILogger &) = delete;

    virtual void log(const QString &text, int level) = 0;

    // Every sink, oldest first; a sink that goes away while the message is
    // handed round is not called.
    static void logToAll(int level, const QString &text);
    // printf rules. Names of files, models or profiles go in as arguments,
    // never as the format: a "%" in them would read arguments nobody passed.
    static void logFormatted(int level, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
};
