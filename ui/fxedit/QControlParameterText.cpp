/*
 * Keeps a text in a line edit and its font in m_font, and sends both together whenever the user
 * changes either one. Setters and the font dialog share applyFontStyle, which restyles the field
 * after each change of font.
 */
#include "QControlParameterText.h"

#include "QVexStyle.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QControlParameterText::QControlParameterText(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_fontButton(new QPushButton(QStringLiteral("Font"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    m_fontButton->setFixedWidth(QVexStyle::scaledLength(30));
    layout->addWidget(m_fontButton);
    // textEdited reports typing but not setText, which is why setting the text from code stays
    // silent; textChanged would send it back to the owner.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &QControlParameterText::onTextEdited);
    connect(m_fontButton, &QPushButton::clicked, this, &QControlParameterText::onOpenFontDialog);
}

void QControlParameterText::setText(const QString &text)
{
    m_lineEdit->setText(text);
}

void QControlParameterText::setTextFont(const QFont &font)
{
    m_font = font;
    applyFontStyle();
}

QString QControlParameterText::text() const
{
    return m_lineEdit->text();
}

void QControlParameterText::onTextEdited(const QString &text)
{
    emit valueChanged(text, m_font);
}

void QControlParameterText::onOpenFontDialog()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_font, this, QString(), QFontDialog::FontDialogOptions());
    // A cancelled dialog leaves font and field alone and emits nothing.
    if (!ok)
        return;
    m_font = font;
    applyFontStyle();
    emit valueChanged(m_lineEdit->text(), m_font);
}

void QControlParameterText::applyFontStyle()
{
    const QVexStyle *style = QVexStyle::instance();
    // Without a style instance the size stays at 12 unscaled pixels.
    const int pixels = style ? qRound(style->scaled(12.0f)) : 12;
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit\t{font-family: %1;  font-size: %2px;}")
                                  .arg(m_font.family())
                                  .arg(pixels));
}
