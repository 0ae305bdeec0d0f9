#pragma once

#include "INodeObserver.h"
#include "IProjectObserver.h"
#include "ITranslatable.h"
#include "ChangeFixtureSettingsCommand.h"

#include <QList>
#include <QWidget>

class CFloatSpinBox;
class CKoFixture;
class QCheckBox;
class QElideLabel;
class QLabel;
class QPushButton;

// The patch settings of the selected fixtures: universe, address, patched,
// pan and tilt inversion and the beams' filter colour. It shows the last
// selected fixture; an edit applies to all of them, one undo step an edit.
// Hidden while no fixture is selected.
class CPropertiesFixtures : public QWidget, public ITranslatable, public INodeObserver, public IProjectObserver
{
    Q_OBJECT
public:
    explicit CPropertiesFixtures(QWidget *parent = nullptr);

    void updateFromSelection();
    void retranslate() override;
    void onNodeEvent(CKoObject *node, NodeEvent event) override;
    void onProjectEvent(CKoProject *project, ProjectEvent event) override;

    // The fixture a selected object stands for: itself, or the fixture a
    // model part belongs to; null for anything else.
    static CKoFixture *fixtureOf(CKoObject *object);

    const QList<CKoFixture *> &selectedFixtures() const { return m_fixtures; }
    QElideLabel *fixtureLabel() const { return m_fixtureLabel; }
    QCheckBox *patchedBox() const { return m_patched; }
    CFloatSpinBox *universeBox() const { return m_universe; }
    CFloatSpinBox *addressBox() const { return m_address; }
    QCheckBox *invertPanBox() const { return m_invertPan; }
    QCheckBox *invertTiltBox() const { return m_invertTilt; }
    QPushButton *colorButton() const { return m_colorButton; }
    QPushButton *colorResetButton() const { return m_colorReset; }

public slots:
    void OnUniversChanged(float value, bool difference);
    void OnAddressChanged(float value, bool difference);
    void onCheckPatched(int state);
    void onCheckPanInvert(int state);
    void onCheckTiltInvert(int state);
    void onFilterColor();
    void onFilterColorReset();

private:
    void refill(CKoProject *project);
    void addFixture(CKoFixture *fixture);
    void changeAddresses(int value, bool universe);
    CKoFixture *lastFixture() const;
    // The last fixture's settings for a change of one kind; false when no
    // fixture is selected.
    bool lastSettings(eFixtureSetting kind, SFixtureSettings *settings) const;
    void pushForAll(const SFixtureSettings &settings);

    QList<CKoFixture *> m_fixtures;
    QElideLabel *m_fixtureLabel = nullptr;
    QElideLabel *m_buddyLabel = nullptr;
    QCheckBox *m_patched = nullptr;
    QLabel *m_universeLabel = nullptr;
    CFloatSpinBox *m_universe = nullptr;
    QLabel *m_addressLabel = nullptr;
    CFloatSpinBox *m_address = nullptr;
    QCheckBox *m_invertPan = nullptr;
    QCheckBox *m_invertTilt = nullptr;
    QPushButton *m_colorButton = nullptr;
    QPushButton *m_colorReset = nullptr;
};
