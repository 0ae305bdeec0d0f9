#pragma once

#include "VersionCheck.h"

// The new-version check's questions as the program's dialogs, over the main
// window.
class QVersionCheckDialogs : public VersionCheckPrompts
{
public:
    void information(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    // An answer already under settingsKey is given back without asking; a
    // ticked "Do not show again" box stores the answer there.
    bool questionRemembered(const QString &title, const QString &text, const QString &settingsKey) override;
    bool download(const QString &title, const QUrl &url, const QString &localPath) override;
};
