/*
 * Maps icon numbers to drawings in the resources and builds icons from them. iconPath() turns a
 * number into a path, renderSvg() or svgSize() does the work on it, and the icon builders add one
 * tinted pixmap per state. The tints come from color() at the moment of building, so an icon made
 * before the colour table is filled or changed keeps its old colours and must be built again.
 */
#include "QVexStyle.h"

#include <QGuiApplication>

namespace {

// The position is the icon's number: inserting or removing a name shifts all that follow, and the
// numbers written out in iconPath() with them. The null entries are 50 to 65, which iconPath()
// names by itself.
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

// Follows the table, now 179 entries, and is the upper bound checked in iconPath().
const int kIconCount = int(sizeof(kIconNames) / sizeof(kIconNames[0]));

float applicationRatio()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? float(qApp->devicePixelRatio())
                                                                          : 1.0f;
}

} // namespace

QString QVexStyle::iconPath(int id)
{
    if (id < 0 || id >= kIconCount)
        return QString();
    // Must come before the table lookup, which holds null for these. They are numbered 1 to 16: 50
    // - 49 = 1 and 65 - 49 = 16.
    if (id >= 50 && id <= 65)
        return QStringLiteral(":/Icons/Matrix%0").arg(id - 49);
    if (id == 178)
        return QStringLiteral(":Icons/autoScroll");
    return QStringLiteral(":/Icons/") + QLatin1String(kIconNames[id]);
}

// A number outside the table gives an empty path, and so a null pixmap without a size or a
// transparent one with it.
QPixmap QVexStyle::iconPixmap(int id, const QColor &colour, QSize size, float devicePixelRatio) const
{
    return renderSvg(iconPath(id), colour, size, devicePixelRatio);
}

// An unknown number gives 1x1, as svgSize() does for a drawing that does not load.
QSize QVexStyle::iconSize(int id) const
{
    return svgSize(iconPath(id));
}

QIcon QVexStyle::icon(int id, QSize size) const
{
    // Read once, so that all four pixmaps share one pixel ratio.
    const float dpr = applicationRatio();
    QIcon icon;
    // With an empty colour table all four looks get the same disabled-text grey.
    icon.addPixmap(iconPixmap(id, color(34), size, dpr), QIcon::Normal, QIcon::Off);
    icon.addPixmap(iconPixmap(id, color(23), size, dpr), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(iconPixmap(id, color(20), size, dpr), QIcon::Selected, QIcon::Off);
    icon.addPixmap(iconPixmap(id, color(21), size, dpr), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon QVexStyle::toggleIcon(int offId, int onId, bool onInNormalColour, QSize size) const
{
    const float dpr = applicationRatio();
    QIcon icon;
    icon.addPixmap(iconPixmap(offId, color(34), size, dpr), QIcon::Normal, QIcon::Off);
    icon.addPixmap(iconPixmap(offId, color(23), size, dpr), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(iconPixmap(offId, color(20), size, dpr), QIcon::Selected, QIcon::Off);
    // Under the pointer the checked drawing takes colour 21 whatever onInNormalColour says; the
    // flag governs only the normal state below.
    icon.addPixmap(iconPixmap(onId, color(21), size, dpr), QIcon::Active, QIcon::On);
    // The checked drawing keeps its own size whatever the button asks for.
    icon.addPixmap(iconPixmap(onId, color(onInNormalColour ? 34 : 21), QSize(), dpr), QIcon::Normal, QIcon::On);
    return icon;
}

// Only the normal state gets pixmaps here, off and, with a valid on colour, on. Qt derives the
// disabled and selected looks from them.
QIcon QVexStyle::colorIcon(int id, const QColor &offColour, const QColor &onColour, QSize size) const
{
    return svgIcon(iconPath(id), offColour, onColour, size);
}
