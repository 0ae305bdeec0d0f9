#pragma once

#include <QWidget>

class QLineEdit;

// The page of a dialog that asks one name. The name starts fully selected,
// so typing replaces it.
class QWidgetRename : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetRename(const QString& name, QWidget* parent = nullptr);

    QString text() const;
    // For the caller's returnPressed connection and the first focus.
    QLineEdit* lineEdit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
};
