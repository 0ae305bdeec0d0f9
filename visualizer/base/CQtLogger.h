#pragma once

#include "ILogger.h"

// The visualizer's one sink: levels 0 to 2 go to Qt's debug channel with
// their prefix, 3 and 4 to message boxes; markup never reaches either.
class CQtLogger : public ILogger
{
public:
    CQtLogger() = default;

    void log(const QString &text, int level) override;

    // The text without its brace tags; layout tags become a tab.
    static QString plainText(const QString &text);
};
