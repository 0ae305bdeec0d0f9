/*
 * Edits one colour, m_color, from the square, the favourites or a colour dialog, and reports it
 * with colorChanging during a move and colorChanged at its end. The input slots store the colour
 * first, then call refresh, then emit, so a listener that reads color() already gets the new one.
 * refresh is the one place that pushes m_color and m_autoWhite into the widgets, with the square's
 * and the switch's signals blocked so that they do not report back. The favourites live in the
 * application object; the grid shows them and edits are written back there.
 */
#include "QFeatureItemColor.h"

#include "CFPXPreset.h"
#include "CTriggerTarget.h"
#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "QDialogControlColor.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "TriggerActionCode.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;
using FeatureBoardAccess::styleColor;

namespace {

// Limits both the grid and onAddCustomColorClicked, so the two have to agree.
constexpr int kFeatureColorFavorites = 10;

QVexColor featureColorWhite()
{
    return QVexColor::fromGlobalColor(Qt::white);
}

QList<QVexColor> featureColorFavorites()
{
    QVexApplication *app = QVexApplication::instance();
    // Without an application object the list is empty, and featureColorSetFavorites does nothing.
    return app ? app->favoriteColors() : QList<QVexColor>();
}

void featureColorSetFavorites(const QList<QVexColor> &colors)
{
    if (QVexApplication *app = QVexApplication::instance())
        app->setFavoriteColors(colors);
}


} // namespace

