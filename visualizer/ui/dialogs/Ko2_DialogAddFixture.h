#pragma once

#include "QDialogBorderless.h"

#include <QStringList>

#include <memory>

class CFPXFixture;
class QCustomComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Ko2 {

class QControlFixtureList;
class QControlSearchBox;

// Puts new fixtures on the stage: a profile (or one of its modes) from the
// library tree, a universe, a first channel, a number of fixtures and a
// first index number; each patch is one undo step. Not modal: it stays for
// any number of patches.
class QDialogAddFixture : public QDialogBorderless
{
    Q_OBJECT

public:
    explicit QDialogAddFixture(QWidget *parent = nullptr);
    ~QDialogAddFixture() override;

    // What the scene tree's "Add fixture..." does: a new dialog on the main
    // window each time, deleted when closed, shown in front.
    static QDialogAddFixture *openNew(QWidget *mainWindow);
    // What is asked before channels in use are patched again, naming the
    // fixtures (the first three) that use them.
    static QString overlapQuestion(const QStringList &names);

    CFPXFixture *selectedProfile() const { return m_selectedProfile.get(); }
    QControlSearchBox *searchBox() const { return m_searchBox; }
    QControlFixtureList *libraryTree() const { return m_libraryTree; }
    QLabel *fixtureLabel() const { return m_fixtureLabel; }
    QCustomComboBox *universeCombo() const { return m_universeCombo; }
    QCustomComboBox *firstChannelCombo() const { return m_firstChannelCombo; }
    QCustomComboBox *fixtureCountCombo() const { return m_fixtureCountCombo; }
    QSpinBox *indexSpin() const { return m_indexSpin; }
    QPushButton *patchButton() const { return m_patchButton; }

public slots:
    void OnCurrentTreeItemChanged();
    void OnComboUniverseChanged(int row);
    void OnCombofirstDmxChanged(int row);
    void OnComboNumberOfFixChanged(int row);
    void OnButtonPatch();

private:
    void fillUniverses();
    void refreshChannels();
    void offerIndex(int index);
    void followUndoStack();
    // True when the channels from `first` on are free, or the user patches
    // over the fixtures that use them anyway.
    bool overlapAccepted(int universe, int first, int count, int channels);

    std::unique_ptr<CFPXFixture> m_selectedProfile;
    QControlSearchBox *m_searchBox = nullptr;
    QControlFixtureList *m_libraryTree = nullptr;
    QLabel *m_fixtureLabel = nullptr;
    QCustomComboBox *m_universeCombo = nullptr;
    QCustomComboBox *m_firstChannelCombo = nullptr;
    QCustomComboBox *m_fixtureCountCombo = nullptr;
    QSpinBox *m_indexSpin = nullptr;
    QPushButton *m_patchButton = nullptr;
    // The index number the dialog itself last put in the spin box.
    int m_offeredIndex = 0;
};

} // namespace Ko2
