/*
 * Undoable edits of the project's touch pages and of the controls on them. Constructors settle
 * names, indexes, old properties and affected mappings before anything changes; redo and undo then
 * work from those records under the lock, emit updateView and call the base class. Pages, controls
 * and mappings taken out are kept alive by the command, and a flag tells its destructor whether
 * they are still out and must be freed. Removing controls also parks the touch mappings bound to
 * them, so that undo brings back both.
 */
#include "TouchCommands.h"

#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "QTimerLocker.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexMappingManager.h"
#include "UniqueCopyName.h"

#include <QSet>

#include <algorithm>

namespace {

// May be null, so callers check it. The project is asked for again on each use and not stored in a
// command.
CZentrova5Project *project()
{
    return CZentrova5Project::instance();
}

// Every change of the touch pages makes the remote app reload them.
void connectRemote(QVexUndoCommand *command)
{
    // The connection is made once, when the command is built. A remote manager that appears later
    // hears nothing from this command, and Qt drops the connection when the command is destroyed.
    if (QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance())
        QObject::connect(command, &QVexUndoCommand::updateView, remote, &QZentrovaRemoteManager::onReinitRemoteControls);
}

QStringList pageNames(const CZentrova5Project *p)
{
    // Read just before a page is named, so that uniqueCopyName can compare the wanted name with
    // those in use. The cast only gives access to the page list, which is not changed here.
    QStringList names;
    for (const CTouchPage *page : const_cast<CZentrova5Project *>(p)->touchPages())
        names.append(page->name());
    return names;
}

// The touch mappings whose event names one of the controls by UUID.
QList<CTriggerMapping *> touchMappingsOf(const QList<CTouchControl *> &controls)
{
    QList<CTriggerMapping *> bound;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || controls.isEmpty())
        return bound;
    // Collecting the UUIDs in a set first lets one pass over the mappings serve all the controls,
    // and lists a mapping once at most for each time the manager has it.
    QSet<QString> uuids;
    for (const CTouchControl *control : controls)
        uuids.insert(control->uuid());
    for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventTouch)) {
        // A mapping may be null or have no event. The event's own kind is tested before the
        // static_cast, since that test is what makes reading key() from it valid.
        const CTriggerEvent *event = mapping ? mapping->getEvent() : nullptr;
        if (event && event->kind() == TriggerEventTouch
            && uuids.contains(static_cast<const CTriggerEventTouch *>(event)->key()))
            bound.append(mapping);
    }
    return bound;
}

// Takes the mappings out of the manager without freeing them. Until restoreMappings hands the same
// pointers back they are the command's, and its destructor frees them if that never happens.
void parkMappings(const QList<CTriggerMapping *> &mappings)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        for (CTriggerMapping *mapping : mappings)
            manager->removeMapping(TriggerEventTouch, mapping);
    }
}

void restoreMappings(const QList<CTriggerMapping *> &mappings)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        for (CTriggerMapping *mapping : mappings)
            manager->addMapping(TriggerEventTouch, mapping);
    }
}

void refreshMappingEditor()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshEditor();
}

// A control about to be freed leaves the touch clipboard first, so that a
// later paste does not copy a freed object.
void deleteControl(CTouchControl *control)
{
    // The clipboard is searched for CZentrovaTouchControl pointers, so a control of another class
    // skips this step and is just deleted. Null passes through both steps without effect.
    if (CZentrova5Project *p = project()) {
        if (auto *zentrova = dynamic_cast<CZentrovaTouchControl *>(control))
            p->touchClipboard().removeAll(zentrova);
    }
    delete control;
}

// The page's controls leave the clipboard before the page goes, for the same reason as in
// deleteControl. Null is accepted because a command that found no project or no page has nothing
// to free.
void deletePage(CTouchPage *page)
{
    if (!page)
        return;
    if (CZentrova5Project *p = project()) {
        for (CTouchControl *control : page->controls()) {
            if (auto *zentrova = dynamic_cast<CZentrovaTouchControl *>(control))
                p->touchClipboard().removeAll(zentrova);
        }
    }
    delete page;
}

