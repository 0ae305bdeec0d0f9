#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A titled panel of a settings page: a title bar with the title in capitals
// over one content widget. The style sheet gives it its background.
class QGroupBoxWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QGroupBoxWidget(const QString& title, QWidget* parent = nullptr);

    // Replaces the content; the previous one is closed. Null, or the
    // content again, changes nothing.
    void setWidget(QWidget* widget);
    // The title row, for buttons that belong beside the title.
    QHBoxLayout* titleLayout() const { return m_titleLayout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_titleLayout;
    QLabel* m_titleLabel;
};
