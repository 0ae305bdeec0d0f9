#pragma once

#include <QFrame>

class QControlPatchList;

// The LIST tab of the SETUP page: a frame around the patch list.
class QSetupListWidget : public QFrame
{
    Q_OBJECT

public:
    explicit QSetupListWidget(QWidget *parent = nullptr);

    QControlPatchList *patchList() const { return m_patchList; }
    // Keeps the rows unless the number of fixtures changed.
    void refreshList();
    void rebuildList();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QControlPatchList *m_patchList;
};
