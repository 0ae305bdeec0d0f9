#pragma once

#include <QString>
#include <QWidget>

class CFPXFixture;
class QElideLabel;
class QHBoxLayout;
class QTMCModeButton;
class QVBoxLayout;

// The feature groups of the board's tabs.
enum eFeatureGroup {
    FeatureDimmer = 0,
    FeatureColor = 1,
    FeaturePosition = 2,
    FeatureGobo = 3,
    FeatureBeam = 4,
    FeatureFocus = 5,
    FeatureOther = 6,
    FeatureFader = 7,
    FeatureGroupCount = 8
};

enum eFeatureItemKind { FeatureItemColor = 0, FeatureItemPanTilt = 1, FeatureItemPreset = 2, FeatureItemChannel = 3 };

// One control block of the feature board: a header with the mode button and
// the title, and two rows the subclasses fill. The mode state tells whether
// the item's value is set in the buffer being edited: 0 not set, 1 set in
// scene edit mode, 2 set in live edit.
class QFeatureItem : public QWidget
{
    Q_OBJECT

public:
    QFeatureItem(bool withTitle, QWidget *parent);

    // Kept in upper case; the label follows at the next refresh.
    void setTitle(const QString &text);
    QString title() const { return m_title; }
    QElideLabel *titleLabel() const { return m_titleLabel; }

    void setProfile(CFPXFixture *profile) { m_profile = profile; }
    // Null for the board's fixed items, which serve every profile.
    CFPXFixture *profile() const { return m_profile; }
    // The item's place among its tab's items, the fixed items first; the
    // index of its controls' trigger targets.
    int index = -1;

    int modeState() const { return m_modeState; }
    int modeButtonMode() const;
    QTMCModeButton *modeButton() const { return m_modeButton; }

    // The mode button hears every state; the item repaints only on change.
    virtual void setModeState(int state);
    virtual int kind() const = 0;
    virtual void refresh();
    virtual void updateMappingTargets() {}

signals:
    void modeButtonToggled();

public slots:
    virtual void onModeButtonClicked() = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    // True when the sender is a mode button: only its clicks count.
    bool sentByModeButton() const;

    QVBoxLayout *mainLayout = nullptr;
    QWidget *header = nullptr;
    QHBoxLayout *headerLayout = nullptr;
    QHBoxLayout *topRow = nullptr;
    QHBoxLayout *bottomRow = nullptr;

private:
    QTMCModeButton *m_modeButton = nullptr;
    QElideLabel *m_titleLabel = nullptr;
    QString m_title;
    int m_modeState = 0;
    CFPXFixture *m_profile = nullptr;
};
