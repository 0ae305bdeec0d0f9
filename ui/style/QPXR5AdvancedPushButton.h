#pragma once

#include "QAdvancedPushButton.h"

// The controller's flat icon button: its picture is a numbered style icon
// drawn in the style's normal, disabled and checked colours. Only
// Ctrl+Return clicks it from the keyboard.
class QPXR5AdvancedPushButton : public QAdvancedPushButton
{
public:
    explicit QPXR5AdvancedPushButton(QWidget *parent = nullptr);

    // One picture; checked it takes the checked colour. A size with a
    // negative side means 15 x 15; the size is scaled.
    void setStyleIcon(int id, QSize size = QSize());
    // A picture for each check state, both in the normal colour. Only 0 x 0
    // means 15 x 15: an invalid size leaves the icon at the style's own
    // size.
    void setStyleIcons(int idOff, int idOn, QSize size = QSize(0, 0));
    // The unchecked picture's id, -1 until a style icon is set; a touch
    // control made from the button shows the same picture.
    int iconId() const { return m_iconId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_iconId = -1;
};
