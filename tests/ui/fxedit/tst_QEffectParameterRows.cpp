/*
 * Edits effect parameters through the editors in an element's rows and compares the effect's
 * stored values, the widgets and the undo stack. The usual path is to build a rack with a named
 * effect, find a parameter's index by its name, fetch the editor for that index, and play a
 * gesture on it by setting values and emitting its signals. Where a test counts commands, it
 * clears the stack after the setup, since adding a rack or choosing an effect can push its own.
 * Values set directly on a parameter reach the widgets only through a refresh or a rebuild of the
 * rows.
 */
#include "FxEditRig.h"

#include "CEffectParameter.h"
#include "CTriggerMappingControl.h"
#include "EffectCatalogue.h"
#include "QCustomComboBox.h"
#include "QTMCEffectControls.h"
#include "QVexSlider.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The rows of an effect's parameters: one undo entry per gesture, the
// refresh that writes back quietly, the phasing menu, the seek to a point and
// the trigger targets of the mappable editors.
class tst_QEffectParameterRows : public FxEditTestCase
{
    Q_OBJECT

    QEffectElement *element(int i = 0) const { return m_panel->elements().at(i); }

    // Tests find parameters by name because the index is what the element's editors and rows are
    // keyed on. The first match wins, and -1 means that there is none.
    static int indexOf(const CEffect *effect, const QString &name)
    {
        for (int i = 0; i < effect->parameterCount(); ++i) {
            if (effect->parameter(quint32(i))->name() == name)
                return i;
        }
        return -1;
    }

    // A rack of the add row showing the named effect, with an empty stack.
    CRackForSceneWithEffect *rackWith(int addRow, const QString &effectName)
    {
        // Goes through the add row and then the effect chooser, as a user would. A null result
        // means that the rack was not added, the chooser lacks the name or the choice did not
        // take; callers check for it.
        show(addScene());
        CRackForSceneWithEffect *rack = add(addRow);
        if (!rack)
            return nullptr;
        QCustomComboBox *chooser = element()->effectChooser();
        const int entry = chooser->findText(effectName);
        if (entry < 0)
            return nullptr;
        if (chooser->currentIndex() != entry)
            chooser->setCurrentIndex(entry);
        // Adding the rack and switching the effect leave commands and a modified window behind, so
        // both are reset and the caller counts from zero.
        undoStackClear();
        window()->setWindowModified(false);
        // The effect is read from the rack again, because the choice above may have replaced it.
        return rack->effect() && rack->effect()->name() == effectName ? rack : nullptr;
    }

    QVexSliderWithText *sliderOf(int paramIndex) const
    {
        // Null when the parameter's editor is not a slider. The lookup is done on each call, so it
        // also finds the present editor after an undo has refreshed or rebuilt the rows.
        return qobject_cast<QVexSliderWithText *>(element()->parameterEditor(paramIndex));
    }

    void addBeams(CRackForSceneWithEffect *rack, int count)
    {
        // Takes the first beam of the fixtures 1, 11, 21 and so on: 4 beams come from 1, 11, 21
        // and 31. A missing fixture ends the helper early, with fewer beams in the rack than asked
        // for.
        for (int i = 0; i < count; ++i) {
            CDmxFixture *fixture = par(1 + 10 * i);
            QVERIFY(fixture && fixture->beamAt(0));
            rack->addBeam(fixture->beamAt(0));
        }
    }

    static void drag(QVexSliderWithText *slider, const QList<int> &steps, bool finish = true)
    {
        // As a drag: the value moves quietly, then the slider tells.
        for (int v : steps) {
            // With signals blocked, setValue() can't announce the change itself, so each step
            // reaches the element exactly once, through the valueChanging emitted below.
            slider->blockSignals(true);
            slider->setValue(v);
            slider->blockSignals(false);
            emit slider->valueChanging(v);
        }
        // valueHasChanged ends the gesture. Leaving it out keeps the chain of edits open, which
        // openChainKeepsToItsParameter() relies on.
        if (finish)
            emit slider->valueHasChanged();
    }

