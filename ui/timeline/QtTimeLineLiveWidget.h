#pragma once

#include <QWidget>

// The live timeline editor's widget. For now it only holds the question the
// blocks, rows, lists and the scene tools ask after an edit that changed a
// super scene's length, so that one answer serves them all.
class QtTimeLineLiveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QtTimeLineLiveWidget(QWidget *parent = nullptr);

    // For a super scene played by tempo: offers to make its beat division
    // the beats its length now spans at the grid tempo, and pushes the change
    // as one command. An answer may be remembered.
    static void askApplyTempoToBeatDivision(QWidget *parent);
    static QString beatDivisionQuestion();
};
