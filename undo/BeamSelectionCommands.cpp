/*
 * Makes adding, removing, changing and renaming beam selections undoable. Each constructor records
 * what undo needs, while the actual change waits for redo, which the undo stack calls on push.
 * Adding and removing mirror each other and pass ownership of the selection between show and
 * command through m_ownsSelection. Changing the items also keeps the beams' back-references in
 * step. Every redo and undo ends by emitting updateView and calling the base class.
 */
#include "BeamSelectionCommands.h"

#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CShow.h"
#include "QTimerLocker.h"

// --- adding ------------------------------------------------------------------------

AddBeamSelectionCommand::AddBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, int index,
                                                 QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_selection(selection)
    , m_index(index)
{
    setText(tr("Create beam selection"));
    // The end is turned into a fixed position now, so a redo inserts at the same index: with three
    // selections listed, -1 becomes 3.
    if (m_index < 0)
        m_index = CShow::instance() ? CShow::instance()->beamSelections().size() : 0;
}

AddBeamSelectionCommand::~AddBeamSelectionCommand()
{
    // The command owns the selection only after an undo. Before the first redo the flag is still
    // false, so a command that was never run deletes nothing.
    if (m_ownsSelection)
        delete m_selection;
}

void AddBeamSelectionCommand::redo()
{
    QTimerLocker lock("AddBeamSelectionCommand::redo");
    // From here on the show holds the selection, and destroying the command must leave it alone.
    m_ownsSelection = false;
    if (CShow *show = CShow::instance())
        show->insertBeamSelection(m_selection, m_index);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddBeamSelectionCommand::undo()
{
    QTimerLocker lock("AddBeamSelectionCommand::undo");
    // Once out of the show's list, the selection is kept alive by this command for a later redo.
    m_ownsSelection = true;
    CShow *show = CShow::instance();
    if (show && m_selection)
        show->removeBeamSelection(m_selection);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- removing ----------------------------------------------------------------------

RemoveBeamSelectionCommand::RemoveBeamSelectionCommand(CFixtureBeamSelectionsShow *selection,
                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_selection(selection)
    , m_index(CShow::instance() ? CShow::instance()->beamSelections().indexOf(selection) : -1)
{
    // The index was read in the initializer list because the position is lost once redo has run.
    // It is -1 if the show does not list the selection.
    setText(tr("Delete beam selection"));
}

RemoveBeamSelectionCommand::~RemoveBeamSelectionCommand()
{
    if (m_ownsSelection)
        delete m_selection;
}

void RemoveBeamSelectionCommand::redo()
{
    QTimerLocker lock("RemoveBeamSelectionCommand::redo");
    // The reverse of adding: here it is redo that takes the selection over and undo that gives it
    // back.
    m_ownsSelection = true;
    CShow *show = CShow::instance();
    if (show && m_selection)
        show->removeBeamSelection(m_selection);
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveBeamSelectionCommand::undo()
{
    QTimerLocker lock("RemoveBeamSelectionCommand::undo");
    m_ownsSelection = false;
    if (CShow *show = CShow::instance())
        show->insertBeamSelection(m_selection, m_index);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- changing the items ------------------------------------------------------------

ModifyBeamSelectionCommand::ModifyBeamSelectionCommand(CFixtureBeamSelections *target,
                                                       const CFixtureBeamSelections &content,
                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_target(target)
    , m_newContent(new CFixtureBeamSelections(content))
    , m_oldContent(target ? new CFixtureBeamSelections(*target) : new CFixtureBeamSelections)
{
    // Both contents are copies made at construction, so the caller's content may change
    // afterwards. Undo returns to the items the target had at this moment.
    setText(tr("Modify selection"));
}

ModifyBeamSelectionCommand::~ModifyBeamSelectionCommand()
{
    // Only the two copies belong to the command; the target does not, and must outlive it.
    delete m_newContent;
    delete m_oldContent;
}

void ModifyBeamSelectionCommand::apply(const CFixtureBeamSelections &content)
{
    if (!m_target)
        return;
    // Taken before clear, since the old members are needed below to tell which beams left and
    // which joined.
    const QList<CFixtureBeam *> before = m_target->toList();
    m_target->clear();
    m_target->appendSelections(content);

    // Only a named selection is listed by its beams, so for a plain one the work ends here.
    auto *named = dynamic_cast<CFixtureBeamSelectionsShow *>(m_target);
    if (!named)
        return;
    // A beam lists the selection once per place that holds it (the show's
    // list, a group). The beams it held tell how many; with none to ask, it
    // counts once when the show lists it.
    int places = -1;
    // If the selection stands in the show's list and in one group, each old beam lists it twice;
    // places becomes 2 and a joining beam gets two entries as well.
    for (CFixtureBeam *beam : before) {
        if (beam)
            places = qMax(places, beam->selectionsShow().count(named));
    }
    // Still -1 means that there was no beam to ask, as with a selection that was empty.
    if (places < 0)
        places = CShow::instance() && CShow::instance()->beamSelections().contains(named) ? 1 : 0;

    for (CFixtureBeam *beam : before) {
        if (beam && !named->contains(beam))
            beam->selectionsShow().removeAll(named);
    }
    for (int i = 0; i < named->count(); ++i) {
        CFixtureBeam *beam = named->itemAt(i)->beam;
        // Beams that were members before and still are keep their entries untouched.
        if (!beam || before.contains(beam))
            continue;
        // A beam may occur in several items and is then visited more than once; removing first
        // leaves exactly the wanted number of entries.
        beam->selectionsShow().removeAll(named);
        for (int k = 0; k < places; ++k)
            beam->selectionsShow().append(named);
    }
}

void ModifyBeamSelectionCommand::redo()
{
    QTimerLocker lock("ModifyBeamSelectionCommand::redo");
    apply(*m_newContent);
    emit updateView();
    QVexUndoCommand::redo();
}

void ModifyBeamSelectionCommand::undo()
{
    QTimerLocker lock("ModifyBeamSelectionCommand::undo");
    // Undo takes the same path as redo, so the beams' lists are worked out anew from the items
    // present at that time.
    apply(*m_oldContent);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- renaming ----------------------------------------------------------------------

RenameBeamSelectionCommand::RenameBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, const QString &name,
                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_selection(selection)
    , m_newName(name)
    , m_oldName(selection ? selection->name() : QString())
{
    // The old name was read at construction, so create the command before changing the name.
    setText(tr("Rename selection"));
}

void RenameBeamSelectionCommand::redo()
{
    QTimerLocker lock("RenameBeamSelectionCommand::redo");
    if (m_selection)
        m_selection->setName(m_newName);
    emit updateView();
    QVexUndoCommand::redo();
}

void RenameBeamSelectionCommand::undo()
{
    QTimerLocker lock("RenameBeamSelectionCommand::undo");
    if (m_selection)
        m_selection->setName(m_oldName);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_BeamSelectionCommands.cpp"
