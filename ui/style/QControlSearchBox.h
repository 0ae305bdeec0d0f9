#pragma once

#include <QLineEdit>

class QLabel;
class QPXR5AdvancedPushButton;

// A search field: a search icon at its right end that becomes a clear
// button once there is text. Every change of the text is a search.
class QControlSearchBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit QControlSearchBox(QWidget *parent = nullptr);

    // The clear button in place of the search icon, or the reverse.
    void setClearButtonVisible(bool visible);

signals:
    void search(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void updateClearButton(const QString &text);

private:
    QPXR5AdvancedPushButton *m_clearButton;
    QLabel *m_searchIcon;
};
