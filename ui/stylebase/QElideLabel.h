#pragma once

#include <QLabel>

// A label that shortens its text with an ellipsis when it does not fit and
// then offers the whole text as its tooltip.
class QElideLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(Qt::TextElideMode elideMode READ elideMode WRITE setElideMode)

public:
    explicit QElideLabel(const QString &text, QWidget *parent = nullptr);
    explicit QElideLabel(QWidget *parent = nullptr);

    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode) { m_elideMode = mode; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString elidedText() const;

    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
