#pragma once

#include <QList>
#include <QWidget>

class CFPXBeam;
class CFPXChannel;
class CFPXFixture;
class CFPXPreset;
class QElideLabel;
class QFeatureBoardWidget;
class QFeatureItem;
class QHBoxLayout;

// One profile's box on the feature board: a caption over a row of feature
// items. Set-up overwrites and hides the items it does not need, never
// deletes them, and connects an item to the board once, when it makes it.
class QFeatureFixtureFamily : public QWidget
{
public:
    explicit QFeatureFixtureFamily(QFeatureBoardWidget *board);

    void addItem(QFeatureItem *item);
    // Preset items for a feature group 0 to 6; true when one is shown. A
    // profile beam without a channel in the group changes nothing.
    bool setupFeature(CFPXBeam *profileBeam, int group);
    // One channel item per channel of the profile's current mode.
    void setupFaders(CFPXFixture *profile);

    // The presets of a channel that earn it an item of its own; the board's
    // fixed items cover the rest.
    static QList<CFPXPreset *> keptPresets(const CFPXChannel *channel);

    CFPXFixture *profile() const { return m_profile; }
    const QList<QFeatureItem *> &items() const { return m_items; }
    QElideLabel *caption() const { return m_caption; }
    QFeatureBoardWidget *board() const { return m_board; }

private:
    void setCaptionFrom(CFPXFixture *profile);

    QFeatureBoardWidget *m_board;
    CFPXFixture *m_profile = nullptr;
    QWidget *m_container;
    QHBoxLayout *m_containerLayout;
    QElideLabel *m_caption;
    QList<QFeatureItem *> m_items;
};
