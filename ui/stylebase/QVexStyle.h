#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QProxyStyle>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class QFont;
class QSvgRenderer;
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

    // Style-sheet placeholders carry their delimiters ("%MAIN_BACK%").
    void setPlaceholder(const QString &key, const QString &value);
    void setReplacement(const QString &key, const QString &value) { setPlaceholder(key, value); }
    void removePlaceholder(const QString &key);
    void clearPlaceholders();
    QMap<QString, QString> placeholders() const { return m_placeholders; }

    void setStyleSheetTemplate(const QString &text) { m_template = text; }
    QString styleSheetTemplate() const { return m_template; }
    // The template with every placeholder filled (keys in ascending order,
    // any letter case) and every "%" left over removed.
    QString expandedStyleSheet() const;

    // An unreadable file empties the template.
    bool readStyleSheet(const QString &path);
    // Reads the template (an empty path keeps it) and sets the style's
    // palette on the application.
    virtual void loadStyleSheet(const QString &path);

    // Installs the style and its style sheet on the application and
    // re-polishes the window. False without an application object.
    bool applyTo(QWidget *window);

    // A colour of the style's table by index. Outside the table, and while
    // the concrete style has not filled it, the disabled text colour of the
    // style's palette, so a painting widget never gets an invalid colour.
    QColor color(int index) const;

    static QStyle *createWindowsStyle();

    // An SVG drawing, tinted in the colour when it is valid. An empty size
    // means the drawing's own size times the ratio; a ratio of 0 takes the
    // application's. A drawing that does not load gives a transparent
    // pixmap, or a null one when no size was asked for.
    QPixmap renderSvg(const QString &path, const QColor &colour, QSize size = QSize(),
                      float devicePixelRatio = 0.0f) const;
    // The memory the kept drawings hold, in KiB, and its bound.
    static constexpr int KeptDrawingsKiB = 8 * 1024;
    int keptDrawingsKiB() const { return m_svgPixmaps.totalCost(); }
    QPixmap renderSvgPixmap(const QString &path, const QColor &colour, QSize size = QSize(),
                            float devicePixelRatio = 0.0f) const
    {
        return renderSvg(path, colour, size, devicePixelRatio);
    }
    QIcon svgIcon(const QString &path, const QColor &offColour, const QColor &onColour = QColor(),
                  QSize size = QSize()) const;
    // The drawing's own size times the ratio.
    QSize svgSize(const QString &path) const;

    virtual QString iconFontPath() const;
    // A new font of the file's first family, or null.
    static QFont *loadFont(const QString &path);
    // Owned by the style, one per pixel size. A font that cannot be loaded
    // stops the program.
    QFont *iconFont(int pixelSize);
    // One glyph of the icon font centred on a transparent pixmap of size.
    QPixmap glyphPixmap(ushort glyph, QSize size, const QColor &colour);

    // The resource of a numbered icon; empty outside 0..178.
    static QString iconPath(int id);
    // The four looks of a numbered icon: normal, disabled, selected, checked.
    QIcon icon(int id, QSize size = QSize()) const;
    // The checked state shows the on drawing.
    QIcon toggleIcon(int offId, int onId, bool onInNormalColour, QSize size = QSize()) const;
    QIcon twoStateIcon(int offId, int onId, bool onInNormalColour, QSize size = QSize()) const
    {
        return toggleIcon(offId, onId, onInNormalColour, size);
    }
    QIcon colorIcon(int id, const QColor &offColour, const QColor &onColour, QSize size = QSize()) const;
    QPixmap iconPixmap(int id, const QColor &colour, QSize size = QSize(),
                       float devicePixelRatio = 0.0f) const;
    QPixmap svgPixmap(const QString &path, const QColor &colour, QSize size = QSize(),
                      float devicePixelRatio = 0.0f) const
    {
        return renderSvg(path, colour, size, devicePixelRatio);
    }
    QSize iconSize(int id) const;

    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option = nullptr,
                           const QWidget *widget = nullptr) const override;

    // Fills the colour table; the base style has none.
    virtual void initColors() {}

protected:
    QVector<QColor> m_colors;

private:
    static QVexStyle *s_instance;

    QMap<int, QFont *> m_iconFonts;
    QMap<QString, QString> m_placeholders;
    float m_ratio = 1.0f;
    QString m_template;
    QPixmap m_glyphBuffer;
    // The program's own drawings, parsed once: an icon is drawn in four or
    // five colours, and many buttons share one drawing.
    mutable QHash<QString, QSharedPointer<QSvgRenderer>> m_svgDocuments;
    // And drawn once in each colour, size and pixel ratio: every window
    // made asks for the same icons again. Bounded: a touch control's icon
    // follows its size through a zoom or a resize, one size per step.
    mutable QCache<QString, QPixmap> m_svgPixmaps;
};

// The style's own resources live in a static library; a program or test
// that never calls a style function first still needs them registered.
void registerStyleResources();
