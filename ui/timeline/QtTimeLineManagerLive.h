#pragma once

#include "QtTimeLineManager.h"

// The manager the program creates: the editor's real sizes, colours,
// pixmaps and transition icons, translated texts and the program's own
// question dialog. It makes the live rows and blocks and takes the axis
// settings of a bound super scene from its timeline rack.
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
    void setViewStart(const VEXTime &time) override;
    void setViewEnd(const VEXTime &time) override;
    QtTimeLineBlock *createBlock(CTimeLineBlock *block, QtTimeLine *row) override;
    QtTimeLine *createTimeLine(CTimeLine *timeLine, QtTimeLineList *list) override;
    CTimeLineBlock *cloneBlock(CTimeLineBlock *block) override;
    bool setScene(CScene *scene) override;

private:
    // Compared only, never dereferenced: it may be gone.
    const CScene *m_boundScene = nullptr;
};
