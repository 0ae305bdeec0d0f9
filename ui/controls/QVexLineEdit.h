#pragma once

#include <QLineEdit>

// The in-place rename field. Escape puts back the text it was made with;
// editingFinished comes with every focus loss, whatever was typed, so the
// owner always gets to take the field away.
class QVexLineEdit : public QLineEdit
{
public:
    explicit QVexLineEdit(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_initialText;
};
