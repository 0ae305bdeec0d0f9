#pragma once

#include <QItemSelection>
#include <QList>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

class CRackForSceneWithSteps;
class CSceneLive;
class CStep;
class QTimeStepWindow;
class QVexDialog;
#include "IUndoCommandView.h"
#include "QVexTimeEdit.h"

// The rows of the steps table: a mirror of the rack's steps, rebuilt from
// the rack and never read back as the truth about a step.
class QStepItemModel : public QStandardItemModel
{
public:
    explicit QStepItemModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Column 0 shows each step's start instead of its number.
    bool displayTime = false;
};

// Bold cells at the table's own size.
class QTableViewStepsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A time cell edited in place. Enter keeps the editor open; the time is
// applied when the focus leaves the editor or on Escape.
class QPXRTimeDelegate : public QTableViewStepsDelegate
{
    Q_OBJECT
public:
    using QTableViewStepsDelegate::QTableViewStepsDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

    QVexTimeEdit *lastEditor() const { return m_editor; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QVexTimeEdit> m_editor;
};

// The steps of the edited steps scene, one row per step. Every change goes
// to the rack as one undo command; the table only builds its arguments.
class QTableViewSteps : public QTableView, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QTableViewSteps(QWidget *parent = nullptr);

    // Rack 0 of the main window's current live scene when it holds steps.
    static CRackForSceneWithSteps *editedStepsRack();

    void updateSteps(bool force);
    void insertStepRow(QStepItemModel *model, CStep *step, int row);
    void appendStepRow(CStep *step);
    void updateSelectedRows();

    void addStep();
    void deleteStepItem();
    void openStepDialog();
    // The time dialog filled from the last selected step, not shown; null
    // without a selection.
    QVexDialog *makeStepDialog(QTimeStepWindow *&window);
    void copySteps();
    void pasteSteps();
    void clearCopiedSteps();
    void checkCopiedSteps();

    QStepItemModel *stepModel() const { return m_model; }
    const QList<int> &selectedRowList() const { return m_selectedRows; }
    // The copied steps that can still be pasted; the others leave the list.
    QList<CStep *> copiedSteps();
    CSceneLive *copySourceScene() const { return m_copySourceScene; }
    int dropMode() const { return m_dropMode; }
    // The editor of the time cell opened last, while it is open.
    QVexTimeEdit *openTimeEditor() const;
    bool isDropIndicatorShown() const { return m_dropIndicator; }

public slots:
    void OnUpdateView() override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void onTimerUpdate();
    void header_customContextMenu(const QPoint &pos);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A copied step is found again by the scene that held it and its
    // place in that scene's steps, so that a step freed since the copy is
    // never read.
    struct CopiedStep
    {
        CStep *step;
        QString sceneUuid;
    };

    QList<CStep *> stepsAtRows(CRackForSceneWithSteps *rack, const QList<int> &rows) const;
    QMenu *buildMenu(bool withSelection);

    QList<CopiedStep> m_copiedSteps;
    CSceneLive *m_copySourceScene = nullptr;
    QList<CStep *> m_draggedSteps;
    QList<int> m_selectedRows;
    int m_editColumn = -1;
    int m_editRow = -1;
    int m_dropMode = -1;
    bool m_dropIndicator = false;
    QStepItemModel *m_model;
    QPXRTimeDelegate *m_waitDelegate;
    QPXRTimeDelegate *m_fadeDelegate;

    friend class QPXRTimeDelegate;
};
