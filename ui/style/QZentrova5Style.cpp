/*
 * Supplies the concrete look on top of QVexStyle: the palette, a few metrics and hints, the title
 * bar pixmaps, and the values for the style sheet's placeholders. The constructor prepares the
 * base style and the colours, so painting works before any sheet is read. styleSheet() then loads
 * the sheet and fills in colours and sizes; it uses the interface ratio, so setRatio() must come
 * before it and applyTo() after it. loadProgramFonts() stands apart and registers the fonts once a
 * process.
 */
#include "QZentrova5Style.h"

#include <QDebug>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace {

// The colours the style sheet names, by their index in the table.
const struct
{
    // Written out because the list skips some indexes, such as 28 and 36, so the position in this
    // array is not the colour index.
    int index;
    const char *placeholder;
} kColorPlaceholders[] = {
    {0, "%MAIN_MENU_BACK%"},
    {1, "%MAIN_BACK%"},
    {2, "%MAIN_BORDER%"},
    {3, "%MAIN_SEPARATOR%"},
    {4, "%MAIN_TITLEBAR_BACK%"},
    {5, "%MAIN_FRAME_BACK%"},
    {6, "%MAIN_TEXT_BASE%"},
    {7, "%MAIN_TEXT_OVER%"},
    {8, "%MAIN_TEXT_DISABLED%"},
    {9, "%MAIN_TEXT_SELECTED%"},
    {10, "%LINE_EDIT_BASE%"},
    {11, "%LINE_EDIT_DISABLED%"},
    {12, "%TITLE_BASE%"},
    {13, "%TOOLBAR_SEPARATOR%"},
    {14, "%BTN_BACK_BASE%"},
    {15, "%BTN_BACK_OVER%"},
    {16, "%BTN_BACK_ON%"},
    {17, "%BTN_BACK_PLAYING%"},
    {18, "%BTN_BACK_DISABLED%"},
    {19, "%BTN_CONTENT_BASE%"},
    {20, "%BTN_CONTENT_OVER%"},
    {21, "%BTN_CONTENT_ON%"},
    {22, "%BTN_CONTENT_PLAYING%"},
    {23, "%BTN_CONTENT_DISABLED%"},
    {24, "%ADD_BTN_BACK_BASE%"},
    {25, "%SCENE_BORDER%"},
    {26, "%CTRL_BACK_BASE%"},
    {27, "%CTRL_BACK_OVER%"},
    {29, "%CTRL_BACK_DISABLED%"},
    {30, "%CTRL_BORDER_BASE%"},
    {31, "%CTRL_BORDER_OVER%"},
    {32, "%CTRL_BORDER_ON%"},
    {33, "%CTRL_BORDER_DISABLED%"},
    {34, "%CTRL_CONTENT_BASE%"},
    {35, "%CTRL_CONTENT_OVER%"},
    {37, "%CTRL_CONTENT_DISABLED%"},
    {38, "%FDR_TRACK_BASE%"},
    {39, "%FDR_TRACK_OVER%"},
    {40, "%FDR_TRACK_DISABLED%"},
    {41, "%FDR_TRACK_BACK%"},
    {52, "%PATCH_GRID_BACK%"},
    {54, "%PATCH_GRID_FIXTURE_SELECTED_BACK%"},
    {57, "%LIST_SELECTED%"},
    {58, "%LIST_HOVER%"},
    {62, "%FONT_FIXTURE_LIST%"},
    {68, "%TL_SEPARATOR%"},
    {71, "%BACK_WINDOW%"},
    {73, "%BLIND_MODE%"},
    {74, "%CONTROL_HOVER%"},
    {75, "%CONTROL_HOVER_LIGHT%"},
};

const char kStyleSheetPath[] = ":css/PXR5.css";

} // namespace

// The sheet lives in a static library: nothing else references the
// generated resource code, so the linker would drop it without this call.
static void registerSheetResource()
{
    // Runs once however many styles are built. The function is kept outside the namespace above,
    // where Q_INIT_RESOURCE could not be used.
    static const bool registered = [] {
        Q_INIT_RESOURCE(stylesheet);
        return true;
    }();
    Q_UNUSED(registered);
}

QZentrova5Style::QZentrova5Style()
{
    registerSheetResource();
    // The proxy style takes ownership of the base style passed here.
    setBaseStyle(createWindowsStyle());
    // Self-painting controls built before the sheet is read (and their
    // tests) already get the controller's colours.
    initColors();
}

