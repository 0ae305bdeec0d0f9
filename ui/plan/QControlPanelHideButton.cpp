/*
 * A checkable button that reports the user's toggles as hiddenRequested and can follow outside
 * changes silently.
 */
#include "QControlPanelHideButton.h"

#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QSignalBlocker>

QControlPanelHideButton::QControlPanelHideButton(QWidget *parent) : QPXR5AdvancedPushButton(parent)
{
    setObjectName(QStringLiteral("HideProperties"));
    setCheckable(true);
    const int side = QVexStyle::scaledLength(28);
    setFixedSize(side, side);
    // Without a style instance the button simply has no icon.
    if (const QVexStyle *style = QVexStyle::instance()) {
        const int icon = int(style->scaled(20));
        setIcon(style->toggleIcon(111, 112, true, QSize(icon, icon)));
        setIconSize(QSize(icon, icon));
    }
    // The toggled signal comes only on a change, so the initial tip is set by hand.
    updateToolTip(false);
    connect(this, &QPushButton::toggled, this, [this](bool hidden) {
        updateToolTip(hidden);
        emit hiddenRequested(hidden);
    });
}

void QControlPanelHideButton::setHiddenState(bool hidden)
{
    // The blocker below also silences the connected lambda, which would otherwise update the tip.
    updateToolTip(hidden);
    const QSignalBlocker blocker(this);
    setChecked(hidden);
}

void QControlPanelHideButton::updateToolTip(bool hidden)
{
    setToolTip(hidden ? QtVexWord::tr("Show control panel") : QtVexWord::tr("Hide control panel"));
}

#include "moc_QControlPanelHideButton.cpp"
