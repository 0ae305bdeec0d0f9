#include "QVexStyle.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

QVexStyle *QVexStyle::s_instance = nullptr;

QVexStyle::QVexStyle()
{
    s_instance = this;
}

QVexStyle::~QVexStyle()
{
    // Qt deletes the application's style at exit and tests build several:
    // nobody may reach a deleted one through instance().
    if (s_instance == this)
        s_instance = nullptr;
}

float QVexStyle::scaled(float length, bool integral) const
{
    float v = length * m_ratio;
    if (integral)
        v = float(qRound(v));
    return length < 0 ? std::min(v, -1.0f) : std::max(v, 1.0f);
}

bool QVexStyle::applyTo(QWidget *window)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (window)
        unpolish(window);
    QApplication::setStyle(this);
    if (!m_template.isEmpty()) {
        QString sheet = m_template;
        sheet.remove(QLatin1Char('%'));
        qApp->setStyleSheet(sheet);
    }
    if (window)
        polish(window);
    return true;
}