void QZentrova5Style::styleSheet()
{
    initColors();
    const QString path = QLatin1String(kStyleSheetPath);
    // A missing sheet is only logged; the two loops below still run, and the caller gets no result
    // to check.
    if (QFile::exists(path))
        loadStyleSheet(path);
    else
        qDebug() << "Error! Resource path wrong! File path" << path;
    // name() gives the colour as #rrggbb, so any transparency in the table is lost in the sheet.
    for (const auto &entry : kColorPlaceholders)
        setPlaceholder(QLatin1String(entry.placeholder), color(entry.index).name());
    // arg() replaces only the %1, so 5 yields the placeholder %SIZE5%. At a ratio of 1.5 its value
    // is 7.5 rounded to 8, hence "8px". The closing percent sign keeps %SIZE1% from matching the
    // start of %SIZE10%.
    for (int i = 1; i <= 50; ++i)
        setPlaceholder(QStringLiteral("%SIZE%1%").arg(i),
                       QStringLiteral("%1px").arg(int(scaled(float(i)))));
}

QPalette QZentrova5Style::standardPalette() const
{
    // The qualified call avoids recursion and keeps the base palette for the roles not set below.
    // Setting a role without a group writes all three groups, so each Disabled or Inactive
    // exception must follow its general line.
    QPalette palette = QVexStyle::standardPalette();
    palette.setColor(QPalette::Window, QColor(0x2C, 0x28, 0x25));
    palette.setColor(QPalette::Base, QColor(0x21, 0x1E, 0x1C));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x26, 0x22, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x6F, 0x68, 0x63));
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(0x33, 0x2E, 0x2C));
    palette.setColor(QPalette::Button, QColor(0xAD, 0xA4, 0x9E));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x5F, 0x58, 0x52));
    palette.setColor(QPalette::Highlight, QColor(0x5F, 0x58, 0x52));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Midlight, QColor(0x46, 0x40, 0x3B));
    // There is no Disabled exception for this role, so white is also what color() returns for an
    // index outside the table.
    palette.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(0x46, 0x40, 0x3B));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2C, 0x28, 0x25));
    palette.setColor(QPalette::ToolTipText, QColor(0xAD, 0xA4, 0x9E));
    palette.setColor(QPalette::WindowText, QColor(0xAD, 0xA4, 0x9E));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5F, 0x58, 0x52));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0x5F, 0x58, 0x52));
    return palette;
}

int QZentrova5Style::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // A zero shift keeps a button's label and icon in place while it is pressed.
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QVexStyle::pixelMetric(metric, option, widget);
}

int QZentrova5Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    // Zero turns off the underline beneath shortcut letters; the shortcuts themselves are not
    // affected.
    if (hint == SH_UnderlineShortcut)
        return 0;
    // In milliseconds: the time the pointer rests before a tooltip appears.
    if (hint == SH_ToolTip_WakeUpDelay)
        return 300;
    return QVexStyle::styleHint(hint, option, widget, returnData);
}

QPixmap QZentrova5Style::standardPixmap(StandardPixmap pixmap, const QStyleOption *option,
                                        const QWidget *widget) const
{
    const char *path = nullptr;
    switch (pixmap) {
    case SP_TitleBarMinButton:
        path = ":/Icons/hideScreen";
        break;
    case SP_TitleBarMaxButton:
        path = ":/Icons/fullScreen";
        break;
    case SP_TitleBarCloseButton:
        path = ":/Icons/closeScreen";
        break;
    case SP_TitleBarNormalButton:
        path = ":/Icons/reduceScreen";
        break;
    default:
        // Other standard pixmaps come from the base style and leave before the tinting below.
        return QProxyStyle::standardPixmap(pixmap, option, widget);
    }
    // At a ratio of 1.5 this is 22.5, rounded to 23. The size depends on the ratio alone; the
    // option and widget are not consulted.
    const int side = int(scaled(15));
    return renderSvg(QLatin1String(path), color(34), QSize(side, side));
}

// Qt's font database needs the application object, so this runs after that is created.
void loadProgramFonts()
{
    // Once a process: each call would register the files again.
    static const bool loaded = [] {
        const char *const fonts[] = {":/Fonts/OpenSans-Regular", ":/Fonts/OpenSans-Bold", ":/Fonts/OpenSans-SemiBold",
                                     ":/Fonts/OpenSans_Semibold-SemiBold", ":/Fonts/OpenSans_Semibold-SemiBoldItalic"};
        bool all = true;
        for (const char *font : fonts) {
            // addApplicationFont() returns -1 on failure. The loop goes on, so one bad file does
            // not cost the other fonts.
            if (QFontDatabase::addApplicationFont(QLatin1String(font)) < 0) {
                qWarning("The font %s could not be loaded", font);
                all = false;
            }
        }
        // The Semibold file names itself "Open Sans" first and "Open Sans
        // Semibold" second, and the font database may register only the
        // first: the sheet's second family must still find Open Sans.
        const QString semibold = QStringLiteral("Open Sans Semibold");
        // Has to follow the loop, since the family may be present only once the files are
        // registered. The substitution applies only when no family of that name exists.
        if (!QFontDatabase().families().contains(semibold, Qt::CaseInsensitive))
            QFont::insertSubstitution(semibold, QStringLiteral("Open Sans"));
        // The result stays inside this function: a failure shows up only as the warnings above,
        // and a later call does not try again.
        return all;
    }();
    Q_UNUSED(loaded);
}
