#include "Ko2_MainWindowBase.h"

#include "QVexStyle.h"

Ko2_MainWindowBase *Ko2_MainWindowBase::s_instance = nullptr;

Ko2_MainWindowBase::~Ko2_MainWindowBase()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QString Ko2_MainWindowBase::menuStyleSheet()
{
    // The sheet leaves every widget's background transparent for the frame's
    // sake, and the frame's palette is see-through; menus open as windows of
    // their own and need the style's background.
    const QVexStyle *style = QVexStyle::instance();
    if (!style)
        return QString();
    return QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; }"
                          "QMenu::item { padding: 4px 24px 4px 24px; }"
                          "QMenu::item:disabled { color: %3; }"
                          "QMenu::item:selected { background-color: %4; color: %5; }"
                          "QMenu::separator { height: 1px; background: %3; margin: 2px 4px; }")
        .arg(style->color(1).name(), style->color(5).name(), style->color(3).name(), style->color(2).name(),
             style->color(6).name());
}
