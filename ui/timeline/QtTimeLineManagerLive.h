#pragma once

#include "QtTimeLineManager.h"

// The manager the program creates: the editor's real sizes, colours,
// pixmaps and transition icons, translated texts and the program's own
// question dialog.
class QtTimeLineManagerLive : public QtTimeLineManager
{
public:
    QtTimeLineManagerLive();
    ~QtTimeLineManagerLive() override;

    QString translate(const QString &text) const override;
    void initColors() override;
    void initPixmaps() override;
    void initMetrics() override;
    void initIcons() override;
    bool question(const QString &title, const QString &text,
                  QMessageBox::StandardButton defaultButton = QMessageBox::Yes) override;
};
