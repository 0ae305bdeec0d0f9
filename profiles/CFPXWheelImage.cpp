/*
 * Turns the wheel presets of one channel into a row of square pictures and cuts beam images out of
 * that row by angle. The constructor collects the matching presets as slots, draws them once into
 * the strip, gives each slot its angle and lays two copies of the strip end to end. Afterwards
 * angleForValue() takes a channel value to a slot's angle, and imageAt() takes an angle to a pixel
 * offset in the doubled strip. CFPXWheelState keeps the turn and spin separately from the shared
 * pictures and flags changes to them.
 */
#include "CFPXWheelImage.h"

#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "VexGlobals.h"

#include <QPainter>
#include <QPolygon>
#include <QUuid>

#include <cmath>

namespace {

// A preset refused here gets no slot, so it does not count either when the circle is divided among
// the slots.
bool isSlotOf(int kind, int presetType)
{
    switch (kind) {
    case CFPXWheelImage::ColorWheel:
        return presetType == 1 || presetType == 2 || presetType == 43 || presetType == 44;
    case CFPXWheelImage::GoboWheel:
        return presetType == 7 || presetType == 19;
    case CFPXWheelImage::PrismWheel:
        return presetType == 31;
    default:
        return false;
    }
}

QImage whiteSquare(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

CFPXWheelImage::CFPXWheelImage(const CFPXChannel *channel)
    : m_id(QUuid::createUuid().toString())
{
    int kind = -1;
    switch (channel ? channel->getType() : 0) {
    case 5: kind = ColorWheel; break;
    case 8: kind = GoboWheel; break;
    case 19: kind = PrismWheel; break;
    default: break;
    }
    // Any other channel makes an empty colour wheel, which beams skip.
    m_kind = kind < 0 ? ColorWheel : kind;
    if (kind >= 0) {
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (CFPXPreset *preset : set) {
                if (!isSlotOf(kind, preset->type()))
                    continue;
                auto *slot = new CFPXWheelSlot;
                // The slot only borrows the preset, so the channel's presets must outlive this
                // image.
                slot->preset = preset;
                if (preset->type() == CFPXPreset::Prism) {
                    slot->isPrism = true;
                    const int prism = preset->prismType();
                    // Shifted by one to keep 0 free for types out of range: type 0 gives 1, type
                    // 13 gives 14, while -1 and 14 give 0.
                    slot->prismKind = prism >= 0 && prism <= 13 ? prism + 1 : 0;
                }
                m_slots.append(slot);
            }
        }
    }
    draw();
}

CFPXWheelImage::~CFPXWheelImage()
{
    qDeleteAll(m_slots);
    delete m_doubledStrip;
}

void CFPXWheelImage::draw()
{
    const int side = beamImageSize();
    const int count = m_slots.size();
    m_strip = QImage(count * side, side, QImage::Format_ARGB32_Premultiplied);
    if (count > 0) {
        // A new QImage holds undefined pixels; this colour stays visible wherever a slot's picture
        // is transparent.
        m_strip.fill(m_kind == ColorWheel ? Qt::white : Qt::black);
        QPainter painter(&m_strip);
        painter.setPen(Qt::NoPen);
        if (m_kind == GoboWheel)
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        for (int k = 0; k < count; ++k) {
            CFPXWheelSlot *slot = m_slots.at(k);
            const CFPXPreset *preset = slot->preset;
            const QRect s(k * side, 0, side, side);
            const int half = side / 2;
            const QPoint centre(s.left() + half, half);
            // QRect::bottom() is the last row inside the square, so one is added to reach its
            // lower edge.
            const QPoint bottomMiddle(s.left() + half, s.bottom() + 1);
            switch (preset->type()) {
            case CFPXPreset::ColorSlot:
                painter.fillRect(s, preset->color1());
                break;
            case CFPXPreset::TwoColorSlot:
                painter.fillRect(QRect(s.left(), 0, half, side), preset->color1());
                // The second half takes the odd pixel: a side of 101 splits into 50 and 51, which
                // leaves no gap.
                painter.fillRect(QRect(s.left() + half, 0, side - half, side), preset->color2());
                break;
            case CFPXPreset::ThreeColorSlot: {
                const QPoint topLeft(s.left(), 0);
                const QPoint topRight(s.right() + 1, 0);
                const QPoint bottomLeft(s.left(), side);
                const QPoint bottomRight(s.right() + 1, side);
                painter.setBrush(preset->color1());
                painter.drawPolygon(QPolygon({topLeft, centre, bottomMiddle, bottomLeft}));
                painter.setBrush(preset->color2());
                painter.drawPolygon(QPolygon({topLeft, topRight, centre}));
                painter.setBrush(preset->color3());
                painter.drawPolygon(QPolygon({topRight, bottomRight, bottomMiddle, centre}));
                break;
            }
            case CFPXPreset::FourColorSlot:
                painter.fillRect(QRect(s.left(), 0, half, half), preset->color1());
                painter.fillRect(QRect(s.left() + half, 0, side - half, half), preset->color2());
                painter.fillRect(QRect(s.left(), half, half, side - half), preset->color3());
                painter.fillRect(QRect(s.left() + half, half, side - half, side - half),
                                 preset->color4());
                break;
            default:
                painter.drawImage(s, preset->getKogIcon());
                break;
            }
            // Four slots get 0, 90, 180 and 270 degrees. The angle stands for the slot's left edge
            // in the strip, which imageAt() relies on.
            slot->angle = float(360.0 / count * k);
        }
    }

    m_doubledStrip = new QImage(m_strip.width() * 2, side, QImage::Format_ARGB32);
    // Without slots the image has no width and cannot be painted on; imageAt() returns before it
    // would use it.
    if (count > 0) {
        m_doubledStrip->fill(Qt::transparent);
        QPainter painter(m_doubledStrip);
        painter.drawImage(0, 0, m_strip);
        painter.drawImage(m_strip.width(), 0, m_strip);
    }
}

float CFPXWheelImage::angleForValue(quint8 value) const
{
    // Slots are tried in preset order, so where ranges overlap the earlier one wins.
    for (const CFPXWheelSlot *slot : m_slots) {
        if (slot->preset->dmxStart() <= value && value <= slot->preset->dmxEnd())
            return slot->angle;
    }
    return 0.0f;
}

QImage CFPXWheelImage::imageAt(double angle) const
{
    const int side = beamImageSize();
    const int count = m_slots.size();
    if (count == 0)
        return whiteSquare(side);
    // Angles from outside the wheel's range wrap round, so a caller that
    // overshoots still gets a slot, never a window past the strip.
    if (!std::isfinite(angle))
        angle = 0.0;
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    // Slot angles are stored as floats; without the small allowance a slot's
    // own angle could land one pixel short of its square.
    const double exact = double(count) * side * angle / 360.0;
    // With seven slots of side 100, the second slot's angle is stored slightly below 360 / 7,
    // which gives about 99.999997; the allowance lifts the floor from 99 to 100.
    int x = int(std::floor(exact + 1e-4));
    // A tiny negative angle plus 360 can round to 360 itself. The limit keeps the window's start
    // inside the first copy, so its end stays inside the second.
    x = qBound(0, x, count * side - 1);
    return m_doubledStrip->copy(x, 0, side, side);
}

// Flags a change even when the angle is the same. The value is stored unwrapped, since imageAt()
// wraps it.
void CFPXWheelState::setAngle(double degrees)
{
    angle = degrees;
    changed = true;
}

void CFPXWheelState::setSpinAngle(double degrees)
{
    // Compares the angle as given, before wrapping: with 10 stored, 370 counts as a change
    // although 10 is stored again.
    if (degrees != m_spinAngle || std::isnan(degrees) || std::isnan(m_spinAngle))
        changed = true;
    // A spin that is not a number would turn every later image into noise.
    if (!std::isfinite(degrees)) {
        m_spinAngle = 0.0;
        return;
    }
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which is outside the
    // range.
    if (wrapped >= 360.0)
        wrapped = 0.0;
    m_spinAngle = wrapped;
}

// The shake's phase and offset are kept too, so position() does not jump when the requests are
// cleared.
void CFPXWheelState::clear()
{
    targetAngle = 0.0;
    spinStep = 0.0;
    scrollStep = 0.0;
    shaking = false;
}
