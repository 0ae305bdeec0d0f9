/*
 * Shows the received DMX levels of one chosen universe, refreshed by a timer that runs only while
 * the dialog is visible. A tick picks 512 bytes out of the frame buffer, or a block of zeros where
 * the buffer has no such universe, and hands them to the grid, which copies them and asks for a
 * repaint. The grid paints in two layers: a cached picture with strips, channel numbers and lines,
 * and over it the bars and ready-made number images. A resize drops the picture, and the next
 * paint rebuilds it, as it does when the device pixel ratio has changed.
 */
#include "QDialogDmxOut.h"

#include "CKoProject.h"
#include "CKorvo2AppBase.h"
#include "QCustomComboBox.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

QColor dmxOutStyleColor(int index, const QColor &fallback)
{
    QVexStyle *style = QVexStyle::instance();
    // The palette colour stands in while there is no style instance.
    return style ? style->color(index) : fallback;
}

// The level bars: a mid tone of the style, dark enough under white numbers.
QColor dmxOutBarColor(const QPalette &palette)
{
    QColor bar = dmxOutStyleColor(4, palette.color(QPalette::Highlight));
    bar.setAlpha(150);
    return bar;
}

// Relative luminance as WCAG defines it, 0 for black and 1 for white. The sRGB channels are
// gamma-encoded, so they must be made linear before they are weighted.
double dmxOutLuminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// White or black, whichever reads better on the bar as it shows over the
// window's ground.
QColor dmxOutNumberColor(const QPalette &palette)
{
    const QColor bar = dmxOutBarColor(palette);
    const QColor ground = palette.color(QPalette::Window);
    const double a = bar.alphaF();
    // The bar is translucent, so what shows is a blend: at alpha 150 of 255 the bar counts for
    // about 59 percent and the window colour for the rest.
    const QColor shown =
        QColor::fromRgbF(bar.redF() * a + ground.redF() * (1.0 - a), bar.greenF() * a + ground.greenF() * (1.0 - a),
                         bar.blueF() * a + ground.blueF() * (1.0 - a));
    const double l = dmxOutLuminance(shown);
    // The contrast ratios against white (luminance 1) and black (0), both with the 0.05 offset.
    // They are equal at a luminance near 0.18; above it black wins.
    return (1.05 / (l + 0.05)) >= ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

namespace Ko2 {

QControlDmxOut::QControlDmxOut(QWidget *parent)
    : QWidget(parent)
{
    // 32 columns of 22 pixels and 16 rows of 32 make 704 by 512; the extra pixel each way holds
    // the closing border line.
    setFixedSize(705, 513);
}

void QControlDmxOut::setValues(const quint8 *values)
{
    // Copied, so painting does not depend on the caller's buffer, which must hold at least 512
    // bytes.
    std::memcpy(m_values, values, Channels);
    update();
}

void QControlDmxOut::updateCellSize()
{
    // Whole pixels, with the remainder dropped: 705 / 32 gives 22. The quint8 members can hold
    // cells of up to 255 pixels.
    m_cellWidth = quint8(width() / Columns);
    m_cellHeight = quint8(height() / Rows);
}

QRect QControlDmxOut::cellRect(int channel) const
{
    // Channel 1 is index 0 and the indices run row by row: channel 33 is index 32, so column 0 of
    // row 1, at (0, 32).
    const int index = channel - 1;
    const int cellWidth = width() / Columns;
    const int cellHeight = height() / Rows;
    return QRect(cellWidth * (index % Columns), cellHeight * (index / Columns), cellWidth, cellHeight);
}

void QControlDmxOut::buildBackground()
{
    ++m_backgroundBuilds;
    updateCellSize();
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels and then told its ratio, so drawing goes on in widget coordinates
    // and the text stays sharp on scaled screens.
    m_background = QImage(int(width() * ratio), int(height() * ratio), QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);

    QPainter painter(&m_background);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QColor foreground = palette().color(QPalette::WindowText);

    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    const QColor strip(81, 81, 81);
    for (int channel = 1; channel <= Channels; ++channel) {
        const QRect cell = cellRect(channel);
        // QRect::bottom() is top + height - 1, so in a cell 32 pixels high the strip takes rows 21
        // to 30.
        painter.fillRect(QRect(cell.left(), cell.bottom() - StripHeight, cell.width(), StripHeight), strip);
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignBottom, QString::number(channel));
    }

    QColor lines = foreground;
    lines.setAlpha(50);
    painter.setPen(lines);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    for (int i = 1; i < Columns; ++i)
        painter.drawLine(i * m_cellWidth, 0, i * m_cellWidth, height() - 1);
    for (int i = 1; i < Rows; ++i)
        painter.drawLine(0, i * m_cellHeight, width() - 1, i * m_cellHeight);
    painter.end();
    // The labels depend on the same cell size and pixel ratio, so they are rebuilt together with
    // the picture.
    buildLevelLabels();
}

void QControlDmxOut::buildLevelLabels()
{
    const qreal ratio = devicePixelRatioF();
    // The inside of a cell above the strip: 22 by 32 gives 20 by 20, the area a full bar covers in
    // paintEvent.
    const QRect area(0, 0, m_cellWidth - 2, m_cellHeight - 2 - StripHeight);
    QFont font = this->font();
    font.setPixelSize(10);
    const QColor pen = dmxOutNumberColor(palette());
    // Entry 0 stays null because a zero level shows no number. With an empty area all entries stay
    // null, and paintEvent skips them.
    m_levelLabels = QVector<QImage>(256);
    if (area.isEmpty())
        return;
    for (int level = 1; level < 256; ++level) {
        QImage label(int(area.width() * ratio), int(area.height() * ratio), QImage::Format_ARGB32_Premultiplied);
        label.setDevicePixelRatio(ratio);
        label.fill(Qt::transparent);
        QPainter painter(&label);
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(area, Qt::AlignCenter, QString::number(level));
        m_levelLabels[level] = label;
    }
}

void QControlDmxOut::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_background.isNull() || !qFuzzyCompare(m_background.devicePixelRatio(), devicePixelRatioF()))
        buildBackground();
    painter.drawImage(0, 0, m_background);

    updateCellSize();
    const QColor bar = dmxOutBarColor(palette());
    const int columns = Columns;
    for (int i = 0; i < Channels; ++i) {
        const int value = m_values[i];
        const QRect r = QRect(m_cellWidth * (i % columns), m_cellHeight * (i / columns), m_cellWidth, m_cellHeight)
                            .adjusted(1, 1, -1, -1);
        const int base = r.bottom() - StripHeight;
        // In the first cell base is 20 and r.top() is 1: level 255 puts the top at 1, level 128 at
        // 10 and level 0 at 20, which leaves a bar one pixel high.
        const int top = int(base + (r.top() - base) * double(value) / 255.0);
        painter.fillRect(QRect(QPoint(r.left(), top), QPoint(r.right(), base)), bar);
        if (value != 0 && !m_levelLabels.value(value).isNull())
            painter.drawImage(r.topLeft(), m_levelLabels.at(value));
    }
}

