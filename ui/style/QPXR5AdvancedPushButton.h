#pragma once

#include <QColor>
#include <QPushButton>

// The controller's flat icon button: its picture is a numbered style icon
// drawn in the style's normal, disabled and checked colours. Only
// Ctrl+Return clicks it from the keyboard.
class QPXR5AdvancedPushButton : public QPushButton
{
public:
    explicit QPXR5AdvancedPushButton(QWidget *parent = nullptr);

    // A size with a negative side means 15 x 15; the size is scaled.
    void setStyleIcon(int id, QSize size = QSize());
    // -1 until a style icon is set.
    int iconId() const { return m_iconId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_iconId = -1;
    QColor m_normalColor;
    QColor m_disabledColor;
    QColor m_checkedColor;
};
