/*
 * Turns a style-sheet template, SVG drawings and an icon font into the look of the application.
 * The template is read, its placeholders are filled in by expandedStyleSheet(), and applyTo()
 * installs the result; ratio, placeholders and template must therefore be set before applyTo(),
 * which expands the sheet once. SVG pictures, title-bar buttons included, go through renderSvg(),
 * which shares one store of parsed documents and one of finished pixmaps. The drawing overrides
 * treat a few elements themselves and leave the rest to QProxyStyle.
 */
#include "QVexStyle.h"

#include <QApplication>
#include <QBitmap>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QThread>
#include <QWidget>

#include <algorithm>

QVexStyle *QVexStyle::s_instance = nullptr;

// The drawings live in a static library: nothing else references the
// generated resource code, so the linker would drop it without this call.
void registerStyleResources()
{
    // The static's initialiser runs on the first call only, so repeated calls cost nothing.
    // Q_INIT_RESOURCE must not stand inside a namespace, which is why this function is global.
    static const bool registered = [] {
        Q_INIT_RESOURCE(styleicons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// The cast also fails for a null instance or a plain QCoreApplication, so a program without a GUI
// gets 1.0 instead of a call through a wrong type.
float applicationPixelRatio()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? float(qApp->devicePixelRatio())
                                                                          : 1.0f;
}

} // namespace

QVexStyle::QVexStyle()
{
    registerStyleResources();
    m_svgPixmaps.setMaxCost(KeptDrawingsKiB);
    s_instance = this;
}

QVexStyle::~QVexStyle()
{
    // The style owns these fonts: pointers handed out by iconFont() are dead from here on.
    qDeleteAll(m_iconFonts);
    // Qt deletes the application's style at exit and tests build several:
    // nobody may reach a deleted one through instance().
    if (s_instance == this)
        s_instance = nullptr;
}

// At ratio 1.5 a length of 3 gives 4.5, rounded to 5. A length of 0 counts as positive and comes
// out as 1, so callers that mean "none" must not scale it.
float QVexStyle::scaled(float length, bool integral) const
{
    float v = length * m_ratio;
    if (integral)
        v = float(qRound(v));
    return length < 0 ? std::min(v, -1.0f) : std::max(v, 1.0f);
}

void QVexStyle::setPlaceholder(const QString &key, const QString &value)
{
    if (!key.isEmpty())
        m_placeholders.insert(key, value);
}

void QVexStyle::removePlaceholder(const QString &key)
{
    if (!key.isEmpty())
        m_placeholders.remove(key);
}

void QVexStyle::clearPlaceholders()
{
    m_placeholders.clear();
}

QString QVexStyle::expandedStyleSheet() const
{
    QString sheet = m_template;
    // Each replacement works on the result of the ones before. A value of "%B%" under the key
    // "%A%" is filled in turn, because B comes later; the other way round, the "%A%" brought in by
    // B loses its signs below and stays as a bare A.
    for (auto it = m_placeholders.cbegin(); it != m_placeholders.cend(); ++it)
        sheet.replace(it.key(), it.value(), Qt::CaseInsensitive);
    sheet.remove(QLatin1Char('%'));
    return sheet;
}

bool QVexStyle::readStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // With the template empty, applyTo() leaves the application's present style sheet alone.
        m_template.clear();
        return false;
    }
    m_template = QString::fromUtf8(file.readAll());
    return true;
}

void QVexStyle::loadStyleSheet(const QString &path)
{
    if (!path.isEmpty())
        readStyleSheet(path);
    // The palette is set even when the file could not be read; the sheet itself waits for
    // applyTo().
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(standardPalette());
}

bool QVexStyle::applyTo(QWidget *window)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (window)
        unpolish(window);
    // The application takes ownership of the style here, so it must live on the heap and nobody
    // else may delete it.
    QApplication::setStyle(this);
    if (!m_template.isEmpty())
        qApp->setStyleSheet(expandedStyleSheet());
    if (window)
        polish(window);
    return true;
}

QColor QVexStyle::color(int index) const
{
    if (index >= 0 && index < m_colors.size())
        return m_colors.at(index);
    return standardPalette().color(QPalette::Disabled, QPalette::Text);
}

QStyle *QVexStyle::createWindowsStyle()
{
    return QStyleFactory::create(QStringLiteral("windows"));
}

