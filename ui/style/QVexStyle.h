#pragma once

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <QVector>

class QWidget;

// The one style object of a program. Every pixel size of the interface goes
// through scaled(), which multiplies by the interface ratio read once at
// start-up; applyTo() makes the style and its style sheet live.
class QVexStyle : public QProxyStyle
{
public:
    QVexStyle();
    ~QVexStyle() override;

    // The latest style built; null before any and once it is gone.
    static QVexStyle *instance() { return s_instance; }
    // A length at the interface ratio; as it is before the style exists.
    static int scaledLength(int length)
    {
        return s_instance ? int(s_instance->scaled(float(length))) : length;
    }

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

    // A colour of the style's table by index. Outside the table, and while
    // the concrete style has not filled it, the disabled text colour of the
    // style's palette, so a painting widget never gets an invalid colour.
    QColor color(int index) const;

    // The resource of a numbered icon; empty outside 0..178.
    static QString iconPath(int id);
    // The icon's drawing tinted in one colour. An empty size means the
    // drawing's own size times the ratio; a ratio of 0 takes the
    // application's. A missing drawing gives a transparent pixmap.
    QPixmap iconPixmap(int id, const QColor &colour, QSize size = QSize(),
                       float devicePixelRatio = 0.0f) const;

protected:
    QVector<QColor> m_colors;

private:
    static QVexStyle *s_instance;

    float m_ratio = 1.0f;
    QString m_template;
};
