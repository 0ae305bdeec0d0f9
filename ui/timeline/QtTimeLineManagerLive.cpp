/*
 * Feeds the timeline editor with the program's look and ties its view range to the bound scene's
 * rack. The init methods fill index-addressed tables of metrics, colours, pixmaps and icons,
 * taking scaling, colours and icon drawing from the shared QVexStyle and coping when there is
 * none. The factory methods pick the row and block classes by the kind of the model block.
 * Scrolling or zooming writes the view range into the rack in milliseconds, and binding a scene
 * reads it back, so the order of steps in setScene matters.
 */
#include "QtTimeLineManagerLive.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "QDialogMessage.h"
#include "QVexStyle.h"
#include "QtTimeLineBlockMedia.h"
#include "QtTimeLineBlockScene.h"
#include "QtTimeLineLive.h"
#include "QtVexWord.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>

// The drawings live in a static library: nothing else references the
// generated resource code, so the linker would drop it without this call.
static void registerTimeLineResources()
{
    // The static local runs the registration once, on the first call. Q_INIT_RESOURCE declares an
    // external function, so it has to be used outside any namespace, which is why this function
    // stands apart from the helper below.
    static const bool registered = [] {
        Q_INIT_RESOURCE(timelineicons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// A length at the interface ratio, whole and never between -1 and 1.
double timeLineLiveScaled(double length)
{
    if (const QVexStyle *style = QVexStyle::instance())
        return style->scaled(float(length));
    // Without a style the length is rounded only: 0.4 rounds to 0 and becomes 1, -0.3 becomes -1.
    // A length of exactly 0 also comes out as 1.
    const double whole = std::round(length);
    return whole == 0.0 ? (length < 0.0 ? -1.0 : 1.0) : whole;
}

} // namespace

QtTimeLineManagerLive::QtTimeLineManagerLive()
{
    // The resources come first, because the icons and cursors are loaded from ":/Icons/" paths
    // that do not resolve until the registration has run.
    registerTimeLineResources();
    updateStyle();
    initIcons();
}

QtTimeLineManagerLive::~QtTimeLineManagerLive() = default;

QString QtTimeLineManagerLive::translate(const QString &text) const
{
    return QtVexWord::tr(text);
}

void QtTimeLineManagerLive::initMetrics()
{
    // The base fills the table first; the entries below then overwrite it by index. Each pair is a
    // metric index and its size before scaling.
    QtTimeLineGenericManager::initMetrics();
    auto s = timeLineLiveScaled;
    static const int kSizes[][2] = {
        {0, 1},   {1, 85},  {2, 14},  {3, 14},  {4, 20},  {5, 14},  {6, 6},   {7, 42},  {8, 1},   {9, 1},
        {10, 1},  {11, 10}, {12, 1},  {13, 10}, {14, 22}, {15, 10}, {16, 5},  {17, 14}, {18, 7},  {19, 1},
        {20, 1},  {21, 10}, {22, 8},  {23, 2},  {24, 1},  {27, 42}, {28, 20}, {30, 12}, {31, 1},  {32, 20},
        {33, 12}, {34, 3},  {35, 10}, {36, 10}, {37, 11}, {38, 20}, {39, 10}, {40, 2},  {41, 2},  {42, 2},
        {43, 12}, {44, 17}, {45, 10}, {46, 17}, {47, 20}, {48, 60},
    };
    for (const auto &size : kSizes)
        m_metrics[size[0]] = s(size[1]);
    // Written directly, since the scaling helper turns 0 into 1 when there is no style.
    m_metrics[25] = 0.0;
    // The cast gives null when there is no application or only a console one; the pixel ratio is
    // then taken as 1.
    const double ratio = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? double(qApp->devicePixelRatio())
                             : 1.0;
    // Grows with the screen's pixel ratio only once 0.75 times the ratio passes 1: a ratio of 1
    // keeps 7, a ratio of 2 gives 7 * 1.5 = 10.5, before scaling.
    m_metrics[26] = s(7.0 * std::max(1.0, 0.75 * ratio));
    // Room for a full time label measured in the editor's font, plus a scaled margin of 5. The
    // text width is not scaled again, as it already follows the font, so m_font must be set before
    // this runs.
    m_metrics[29] = s(5) + QFontMetricsF(m_font).horizontalAdvance(QStringLiteral("00h00m00s00"));
    // Copies the finished value, so it has to follow the loop that sets entry 21.
    m_metrics[49] = m_metrics[21];
}

void QtTimeLineManagerLive::initColors()
{
    QtTimeLineGenericManager::initColors();
    const QVexStyle *style = QVexStyle::instance();
    // Without a style the base colours stay in force.
    if (!style)
        return;
    // Entries 15 to 17 keep the base white.
    static const int kStyleIndexes[][2] = {
        {0, 1},   {1, 26},  {2, 63},  {3, 64},  {5, 65},  {6, 2},   {7, 36},  {8, 35},  {9, 68},  {10, 68},
        {11, 68}, {12, 1},  {13, 28}, {14, 1},  {18, 6},  {19, 6},  {20, 6},  {21, 19}, {22, 21}, {23, 20},
        {24, 63}, {25, 73}, {28, 15}, {30, 26}, {31, 26}, {32, 26}, {33, 28}, {34, 27}, {35, 30}, {36, 32},
        {37, 31}, {38, 67}, {40, 63}, {41, 32}, {42, 6},  {43, 32}, {44, 6},  {45, 63}, {46, 43}, {47, 44},
        {48, 44}, {49, 64}, {50, 21}, {51, 20}, {56, 70}, {57, 69}, {58, 17}, {59, 66}, {60, 6},  {61, 66},
        {62, 6},
    };
    for (const auto &entry : kStyleIndexes)
        m_colors[entry[0]] = style->color(entry[1]);
    // Same style colour as entry 3, with its brightness divided by 1.5.
    m_colors[4] = style->color(64).darker(150);
    m_colors[26] = Qt::transparent;
    m_colors[27] = Qt::transparent;
    m_colors[29] = Qt::transparent;
    m_colors[39] = Qt::white;
    // Entries 52 to 55 are two pairs, a half-bright shade followed by the full colour. darker()
    // leaves the alpha alone, so both of a pair stay equally translucent at 100.
    m_colors[52] = QColor(0, 255, 0, 100).darker(200);
    m_colors[53] = QColor(0, 255, 0, 100);
    m_colors[54] = QColor(255, 0, 0, 100).darker(200);
    m_colors[55] = QColor(255, 0, 0, 100);
}

void QtTimeLineManagerLive::initPixmaps()
{
    // The vector always gets its 21 slots, so an index stays valid even when no style exists and
    // the pixmaps are null. Buttons fill slots 0 to 11 and cursors 16 to 20.
    m_pixmaps = QVector<QPixmap>(21);
    const QVexStyle *style = QVexStyle::instance();
    if (!style)
        return;
    // Uses a metric here and colours in the loop below, so both tables must be filled before the
    // pixmaps are built.
    const int side = int(metric(5));
    const QSize button(side, side);
    // Per header button: the icon and its four state tints.
    static const int kButtons[][5] = {
        {150, 21, 23, 22, 24},
        {149, 21, 23, 25, 24},
        {22, 21, 23, 22, 24},
    };
    for (int b = 0; b < 3; ++b) {
        // Four consecutive slots per button: button 1 in state 2 lands in slot 6 and is tinted
        // with colour entry 25.
        for (int state = 0; state < 4; ++state)
            m_pixmaps[b * 4 + state] = style->iconPixmap(kButtons[b][0], color(kButtons[b][state + 1]), button);
    }
    const int cursorSide = int(timeLineLiveScaled(20));
    const QSize cursor(cursorSide, cursorSide);
    m_pixmaps[16] = style->iconPixmap(49, Qt::white, cursor);
    m_pixmaps[17] = style->svgPixmap(QStringLiteral(":/Icons/CursorBlockLeft"), QColor(), cursor);
    m_pixmaps[18] = style->svgPixmap(QStringLiteral(":/Icons/CursorBlockRight"), QColor(), cursor);
    m_pixmaps[19] = style->svgPixmap(QStringLiteral(":/Icons/CursorBlockStretchLeft"), QColor(), cursor);
    m_pixmaps[20] = style->svgPixmap(QStringLiteral(":/Icons/CursorBlockStretchRight"), QColor(), cursor);
}

void QtTimeLineManagerLive::initIcons()
{
    // Cleared first so that a repeated call replaces the entries instead of appending duplicates.
    m_icons.clear();
    const QVexStyle *style = QVexStyle::instance();
    static const struct
    {
        QEasingCurve::Type type;
        const char *path;
    } kTransitions[] = {
        {QEasingCurve::Linear, ":/Icons/easeLinear"},
        {QEasingCurve::InCubic, ":/Icons/easeInCubic"},
        {QEasingCurve::OutCubic, ":/Icons/easeOutCubic"},
        {QEasingCurve::InOutCubic, ":/Icons/easeInOutCubic"},
        {QEasingCurve::OutInCubic, ":/Icons/easeOutInCubic"},
    };
    for (const auto &transition : kTransitions) {
        // Without a style the curve is still listed, with a null icon, so the choice of
        // transitions does not depend on the style.
        const QIcon icon = style ? style->svgIcon(QLatin1String(transition.path), Qt::white) : QIcon();
        m_icons.append(qMakePair(int(transition.type), icon));
    }
}

bool QtTimeLineManagerLive::question(const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton)
{
    // m_widget is a QPointer, so the dialog gets a null parent if the widget has been destroyed.
    // The cast works because both Qt enums give the same button the same value.
    return QDialogMessage::question(m_widget.data(), title, text,
                                    static_cast<QDialogButtonBox::StandardButton>(defaultButton));
}

void QtTimeLineManagerLive::setViewStart(const VEXTime &time)
{
    QtTimeLineManager::setViewStart(time);
    // The cast yields null when no rack is bound or it is of another class; the range then changes
    // in the editor alone.
    if (auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(m_rack))
        rack->setViewStart(time.msecs());
}

void QtTimeLineManagerLive::setViewEnd(const VEXTime &time)
{
    QtTimeLineManager::setViewEnd(time);
    if (auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(m_rack))
        rack->setViewEnd(time.msecs());
}

QtTimeLineBlock *QtTimeLineManagerLive::createBlock(CTimeLineBlock *block, QtTimeLine *row)
{
    // A block dragged in from outside has no model block yet.
    if (!block)
        return new QtTimeLineBlockLive(this, nullptr);
    if (block->kind() == CSuperSceneTLBlock::KindScene)
        return new QtTimeLineBlockScene(this, row);
    // Every kind other than a scene gets the media block.
    return new QtTimeLineBlockMedia(this, row);
}

QtTimeLine *QtTimeLineManagerLive::createTimeLine(CTimeLine *timeLine, QtTimeLineList *list)
{
    return new QtTimeLineLive(this, timeLine, list);
}

// Returns a new block, or null when the input is null, its kind is not handled or the object's
// class does not match its kind.
CTimeLineBlock *QtTimeLineManagerLive::cloneBlock(CTimeLineBlock *block)
{
    if (!block)
        return nullptr;
    CTimeLineBlock *copy = nullptr;
    if (block->kind() == CSuperSceneTLBlock::KindScene) {
        if (auto *scene = dynamic_cast<CSuperSceneTLBlockScene *>(block))
            copy = new CSuperSceneTLBlockScene(*scene);
    } else if (block->kind() == CSuperSceneTLBlock::KindMedia || block->kind() == 3) {
        if (auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(block))
            copy = new CSuperSceneTLBlockMedia(*media, true, true);
    }
    // The copy is detached from the row of its source, so it belongs to none until it is inserted.
    if (copy)
        copy->setTimeLine(nullptr);
    return copy;
}

bool QtTimeLineManagerLive::setScene(CScene *scene)
{
    // Compared before the member is overwritten, otherwise no change would ever be seen.
    const bool changed = scene != m_boundScene;
    m_boundScene = scene;
    // The base resets the range on a change of scene; that must not be
    // stored over the range the rack remembers.
    auto *live = dynamic_cast<CSceneLive *>(scene);
    auto *rackBefore = live && !live->racks().isEmpty()
                           ? dynamic_cast<CRackForSceneWithTimelineLive *>(live->racks().first())
                           : nullptr;
    // -1 marks that there was no rack to read; a remembered start of 0 is valid and is restored.
    const int rememberedStart = rackBefore ? rackBefore->viewStart() : -1;
    const int rememberedEnd = rackBefore ? rackBefore->viewEnd() : -1;
    const bool result = QtTimeLineManager::setScene(scene);
    auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(m_rack);
    if (!result || !rack)
        return result;
    // Runs after the base call because the setters write to m_rack: a remembered 2000 to 8000 is
    // put back in both editor and rack. Binding the same scene again leaves the current view
    // alone.
    if (changed && rememberedStart >= 0) {
        setViewStart(VEXTime::fromMSecs(rememberedStart));
        setViewEnd(VEXTime::fromMSecs(rememberedEnd));
    }
    setScaleMode(rack->displayMode() == 1 ? 1 : 0);
    // Follows the scale mode set just above: frame snapping is on in mode 0 and off in mode 1,
    // where the rack's grid offset applies instead.
    m_snapToFrames = m_scaleMode == 0;
    setTempo(rack->gridBpm());
    setGridOffset(rack->displayMode() == 1 ? rack->gridOffset() : 0);
    return result;
}
