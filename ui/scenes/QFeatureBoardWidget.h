#pragma once

#include <QList>
#include <QPointF>
#include <QVector>
#include <QWidget>

class CDmxFixtureData;
class FixtureDataHash;
class CFixture;
class CFixtureBeam;
class CFPXChannel;
class CFPXFixture;
class CFPXPreset;
class QAutoArrangeLayout;
class QButtonGroup;
class QFeatureFixtureFamily;
class QFeatureItem;
class QFeatureItemChannel;
class QFeatureItemColor;
class QFeatureItemPanTilt;
class QFeatureItemPreset;
class QFeatureTabButton;
class QScrollArea;
class QTMCIconButton;
class QVexColor;

// The attribute panel of scene editing: for the selected beams, tab by tab
// (DIMMER, COLOR, POSITION, GOBO, BEAM, FOCUS, OTHER, FADER), the features
// that can be set, written into the buffer being edited. Families and items
// are made as the selection needs them and kept, hidden, for reuse until the
// control list is reset. Every value change goes through the main window as
// an undoable command; a drag is one undo step.
class QFeatureBoardWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QFeatureBoardWidget(QWidget *parent = nullptr);

    // Rebuilds the families from the current beam selection.
    void updateControlList();
    // Deletes every family and item; the next rebuild makes them anew.
    void resetControlList();
    // Values, mode states and tab indicators from the edit buffer.
    void updateView();
    void updateStates();
    void setCurrentPage(int group);
    int currentPage() const { return m_currentPage; }
    // Releases every channel of the group for the selected beams.
    void resetFeature(int group);

    // Made once per item, when a family creates it.
    void connectPresetItem(QFeatureItemPreset *item);
    void connectChannelItem(QFeatureItemChannel *item);

    const QList<QFeatureFixtureFamily *> &families(int group) const { return m_families[group]; }
    QFeatureTabButton *tabButton(int group) const;
    QTMCIconButton *previousFeatureButton() const { return m_previousFeatureButton; }
    QTMCIconButton *nextFeatureButton() const { return m_nextFeatureButton; }
    QFeatureItemPreset *dimmerItem() const { return m_dimmerItem; }
    QFeatureItemColor *colorItem() const { return m_colorItem; }
    QFeatureItemPanTilt *panTiltItem() const { return m_panTiltItem; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    // Constant: the families scroll, so a rebuild never resizes the panel
    // that holds the board.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void onTabFeatureGroupChanged(int index, bool checked);
    void onColorChanging(const QVexColor &color, uchar kind);
    void onColorChanged(const QVexColor &color, uchar kind);
    void onColorModeButtonToggled();
    void onPanTiltPositionChanging(const QPointF &position, uchar kind);
    void onPanTiltPositionChanged(const QPointF &position, uchar kind);
    void onPanTiltModeButtonToggled();
    void onPresetValueChanging(float minVal, float maxVal, CFPXPreset *preset);
    void onPresetValueChanged(float minVal, float maxVal, CFPXPreset *preset);
    void onPresetModeButtonToggled();
    void onDimmerValueChanging(float minVal, float maxVal, CFPXPreset *preset);
    void onDimmerValueChanged(float minVal, float maxVal, CFPXPreset *preset);
    void onDimmerModeButtonToggled();
    void onFaderValueChanging(int value);
    void onFaderValueChanged();
    void onFaderModeButtonToggled();
    void onAddPresetToEffect(CFPXPreset *preset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFeatureFixtureFamily *newFamily(int group, int position);
    void setupFixedFamily(int group);
    QFeatureItemPreset *addFixedPreset(QFeatureFixtureFamily *family, CFPXPreset *preset, int index, bool refresh);
    // The items of the current tab's visible families that are shown.
    QList<QFeatureItem *> visibleItems() const;
    void showValues(CFixtureBeam *beam, const CDmxFixtureData &record);
    // The state an item shows for one reference beam's record.
    int itemState(QFeatureItem *item, CFixtureBeam *beam, const CDmxFixtureData &record, int set) const;
    void updateIndicators(CFixtureBeam *beam, const CDmxFixtureData &record, int set);
    // Common start of the changing handlers: false, with the sender's state
    // switched off, when there is nothing to change.
    bool haveSelection(bool byNumber);
    // The change table to the window, then freed.
    void applyChanges(FixtureDataHash &changes);
    void endChange();
    void showTabMenu(int group, const QPoint &pos);
    QFeatureItemPreset *fixedPositionItem(const CFPXPreset *preset) const;

    QButtonGroup *m_featureTabs;
    int m_currentPage = 0;
    QTMCIconButton *m_previousFeatureButton;
    QTMCIconButton *m_nextFeatureButton;
    QScrollArea *m_scrollArea;
    QWidget *m_layoutWidget;
    QAutoArrangeLayout *m_familyLayout;
    QList<QFeatureFixtureFamily *> m_families[8];
    QFeatureItemPreset *m_dimmerItem = nullptr;
    QFeatureItemColor *m_colorItem = nullptr;
    QFeatureItemPanTilt *m_panTiltItem = nullptr;
};
