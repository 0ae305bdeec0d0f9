/*
 * Pushes the effect commands onto the shared undo stack and checks a rack's effect, parameters and
 * features after push, undo and redo. Every case gets a new scene holding one rack, built in
 * init() and dropped in cleanup(). Successive edits of one target merge into a single step, so a
 * case sets the last command's id to -1 where the next edit has to stand alone. State set directly
 * on the rack before the pushes is the baseline that undo has to return to.
 */
#include "PatchedProjectRig.h"

#include "CEffect.h"
#include "CEffectParameter.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "EffectCommands.h"

#include <QWidget>

namespace {

// Returns null when nothing fits. A parameter whose minimum equals its maximum is passed over,
// because the slider case scales its values by that span and would get the same value each time.
CEffectParameter *firstOfType(CEffect *effect, int type)
{
    for (int i = 0; i < effect->parameterCount(); ++i) {
        CEffectParameter *parameter = effect->parameter(quint32(i));
        if (parameter && parameter->type() == type && parameter->floatMax() > parameter->floatMin())
            return parameter;
    }
    return nullptr;
}

// The first effect of the catalogue with a float parameter of some range.
QSharedPointer<CEffect> effectWithFloat()
{
    for (const EffectCatalogueEntry &entry : effectCatalogue().entries()) {
        QSharedPointer<CEffect> effect(effectCatalogue().createEffect(entry.effectId));
        if (effect && firstOfType(effect.data(), CEffectParameter::TypeFloat))
            return effect;
    }
    return {};
}

// The command takes the live parameter and a copy carrying the wanted value, so the parameter
// still holds its old value when the command is built.
CEffectParameter valueOf(const CEffectParameter *parameter, float value)
{
    CEffectParameter copy(*parameter);
    copy.setFloat(value);
    return copy;
}

QString range(const EffectFeature &feature)
{
    // Comparing as text avoids float noise: 0.9f widened to double is 0.89999998, but arg() prints
    // six significant digits and gives "0.9".
    return QStringLiteral("%1..%2").arg(double(feature.from)).arg(double(feature.to));
}

} // namespace

class TestEffectCommands : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;
    std::unique_ptr<CSceneLive> scene;
    CRackForSceneWithEffectChaser *rack = nullptr;
    QWidget window;

private slots:
    void init()
    {
        rig.startCase();
        scene = std::make_unique<CSceneLive>();
        rack = new CRackForSceneWithEffectChaser(scene.get());
        scene->insertRack(rack, -1);
        QVexApplication::instance()->setMainWindow(&window);
        // Starts clean, so that a modified flag seen later was set by the command under test.
        window.setWindowModified(false);
    }
    void cleanup()
    {
        QVexApplication::instance()->setMainWindow(nullptr);
        rig.endCase();
        // The scene goes last, so it still exists while the rig ends the case.
        scene.reset();
    }

    void selectEffectAndUndo();
    void sliderDragIsOneStep();
    void featureToggleAndSliders();
    void removedFeatureComesBackAsItWas();
    void sameFeatureTwiceAddsNothing();
};

void TestEffectCommands::selectEffectAndUndo()
{
    QSharedPointer<CEffect> before(effectCatalogue().createEffect(7));
    QSharedPointer<CEffect> after(effectCatalogue().createEffect(129));
    QVERIFY(before && after);
    rack->setEffect(before);
    // The raw address serves to compare identity after undo, and the weak pointer below shows
    // whether the object lives without keeping it alive itself.
    CEffect *beforeObject = before.data();
    QWeakPointer<CEffect> watch = before;
    CountingView view;
    pushUndoCommand(new SelectEffectCommand(rack, after, &view));
    // The test gives up its own references here. Otherwise the check on the weak pointer would
    // pass even if the command held nothing.
    before.reset();
    after.reset();
    QCOMPARE(rack->effect()->effectId(), 129u);
    // Kept alive by the command while the rack plays the other one.
    QVERIFY(!watch.isNull());
    // The choice is saved, so the project must ask to be saved.
    QVERIFY(window.isWindowModified());

    window.setWindowModified(false);
    undoStack()->undo();
    QCOMPARE(rack->effect().data(), beforeObject);
    QVERIFY(window.isWindowModified());
    // One view update for the push and one for the undo.
    QCOMPARE(view.updates, 2);
}

void TestEffectCommands::sliderDragIsOneStep()
{
    QSharedPointer<CEffect> effect = effectWithFloat();
    QVERIFY(effect);
    rack->setEffect(effect);
    CEffectParameter *speed = firstOfType(effect.data(), CEffectParameter::TypeFloat);
    QVERIFY(speed);
    const float lo = speed->floatMin();
    const float span = speed->floatMax() - lo;
    speed->setFloat(lo + 0.1f * span);
    // Read back from the parameter, so undo is compared with what was really stored.
    const float start = speed->floatValue();

    // Three pushes merge into one step that keeps the oldest start and the newest end. On a range
    // of 0 to 10 the value goes 1, 3, 5, 7, and a single undo goes back to 1, not 5.
    for (float f : {0.3f, 0.5f, 0.7f})
        pushUndoCommand(new ModifyEffectParamCommand(speed, valueOf(speed, lo + f * span)));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(speed->floatValue(), lo + 0.7f * span);
    undoStack()->undo();
    QCOMPARE(speed->floatValue(), start);
    undoStack()->redo();
    QCOMPARE(speed->floatValue(), lo + 0.7f * span);

    // The drag ended: the next edit is a step of its own.
    lastUndoCommand()->setId(-1);
    pushUndoCommand(new ModifyEffectParamCommand(speed, valueOf(speed, lo + 0.2f * span)));
    QCOMPARE(undoStack()->count(), 2);

    // Same class and text, another parameter: no merge.
    QSharedPointer<CEffect> other(effectCatalogue().createEffect(qint32(effect->effectId())));
    CEffectParameter *otherSpeed = firstOfType(other.data(), CEffectParameter::TypeFloat);
    const float otherStart = otherSpeed->floatValue();
    pushUndoCommand(new ModifyEffectParamCommand(otherSpeed, valueOf(otherSpeed, lo + 0.9f * span)));
    QCOMPARE(undoStack()->count(), 3);
    undoStack()->undo();
    QCOMPARE(speed->floatValue(), lo + 0.2f * span);
    QCOMPARE(otherSpeed->floatValue(), otherStart);
}

