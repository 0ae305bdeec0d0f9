/*
 * Turns an icon number into a tinted pixmap and a colour index into a usable colour. iconPixmap()
 * registers the drawings, asks iconPath() for the resource, renders the SVG centred in the wanted
 * size and then replaces its colours with a single one. Nothing is cached: each call loads and
 * renders the drawing again.
 */
#include "QVexStyle.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

// The drawings live in a static library: nothing else references the
// generated resource code, so the linker would drop it without this call.
static void registerStyleIcons()
{
    // The initialiser of a local static runs once, on the first call. The function stays at global
    // scope because Q_INIT_RESOURCE cannot be used inside a namespace.
    static const bool registered = [] {
        Q_INIT_RESOURCE(styleicons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// The position is the icon number, so moving an entry changes what callers get. Numbers 50 to 65
// are null because iconPath() builds their names; without that branch a null pointer would be used
// as a name.
const char *const kIconNames[] = {
    "WindowHide", "WindowFullSize", "WindowClose", "WindowDetach", "WindowAttach", "Remove",
    "Rename", "Duplicate", "Copy", "Paste", "Blackout", "Strobe",
    "Flash", "FlashSolo", "Eye", "Full", "FullSolo", "Blinder",
    "Loop", "AlwaysLoop", "Jump", "Lock", "Lock_1", "Unlock",
    "Plus", "Minus", "Trash", "SmallPlus", "SmallMinus", "Half",
    "Double", "Play", "Pause", "Go", "SuperScene", "MIDI",
    "DMX", "Keyboard", "Clock", "TapTempo", "Menu_Setup", "Menu_Editor",
    "Menu_Live", "Menu_Touch", "FixtureProfiles", "FixtureMatrix", "FixtureStrip", "Download",
    "Refresh", "Search", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "patchView", "listView", "ZoomPlus", "ZoomMinus", "ZoomFit", "FixtureSelectAll",
    "FixtureSelectNone", "SelectAllMenu", "FixtureSelectHalf", "FixtureSelectThird", "FixtureSelectQuarter", "FixtureSelectInvert",
    "FixtureSelectShiftUp", "FixtureSelectShiftDown", "SpreadingMenu", "SpreadHLine", "SpreadVLine", "SpreadMatrix",
    "SpreadCircle", "SpreadCustomMatrix", "AlignMenu", "AlignBottom", "AlignTop", "AlignLeft",
    "AlignRight", "AlignH", "AlignV", "DistributeH", "DistributeV", "Magnet",
    "GeneralCaretLeft", "GeneralCaretRight", "GeneralCaretUp", "GeneralCaretDown", "GeneralCaretUpLeft", "GeneralCaretUpRight",
    "GeneralCaretDownLeft", "GeneralCaretDownRight", "GeneralCaretCenter", "ArrowLeft", "ArrowRight", "ArrowTop",
    "ArrowBottom", "PanelRightHide", "PanelRightShow", "PanelBottomHide", "PanelBottomShow", "ThreeDots",
    "FixtureBeamOff", "FixtureBeamOn", "FixtureBeamCenter", "Mixer", "Faders", "Features",
    "TimeLine", "Settings", "ArrowForward", "ArrowBackward", "ArrowBackAndForth", "PlayMode",
    "ResumeMode", "PauseMode", "Fan", "ColorPicker", "RgbSliders", "PreviousDivision",
    "NextDivision", "Fx", "Symetrical", "fanSide", "LiveControl", "PanScan",
    "TiltScan", "RectSelection", "FreeSelection", "FreeSelectionCross", "RectSelectionSel", "FreeSelectionSel",
    "FreeSelectionCrossSel", "ResetSel", "ResetAll", "SnapshotAll", "SnapshotVal", "BlindMode",
    "BlindMode_1", "SceneContents", "ScenePlayback", "SceneProperties", "BlockOverlapOn", "BlockOverlapOff",
    "Stop", "Resume", "LinkBroken", "PlusSelect", "HandClose", "HandOpen",
    "fpxCloud", "import", "export", "newTemplate", "fpx_cloud", "fpx_local",
    "fpx_project", "fpx_user", "compress", "generateSteps", "bpmGrid", "stretchContent",
    "bpm", "clock1", "grid", "normalMode", "autoScroll",
};

const int kIconCount = int(sizeof(kIconNames) / sizeof(kIconNames[0]));

} // namespace

QColor QVexStyle::color(int index) const
{
    if (index >= 0 && index < m_colors.size())
        return m_colors.at(index);
    // standardPalette() is virtual, so a concrete style's own palette decides this colour.
    return standardPalette().color(QPalette::Disabled, QPalette::Text);
}

QString QVexStyle::iconPath(int id)
{
    if (id < 0 || id >= kIconCount)
        return QString();
    // Number 50 gives Matrix1 and 65 gives Matrix16, exactly the range of the null names.
    if (id >= 50 && id <= 65)
        return QStringLiteral(":/Icons/Matrix%0").arg(id - 49);
    if (id == 178)
        return QStringLiteral(":Icons/autoScroll");
    return QStringLiteral(":/Icons/") + QLatin1String(kIconNames[id]);
}

QPixmap QVexStyle::iconPixmap(int id, const QColor &colour, QSize size, float devicePixelRatio) const
{
    // Has to precede the exists() test, which looks the drawing up among the registered resources.
    registerStyleIcons();
    if (devicePixelRatio <= 0.0f)
        devicePixelRatio = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? float(qApp->devicePixelRatio()) : 1.0f;

    const QString path = iconPath(id);
    QSvgRenderer renderer;
    if (!path.isEmpty() && QFile::exists(path))
        renderer.load(path);
    // isEmpty() is true when either side is zero or less, so a size with just one side given is
    // replaced too. A 24 by 24 drawing at ratio 1.5 becomes 36 by 36.
    if (size.isEmpty()) {
        if (!renderer.isValid())
            return QPixmap();
        const QSize own = renderer.defaultSize();
        size = QSize(qRound(own.width() * m_ratio), qRound(own.height() * m_ratio));
    }

    // The buffer is in device pixels while the painting below uses logical ones: 36 by 36 at a
    // device ratio of 2 allocates 72 by 72.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fits the drawing without distortion and centres it: 20 by 10 in a size of 30 by 30 becomes
    // 30 by 15, starting 7.5 down.
    const QSizeF drawing = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - drawing.width()) / 2.0,
                                (size.height() - drawing.height()) / 2.0), drawing);
    renderer.render(&painter, target);
    // One monochrome drawing serves every look: only its coverage is kept.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Fills the whole size, yet unpainted pixels stay transparent because SourceIn multiplies the
    // colour by the alpha already there.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return pixmap;
}
