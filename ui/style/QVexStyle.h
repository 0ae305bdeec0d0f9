#pragma once

#include <QProxyStyle>
#include <QString>

class QWidget;

// The one style object of a program. Every pixel size of the interface goes
// through scaled(), which multiplies by the interface ratio read once at
// start-up; applyTo() makes the style and its style sheet live.
class QVexStyle : public QProxyStyle
{
public:
    QVexStyle();

    // The latest style built; null before any.
    static QVexStyle *instance() { return s_instance; }

    float ratio() const { return m_ratio; }
    // Once at start-up, before any widget is built.
    void setRatio(float ratio) { m_ratio = ratio; }

    // The length times the ratio, rounded when integral; never between -1
    // and 1, so no size scales away to nothing.
    float scaled(float length, bool integral = true) const;

    void setStyleSheetTemplate(const QString &text) { m_template = text; }
    QString styleSheetTemplate() const { return m_template; }

    // Installs the style and its style sheet on the application and
    // re-polishes the window. False without an application object.
    bool applyTo(QWidget *window);

private:
    static QVexStyle *s_instance;

    float m_ratio = 1.0f;
    QString m_template;
};
