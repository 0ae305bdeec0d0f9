#pragma once

#include "QtTimeLineWidget.h"
#include "VEXTime.h"

class CSceneLive;
class IUndoCommandView;
class QLabelHelpInfo;

// The timeline editor of super scenes: the live manager and view, a help
// text over an empty super scene, redraws when the tempo that drives the
// scene changes, and the question that realigns a scene's beat division
// after its length changed, asked by every editing part so that one answer
// serves them all.
class QtTimeLineLiveWidget : public QtTimeLineWidget
{
    Q_OBJECT

public:
    explicit QtTimeLineLiveWidget(QWidget *parent = nullptr);
    // Media blocks made later must not reach the view that goes.
    ~QtTimeLineLiveWidget() override;

    void setScene(CSceneLive *scene);
    void createManager() override;
    QtTimeLineGenericView *createView() override;
    QLabelHelpInfo *helpLabel() const { return m_helpLabel; }

    // For a super scene played by tempo: offers to make its beat division
    // the beats its length now spans at the grid tempo, and pushes the change
    // as one command, refreshing commandView on redo and undo. An answer may
    // be remembered.
    static void askApplyTempoToBeatDivision(QWidget *parent, IUndoCommandView *commandView = nullptr);
    static QString beatDivisionQuestion();
    // The whole beats a length spans at a tempo, at least one.
    static float beatDivisionFor(const VEXTime &length, double bpm);
    static QString helpText();

signals:
    // The scenes of the blocks a user chose to edit; the program selects
    // them and edits the last, unless editing is locked.
    void editScenesRequested(const QList<CSceneLive *> &scenes);

public slots:
    void onTempoChanged(qreal bpm);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabelHelpInfo *m_helpLabel = nullptr;
};