    // The texts of the next popup menu, closed without a choice; or the
    // entry of `pick` chosen.
    QStringList menuTexts(QWidget *source, const QString &pick = QString())
    {
        QStringList texts;
        bool seen = false;
        // Armed before the signal below opens the menu. The texts are collected by reference,
        // while `pick` is copied into the lambda.
        fxedit::answerWindow<QMenu>(
            [&texts, pick](QMenu *menu) {
                QAction *chosen = nullptr;
                for (QAction *action : menu->actions()) {
                    texts.append(action->text());
                    if (action->text() == pick)
                        chosen = action;
                }
                // A menu without the wanted entry is closed by hand, so that it doesn't stay open
                // and hold up the test.
                if (!chosen) {
                    menu->close();
                    return;
                }
                // The entry is chosen by keyboard, as Return triggers the active action and closes
                // the menu.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            &seen);
        // Emits the signal directly instead of sending a right click, so the widget's context menu
        // policy plays no part here; phasingMenu() checks that separately.
        emit source->customContextMenuRequested(QPoint(4, 4));
        // Allows a late menu 50 ms to appear. If none does, the list comes back empty, which is
        // what a rack with one beam is expected to give.
        if (!seen)
            QTest::qWait(50);
        return texts;
    }

private slots:
    void init() { start(); }

    // The four steps of one drag merge into a single command whose undo goes back to the value
    // before the drag: from 7 straight to 3, not to 6.
    void integerDragIsOneEntry()
    {
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        const int speed = indexOf(rack->effect().data(), QStringLiteral("Speed"));
        CEffectParameter *parameter = rack->effect()->parameter(quint32(speed));
        // Set on the model and not through the slider, so it costs no command; the refresh then
        // carries the 3 to the slider.
        parameter->setInt(3);
        element()->updateView();
        QVexSliderWithText *slider = sliderOf(speed);
        QVERIFY(slider);
        QCOMPARE(slider->value(), 3);
        QCOMPARE(undoStack()->count(), 0);

        drag(slider, {4, 5, 6, 7});
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(parameter->intValue(), 7);
        QVERIFY(window()->isWindowModified());

        undoStack()->undo();
        QCOMPARE(parameter->intValue(), 3);
        QCOMPARE(sliderOf(speed)->value(), 3);
    }

    // A chain left open on one parameter (no end of gesture yet) never
    // takes in the edit of another.
    void openChainKeepsToItsParameter()
    {
        // The speed drag stops at 5 without an end of gesture, then the size is dragged. Two
        // commands must result, and the first undo restores the size alone while the speed stays
        // at 5.
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        const int speed = indexOf(rack->effect().data(), QStringLiteral("Speed"));
        const int size = indexOf(rack->effect().data(), QStringLiteral("Item size"));
        const int sizeBefore = rack->effect()->parameter(quint32(size))->intValue();
        drag(sliderOf(speed), {4, 5}, false);
        drag(sliderOf(size), {50, 60});
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(rack->effect()->parameter(quint32(speed))->intValue(), 5);
        undoStack()->undo();
        QCOMPARE(rack->effect()->parameter(quint32(size))->intValue(), sizeBefore);
        QCOMPARE(rack->effect()->parameter(quint32(speed))->intValue(), 5);
    }

    void phasingMenu_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<QList<int>>("divisors");
        // In these rows 2 to 10 are offered whether or not they divide the beam count, as with 7
        // beams. Above 10 come the true divisors, 12 and 24 for 24 beams. A single beam has
        // nothing to spread over, so its list is empty.
        QTest::newRow("24") << 24 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 24};
        QTest::newRow("7") << 7 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("one") << 1 << QList<int>{};
    }

    void phasingMenu()
    {
        QFETCH(int, beams);
        QFETCH(QList<int>, divisors);
        // The list is checked on its own first, so a failure further down points to the menu and
        // not to the calculation.
        QCOMPARE(QEffectElement::phasingDivisors(beams), divisors);

        // The inner parentheses make this one argument with a comma operator: the scene is shown
        // first, then MoveFx is passed to add().
        CRackForSceneWithEffect *rack = add((show(addScene()), MoveFx));
        QVERIFY(rack);
        addBeams(rack, beams);
        QCOMPARE(rack->beamSelection().count(), beams);
        undoStackClear();
        const int phasing = indexOf(rack->effect().data(), QStringLiteral("Phasing"));
        QVexSliderWithText *slider = sliderOf(phasing);
        QVERIFY(slider);
        // The menu helper emits the request signal itself and would work under any policy, whereas
        // a real right click needs this one.
        QCOMPARE(slider->contextMenuPolicy(), Qt::CustomContextMenu);

        QStringList expected;
        for (int d : divisors)
            expected.append(QStringLiteral("1/%1").arg(d));
        QCOMPARE(menuTexts(slider), expected);
        // Opening the menu and closing it without a choice is not an edit.
        QCOMPARE(undoStack()->count(), 0);
    }

