/*
 * Fills one profile's box with controls, either preset items for a feature group or one channel
 * item per fader channel. Both set-ups walk the channels in order and reuse the item at the
 * matching place in one list, making a new one where the list ends and hiding what is left over.
 * The items are cast by position without a type check, so a family has to stay with the kind of
 * set-up it began with.
 */
#include "QFeatureFixtureFamily.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "FeatureBoardAccess.h"
#include "QElideLabel.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureItemChannel.h"
#include "QFeatureItemPreset.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

QFeatureFixtureFamily::QFeatureFixtureFamily(QFeatureBoardWidget *board)
    : QWidget(board)
    , m_board(board)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(1));
    m_caption = new QElideLabel(QStringLiteral("GENERIC"), this);
    m_caption->setObjectName(QStringLiteral("QFeatureFixtureFamily"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFixedHeight(scaled(16));
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_container = new QWidget(this);
    m_containerLayout = new QHBoxLayout(m_container);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->setSpacing(scaled(1));
    layout->addWidget(m_caption);
    layout->addWidget(m_container);
    setMinimumHeight(scaled(340));
    // Hidden explicitly, so showing the board does not bring up a family that has not been filled
    // yet.
    hide();
}

// The order of calls matters: set-up finds items again by their place in this list. The layout
// also makes the container the item's parent.
void QFeatureFixtureFamily::addItem(QFeatureItem *item)
{
    m_items.append(item);
    m_containerLayout->addWidget(item);
}

// A proportional dimmer preset is kept at once if beams share the channel or the channel has more
// than one preset. Otherwise it faces the same test as the rest: dropped if its type is in the
// shared list or lies from MixCyan to MixYellow. A lone one on an unshared channel thus stays only
// if the shared list lacks its type.
QList<CFPXPreset *> QFeatureFixtureFamily::keptPresets(const CFPXChannel *channel)
{
    const QList<CFPXPreset *> &shared = FeatureBoardAccess::sharedPresetList();
    QList<CFPXPreset *> kept;
    const int count = channel->presetCount();
    for (int k = 0; k < count; ++k) {
        CFPXPreset *preset = channel->findPreset(k);
        if (!preset)
            continue;
        const int type = preset->type();
        if (type == CFPXPreset::DimmerProportional && (channel->isSharedByBeams() || count > 1)) {
            kept.append(preset);
            continue;
        }
        const bool sharedType = std::any_of(shared.begin(), shared.end(),
                                            [type](const CFPXPreset *p) { return p->type() == type; });
        if (!sharedType && (type < CFPXPreset::MixCyan || type > CFPXPreset::MixYellow))
            kept.append(preset);
    }
    return kept;
}

bool QFeatureFixtureFamily::setupFeature(CFPXBeam *profileBeam, int group)
{
    const QList<CFPXChannel *> channels = profileBeam->channelsOfKind(group);
    if (channels.isEmpty())
        return false;

    // The tab's fixed items come first: Dimmer; Red, Green, Blue; Pan, Tilt.
    const int indexOffset = group == FeatureDimmer ? 1 : group == FeatureColor ? 3 : group == FeaturePosition ? 2 : 0;
    // Counts the items filled, not the channels visited, so a channel with no kept preset leaves
    // no gap. With three colour channels and nothing kept for the second, the slots are 0 and 1
    // and the indexes 3 and 4.
    int slot = 0;
    bool shown = false;
    for (CFPXChannel *channel : channels) {
        const QList<CFPXPreset *> kept = keptPresets(channel);
        if (kept.isEmpty())
            continue;
        auto *item = static_cast<QFeatureItemPreset *>(m_items.value(slot));
        if (!item) {
            item = new QFeatureItemPreset(this);
            m_board->connectPresetItem(item);
            addItem(item);
        }
        QString name = channel->getName();
        name.remove(QChar(0x00B5));
        item->setTitle(name);
        item->setProfile(profileBeam->profile());
        // A reused item still holds the presets of its previous channel.
        item->clearPresets();
        item->index = slot + indexOffset;
        for (CFPXPreset *preset : kept)
            item->addPreset(preset);
        item->show();
        // The base item's setTitle only stores the text; its label changes in refresh.
        item->refresh();
        ++slot;
        shown = true;
    }
    for (int i = slot; i < m_items.size(); ++i)
        m_items.at(i)->hide();
    setCaptionFrom(profileBeam->profile());
    return shown;
}

void QFeatureFixtureFamily::setupFaders(CFPXFixture *profile)
{
    const QList<CFPXChannel *> channels = profile->channels(255);
    for (int i = 0; i < channels.size(); ++i) {
        auto *item = static_cast<QFeatureItemChannel *>(m_items.value(i));
        if (!item) {
            item = new QFeatureItemChannel(this);
            m_board->connectChannelItem(item);
            addItem(item);
        }
        item->setProfile(profile);
        item->setChannel(channels.at(i));
        item->show();
    }
    for (int i = channels.size(); i < m_items.size(); ++i)
        m_items.at(i)->hide();
    setCaptionFrom(profile);
}

// A null profile is accepted and gives an empty caption.
void QFeatureFixtureFamily::setCaptionFrom(CFPXFixture *profile)
{
    m_profile = profile;
    m_caption->setText(profile ? profile->fileBaseName().toUpper() : QString());
}
