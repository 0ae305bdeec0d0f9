/*
 * Gives the feature board's controls their part in trigger mapping: each control can be copied to
 * the touch page by Alt click or context menu, and reports its state as feedback. The colour
 * square and the pan/tilt field leave the copy to the controller window, while the mode button and
 * the preset make theirs through MappableControlTouch. The colour grid is no mapping control
 * itself; it passes its target on to its swatches, one index each.
 */
#include "FeatureMappingControls.h"

#include "CFPXPreset.h"
#include "CZentrovaTouchPage.h"
#include "IControllerWindow.h"
#include "MappableControlTouch.h"
#include "ProfileLibrary.h"
#include "QTMCButtonColor.h"
#include "TriggerActionCode.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// The touch copies made through the window's checks on the target.
void FeatureMappingOfferEntry(QWidget *owner, CTriggerMappingControl *control, int kind, const QPoint &globalPos)
{
    auto *menu = new QMenu(owner);
    // The owner is the connection's context, so the entry goes dead with it. The callers pass one
    // object as both owner and control, which keeps the captured pointer valid for as long as the
    // lambda can run.
    QObject::connect(MappableControlTouch::addEntry(menu, control), &QAction::triggered, owner, [control, kind] {
        if (IControllerWindow *window = IControllerWindow::installed())
            window->addMappingControlToTouch(kind, control);
    });
    MappableControlTouch::popup(menu, globalPos);
}

void FeatureMappingAddToTouch(CTriggerMappingControl *control, int kind)
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->addMappingControlToTouch(kind, control);
}

} // namespace

QTMCModeButton::QTMCModeButton(QWidget *parent)
    : QModeButton(parent)
    , CTriggerMappingControl(this, TriggerCode::FeaturePresetSwitch)
{
}

// Feedback knows only on and off: mode 2 is sent as 1.0 just like mode 1.
void QTMCModeButton::setMode(int mode)
{
    QModeButton::setMode(mode);
    MappableControlTouch::sendFeedback(this, mode != 0 ? 1.0f : 0.0f);
}

// A value coming from a mapping only flashes the button here; neither the value nor the mode is
// used.
void QTMCModeButton::setMappingValue(float value)
{
    Q_UNUSED(value)
    MappableControlTouch::flash(this);
}

void QTMCModeButton::copyToTouch()
{
    MappableControlTouch::copyNamed(TouchControlButton, this, toolTip());
}

// An Alt click doesn't reach QModeButton, so it doesn't press the button. isDown() is read after
// the base class has handled an ordinary press, so the feedback tells the new state.
void QTMCModeButton::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event))
        copyToTouch();
    else
        QModeButton::mousePressEvent(event);
    MappableControlTouch::sendFeedback(this, isDown() ? 1.0f : 0.0f);
}

void QTMCModeButton::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCModeButton::copyToTouch);
    MappableControlTouch::popup(menu, event->globalPos());
}

QTMCColorSquare::QTMCColorSquare(QWidget *parent, int actionCode)
    : QVexColorSquare(parent), CTriggerMappingControl(this, actionCode)
{
    // Of the kinds 0 to 5 only 2 is not taken away.
    for (int kind : {0, 1, 3, 4, 5})
        removeAcceptedKind(kind);
    connect(this, &QVexColorSquare::colorChanged, this, &QTMCColorSquare::onColorChanged);
}

// Whichever part of the colour changed, the whole colour is sent.
void QTMCColorSquare::onColorChanged(uchar kind)
{
    Q_UNUSED(kind)
    MappableControlTouch::sendColorFeedback(this, mappingColor());
}

void QTMCColorSquare::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event))
        FeatureMappingAddToTouch(this, TouchControlColorWheel);
    // Unlike in QTMCModeButton, the press goes on to the base class after an Alt click too.
    QVexColorSquare::mousePressEvent(event);
}

void QTMCColorSquare::contextMenuEvent(QContextMenuEvent *event)
{
    FeatureMappingOfferEntry(this, this, TouchControlColorWheel, event->globalPos());
}

QTMCWidgetGridColor::QTMCWidgetGridColor(bool addAllowed, QWidget *parent)
    : QWidgetGridColor(addAllowed ? 1 : 0, parent)
{
    // Adding or removing a swatch shifts the positions of others, so targets are handed out again
    // whenever the colours change.
    connect(this, &QWidgetGridColor::colorsChanged, this, &QTMCWidgetGridColor::applyTargets);
}

// Swatches have to be of this type: applyTargets() and onShowContextMenu() find them by a cast and
// pass over others.
QButtonColor *QTMCWidgetGridColor::createButton()
{
    return new QTMCButtonColor(gridContainer(), TriggerCode::FavoriteColor);
}

void QTMCWidgetGridColor::setActionTarget(const CTriggerTarget &target)
{
    m_target = target;
    applyTargets();
}

