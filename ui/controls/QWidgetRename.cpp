/*
 * Shows a name in a centred line edit that fills the page and hands back whatever text the field
 * holds, unchecked, so an empty name is possible.
 */
#include "QWidgetRename.h"

#include "QVexStyle.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

QWidgetRename::QWidgetRename(const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(name, this))
{
    // The QWidget selector also matches subclasses, so the line edit inside loses its border too.
    setStyleSheet(QStringLiteral("QWidget{ border:0;}"));
    auto* layout = new QVBoxLayout(this);
    const int side = QVexStyle::scaledLength(5);
    layout->setContentsMargins(side, 0, side, 0);
    m_edit->setObjectName(QStringLiteral("RenameLineEdit"));
    m_edit->selectAll();
    m_edit->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_edit);
}

QString QWidgetRename::text() const
{
    return m_edit->text();
}

void QWidgetRename::paintEvent(QPaintEvent*)
{
    // Needed for the style sheet to be drawn on a plain QWidget subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
