#include "ILogger.h"

#include <QVector>

#include <cstdarg>

namespace {

QVector<ILogger *> &loggerRegistry()
{
    static QVector<ILogger *> registry;
    return registry;
}

} // namespace

ILogger::ILogger()
{
    loggerRegistry().append(this);
}

ILogger::~ILogger()
{
    loggerRegistry().removeAll(this);
}

void ILogger::logToAll(int level, const QString &text)
{
    if (text.isEmpty())
        return;
    // A sink may show a modal box, and whatever runs meanwhile may add or
    // remove sinks: the length is read again before every call.
    const QVector<ILogger *> &registry = loggerRegistry();
    for (int i = 0; i < registry.size(); ++i)
        registry.at(i)->log(text, level);
}

void ILogger::logFormatted(int level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QString text = QString::vasprintf(format, arguments);
    va_end(arguments);
    logToAll(level, text);
}
