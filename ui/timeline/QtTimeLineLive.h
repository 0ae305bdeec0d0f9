#pragma once

#include "QtTimeLine.h"

#include <functional>

class QDialogScenePicker;
class QWidget;

// The row of the live super-scene editor: the menus of its block area and
// header, the paste and delete keys, and muting and locking as undoable
// edits. Everything it changes goes through the undo stack.
class QtTimeLineLive : public QtTimeLine
{
public:
    QtTimeLineLive(QtTimeLineManager *manager, CTimeLine *timeLine, QtTimeLineList *list);
    ~QtTimeLineLive() override;

    bool addGhostBlock(const VEXTime &start, const VEXTime &duration, const VEXTime &contentOffset,
                       CTimeLineBlock *block, const QColor &color) override;
    void showAreaMenu(QContextMenuEvent *event) override;
    void showHeaderMenu(QContextMenuEvent *event) override;
    bool keyPressed(QKeyEvent *event) override;
    void toggleLock() override;
    void toggleMute() override;

    void insertTimeLine(int index);
    void insertAudioFile(const QPoint &pos);
    void insertScenes(const QPoint &pos);
    void deleteSelectedTimeLines();
    void duplicateSelectedTimeLines();
    void paste(const QPoint &pos);
    bool canPaste() const;

    // Stand-ins for the modal dialogs, so that tests can answer them: the
    // file hook returns the chosen path (empty for Cancel), the picker hook
    // gets the shown picker and tells whether it was accepted.
    using OpenFileHook = std::function<QString(QWidget *parent, const QString &filter)>;
    using PickerHook = std::function<bool(QDialogScenePicker *picker)>;
    static void setOpenFileHook(OpenFileHook hook);
    static void setPickerHook(PickerHook hook);
    static QString audioFileFilter();

private:
    // The start of an insertion at a view position, on whole engine ticks.
    int insertionTicks(const QPoint &pos) const;
    void editSettings(bool lock);

    static OpenFileHook s_openFileHook;
    static PickerHook s_pickerHook;
};
