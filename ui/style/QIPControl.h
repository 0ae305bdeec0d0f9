#pragma once

#include <QHostAddress>
#include <QWidget>

class QLineEdit;

// An IPv4 address entry: four number fields separated by points. The arrow
// keys, Backspace, the point and the comma move between the fields as in a
// single line; a 0 fills a field and goes on to the next one, since no
// octet has a leading zero.
class QIPControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fieldCount = 4;

    explicit QIPControl(QWidget *parent = nullptr);

    // An empty field counts as 0.
    QHostAddress address() const;
    // An address that is not IPv4 shows 0.0.0.0.
    void setAddress(const QHostAddress &address);

    // Most significant octet first.
    QLineEdit *field(int index) const { return m_fields[index]; }

signals:
    void signalTextChanged(QLineEdit *pEdit);

public slots:
    void slotTextChanged(QLineEdit *pEdit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(QObject *object) const;
    // The cursor at the start and the whole text selected.
    void enterFromLeft(int index);
    void enterFromRight(int index);

    QLineEdit *m_fields[fieldCount];
};
