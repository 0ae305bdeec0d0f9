#pragma once

#include "CFixtureAddr.h"

#include <QWidget>

class CFPXFixture;
class QButtonGroup;
class QComboBox;
class QElideLabel;
class QMatrixWidget;
class QStripWidget;
class QProfileWidget;
class QPushButton;
class QScrollArea;
class QVexIntEdit;

// The library panel at the side of the SETUP page: the profile, matrix and
// strip tabs, and below them where and how many fixtures of the chosen
// profile the next patch makes. It keeps the starting address on a free
// block and the number of fixtures to what fits from there.
class QFixtureMenuWidget : public QWidget
{
    Q_OBJECT

public:
    enum Tab { ProfilesTab = 0, MatrixTab = 1, StripTab = 2 };

    explicit QFixtureMenuWidget(QWidget *parent = nullptr);

    void reset();
    // With search, a full universe sends the address on to the next one
    // that has room (up to universe 98) and the page follows.
    void updateProfileInfo(bool search);
    // Zero-based.
    void setUniverse(int index);
    void setNextIndex(int n);
    int fixtureNumber() const;
    QComboBox *universeComboBox() const { return m_universeBox; }

    QSize sizeHint() const override;

    int currentTab() const { return m_currentTab; }
    CFPXFixture *selectedProfile() const { return m_profile; }
    int universe() const { return m_universe; }
    int startingAddress() const { return m_startAddress; }
    int numberOfFixtures() const { return m_number; }
    QProfileWidget *profileWidget() const { return m_profileWidget; }
    QMatrixWidget *matrixWidget() const { return m_matrixWidget; }
    QStripWidget *stripWidget() const { return m_stripWidget; }
    QVexIntEdit *addressEdit() const { return m_addressEdit; }
    QVexIntEdit *numberEdit() const { return m_numberEdit; }
    QVexIntEdit *indexEdit() const { return m_indexEdit; }
    QPushButton *patchButton() const { return m_patchButton; }
    QElideLabel *profileLabel() const { return m_profileLabel; }
    QButtonGroup *tabButtons() const { return m_tabButtons; }

signals:
    void fixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index);

public slots:
    void onTabButtonPressed(int iButtonIndex);
    void onAddressChanged(int value);
    void onNumOfDevicesChanged(int value);
    void onIndexChanged(int value);
    void onProfileSelectionChanged(CFPXFixture *pSelectedFixture);
    void onFixtureDoubleClicked();
    void onPatchPressed();
    void onImportFPXFile(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setTab(int i);
    void updateNumberLimit();
    // Of the profile in its current mode, for the whole of what one patch
    // makes of it.
    int panelChannelCount() const;
    QString normalAddressStyle() const;

    int m_currentTab = ProfilesTab;
    CFPXFixture *m_profile = nullptr;
    int m_universe = 1;
    int m_startAddress = 1;
    int m_number = 1;
    int m_index = 1;

    QButtonGroup *m_tabButtons;
    QProfileWidget *m_profileWidget;
    QMatrixWidget *m_matrixWidget;
    QStripWidget *m_stripWidget;
    QScrollArea *m_matrixArea;
    QScrollArea *m_stripArea;
    QElideLabel *m_profileLabel;
    QComboBox *m_universeBox;
    QVexIntEdit *m_addressEdit;
    QVexIntEdit *m_numberEdit;
    QVexIntEdit *m_indexEdit;
    QPushButton *m_patchButton;
};
