#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// The page of a message box: its text and, when asked for, the "do not show
// again" box. Both programs' message boxes show it.
class QMessageBody : public QWidget
{
    Q_OBJECT

public:
    QMessageBody(const QString &message, QWidget *parent);

    // Adds the box once, under the text given in the caller's language;
    // false when it is already there.
    bool addDoNotShowAgain(const QString &text);
    // Unchecked, with a warning, when there is no box.
    Qt::CheckState checkState() const;

private:
    QVBoxLayout *m_layout;
    QLabel *m_label;
    QCheckBox *m_checkBox = nullptr;
};
