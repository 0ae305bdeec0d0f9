#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QPXR5AdvancedPushButton;
class QTableViewSteps;
class QToolButton;
class QVBoxLayout;

// The live screen's editor of a steps scene: the steps table over a row of
// buttons that add, remove, re-time and compress steps.
class QStepPanel : public QWidget
{
    Q_OBJECT

public:
    explicit QStepPanel(QWidget *parent = nullptr);

    // The table and the button states from the current live scene; nothing
    // changes unless it is a steps scene.
    void updateFromEditedScene();
    // The host calls these when it is given a scene and when the scene's
    // kind changes.
    void forgetDeletedScene();
    void clearSteps();

    QTableViewSteps *table() const { return m_table; }
    QPXR5AdvancedPushButton *addButton() const { return m_addButton; }
    QPXR5AdvancedPushButton *removeButton() const { return m_removeButton; }
    QPXR5AdvancedPushButton *editButton() const { return m_editButton; }
    QToolButton *compressButton() const { return m_compressButton; }
    QMenu *compressMenu() const { return m_compressMenu; }

public slots:
    void onAddButtonClicked();
    void onRemoveButtonClicked();
    void onEditButtonClicked();
    void compressSteps(QAction *action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QTableViewSteps *m_table;
    QPXR5AdvancedPushButton *m_addButton;
    QPXR5AdvancedPushButton *m_removeButton;
    QPXR5AdvancedPushButton *m_editButton;
    QToolButton *m_compressButton;
    QMenu *m_compressMenu;
};
