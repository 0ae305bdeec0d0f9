#pragma once

#include "QVexUndoCommand.h"

#include "CEffectParameter.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectAndPreset.h"

#include <QSharedPointer>

class CEffect;
class CFPXPreset;
class CRackForSceneWithEffect;

// Chooses the effect an effect rack plays. Both effects stay alive with the
// command, so undo gives the rack back the very object it played, with its
// parameters.
class SelectEffectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    SelectEffectCommand(CRackForSceneWithEffect *rack, QSharedPointer<CEffect> effect, IUndoCommandView *view = nullptr,
                        QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CRackForSceneWithEffect *m_rack;
    QSharedPointer<CEffect> m_old;
    QSharedPointer<CEffect> m_new;
};

// One parameter's value; the edits of one slider drag fold into one step.
class ModifyEffectParamCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // The value is a detached parameter whose values are taken whole.
    ModifyEffectParamCommand(CEffectParameter *parameter, const CEffectParameter &value, IUndoCommandView *view = nullptr,
                             QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const CEffectParameter &value);

    CEffectParameter *m_parameter;
    CEffectParameter m_old;
    CEffectParameter m_new;
};

class AddFeatureToFxCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    AddFeatureToFxCommand(CRackForSceneWithEffectAndPreset *rack, const CFixtureBeamSelections &beams,
                          CFPXPreset *preset, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CRackForSceneWithEffectAndPreset *m_rack;
    CFPXPreset *m_preset;
    CFixtureBeamSelections m_beams;
    int m_index;
    // An equal feature already there adds nothing, so undo takes nothing.
    bool m_added = false;
};

// Undo brings the feature back as it was: its range and the on flag of
// every beam.
class RemoveFeatureFromFxCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveFeatureFromFxCommand(CRackForSceneWithEffectAndPreset *rack, int index, IUndoCommandView *view = nullptr,
                               QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CRackForSceneWithEffectAndPreset *m_rack;
    int m_index;
    // False when the index named no feature: then nothing goes and nothing
    // comes back.
    bool m_valid;
    EffectFeature m_feature;
};

// The range of one feature (a from below 0 switches it off). Redo and undo
// swap the kept range with the feature's, so the first command of a run of
// merged ones still holds the range from before the run.
class ChangeFeatureFromFxCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFeatureFromFxCommand(CRackForSceneWithEffectAndPreset *rack, int index, float from, float to,
                               IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void swap();

    CRackForSceneWithEffectAndPreset *m_rack;
    int m_index;
    float m_from;
    float m_to;
};