void QControlDmxOut::resizeEvent(QResizeEvent *event)
{
    m_background = QImage();
    QWidget::resizeEvent(event);
}

} // namespace Ko2

QDialogDmxOut::QDialogDmxOut(QWidget *parent)
    : QDialogBorderless(parent)
{
    setObjectName(QStringLiteral("QDialogDmxOut"));
    // Only the pointer is kept, so the buffer has to outlive the dialog. Without an application
    // every universe reads as zeros.
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance())
        setFrames(app->dmxBuffer(), CKorvo2AppBase::UniverseCount);
    setTitle(QtVexWord::tr("Dmx input"));

    m_universes = new QCustomComboBox(this);
    m_universes->setFixedWidth(QVexStyle::scaledLength(120));
    const int universes = CKoProject::instance()->GetUniverseCount();
    // The entries are numbered from 1, while the index that timerEvent reads counts from 0.
    for (int u = 1; u <= universes; ++u)
        m_universes->addItem(QtVexWord::tr("Universe") + QStringLiteral(" %1").arg(u), QVariant());
    m_universes->setCurrentIndex(universes > 0 ? 0 : -1);

    m_view = new Ko2::QControlDmxOut(this);

    auto *layout = new QVBoxLayout;
    const int gap = QVexStyle::scaledLength(10);
    layout->setSpacing(gap);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->addWidget(m_universes);
    layout->addWidget(m_view);
    layout->addStretch();
    setContentLayout(layout);
    setFixedOuterSize(QSize(m_view->width() + 20, m_view->height() + 100));
    setModal(false);
}

QDialogDmxOut *QDialogDmxOut::openOnce(QWidget *parent, QPointer<QDialogDmxOut> &current)
{
    if (current)
        return nullptr;
    auto *dialog = new QDialogDmxOut(parent);
    current = dialog;
    // deleteLater waits for the event loop, so other handlers of finished can still use the
    // dialog. Until the deletion current stays set and a further call returns null.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

void QDialogDmxOut::setFrames(const quint8 *frames, int universeCount)
{
    m_frames = frames;
    // No buffer means no universes, so timerEvent cannot compute an address from a null pointer.
    m_frameUniverses = frames ? universeCount : 0;
}

void QDialogDmxOut::showEvent(QShowEvent *event)
{
    QDialogBorderless::showEvent(event);
    // A second show event without a hide in between must not start another timer, whose id would
    // overwrite the first.
    if (m_timerId == 0)
        m_timerId = startTimer(RefreshInterval, Qt::CoarseTimer);
}

void QDialogDmxOut::hideEvent(QHideEvent *event)
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        // 0 marks that no timer runs, which lets the next showEvent start one.
        m_timerId = 0;
    }
    QDialogBorderless::hideEvent(event);
}

void QDialogDmxOut::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialogBorderless::timerEvent(event);
        return;
    }
    const int universe = m_universes->currentIndex();
    if (universe < 0)
        return;
    // The link's frames reach the buffer on this thread, so a universe is
    // never copied half-written.
    static const quint8 silence[Ko2::QControlDmxOut::Channels] = {};
    // Universe index 2 starts at byte 1024. The box follows the project's count, which may exceed
    // the buffer's; such universes show the zero block.
    const quint8 *levels = universe < m_frameUniverses ? m_frames + universe * Ko2::QControlDmxOut::Channels : silence;
    m_view->setValues(levels);
}
