#pragma once

#include "QVexUndoCommand.h"

#include "CZentrovaTouchPage.h"

#include <QList>
#include <QString>

class CTriggerMapping;

// The touch pages and their controls. Every command tells the remote-app
// manager to reload after each change, holds the engine lock in redo and
// undo, and keeps page and control objects across undo and redo, so their
// UUIDs, and the touch mappings bound to them, stay valid.

class AddTouchPageCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // An empty name is "Page" and the page count + 1; either way the name
    // is made unique among the pages.
    explicit AddTouchPageCommand(const QString &name, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    // A page out of the project goes with the command.
    ~AddTouchPageCommand() override;

    void redo() override;
    void undo() override;

    CTouchPage *page() const { return m_page; }

private:
    CZentrovaTouchPage *m_page = nullptr;
    bool m_inProject = false;
};

class DuplicateTouchPageCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // The copy goes right after its source and is selected.
    explicit DuplicateTouchPageCommand(int source, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~DuplicateTouchPageCommand() override;

    void redo() override;
    void undo() override;

    CTouchPage *copy() const { return m_copy; }

signals:
    void selectIndex(int index);

private:
    int m_source = -1;
    CZentrovaTouchPage *m_copy = nullptr;
    bool m_inProject = false;
};

class MoveTouchPageCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveTouchPageCommand(int source, int target, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

signals:
    void setCurrentIndex(int index);

private:
    int m_source;
    int m_target;
};

// The touch mappings of the page's controls leave the mapping manager with
// the page and come back with it.
class RemoveTouchPageCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // -1 is the last page; another index outside the list removes nothing.
    explicit RemoveTouchPageCommand(int index, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~RemoveTouchPageCommand() override;

    void redo() override;
    void undo() override;

    CTouchPage *page() const { return m_page; }

signals:
    void selectIndex(int index);

private:
    int m_index = -1;
    CTouchPage *m_page = nullptr;
    QList<CTriggerMapping *> m_mappings;
    bool m_removed = false;
};

class RenameTouchPageCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RenameTouchPageCommand(int index, const QString &name, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    int m_index;
    QString m_new;
    QString m_old;
};

// Each control goes to the page it names (CTouchControl::page).
class AddTouchControlCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    AddTouchControlCommand(const QList<CTouchControl *> &controls, bool duplicate, IUndoCommandView *view = nullptr,
                           QUndoCommand *parent = nullptr);
    AddTouchControlCommand(CTouchControl *control, bool duplicate, IUndoCommandView *view = nullptr,
                           QUndoCommand *parent = nullptr);
    ~AddTouchControlCommand() override;

    void redo() override;
    void undo() override;

private:
    QList<CTouchControl *> m_controls;
    // Not yet done counts as undone: a command never pushed frees the
    // controls it was handed.
    bool m_undone = true;
};

class ModifyTouchControlCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ModifyTouchControlCommand(const QList<CTouchControl *> &controls, const QList<STouchControlProperties> &records,
                              IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTouchControlCommand(CTouchControl *control, const STouchControlProperties &record,
                              IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void apply(const QList<STouchControlProperties> &records);

    QList<CTouchControl *> m_controls;
    QList<STouchControlProperties> m_old;
    QList<STouchControlProperties> m_new;
};

// Onto another page, or a new one at the end for a null target; with the new
// records the controls take their place there.
class MoveTouchControlCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveTouchControlCommand(const QList<CTouchControl *> &controls, CTouchPage *target,
                            const QList<STouchControlProperties> &records, IUndoCommandView *view = nullptr,
                            QUndoCommand *parent = nullptr);
    MoveTouchControlCommand(CTouchControl *control, CTouchPage *target, const STouchControlProperties &record,
                            IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    // A page it made that is out of the project goes with the command.
    ~MoveTouchControlCommand() override;

    void redo() override;
    void undo() override;

    CTouchPage *target() const { return m_target; }

private:
    struct Source
    {
        CTouchPage *page;
        int position;
        STouchControlProperties record;
    };

    QList<CTouchControl *> m_controls;
    QList<Source> m_sources;
    QList<STouchControlProperties> m_new;
    CTouchPage *m_target = nullptr;
    bool m_createdPage = false;
    bool m_pageInProject = false;
};

// The touch mappings bound to the controls leave the mapping manager with
// them and come back with them.
class RemoveTouchControlCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit RemoveTouchControlCommand(const QList<CTouchControl *> &controls, IUndoCommandView *view = nullptr,
                                       QUndoCommand *parent = nullptr);
    explicit RemoveTouchControlCommand(CTouchControl *control, IUndoCommandView *view = nullptr,
                                       QUndoCommand *parent = nullptr);
    // Removed controls leave the touch clipboard before they are freed, so a
    // later paste never sees them.
    ~RemoveTouchControlCommand() override;

    void redo() override;
    void undo() override;

private:
    QList<CTouchControl *> m_controls;
    QList<CTriggerMapping *> m_mappings;
    bool m_removed = false;
};
