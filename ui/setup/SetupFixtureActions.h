#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class CFixture;
class IUndoCommandView;
class QAction;
class QMenu;
class QObject;
class QVexDialog;
class QVexUndoCommand;
class QWidget;

// What the patch grid and the patch list do alike to the fixtures they
// show: the dialogs and the commands behind their menus.

void setupMarkModified();
// A shortcut of the view's own, also listed in its context menu; the
// caller connects what it triggers.
QAction *setupAddMenuAction(QWidget *view, QMenu *menu, const QString &text, const QList<QKeySequence> &keys);
// The remote app rebuilds its controls once the command has run.
void setupConnectRemote(QVexUndoCommand *command);
// The fixtures copied, each with the identity it had when copied: a
// fixture deleted and another one made later at the same memory address is
// not the fixture that was copied.
struct SetupClipboard
{
    QList<CFixture *> fixtures;
    QStringList uuids;

    void copy(const QList<CFixture *> &selection);
    bool isEmpty() const { return fixtures.isEmpty(); }
};
// Drops the fixtures the show no longer holds.
void setupPruneClipboard(SetupClipboard &clipboard);
// Copies that fit behind the fixture in its universe plus whole universes
// after it; 0 for a fixture without channels, which has no block to copy.
int setupLargestDuplicateCount(const CFixture *last);
// The dialogs, built but not run.
QVexDialog *setupCreateDuplicateDialog(QWidget *parent, int largest);
QVexDialog *setupCreateRenameDialog(QWidget *parent, const QString &name);
// The number of copies asked for, 0 when cancelled.
int setupAskDuplicateCount(QWidget *parent, int largest);
// False when cancelled.
bool setupAskFixtureName(QWidget *parent, const QString &name, QString *text);
// Every fixture takes the same name; the remote app learns it too.
void setupRenameFixtures(const QList<CFixture *> &fixtures, const QString &name, IUndoCommandView *view);
// Behind the busy indicator; the show's selection is cleared first.
void setupDeleteFixtures(const QList<CFixture *> &fixtures, IUndoCommandView *view);
// Group indices count from 1, the first group after "All".
void setupAddToGroup(const QList<CFixture *> &fixtures, int index, IUndoCommandView *view);
void setupRemoveFromGroup(const QList<CFixture *> &fixtures, int index, IUndoCommandView *view);
// A new group holding the fixtures, its tab selected and opened for a name.
void setupCreateGroupWithFixtures(const QList<CFixture *> &fixtures, IUndoCommandView *view);
