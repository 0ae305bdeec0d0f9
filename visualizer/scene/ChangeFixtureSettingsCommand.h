#pragma once

#include "CFixtureAddr.h"
#include "QVexUndoCommand.h"

#include <QColor>
#include <QList>
#include <QVector>

class CFixture;
class CKoFixture;

enum class eFixtureSetting : qint32 { Address = 0, Patched = 1, InvertPan = 2, InvertTilt = 3, FilterColor = 4 };

// A fixture's patch settings; kind names the one a command applies.
struct SFixtureSettings
{
    eFixtureSetting kind = eFixtureSetting::Address;
    CDmxAddr address;
    bool patched = false;
    bool invertPan = false;
    bool invertTilt = false;
    QColor filterColor = Qt::transparent;

    // Every setting of the fixture; the caller sets the kind.
    static SFixtureSettings of(const CKoFixture *fixture);
};

// "Fixture(s) settings changed": one kind of setting on a list of fixtures.
// Undo puts back every setting each fixture had when the command was built.
// Never merges.
class ChangeFixtureSettingsCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFixtureSettingsCommand(CKoFixture *fixture, const SFixtureSettings &settings,
                                 QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ChangeFixtureSettingsCommand(const QList<CKoFixture *> &fixtures, const SFixtureSettings &settings,
                                 QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

    const QList<CKoFixture *> &fixtures() const { return m_fixtures; }

private:
    void capture();

    QList<CKoFixture *> m_fixtures;
    QVector<SFixtureSettings> m_saved;
    SFixtureSettings m_settings;
};

// "Change Fixture(s) Address": one fixture to the address the controller's
// patch gives it, through the show, which moves it even onto channels others
// hold. A target past the last universe leaves the fixture where it is. Undo
// puts it back exactly where it was.
class ReaddressFixtureCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ReaddressFixtureCommand(CFixture *fixture, const CDmxAddr &target, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CFixture *m_fixture;
    CDmxAddr m_target;
    CDmxAddr m_before;
};