// By its own place rather than "the last page": the page may not be last
// when commands were not undone in stack order.
void takePageOut(CTouchPage *page)
{
    CZentrova5Project *p = project();
    // Stays at -1 without a project or a page. That value must not reach removeTouchPageAt, which
    // would take out the last page for it.
    const int index = p && page ? p->touchPageIndex(page) : -1;
    if (index >= 0)
        p->removeTouchPageAt(index);
}

} // namespace

// --- pages ---------------------------------------------------------------------------

AddTouchPageCommand::AddTouchPageCommand(const QString &name, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Add New Touch Page"));
    connectRemote(this);
    CZentrova5Project *p = project();
    if (!p)
        return;
    QString pageName = name;
    // With three pages an empty name becomes "Page 4". That may be taken already, for instance
    // after an earlier page was deleted, so it goes through uniqueCopyName like a given name.
    if (pageName.isEmpty())
        pageName = tr("Page") + QLatin1Char(' ') + QString::number(p->touchPageCount() + 1);
    // The page is only created here and is not yet in the project's list. Redo appends this same
    // object each time, so later commands that hold a pointer to the page or its controls stay
    // valid across undo and redo.
    m_page = p->createTouchPage(uniqueCopyName(pageName, pageNames(p)));
}

AddTouchPageCommand::~AddTouchPageCommand()
{
    // A page in the project's list is the project's to free. This covers a command that was never
    // run as well as an undone one.
    if (!m_inProject)
        deletePage(m_page);
}