    // The divisor, then a drag of another parameter: two entries, each
    // undone on its own.
    void phasingThenDragAreTwoEntries()
    {
        CRackForSceneWithEffect *rack = add((show(addScene()), CurveFx));
        QVERIFY(rack);
        addBeams(rack, 4);
        // A curve with a slider besides its phasing.
        CEffect *effect = nullptr;
        int phasing = -1;
        int other = -1;
        QCustomComboBox *chooser = element()->effectChooser();
        // Tries the curve effects in turn until one has a second visible parameter that a slider
        // can edit. Each choice can replace the effect, so the pointer and the phasing index are
        // fetched again for every entry.
        for (int entry = 0; entry < chooser->count() && other < 0; ++entry) {
            chooser->setCurrentIndex(entry);
            effect = rack->effect().data();
            phasing = indexOf(effect, QStringLiteral("Phasing"));
            for (int i = 0; i < effect->parameterCount() && other < 0; ++i) {
                // The test relies on the order of the type values: whatever passes here is treated
                // below as either an integer or a float.
                if (i != phasing && effect->parameter(quint32(i))->type() <= CEffectParameter::TypeFloat
                    && effect->parameter(quint32(i))->isVisible())
                    other = i;
            }
        }
        QVERIFY(other >= 0 && phasing >= 0);
        // Drops the commands left by trying out the effects.
        undoStackClear();
        const float phasingBefore = effect->parameter(quint32(phasing))->floatValue();
        // With 4 beams the menu offers 1/4, and choosing it stores 0.25 as one complete command.
        // The drag that follows must not merge into it.
        menuTexts(sliderOf(phasing), QStringLiteral("1/4"));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(effect->parameter(quint32(phasing))->floatValue(), 0.25f);

        QVexSliderWithText *slider = sliderOf(other);
        // Integers are converted to float, so one variable serves both kinds of parameter.
        const float otherBefore = effect->parameter(quint32(other))->type() == CEffectParameter::TypeInt
                                      ? float(effect->parameter(quint32(other))->intValue())
                                      : effect->parameter(quint32(other))->floatValue();
        if (effect->parameter(quint32(other))->type() == CEffectParameter::TypeInt) {
            drag(slider, {effect->parameter(quint32(other))->intMax()});
        } else {
            // drag() takes integers, so a float parameter gets the same sequence by hand: a quiet
            // change, the report, then the end of the gesture.
            slider->blockSignals(true);
            slider->setFloatValue(0.4f);
            slider->blockSignals(false);
            emit slider->valueChanging(0.4f);
            emit slider->valueHasChanged();
        }
        QCOMPARE(undoStack()->count(), 2);
        // The last edit goes first: this undo restores the other parameter and leaves the phasing
        // at 0.25, and the next one restores the phasing.
        undoStack()->undo();
        const CEffectParameter *changed = effect->parameter(quint32(other));
        QCOMPARE(changed->type() == CEffectParameter::TypeInt ? float(changed->intValue()) : changed->floatValue(),
                 otherBefore);
        QCOMPARE(effect->parameter(quint32(phasing))->floatValue(), 0.25f);
        undoStack()->undo();
        QCOMPARE(effect->parameter(quint32(phasing))->floatValue(), phasingBefore);
    }

    void floatDisplay_data()
    {
        QTest::addColumn<int>("addRow");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("shown");
        QTest::newRow("0..1 reads 0..100") << int(MoveFx) << QStringLiteral("Phasing") << 0.25f << 25.0;
        QTest::newRow("0..2 reads as stored") << int(CurveFx) << QStringLiteral("Size") << 1.5f << 1.5;
    }

    // The slider holds the stored value and only its text is scaled. A parameter from 0 to 1 is
    // shown times 100, so 0.25 reads 25, while one from 0 to 2 is shown as it is, so 1.5 reads
    // 1.5.
    void floatDisplay()
    {
        QFETCH(int, addRow);
        QFETCH(QString, name);
        QFETCH(float, value);
        QFETCH(double, shown);
        CRackForSceneWithEffect *rack = add((show(addScene()), addRow));
        QVERIFY(rack);
        const int index = indexOf(rack->effect().data(), name);
        QVERIFY(index >= 0);
        rack->effect()->parameter(quint32(index))->setFloat(value);
        element()->updateView();
        QVexSliderWithText *slider = sliderOf(index);
        QVERIFY(slider);
        QCOMPARE(slider->floatValue(), value);
        // The text is parsed with the default locale, because its decimal sign may be a comma.
        QCOMPARE(QLocale().toDouble(slider->textField()->text()), shown);
    }

