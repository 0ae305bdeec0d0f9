#include "Ko2_Style.h"

#include "ILogger.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QFont>
#include <QStyleOptionFocusRect>

Ko2_Style *Ko2_Style::s_instance = nullptr;

// Outside any namespace: the resource initialiser it names lives at global
// scope.
static void registerKo2StyleResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(korvo2style);
        return true;
    }();
    Q_UNUSED(registered);
}

Ko2_Style::Ko2_Style()
    : selectionRectColor(0, 128, 255)
    , selectedObjectColor(163, 73, 164)
{
    initColors();
    registerKo2StyleResources();
    loadStyleSheet(QStringLiteral(":/style"));
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QPalette palette = standardPalette();
        palette.setBrush(QPalette::Disabled, QPalette::Light, Qt::transparent);
        QApplication::setPalette(palette);
    }
}

Ko2_Style::~Ko2_Style()
{
    for (QIcon *icon : m_glyphIcons)
        delete icon;
    delete m_textFont;
    if (s_instance == this)
        s_instance = nullptr;
}

void Ko2_Style::setInstance(Ko2_Style *style)
{
    s_instance = style;
    // The main window does not exist yet when the program sets its style.
    if (style)
        style->applyTo(nullptr);
}

void Ko2_Style::reloadStyleSheet()
{
    loadStyleSheet(QStringLiteral(":/style"));
}

QFont *Ko2_Style::textFont()
{
    if (!m_textFont) {
        m_textFont = loadFont(QStringLiteral(":/fonts/text"));
        if (!m_textFont) {
            ILogger::logToAll(LogLevel::FatalError, QtVexWord::tr("Failed to load the font for the text !"));
            // The program is ending; its last paints still get a font.
            m_textFont = new QFont;
        }
        m_textFont->setPixelSize(10);
        m_textFont->setLetterSpacing(QFont::PercentageSpacing, 90);
    }
    return m_textFont;
}

QIcon *Ko2_Style::glyphIcon(int codePoint)
{
    if (codePoint < FirstGlyph || codePoint > LastGlyph)
        return &m_noIcon;
    QIcon *&icon = m_glyphIcons[codePoint - FirstGlyph];
    if (icon)
        return icon;
    static const int sizes[] = {16, 24, 32, 48, 64, 80, 96, 128};
    static const QIcon::Mode modes[] = {QIcon::Active, QIcon::Disabled, QIcon::Normal, QIcon::Selected};
    icon = new QIcon;
    for (int i = 0; i < 64; ++i) {
        const int size = sizes[i / 8];
        const QIcon::Mode mode = modes[i % 4];
        const QIcon::State state = (i & 4) ? QIcon::Off : QIcon::On;
        icon->addPixmap(glyphPixmap(ushort(codePoint), QSize(size, size), glyphColor(mode, state)), mode, state);
    }
    return icon;
}

const QColor &Ko2_Style::glyphColor(QIcon::Mode mode, QIcon::State state) const
{
    // The palette's fourth colour is too dark for an icon on the tool bars'
    // grounds (less than 2:1); this one stands out at 3:1 or more on every
    // ground up to that colour, and still well below the hovered white.
    static const QColor normal(163, 157, 184);
    int index = 3;
    if (mode == QIcon::Disabled)
        index = 2;
    else if (mode == QIcon::Active && state == QIcon::On)
        index = 6;
    else if (mode == QIcon::Selected)
        index = 5;
    return index == 3 ? normal : m_colors.at(index);
}

QString Ko2_Style::iconFontPath() const
{
    // The controller's icon font is bundled into this program too, under the
    // base style's name.
    return QStringLiteral(":/fonts/korvo2icons");
}

QPalette Ko2_Style::standardPalette() const
{
    const QColor back(5, 4, 7);
    const QColor text(115, 109, 134);
    QPalette palette;
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::ToolTipBase, back);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, QColor(31, 27, 45));
    palette.setBrush(QPalette::Inactive, QPalette::WindowText, QColor(31, 27, 45));
    palette.setColor(QPalette::Highlight, QColor(QStringLiteral("#FFFFFF")));
    return palette;
}

void Ko2_Style::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == PE_FrameFocusRect && qstyleoption_cast<const QStyleOptionFocusRect *>(option))
        return;
    // Past the base style's own primitives on purpose: the visualizer draws
    // Qt's.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int Ko2_Style::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_SliderThickness:
        return 23;
    case PM_SliderLength:
        return 41;
    case PM_SmallIconSize:
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void Ko2_Style::initColors()
{
    static const QColor colours[] = {QColor(5, 4, 7),       QColor(31, 27, 45),    QColor(45, 38, 56),
                                     QColor(80, 75, 99),    QColor(115, 109, 134), QColor(211, 206, 244),
                                     QColor(255, 255, 255)};
    m_colors.resize(7);
    for (int i = 0; i < 7; ++i) {
        m_colors[i] = colours[i];
        setReplacement(QStringLiteral("%COLOR%1%").arg(i), colours[i].name());
    }
}
