/*
 * Undoable edits of an effect rack: choosing its effect, changing a parameter, and adding,
 * removing or changing the range of features. What undo needs is read when the command is
 * constructed, except that the range command trades values at each step and the add command learns
 * from redo whether anything was added. Redo and undo apply the change under a QTimerLocker, emit
 * updateView, then call QVexUndoCommand. The rack, parameter and preset pointers are not owned, so
 * they must outlive the command's use.
 */
#include "EffectCommands.h"

#include "CEffect.h"
#include "CRackForSceneWithEffect.h"
#include "QTimerLocker.h"

// --- SelectEffectCommand -----------------------------------------------------------

SelectEffectCommand::SelectEffectCommand(CRackForSceneWithEffect *rack, QSharedPointer<CEffect> effect,
                                         IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_old(rack ? rack->effect() : QSharedPointer<CEffect>())
    , m_new(std::move(effect))
{
    setText(tr("Select Effect"));
}

void SelectEffectCommand::redo()
{
    QTimerLocker lock("SelectEffectCommand::redo");
    if (m_rack)
        m_rack->setEffect(m_new);
    emit updateView();
    // The choice is saved with the project, so it must ask to be saved.
    QVexUndoCommand::redo();
}

void SelectEffectCommand::undo()
{
    QTimerLocker lock("SelectEffectCommand::undo");
    if (m_rack)
        m_rack->setEffect(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- ModifyEffectParamCommand ------------------------------------------------------

ModifyEffectParamCommand::ModifyEffectParamCommand(CEffectParameter *parameter, const CEffectParameter &value,
                                                   IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_parameter(parameter)
    , m_new(value)
{
    setText(tr("Modify Effect Param"));
    // The old value is copied here, so the command must be made before the parameter is changed.
    if (parameter)
        m_old.copyFrom(*parameter);
}

void ModifyEffectParamCommand::apply(const CEffectParameter &value)
{
    if (!m_parameter)
        return;
    // The owning effect is waited for first, so the values do not change under a computation that
    // is still running.
    if (CEffect *effect = m_parameter->owner())
        effect->waitForCompute();
    m_parameter->assignValues(value);
}

void ModifyEffectParamCommand::redo()
{
    QTimerLocker lock("ModifyEffectParamCommand::redo");
    apply(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ModifyEffectParamCommand::undo()
{
    QTimerLocker lock("ModifyEffectParamCommand::undo");
    apply(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

bool ModifyEffectParamCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    // Children of group commands all carry id -1: only an edit of the same
    // parameter may fold in.
    auto *next = dynamic_cast<const ModifyEffectParamCommand *>(other);
    if (!next || next->m_parameter != m_parameter)
        return false;
    // Takes only the newer m_new and keeps m_old: edits from 10 to 20 and 20 to 30 become one step
    // from 10 to 30.
    m_new.copyFrom(next->m_new);
    return true;
}

// --- AddFeatureToFxCommand ---------------------------------------------------------

AddFeatureToFxCommand::AddFeatureToFxCommand(CRackForSceneWithEffectAndPreset *rack,
                                             const CFixtureBeamSelections &beams, CFPXPreset *preset,
                                             IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_preset(preset)
    , m_beams(beams)
    , m_index(rack ? rack->presets().size() : 0)
{
    // The index is the feature count from before the add: with 3 features the new one goes to
    // index 3, and redo and undo both use that number.
    setText(tr("Add Feature to effect"));
}

void AddFeatureToFxCommand::redo()
{
    QTimerLocker lock("AddFeatureToFxCommand::redo");
    // A null rack gives false too, which also spares undo the null pointer.
    m_added = m_rack && m_rack->addFeature(m_preset, m_beams.toList(), m_index);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddFeatureToFxCommand::undo()
{
    QTimerLocker lock("AddFeatureToFxCommand::undo");
    if (m_added)
        m_rack->removeFeatureAt(m_index);
    m_added = false;
    emit updateView();
    QVexUndoCommand::undo();
}

// --- RemoveFeatureFromFxCommand ----------------------------------------------------

RemoveFeatureFromFxCommand::RemoveFeatureFromFxCommand(CRackForSceneWithEffectAndPreset *rack, int index,
                                                       IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_index(index)
    , m_valid(rack && index >= 0 && index < rack->presets().size())
    , m_feature(m_valid ? rack->featureAt(index) : EffectFeature())
{
    // The header declares m_valid before m_feature, so the check is done when the feature is read;
    // swapping the two declarations would break that.
    setText(tr("Remove Feature from Effect"));
}

void RemoveFeatureFromFxCommand::redo()
{
    QTimerLocker lock("RemoveFeatureFromFxCommand::redo");
    if (m_valid)
        m_rack->removeFeatureAt(m_index);
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveFeatureFromFxCommand::undo()
{
    QTimerLocker lock("RemoveFeatureFromFxCommand::undo");
    // addFeature is given only the beams themselves, so range and on flags are written afterwards,
    // and only if the feature went in.
    if (m_valid && m_rack->addFeature(m_feature.preset, m_feature.beams.keys(), m_index)) {
        m_rack->setFeatureRange(m_index, m_feature.from, m_feature.to);
        for (auto it = m_feature.beams.cbegin(); it != m_feature.beams.cend(); ++it)
            m_rack->setFeatureBeamOn(m_index, it.key(), it.value());
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- ChangeFeatureFromFxCommand ----------------------------------------------------

ChangeFeatureFromFxCommand::ChangeFeatureFromFxCommand(CRackForSceneWithEffectAndPreset *rack, int index,
                                                       float from, float to, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_index(index)
    , m_from(from)
    , m_to(to)
{
    setText(tr("Change Feature parameter"));
}

void ChangeFeatureFromFxCommand::swap()
{
    if (!m_rack)
        return;
    // The copy must be taken before the new range is written. With 0 to 1 on the feature and 0.2
    // to 0.8 kept, one swap exchanges them and the next restores both.
    const EffectFeature current = m_rack->featureAt(m_index);
    m_rack->setFeatureRange(m_index, m_from, m_to);
    m_from = current.from;
    m_to = current.to;
}

void ChangeFeatureFromFxCommand::redo()
{
    QTimerLocker lock("ChangeFeatureFromFxCommand::redo");
    swap();
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeFeatureFromFxCommand::undo()
{
    QTimerLocker lock("ChangeFeatureFromFxCommand::undo");
    swap();
    emit updateView();
    QVexUndoCommand::undo();
}

bool ChangeFeatureFromFxCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    // The kept range stays the one from before the run: nothing is taken.
    auto *next = dynamic_cast<const ChangeFeatureFromFxCommand *>(other);
    // A QUndoStack runs the newer command's redo before it asks to merge, so the rack already has
    // the latest range. After 0 to 1, 0.2 to 0.8 and 0.3 to 0.7 this command holds 0 to 1; its
    // undo puts that back and keeps 0.3 to 0.7 for redo.
    return next && next->m_rack == m_rack && next->m_index == m_index;
}

#include "moc_EffectCommands.cpp"