void QTMCWidgetGridColor::applyTargets()
{
    // The mapping action picks the swatch by its position.
    const QList<QButtonColor *> swatches = buttons();
    for (int i = 0; i < swatches.size(); ++i) {
        if (auto *swatch = dynamic_cast<QTMCButtonColor *>(swatches.at(i))) {
            // Each swatch gets a copy of the grid's target with only the index replaced, so the
            // third one carries 2 and m_target stays as it was set.
            CTriggerTarget target = m_target;
            target.index = i;
            swatch->setActionTarget(target);
        }
    }
}

void QTMCWidgetGridColor::onShowContextMenu(const QPoint &pos)
{
    // The swatch asked about is the signal's sender, and pos is in its coordinates. A direct call
    // has no sender and opens nothing.
    auto *button = qobject_cast<QTMCButtonColor *>(sender());
    if (!button)
        return;
    auto *menu = new QMenu(this);
    fillContextMenu(menu, button);
    // The touch entry follows those of the grid. With the swatch as receiver, the connection ends
    // if the swatch is deleted.
    connect(MappableControlTouch::addEntry(menu, button), &QAction::triggered, button, &QTMCButtonColor::copyToTouch);
    // Modal as the grid's own menu: a swatch it deletes goes after it closes.
    menu->exec(button->mapToGlobal(pos));
    menu->deleteLater();
}

QTMCPanTilt::QTMCPanTilt(QWidget *parent, int actionCode)
    : QVexPanTilt(parent), CTriggerMappingControl(this, actionCode)
{
    // Takes away the same kinds as QTMCColorSquare does, leaving 2 alone.
    for (int kind : {0, 1, 3, 4, 5})
        removeAcceptedKind(kind);
    connect(this, &QVexPanTilt::positionChanged, this, &QTMCPanTilt::onPositionChanged);
}

void QTMCPanTilt::onPositionChanged()
{
    MappableControlTouch::sendPositionFeedback(this, mappingPosition());
}

void QTMCPanTilt::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event))
        FeatureMappingAddToTouch(this, TouchControlXYGrid);
    QVexPanTilt::mousePressEvent(event);
}

void QTMCPanTilt::contextMenuEvent(QContextMenuEvent *event)
{
    FeatureMappingOfferEntry(this, this, TouchControlXYGrid, event->globalPos());
}

QTMCPreset::QTMCPreset(QWidget *parent) : QPreset(parent), CTriggerMappingControl(this, TriggerCode::FeaturePreset) {}

// Returns a file name with its extension, without the folder, or an empty string for no icon. For
// "Spot" it tries to load Spot.png from the folder above the library path; if that fails the
// answer is "Spot.ico", whether or not such a file exists.
QString QTMCPreset::touchIconPath(const QString &imageName, const QString &libraryPath)
{
    if (imageName.isEmpty() || imageName == QLatin1String("NoIcon"))
        return QString();
    // The name comes from a profile file: anything but a plain file name
    // would reach outside the icon folder.
    if (imageName.contains(QLatin1Char('/')) || imageName.contains(QLatin1Char('\\'))
        || imageName.contains(QLatin1String("..")))
        return QString();
    const QString base = libraryPath + QStringLiteral("/../") + imageName;
    const bool png = !QPixmap(base + QStringLiteral(".png")).isNull();
    return imageName + (png ? QStringLiteral(".png") : QStringLiteral(".ico"));
}

// Without a preset the touch control keeps its default look. The icon is set only if there is a
// name for it, and the colour only for a ColorSlot preset.
void QTMCPreset::decorate(CZentrovaTouchControl *touch) const
{
    CFPXPreset *shown = preset();
    if (!shown)
        return;
    const QString icon = touchIconPath(shown->iconPath(), profileLibraryPath());
    if (!icon.isEmpty())
        touch->setIconPath(icon, true);
    if (shown->type() == CFPXPreset::ColorSlot)
        touch->setIconColor(shown->color1());
}

void QTMCPreset::copyToTouch(int kind)
{
    if (CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(kind)) {
        decorate(touch);
        // An empty tool tip leaves the control's own name. The qualified call picks
        // CTouchControl's setName() even if a derived class has its own.
        if (!toolTip().isEmpty())
            touch->CTouchControl::setName(toolTip());
        MappableControlTouch::link(touch, this);
    }
    // Runs even if no control was created.
    MappableControlTouch::updateView();
}

void QTMCPreset::mousePressEvent(QMouseEvent *event)
{
    if (!MappableControlTouch::isAltClick(event)) {
        QPreset::mousePressEvent(event);
        return;
    }
    // While locked, an Alt click is swallowed: it neither copies nor reaches QPreset.
    if (MappableControlTouch::isLocked())
        return;
    // A proportional preset becomes a fader; any other, or none at all, becomes a button.
    copyToTouch(preset() && preset()->isProportional() ? TouchControlFader : TouchControlButton);
}

void QTMCPreset::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->addAction(tr("Properties..."))->setEnabled(false);
    menu->addSeparator();
    // The menu makes a button for every preset, so a fader comes only from the Alt click.
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this,
            [this] { copyToTouch(TouchControlButton); });
    MappableControlTouch::popup(menu, event->globalPos());
}