QPixmap QVexStyle::renderSvg(const QString &path, const QColor &colour, QSize size, float devicePixelRatio) const
{
    // Only drawings built into the program are kept: a file on disk may
    // change between two calls, and other threads draw their own.
    QSharedPointer<QSvgRenderer> document;
    // The two stores have no lock. A call from another thread skips both and parses and draws for
    // itself.
    const bool kept = path.startsWith(QLatin1Char(':')) && QThread::currentThread() == thread();
    if (kept)
        document = m_svgDocuments.value(path);
    if (!document) {
        document.reset(new QSvgRenderer);
        if (!path.isEmpty() && QFile::exists(path))
            document->load(path);
        // A resource registered later must still be found then.
        if (kept && document->isValid())
            m_svgDocuments.insert(path, document);
    }
    QSvgRenderer &renderer = *document;
    const QSize own = renderer.isValid() ? renderer.defaultSize() : QSize();
    QSize target;
    if (size.isEmpty()) {
        if (!renderer.isValid())
            return QPixmap();
        // The ratio counts only when no size was asked for: a 20x10 drawing at ratio 1.5 becomes
        // 30x15.
        target = QSize(qRound(own.width() * m_ratio), qRound(own.height() * m_ratio));
    } else {
        // The proportions win over the size asked for: a 20x10 drawing in 32x32 gives 32x16, so
        // callers must not expect a pixmap of exactly their size.
        target = own.isValid() ? own.scaled(size, Qt::KeepAspectRatio) : size;
    }
    if (devicePixelRatio <= 0.0f)
        devicePixelRatio = applicationPixelRatio();
    QString drawn;
    // The key holds all that shapes the result. The interface ratio is already in the target size,
    // so a changed ratio finds no stale pixmap. The 1 or 0 is needed because an invalid colour
    // reports the same rgba as opaque black, yet means untinted.
    if (kept && renderer.isValid()) {
        drawn = QStringLiteral("%1|%2|%3|%4x%5|%6")
                    .arg(path)
                    .arg(colour.isValid() ? 1 : 0)
                    .arg(colour.rgba(), 0, 16)
                    .arg(target.width())
                    .arg(target.height())
                    .arg(double(devicePixelRatio), 0, 'g', 9);
        // Returned by value, since the cache may delete its own object at a later insert.
        if (const QPixmap *found = m_svgPixmaps.object(drawn))
            return *found;
    }

    // Device pixels: a 32x16 target at a pixel ratio of 2 is drawn at 64x32.
    QPixmap pixmap(target * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid() && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // One monochrome drawing serves every look: only its coverage is kept.
        if (colour.isValid()) {
            // SourceIn multiplies the new colour by the alpha already there, so half-covered edge
            // pixels stay half transparent.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), colour);
        }
    }
    // Set only after painting, so that the painter above works in plain device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (!drawn.isEmpty()) {
        // A 32x32 pixmap costs 4 KiB. The minimum of 1 keeps tiny ones from being free and
        // escaping the bound. QCache deletes an object dearer than the whole bound at once, so it
        // gets a copy and the local pixmap is returned.
        const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * 4;
        m_svgPixmaps.insert(drawn, new QPixmap(pixmap), int(qMax<qint64>(1, bytes / 1024)));
    }
    return pixmap;
}

QIcon QVexStyle::svgIcon(const QString &path, const QColor &offColour, const QColor &onColour, QSize size) const
{
    QIcon icon;
    icon.addPixmap(renderSvg(path, offColour, size), QIcon::Normal, QIcon::Off);
    // Without a valid on colour no checked pixmap is added, and QIcon falls back to the off one.
    if (onColour.isValid())
        icon.addPixmap(renderSvg(path, onColour, size), QIcon::Normal, QIcon::On);
    return icon;
}

QSize QVexStyle::svgSize(const QString &path) const
{
    QSvgRenderer renderer;
    if (!path.isEmpty() && QFile::exists(path))
        renderer.load(path);
    // A drawing that does not load counts as 0x0, which side() raises to 1x1.
    const QSize own = renderer.isValid() ? renderer.defaultSize() : QSize(0, 0);
    const auto side = [this](int length) {
        const int v = qRound(length * m_ratio);
        return length < 0 ? std::min(v, -1) : std::max(v, 1);
    };
    return QSize(side(own.width()), side(own.height()));
}

QString QVexStyle::iconFontPath() const
{
    return QStringLiteral(":/fonts/icons");
}