void AddTouchPageCommand::redo()
{
    QTimerLocker lock("AddTouchPageCommand::redo");
    if (CZentrova5Project *p = project(); p && m_page) {
        p->appendTouchPage(m_page);
        // Set only when the page was really appended. If there was no project, the page remains
        // the command's.
        m_inProject = true;
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void AddTouchPageCommand::undo()
{
    QTimerLocker lock("AddTouchPageCommand::undo");
    takePageOut(m_page);
    m_inProject = false;
    emit updateView();
    QVexUndoCommand::undo();
}

DuplicateTouchPageCommand::DuplicateTouchPageCommand(int source, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Duplicate Touch page"));
    connectRemote(this);
    CZentrova5Project *p = project();
    // The page the project answers for the index, with its real place, so
    // that an index outside the list copies the first page beside it.
    auto *page = p ? dynamic_cast<CZentrovaTouchPage *>(p->touchPageAt(source)) : nullptr;
    if (!page)
        return;
    // The real place is kept and not the index asked for. If 9 is given for a list of three, the
    // first page is copied, m_source becomes 0 and the copy goes in at 1.
    m_source = p->touchPageIndex(page);
    m_copy = new CZentrovaTouchPage(*page);
    // The copy starts with the name of its source, which is by then among the names in use, so it
    // has to be made unique.
    m_copy->setName(uniqueCopyName(page->name(), pageNames(p)));
}

DuplicateTouchPageCommand::~DuplicateTouchPageCommand()
{
    if (!m_inProject)
        deletePage(m_copy);
}

void DuplicateTouchPageCommand::redo()
{
    QTimerLocker lock("DuplicateTouchPageCommand::redo");
    if (CZentrova5Project *p = project(); p && m_copy) {
        p->insertTouchPage(m_copy, m_source + 1);
        m_inProject = true;
    }
    emit updateView();
    // The selection follows updateView, when the view has been told of the new page. It goes to
    // the copy, directly behind its source; undo selects the source again.
    emit selectIndex(m_source + 1);
    QVexUndoCommand::redo();
}

void DuplicateTouchPageCommand::undo()
{
    QTimerLocker lock("DuplicateTouchPageCommand::undo");
    takePageOut(m_copy);
    m_inProject = false;
    emit updateView();
    emit selectIndex(m_source);
    QVexUndoCommand::undo();
}

MoveTouchPageCommand::MoveTouchPageCommand(int source, int target, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_source(source)
    , m_target(target)
{
    setText(tr("Move Touch page"));
    connectRemote(this);
}

// Redo and undo are the same call with the two indexes exchanged: a page moved from 1 to 3 goes
// back from 3 to 1. This holds only if the page order is the same as right after the move, which
// undoing in stack order ensures.
void MoveTouchPageCommand::redo()
{
    QTimerLocker lock("MoveTouchPageCommand::redo");
    if (CZentrova5Project *p = project())
        p->moveTouchPage(m_source, m_target);
    emit setCurrentIndex(m_target);
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveTouchPageCommand::undo()
{
    QTimerLocker lock("MoveTouchPageCommand::undo");
    if (CZentrova5Project *p = project())
        p->moveTouchPage(m_target, m_source);
    emit setCurrentIndex(m_source);
    emit updateView();
    QVexUndoCommand::undo();
}

RemoveTouchPageCommand::RemoveTouchPageCommand(int index, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Delete Touch Page"));
    connectRemote(this);
    CZentrova5Project *p = project();
    if (!p)
        return;
    // The page and the index are settled once, here: the project's lookup
    // answers the first page for -1 while its removal takes the last, and
    // the command would then free a page the project still holds.
    const int count = p->touchPageCount();
    // An index of -1 stands for the last page, so 3 in a list of four. Other values outside the
    // list, and -1 with no pages at all, leave the command without a page; redo and undo then only
    // signal the view.
    const int resolved = index == -1 ? count - 1 : index;
    if (resolved < 0 || resolved >= count)
        return;
    m_index = resolved;
    m_page = p->touchPageAt(resolved);
    // Looked up while the controls are still on the page and their mappings still in the manager.
    // Redo and undo both use this list, so the mappings that come back are exactly the ones that
    // left.
    m_mappings = touchMappingsOf(m_page->controls());
}

// Only between a redo and its undo are page and mappings out of the project. At other times the
// project and the mapping manager hold them and nothing may be freed here.
RemoveTouchPageCommand::~RemoveTouchPageCommand()
{
    if (!m_removed)
        return;
    deletePage(m_page);
    qDeleteAll(m_mappings);
}

void RemoveTouchPageCommand::redo()
{
    QTimerLocker lock("RemoveTouchPageCommand::redo");
    if (m_page) {
        m_removed = true;
        takePageOut(m_page);
        // The mappings go with the page, so that none is left bound to a control that is no longer
        // in the project.
        parkMappings(m_mappings);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveTouchPageCommand::undo()
{
    QTimerLocker lock("RemoveTouchPageCommand::undo");
    if (m_page) {
        m_removed = false;
        // The page goes back to the index settled in the constructor, which is the real one even
        // when the command was asked for -1.
        if (CZentrova5Project *p = project())
            p->insertTouchPage(m_page, m_index);
        restoreMappings(m_mappings);
    }
    emit updateView();
    if (m_page)
        emit selectIndex(m_index);
    QVexUndoCommand::undo();
}

RenameTouchPageCommand::RenameTouchPageCommand(int index, const QString &name, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_index(index)
    , m_new(name)
{
    setText(tr("Rename Touch page"));
    connectRemote(this);
    CZentrova5Project *p = project();
    // The range is checked first because the project's lookup answers the first page for an index
    // outside the list, and undo would then carry that page's name. The page is remembered by
    // index and not by pointer, so the page order must be the same again when redo or undo runs.
    if (p && index >= 0 && index < p->touchPageCount())
        m_old = p->touchPageAt(index)->name();
}

void RenameTouchPageCommand::redo()
{
    QTimerLocker lock("RenameTouchPageCommand::redo");
    if (CZentrova5Project *p = project())
        p->renameTouchPage(m_index, m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void RenameTouchPageCommand::undo()
{
    QTimerLocker lock("RenameTouchPageCommand::undo");
    if (CZentrova5Project *p = project())
        p->renameTouchPage(m_index, m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- controls ------------------------------------------------------------------------

AddTouchControlCommand::AddTouchControlCommand(const QList<CTouchControl *> &controls, bool duplicate,
                                               IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_controls(controls)
{
    // Null entries are dropped once here, since redo, undo and the destructor use the controls
    // without a check.
    m_controls.removeAll(nullptr);
    setText(duplicate ? tr("Duplicate Touch Control(s)") : tr("Add New Touch Control(s)"));
    connectRemote(this);
}

AddTouchControlCommand::AddTouchControlCommand(CTouchControl *control, bool duplicate, IUndoCommandView *view,
                                               QUndoCommand *parent)
    : AddTouchControlCommand(QList<CTouchControl *>{control}, duplicate, view, parent)
{
}

AddTouchControlCommand::~AddTouchControlCommand()
{
    // While m_undone is set the controls are on no page, so nobody else frees them.
    if (!m_undone)
        return;
    for (CTouchControl *control : qAsConst(m_controls))
        deleteControl(control);
}

void AddTouchControlCommand::redo()
{
    QTimerLocker lock("AddTouchControlCommand::redo");
    m_undone = false;
    for (CTouchControl *control : qAsConst(m_controls)) {
        // The control itself says where it belongs: its page has to be set before the command is
        // built and must stay set while the control is off the page, or the next redo could not
        // find it. A control without a page is skipped.
        if (CTouchPage *page = control->page())
            page->addControl(control);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void AddTouchControlCommand::undo()
{
    QTimerLocker lock("AddTouchControlCommand::undo");
    m_undone = true;
    for (CTouchControl *control : qAsConst(m_controls)) {
        if (CTouchPage *page = control->page())
            page->removeControl(control);
    }
    emit updateView();
    QVexUndoCommand::undo();
}

ModifyTouchControlCommand::ModifyTouchControlCommand(const QList<CTouchControl *> &controls,
                                                     const QList<STouchControlProperties> &records, IUndoCommandView *view,
                                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_controls(controls)
    , m_new(records)
{
    setText(tr("Modify Touch Control(s)"));
    connectRemote(this);
    m_controls.removeAll(nullptr);
    // Undo writes back the properties of this moment, so the new records must not have been
    // applied to the controls yet.
    for (const CTouchControl *control : qAsConst(m_controls))
        m_old.append(control->properties());
}

ModifyTouchControlCommand::ModifyTouchControlCommand(CTouchControl *control, const STouchControlProperties &record,
                                                     IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTouchControlCommand(QList<CTouchControl *>{control}, QList<STouchControlProperties>{record}, view,
                                parent)
{
}

void ModifyTouchControlCommand::apply(const QList<STouchControlProperties> &records)
{
    // Control and record are paired by position, and the shorter list ends the loop. With three
    // controls and two new records the third control is left alone by redo, while undo writes all
    // three, the third with the values it had at the start.
    const int n = qMin(m_controls.size(), records.size());
    for (int i = 0; i < n; ++i)
        m_controls.at(i)->setProperties(records.at(i));
}

void ModifyTouchControlCommand::redo()
{
    QTimerLocker lock("ModifyTouchControlCommand::redo");
    apply(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ModifyTouchControlCommand::undo()
{
    QTimerLocker lock("ModifyTouchControlCommand::undo");
    apply(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

MoveTouchControlCommand::MoveTouchControlCommand(const QList<CTouchControl *> &controls, CTouchPage *target,
                                                 const QList<STouchControlProperties> &records, IUndoCommandView *view,
                                                 QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_controls(controls)
    , m_new(records)
    , m_target(target)
{
    setText(tr("Move Touch Control(s)"));
    connectRemote(this);
    m_controls.removeAll(nullptr);
    // Without a target the controls move to a new page. It is created here but enters the project
    // only on redo, so until then it is the command's to free.
    if (!m_target) {
        if (CZentrova5Project *p = project()) {
            m_target = p->createTouchPage(QString());
            m_createdPage = true;
        }
    }
    // Page, position and properties are noted together before the first move. A control without a
    // page gets position -1, and undo then only takes it off the target.
    for (CTouchControl *control : qAsConst(m_controls)) {
        CTouchPage *source = control->page();
        m_sources.append(Source{source, source ? source->indexOfControl(control) : -1, control->properties()});
    }
}

MoveTouchControlCommand::MoveTouchControlCommand(CTouchControl *control, CTouchPage *target,
                                                 const STouchControlProperties &record, IUndoCommandView *view,
                                                 QUndoCommand *parent)
    : MoveTouchControlCommand(QList<CTouchControl *>{control}, target, QList<STouchControlProperties>{record},
                              view, parent)
{
}

MoveTouchControlCommand::~MoveTouchControlCommand()
{
    // Undone, the controls are back on their own pages: the page is empty.
    if (m_createdPage && !m_pageInProject)
        deletePage(m_target);
}

void MoveTouchControlCommand::redo()
{
    QTimerLocker lock("MovePageTouchControlCommand::redo");
    if (m_createdPage) {
        // The new page joins the project before the controls arrive, and the flag changes only if
        // the project took it, so the destructor knows whose page it is.
        if (CZentrova5Project *p = project()) {
            p->appendTouchPage(m_target);
            m_pageInProject = true;
        }
    }
    for (int i = 0; i < m_controls.size(); ++i) {
        CTouchControl *control = m_controls.at(i);
        // A control without a record of its own still moves, with its properties unchanged.
        if (i < m_new.size())
            control->setProperties(m_new.at(i));
        // Taken from the constructor's notes and not from control->page(), which setPage changes
        // below. For a control already on the target only the properties are written, and it keeps
        // its place on the page.
        CTouchPage *source = m_sources.at(i).page;
        if (m_target && m_target != source) {
            control->setPage(m_target);
            if (source)
                source->removeControl(control);
            m_target->addControl(control);
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveTouchControlCommand::undo()
{
    QTimerLocker lock("MovePageTouchControlCommand::undo");
    // Back in increasing order of their old positions, so that each control
    // lands where it was whatever order the list named them in.
    QList<int> order;
    for (int i = 0; i < m_controls.size(); ++i)
        order.append(i);
    // Controls listed with old positions 4, 1, 2 go back as 1, 2, 4, so that at each insert the
    // ones below are already there. Controls of several pages are sorted together, which does no
    // harm, as only the order within a page matters.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_sources.at(a).position < m_sources.at(b).position; });
    for (int i : qAsConst(order)) {
        CTouchControl *control = m_controls.at(i);
        const Source &source = m_sources.at(i);
        control->setProperties(source.record);
        if (m_target && m_target != source.page) {
            control->setPage(source.page);
            if (source.page)
                source.page->insertControl(source.position, control);
            // Uses the same page test as redo, so exactly the controls that were moved are moved
            // back. The others get only their old properties.
            m_target->removeControl(control);
        }
    }
    if (m_createdPage) {
        // The created page leaves the project after the loop, when the moved controls are off it,
        // and is then kept for the next redo or freed by the destructor.
        takePageOut(m_target);
        m_pageInProject = false;
    }
    emit updateView();
    QVexUndoCommand::undo();
}

RemoveTouchControlCommand::RemoveTouchControlCommand(const QList<CTouchControl *> &controls, IUndoCommandView *view,
                                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_controls(controls)
{
    setText(tr("Remove Touch Control(s)"));
    connectRemote(this);
    m_controls.removeAll(nullptr);
    // This has to follow the removal of null entries, because touchMappingsOf reads the UUID of
    // each control without a check.
    m_mappings = touchMappingsOf(m_controls);
}

RemoveTouchControlCommand::RemoveTouchControlCommand(CTouchControl *control, IUndoCommandView *view, QUndoCommand *parent)
    : RemoveTouchControlCommand(QList<CTouchControl *>{control}, view, parent)
{
}

// Controls and parked mappings are freed only while the removal is in effect. After an undo they
// are in use again and stay untouched.
RemoveTouchControlCommand::~RemoveTouchControlCommand()
{
    if (!m_removed)
        return;
    for (CTouchControl *control : qAsConst(m_controls))
        deleteControl(control);
    qDeleteAll(m_mappings);
}

void RemoveTouchControlCommand::redo()
{
    QTimerLocker lock("RemoveTouchControlCommand::redo");
    m_removed = true;
    for (CTouchControl *control : qAsConst(m_controls)) {
        // The page is asked of the control, here and again in undo, so the control must still name
        // its page while it is off it.
        if (CTouchPage *page = control->page())
            page->removeControl(control);
    }
    parkMappings(m_mappings);
    emit updateView();
    // The mapping editor is refreshed after the mappings have been parked, so it works from the
    // shortened list. Undo does the same once they are back.
    refreshMappingEditor();
    QVexUndoCommand::redo();
}

void RemoveTouchControlCommand::undo()
{
    QTimerLocker lock("RemoveTouchControlCommand::undo");
    m_removed = false;
    for (CTouchControl *control : qAsConst(m_controls)) {
        if (CTouchPage *page = control->page())
            page->addControl(control);
    }
    restoreMappings(m_mappings);
    emit updateView();
    refreshMappingEditor();
    QVexUndoCommand::undo();
}

#include "moc_TouchCommands.cpp"
