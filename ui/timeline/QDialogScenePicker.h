#pragma once

#include "QVexDialog.h"

class CSceneLive;
class QWidgetSABankList;

// Picks live scenes to place on a super scene's timeline: the project's
// banks and their scenes, without super scenes, so that none is placed
// inside another.
class QDialogScenePicker : public QVexDialog
{
    Q_OBJECT

public:
    explicit QDialogScenePicker(QWidget *parent);

    QList<CSceneLive *> selectedScenes() const;
    QWidgetSABankList *bankList() const { return m_bankList; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidgetSABankList *m_bankList;
};