// The caller owns the font returned. The file stays registered with the font database.
QFont *QVexStyle::loadFont(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return nullptr;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty() || families.first().isEmpty())
        return nullptr;
    return new QFont(families.first());
}

QFont *QVexStyle::iconFont(int pixelSize)
{
    // Later callers get the same object, so a change made through the pointer reaches everyone
    // using that size.
    if (QFont *font = m_iconFonts.value(pixelSize))
        return font;
    const QString path = iconFontPath();
    QFont *font = loadFont(path);
    if (!font)
        qFatal("Failed to load the icons font %s !", qPrintable(path));
    font->setPixelSize(pixelSize);
    font->setStyleStrategy(QFont::PreferAntialias);
    m_iconFonts.insert(pixelSize, font);
    return font;
}

QPixmap QVexStyle::glyphPixmap(ushort glyph, QSize size, const QColor &colour)
{
    if (size.isEmpty())
        return QPixmap();
    QFont *font = iconFont(size.height());
    if (m_glyphBuffer.size() != size)
        m_glyphBuffer = QPixmap(size);
    // The buffer is reused between calls of equal size and still holds the last glyph.
    m_glyphBuffer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the buffer is copied.
        QPainter painter(&m_glyphBuffer);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(*font);
        painter.setPen(colour);
        painter.drawText(m_glyphBuffer.rect(), Qt::AlignCenter, QString(QChar(glyph)));
    }
    // A deep copy, so the next glyph drawn into the buffer cannot touch this one.
    return m_glyphBuffer.copy();
}

QPalette QVexStyle::standardPalette() const
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    // Setting a role without a group writes all groups, so the disabled and inactive exceptions
    // must follow the general text colour. This one is also what color() falls back to.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(60, 60, 60));
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(0, 0, 0, 0));
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(60, 60, 60));
    palette.setColor(QPalette::Highlight, QColor(75, 75, 75));
    return palette;
}

void QVexStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == PE_IndicatorItemViewItemDrop) {
        painter->setPen(QPen(Qt::white, 1));
        // Null means that width and height are both 0. A marker between two rows has no height but
        // a width, and is still drawn.
        if (!option->rect.isNull())
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QVexStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (element != CE_RubberBand) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *band = qstyleoption_cast<const QStyleOptionRubberBand *>(option);
    if (!band)
        return;
    const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
    painter->save();
    painter->setPen(highlight.darker(120));
    // Maps 0..255 to 110..237; the palette's highlight of 75 becomes 147.
    const auto lighter = [](int c) { return std::min(c / 2 + 110, 255); };
    // A band inside a window is see-through; a band of its own is solid.
    const int alpha = widget && widget->isWindow() ? 255 : 100;
    painter->setBrush(QColor(lighter(highlight.red()), lighter(highlight.green()), lighter(highlight.blue()), alpha));
    // A one-pixel outline reaches one pixel past the rectangle on the right and at the bottom, so
    // both are drawn in.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

int QVexStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_RubberBand_Mask: {
        if (!qstyleoption_cast<const QStyleOptionRubberBand *>(option))
            return 0;
        // The mask is the full rectangle, so a band with a window of its own shows its filling and
        // not just a frame.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData))
            mask->region = option->rect;
        return 1;
    }
    case SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    case SH_DialogButtonLayout:
        return QDialogButtonBox::MacLayout;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QPixmap QVexStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const
{
    const char *path = nullptr;
    switch (pixmap) {
    case SP_TitleBarMinButton:
        path = ":/MainWindow/minimize32";
        break;
    case SP_TitleBarMaxButton:
        path = ":/MainWindow/maximize32";
        break;
    case SP_TitleBarCloseButton:
        path = ":/MainWindow/close32";
        break;
    case SP_TitleBarNormalButton:
        path = ":/MainWindow/restore32";
        break;
    default:
        return QProxyStyle::standardPixmap(pixmap, option, widget);
    }
    // The button pictures are drawings; only their shape is kept, in the
    // window-text colour.
    QPixmap shape = renderSvg(QLatin1String(path), QColor(), QSize(32, 32), 1.0f);
    if (shape.isNull())
        return shape;
    // The mask has to be taken before fill() overwrites the drawing. It is one bit deep: edge
    // pixels end up fully on or fully off.
    const QBitmap mask = shape.createMaskFromColor(Qt::transparent);
    shape.fill(standardPalette().color(QPalette::WindowText));
    shape.setMask(mask);
    return shape;
}