void TestEffectCommands::featureToggleAndSliders()
{
    rack->addFeature(nullptr, {rig.patch(PatchedProjectRig::Dimmer, 1)->beamAt(0)});
    rack->addFeature(nullptr, {rig.patch(PatchedProjectRig::Dimmer, 2)->beamAt(0)});
    // Set without a command, so it is not on the stack. It is the state the last undo below must
    // reach.
    rack->setFeatureRange(0, 0.4f, 0.9f);

    // The on/off button: each press a step of its own.
    pushUndoCommand(new ChangeFeatureFromFxCommand(rack, 0, -1.0f, 0.9f));
    lastUndoCommand()->setId(-1);
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("-1..0.9"));
    pushUndoCommand(new ChangeFeatureFromFxCommand(rack, 0, 0.0f, 0.9f));
    lastUndoCommand()->setId(-1);
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("0..0.9"));
    QCOMPARE(undoStack()->count(), 2);

    // Two slider moves on feature 0, then one on feature 1: two steps.
    pushUndoCommand(new ChangeFeatureFromFxCommand(rack, 0, 0.1f, 0.8f));
    pushUndoCommand(new ChangeFeatureFromFxCommand(rack, 0, 0.2f, 0.6f));
    // Two presses, one merged slider step and this one make four. The target feature has to match
    // for a merge, not just the command's class.
    pushUndoCommand(new ChangeFeatureFromFxCommand(rack, 1, 0.5f, 0.5f));
    QCOMPARE(undoStack()->count(), 4);
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("0.2..0.6"));
    undoStack()->undo();
    QCOMPARE(range(rack->featureAt(1)), QStringLiteral("0..1"));
    // Goes back to before the first of the merged moves, 0..0.9, not to the 0.1..0.8 in between.
    undoStack()->undo();
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("0..0.9"));
    // Redo applies what was current when it was undone.
    undoStack()->redo();
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("0.2..0.6"));
    // The three undos take back the slider step, the on press and the off press: 0..0.9, then
    // -1..0.9, then 0.4..0.9.
    undoStack()->undo();
    undoStack()->undo();
    undoStack()->undo();
    QCOMPARE(range(rack->featureAt(0)), QStringLiteral("0.4..0.9"));
}

void TestEffectCommands::removedFeatureComesBackAsItWas()
{
    CFixtureBeam *a = rig.patch(PatchedProjectRig::TwoBeam, 1)->beamAt(0);
    CFixtureBeam *b = rig.patch(PatchedProjectRig::TwoBeam, 10)->beamAt(1);
    // Fills index 0, so the removed feature has to return to index 1 and not merely to the front.
    rack->addFeature(nullptr, {rig.patch(PatchedProjectRig::Dimmer, 30)->beamAt(0)});
    rack->addFeature(nullptr, {a, b});
    rack->setFeatureRange(1, 0.2f, 0.8f);
    // One beam is off, so undo must restore each beam's own flag along with the range and the beam
    // list.
    rack->setFeatureBeamOn(1, b, false);

    pushUndoCommand(new RemoveFeatureFromFxCommand(rack, 1));
    QCOMPARE(rack->presets().size(), 1);
    undoStack()->undo();
    QCOMPARE(rack->presets().size(), 2);
    const EffectFeature back = rack->featureAt(1);
    QCOMPARE(range(back), QStringLiteral("0.2..0.8"));
    QCOMPARE(back.beams.size(), 2);
    QCOMPARE(back.beams.value(a), true);
    QCOMPARE(back.beams.value(b), false);

    // An index that names no feature: nothing goes, nothing comes back.
    pushUndoCommand(new RemoveFeatureFromFxCommand(rack, 5));
    undoStack()->undo();
    QCOMPARE(rack->presets().size(), 2);
}

void TestEffectCommands::sameFeatureTwiceAddsNothing()
{
    CFixtureBeam *a = rig.patch(PatchedProjectRig::TwoBeam, 1)->beamAt(0);
    CFixtureBeamSelections beams(QList<CFixtureBeam *>{a});
    pushUndoCommand(new AddFeatureToFxCommand(rack, beams, nullptr));
    lastUndoCommand()->setId(-1);
    // Inserted at the front, which shifts the feature added above from index 0 to 1.
    rack->addFeature(nullptr, {rig.patch(PatchedProjectRig::Dimmer, 30)->beamAt(0)}, 0);
    QCOMPARE(rack->presets().size(), 2);
    pushUndoCommand(new AddFeatureToFxCommand(rack, beams, nullptr));
    QCOMPARE(rack->presets().size(), 2);
    // The second add changed nothing, so its undo must not take away the equal feature that was
    // there before it.
    undoStack()->undo();
    QCOMPARE(rack->presets().size(), 2);
    QCOMPARE(rack->featureAt(1).beams.keys(), QList<CFixtureBeam *>{a});
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
PROGRAM_TEST_MAIN(TestEffectCommands)
#include "tst_EffectCommands.moc"