    // The reset value is the one of the build, not the parameter's default.
    void doubleClickRestoresBuildValue()
    {
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        const int speed = indexOf(rack->effect().data(), QStringLiteral("Speed"));
        CEffectParameter *parameter = rack->effect()->parameter(quint32(speed));
        // If 4 were also the default, the test could not tell which of the two the double click
        // restores.
        QVERIFY(parameter->intDefault() != 4);
        parameter->setInt(4);
        // The rows are built after the value was set, so 4 is the value they keep for the reset.
        // The drag to 9 then moves away from it.
        element()->buildRows();
        drag(sliderOf(speed), {9});
        QCOMPARE(parameter->intValue(), 9);
        // The double click must go to the slider inside the combined widget, which also holds a
        // text field.
        QVexSlider *inner = sliderOf(speed)->slider();
        QTest::mouseDClick(inner, Qt::LeftButton, Qt::NoModifier, inner->rect().center());
        QCOMPARE(sliderOf(speed)->value(), 4);
        QCOMPARE(parameter->intValue(), 4);
    }

    // A point of a position effect moves the scene to the first tick at
    // which the movement passes nearest.
    void pointSeeksFirstNearestTick()
    {
        CRackForSceneWithEffect *rack = add((show(addScene()), MoveFx));
        QVERIFY(rack);
        undoStackClear();
        CEffect *effect = rack->effect().data();
        int points = -1;
        // Finds the parameter by type and not by name; with several point lists the last one would
        // be taken.
        for (int i = 0; i < effect->parameterCount(); ++i) {
            if (effect->parameter(quint32(i))->type() == CEffectParameter::TypePointList)
                points = i;
        }
        QVERIFY(points >= 0);
        QWidget *editor = element()->parameterEditor(points);
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("FxPointList"));
        const QList<QPointF> list = effect->parameter(quint32(points))->points();
        QVERIFY(list.size() >= 2);
        const int chosen = 1;
        quint32 expected = 0;
        qreal best = -1;
        // Works out the expected tick by trying every one. Squared distances give the same order
        // as real ones, and the strict comparison keeps the earliest of equal ticks: distances 4,
        // 1, 1 give tick 1. A `best` of -1 means that nothing has been measured yet.
        for (qint32 t = 0; t < effect->durationTicks(); ++t) {
            const QPointF d = effect->valueAtTick(quint32(t)).position - list.at(chosen);
            const qreal distance = d.x() * d.x() + d.y() * d.y();
            if (best < 0 || distance < best) {
                best = distance;
                expected = quint32(t);
            }
        }
        // An expected tick of 0 would not show that the scene had moved at all.
        QVERIFY(expected > 0);
        // Calls the editor's signal by name, so its class need not be known here. The result is
        // false if no such member exists.
        QVERIFY(QMetaObject::invokeMethod(editor, "currentPointChanged", Q_ARG(int, chosen)));
        QCOMPARE(rack->scene()->currentTime().ticks(), int(expected));
        QCOMPARE(undoStack()->count(), 0);
    }

    void mappableEditorsTargetRackAndParameter()
    {
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        // Parameter 5 is checked by index at the end, so the effect must have at least six.
        QVERIFY(rack && rack->effect()->parameterCount() > 5);
        // A separate element with no parent, given the same rack but the number 2, so that the
        // number can be seen in the targets.
        QEffectElement other(nullptr);
        other.setRack(rack, 2);
        int checked = 0;
        for (int i = 0; i < rack->effect()->parameterCount(); ++i) {
            // A cast from the widget to another base class needs dynamic_cast. Editors that can't
            // be mapped give null and are skipped.
            auto *control = dynamic_cast<CTriggerMappingControl *>(other.parameterEditor(i));
            if (!control)
                continue;
            QCOMPARE(control->actionType(), 113);
            QVERIFY(control->actionTarget().valid);
            // The target joins the number given to setRack() with the parameter's index: 2 and
            // parameter 5 give 205.
            QCOMPARE(control->actionTarget().index2, 200 + i);
            ++checked;
        }
        // Without this the loop could skip every editor and still pass.
        QVERIFY(checked > 0);
        QVERIFY(dynamic_cast<CTriggerMappingControl *>(other.parameterEditor(5)));
    }

    // The refresh writes the model back without a command of its own.
    void refreshLeavesUndoStackAlone()
    {
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        const int speed = indexOf(rack->effect().data(), QStringLiteral("Speed"));
        drag(sliderOf(speed), {8});
        const int entries = undoStack()->count();
        // The index is kept as well as the count, because an undo or redo set off by the refresh
        // would change the index but not the count.
        const int index = undoStack()->index();
        rack->effect()->parameter(quint32(speed))->setInt(2);
        element()->updateView();
        QCOMPARE(sliderOf(speed)->value(), 2);
        // A second refresh, with nothing left to change, must be just as quiet.
        element()->updateView();
        QCOMPARE(undoStack()->count(), entries);
        QCOMPARE(undoStack()->index(), index);
    }

    // A choice and a switch are one entry per edit, never merged; the rows
    // follow the visibility the new mode gives the parameters.
    void choiceAndSwitchEditsFollowVisibility()
    {
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        CEffect *effect = rack->effect().data();
        const int modeIndex = indexOf(effect, QStringLiteral("Item"));
        QVERIFY(modeIndex >= 0);
        auto *combo = qobject_cast<QComboBox *>(element()->parameterEditor(modeIndex));
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), QStringLiteral("FxParamComboBox"));
        const int points = indexOf(effect, QStringLiteral("Number of points"));
        const int collide = indexOf(effect, QStringLiteral("Collide"));
        // isHidden() reads the row's own flag, whereas isVisible() would also depend on its
        // parents being shown. The first mode shows "Collide" and hides "Number of points"; the
        // second swaps them.
        QVERIFY(element()->parameterRow(points)->isHidden());
        QVERIFY(!element()->parameterRow(collide)->isHidden());

        combo->setCurrentIndex(1);
        QCOMPARE(effect->parameter(quint32(modeIndex))->choiceIndex(), 1);
        QVERIFY(!element()->parameterRow(points)->isHidden());
        QVERIFY(element()->parameterRow(collide)->isHidden());

        const int fill = indexOf(effect, QStringLiteral("Fill"));
        auto *fillSwitch = qobject_cast<QAbstractButton *>(element()->parameterEditor(fill));
        QVERIFY(fillSwitch);
        // Two clicks bring the switch back to where it began but still count as two commands,
        // which with the choice above makes three.
        fillSwitch->click();
        fillSwitch->click();
        QCOMPARE(undoStack()->count(), 3);
        QVERIFY(window()->isWindowModified());

        undoStack()->undo();
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(effect->parameter(quint32(modeIndex))->choiceIndex(), 0);
        QVERIFY(element()->parameterRow(points)->isHidden());
        // The editor is looked up again, as the undo may have rebuilt the row.
        QCOMPARE(qobject_cast<QComboBox *>(element()->parameterEditor(modeIndex))->currentIndex(), 0);
    }

    // A Bounce effect read back shows only the rows its mode uses.
    void readBounceShowsItsModeRows()
    {
        // Saves an effect with its second mode set, loads it into a new one and compares three
        // things: the visibility in the original, in the copy and in the rows built for the copy.
        CRackForSceneWithEffect *rack = rackWith(ColorMappings, QStringLiteral("Bounce"));
        QVERIFY(rack);
        CEffect *effect = rack->effect().data();
        const int mode = indexOf(effect, QStringLiteral("Item"));
        QVERIFY(mode >= 0);
        effect->parameter(quint32(mode))->setIndex(1);
        QByteArray xml;
        {
            QXmlStreamWriter writer(&xml);
            QVERIFY(effect->save(writer));
        }
        // A new effect of the same kind to load into; the shared pointer owns it and shares it
        // with the element below.
        QSharedPointer<CEffect> read(effectCatalogue().createEffect(21));
        QXmlStreamReader reader(xml);
        // Moves the reader onto the root element, where load() takes over.
        reader.readNextStartElement();
        QVERIFY(read->load(reader));
        // This element has an effect but no rack or parent, and it is not put on screen, so the
        // rows are judged by isHidden().
        QEffectElement shown(nullptr);
        shown.setEffect(read);
        int hidden = 0;
        for (int i = 0; i < read->parameterCount(); ++i) {
            QWidget *row = shown.parameterRow(i);
            QVERIFY(row);
            QCOMPARE(!row->isHidden(), read->parameter(quint32(i))->isVisible());
            QCOMPARE(read->parameter(quint32(i))->isVisible(), effect->parameter(quint32(i))->isVisible());
            hidden += row->isHidden() ? 1 : 0;
        }
        // The comparisons above would also hold if every row were shown, so at least one must be
        // hidden.
        QVERIFY(hidden > 0);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // As in the other test program, the platform has to be chosen before the application object
    // exists, and the test object is built after it because its tests create widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QEffectParameterRows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_QEffectParameterRows.moc"
