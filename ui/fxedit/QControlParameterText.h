#pragma once

#include <QFont>
#include <QWidget>

class QLineEdit;
class QPushButton;

// A text parameter with its font: a one-line field and a "Font" button. The
// field shows the chosen family at a fixed size; the font's size, weight and
// the rest travel only in the signal.
class QControlParameterText : public QWidget
{
    Q_OBJECT

public:
    explicit QControlParameterText(QWidget *parent = nullptr);

    // Neither emits.
    void setText(const QString &text);
    void setTextFont(const QFont &font);

    QString text() const;
    QFont textFont() const { return m_font; }
    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *fontButton() const { return m_fontButton; }

signals:
    void valueChanged(QString text, QFont font);

public slots:
    void onTextEdited(const QString &text);
    void onOpenFontDialog();

private:
    void applyFontStyle();

    QFont m_font;
    QLineEdit *m_lineEdit;
    QPushButton *m_fontButton;
};
