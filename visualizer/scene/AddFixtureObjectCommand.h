#pragma once

#include "CFixtureAddr.h"
#include "QVexUndoCommand.h"

#include <QList>
#include <QVector3D>

class CFPXFixture;
class CKoFixture;
class CKoObject;

// "Add Fixture(s)": fixtures of one profile on consecutive DMX addresses, or
// copies of given fixtures under a target node. While undone the command
// owns its fixtures and deletes them with itself.
class AddFixtureObjectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative first number leaves the fixtures unnumbered.
    AddFixtureObjectCommand(CFPXFixture *profile, const CDmxAddr &start, int firstNumber, int count,
                            QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    AddFixtureObjectCommand(const QList<CKoFixture *> &sources, CKoObject *targetParent, IUndoCommandView *view = nullptr,
                            QUndoCommand *parent = nullptr);
    ~AddFixtureObjectCommand() override;

    void redo() override;
    void undo() override;

    const QList<CKoFixture *> &fixtures() const { return m_fixtures; }
    // The DMX address of a zero-based channel over all universes, as
    // CFixtureAddr::absoluteChannel() counts it.
    static CDmxAddr addressOfChannel(int channel);
    // Moves the new row back, behind the rows of fixtures already on the
    // stage, where the dialog's patches would otherwise all stand in one
    // place. Before the command is pushed.
    void placeInFreeRow();
    // The sources' scales, one per pasted fixture: redo gives a fixture its
    // profile's size, and whoever pastes applies these again afterwards.
    const QList<QVector3D> &scales() const { return m_scales; }

private:
    bool m_ownsFixtures = false;
    CFPXFixture *m_profile = nullptr;
    CKoObject *m_targetParent = nullptr;
    int m_firstNumber = -1;
    int m_count = 0;
    CDmxAddr m_address;
    QList<CKoFixture *> m_fixtures;
    QList<QVector3D> m_scales;
};