QFeatureItemColor::QFeatureItemColor(QWidget *parent)
    : QFeatureItem(true, parent)
    , m_color(featureColorWhite())
{
    setTitle(tr("COLOR"));
    modeButton()->setActionType(TriggerCode::FeatureColorSwitch);
    setFixedWidth(scaled(220));

    m_autoWhiteSwitch = new QVexSwitchButton(header);
    m_autoWhiteSwitch->setFixedSize(scaled(23), scaled(14));
    m_autoWhiteSwitch->setToolTip(tr("Auto white"));
    m_autoWhiteLabel = new QLabel(tr("Auto white"), header);
    m_autoWhiteLabel->setObjectName(QStringLiteral("AutoWhiteLabel"));
    headerLayout->addWidget(m_autoWhiteSwitch, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_autoWhiteLabel, 0, Qt::AlignVCenter);

    m_colorSquare = new QTMCColorSquare(this, TriggerCode::FeatureColor);
    m_colorSquare->setMarkerColors(styleColor(76), styleColor(30), styleColor(34), styleColor(35), styleColor(37));

    m_hueFxButton = makeFxButton("Hue");
    m_satFxButton = makeFxButton("Sat");
    m_hueLabel = new QLabel(QStringLiteral("Hue: 0%"), this);
    m_satLabel = new QLabel(QStringLiteral("Sat: 0%"), this);
    for (QLabel *label : {m_hueLabel, m_satLabel}) {
        label->setObjectName(QStringLiteral("ColorSquareLabel"));
        label->setMinimumWidth(scaled(70));
        label->setContentsMargins(0, 0, 0, 0);
    }

    m_favoritesGrid = new QTMCWidgetGridColor(true, this);
    m_favoritesGrid->setTitle(tr("Favorites").toUpper());
    m_favoritesGrid->setMaximumCount(kFeatureColorFavorites);
    m_favoritesGrid->setColors(featureColorFavorites(), 5);

    auto *column = new QWidget(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto *readOuts = new QHBoxLayout;
    readOuts->setContentsMargins(scaled(30), 0, 0, 0);
    readOuts->addWidget(m_hueFxButton);
    readOuts->addWidget(m_hueLabel);
    readOuts->addWidget(m_satFxButton);
    readOuts->addWidget(m_satLabel);
    readOuts->addStretch();
    columnLayout->addLayout(readOuts);
    columnLayout->addWidget(m_colorSquare, 0, Qt::AlignHCenter);
    columnLayout->addWidget(m_favoritesGrid);
    columnLayout->addStretch();
    topRow->addWidget(column);

    connect(m_favoritesGrid, &QWidgetGridColor::gridButtonColorToggled, this, &QFeatureItemColor::onFavColorClick);
    connect(m_favoritesGrid, &QWidgetGridColor::gridButtonColorDoubleClicked, this,
            &QFeatureItemColor::onFavColorDoubleClicked);
    connect(m_favoritesGrid, &QWidgetGridColor::addCustomColorClicked, this,
            &QFeatureItemColor::onAddCustomColorClicked);
    connect(m_favoritesGrid, &QWidgetGridColor::removeCustomColorClicked, this,
            &QFeatureItemColor::onRemoveCustomColorClicked);
    // Carries changes made inside the grid over to the application's list.
    connect(m_favoritesGrid, &QWidgetGridColor::colorsChanged, this,
            [this] { featureColorSetFavorites(m_favoritesGrid->colors()); });
    connect(m_colorSquare, &QVexColorSquare::colorChanging, this, &QFeatureItemColor::onSquareColorChanging);
    connect(m_colorSquare, &QVexColorSquare::colorChanged, this, &QFeatureItemColor::onSquareColorChanged);
    connect(m_autoWhiteSwitch, &QAbstractButton::toggled, this, &QFeatureItemColor::onAutoWhiteSwitchClicked);

    // Last, because refresh touches the square, the switch, both read-outs, both effect buttons
    // and the grid created above.
    refresh();
}

QPXR5AdvancedPushButton *QFeatureItemColor::makeFxButton(const char *preset)
{
    auto *button = new QPXR5AdvancedPushButton(this);
    button->setObjectName(QStringLiteral("FX_Preset"));
    button->setToolTip(tr("Add feature to effect"));
    button->setFixedSize(scaled(13), scaled(13));
    button->setStyleIcon(133, QSize(11, 11));
    // onFxClicked tells the two buttons apart by this text alone, so it has to match the names
    // compared there.
    button->setProperty("Preset", QString::fromLatin1(preset));
    // Stays hidden until refresh finds a rack that takes the feature.
    button->hide();
    connect(button, &QAbstractButton::clicked, this, &QFeatureItemColor::onFxClicked);
    return button;
}

bool QFeatureItemColor::fxAvailable()
{
    // Asked without a preset, whereas QFeatureItemPreset asks about each of its presets.
    return FeatureBoardAccess::rackTakesFeature(FeatureBoardAccess::currentEffectRack(), nullptr);
}

void QFeatureItemColor::setColor(const QColor &color)
{
    // Emits neither colour signal, so a caller can show a colour without it coming back as an
    // edit.
    m_color = QVexColor::fromQColor(color);
    refresh();
}

void QFeatureItemColor::setModeState(int state)
{
    QFeatureItem::setModeState(state);
    if (state == 0) {
        // Cleared before setColor, whose refresh then moves the switch to off as well.
        m_autoWhite = false;
        setColor(featureColorWhite().toQColor());
    }
    m_colorSquare->setMarkersVisible(state != 0);
    m_colorSquare->update();
}

void QFeatureItemColor::refresh()
{
    QFeatureItem::refresh();
    updateMappingTargets();
    {
        // An unblocked square could answer setColors with colorChanging, which leads back into
        // refresh and would report a shown colour as an edit.
        const QSignalBlocker blocker(m_colorSquare);
        const QColor shown = m_color.toQColor();
        m_colorSquare->setColors(shown, shown);
        m_colorSquare->update();
    }
    const bool fx = fxAvailable();
    m_hueFxButton->setVisible(fx);
    m_satFxButton->setVisible(fx);
    {
        // Keeps toggled from calling onAutoWhiteSwitchClicked, which would run refresh again.
        const QSignalBlocker blocker(m_autoWhiteSwitch);
        m_autoWhiteSwitch->setState(m_autoWhite ? 1 : 0);
    }
    // The percentages are given just for colours at full HSV value. RGB (128, 0, 0) has a value of
    // about 0.5, so it reads "-" and cannot be added as a favourite; (255, 128, 128) has value 1
    // and gets its numbers.
    if (m_color.toQColor().valueF() < 1.0) {
        m_hueLabel->setText(QStringLiteral("Hue: -"));
        m_satLabel->setText(QStringLiteral("Sat: -"));
        m_addAllowed = false;
    } else {
        // A negative hue or saturation counts as 0.
        const double hue = qMax(0.0, m_color.hue());
        const double saturation = qMax(0.0, m_color.saturation());
        m_hueLabel->setText(QStringLiteral("Hue: %1%").arg(FeatureBoardAccess::percentText(hue)));
        m_satLabel->setText(QStringLiteral("Sat: %1%").arg(FeatureBoardAccess::percentText(saturation)));
        // Adding also needs the item to be on, so the white shown in state 0 cannot be stored as a
        // favourite.
        m_addAllowed = modeState() != 0;
    }
    m_favoritesGrid->setEditable(m_addAllowed);
}

void QFeatureItemColor::updateMappingTargets()
{
    // Fetched anew on each refresh, so the targets follow the beams selected at that time.
    CTriggerTarget target = CTriggerTarget::fromBeams(FeatureBoardAccess::selectedBeams());
    m_colorSquare->setActionTarget(target);
    modeButton()->setActionTarget(target);
    m_favoritesGrid->setActionTarget(target);
}

void QFeatureItemColor::onAutoWhiteSwitchClicked(bool on)
{
    // Neither colour signal is sent. A listener can use the switch's own toggled signal: connected
    // after construction, it runs after this slot and finds autoWhite() up to date.
    m_autoWhite = on;
    refresh();
}

void QFeatureItemColor::onSquareColorChanging(const QColor &color, const QColor &, uchar kind)
{
    m_color = QVexColor::fromQColor(color);
    refresh();
    emit colorChanging(m_color, kind);
}

void QFeatureItemColor::onSquareColorChanged(uchar kind)
{
    // The square passes no colour at the end of a move, so the one stored by the last
    // onSquareColorChanging is reported.
    emit colorChanged(m_color, kind);
}

void QFeatureItemColor::onFavColorClick(const QVexColor &color)
{
    m_color = color;
    refresh();
    // A click is a finished choice: it goes out once, as colorChanged with kind 3, without a
    // colorChanging before it.
    emit colorChanged(m_color, 3);
}

void QFeatureItemColor::onAddCustomColorClicked()
{
    // Refused at ten colours, before either list is touched.
    if (m_favoritesGrid->colors().size() >= kFeatureColorFavorites)
        return;
    m_favoritesGrid->addColor(m_color);
    QList<QVexColor> favorites = featureColorFavorites();
    favorites.append(m_color);
    featureColorSetFavorites(favorites);
}

void QFeatureItemColor::onRemoveCustomColorClicked(int index)
{
    QList<QVexColor> favorites = featureColorFavorites();
    // The index comes from the grid but is applied to the application's list, so both need the
    // same order. With four favourites, 0 to 3 are accepted and 4 is ignored.
    if (index < 0 || index >= favorites.size())
        return;
    favorites.removeAt(index);
    featureColorSetFavorites(favorites);
}

void QFeatureItemColor::onFavColorDoubleClicked(int index, const QVexColor &color)
{
    QDialogControlColor dialog(nullptr);
    dialog.setColor(color);
    // Live preview: each edit in the dialog is shown and reported at once as colorChanging. Edits
    // without any component are skipped, leaving the last usable colour in place.
    connect(&dialog, &QDialogControlColor::colorEdited, this, [this](const QVexColor &edited) {
        if (!edited.hasAnyComponent())
            return;
        m_color = edited;
        refresh();
        emit colorChanging(m_color, 3);
    });
    if (dialog.exec() == QDialog::Accepted) {
        m_color = dialog.color();
        // Only an accepted dialog changes the favourite itself, in the grid and then in the
        // application's list.
        m_favoritesGrid->setColorAt(index, m_color);
        featureColorSetFavorites(m_favoritesGrid->colors());
    } else {
        // Cancelling ends on the favourite that was double-clicked, not on the colour held before
        // the dialog opened. The trip through QColor keeps just what a QColor can hold.
        m_color = QVexColor::fromQColor(color.toQColor());
    }
    refresh();
    // Sent after accepting and after cancelling, so that listeners who followed the preview end on
    // the final colour.
    emit colorChanged(m_color, 3);
}

void QFeatureItemColor::onFxClicked()
{
    // A direct call has no sender and emits nothing.
    const QString preset = sender() ? sender()->property("Preset").toString() : QString();
    if (preset == QLatin1String("Hue"))
        emit fxAdded(CFPXPreset::huePreset());
    else if (preset == QLatin1String("Sat"))
        emit fxAdded(CFPXPreset::saturationPreset());
}

void QFeatureItemColor::onModeButtonClicked()
{
    if (!sentByModeButton())
        return;
    if (modeState() != 0) {
        emit modeButtonToggled();
        return;
    }
    // Switching on asks for white with kind 2, hue and saturation together. m_color is not changed
    // here.
    emit colorChanged(featureColorWhite(), 2);
}

void QFeatureItemColor::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event stops Qt from passing the right click on to the parent widget.
    event->accept();
}
