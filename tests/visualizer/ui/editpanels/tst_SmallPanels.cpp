/*
 * Drives three small widgets and checks what they return, display or write to the engine. The save
 * question runs modally, so its input is queued before the blocking call and reaches the dialog
 * through its own event loop. The radio button test follows one property from the button to its
 * child labels, and the light tests go both ways between sliders and engine levels. Project and
 * engine are reached through static instances, so each test begins with a new project and with the
 * previous engine deleted. The table-driven tests get their rows from the function with the same
 * name plus _data.
 */
#include "CEngine.h"
#include "CKoProject.h"
#include "CLightBeamsEditor.h"
#include "CRadioButton.h"
#include "CSaveChangesDialog.h"
#include "ITranslatable.h"
#include "IProjectObserver.h"
#include "ZenTestMain.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the action on the modal dialog once it is up.
void SmallPanels_whenShown(const std::function<void(CSaveChangesDialog *)> &action)
{
    // A zero timer fires only once an event loop runs. The action is therefore queued before ask()
    // blocks and runs inside the dialog's loop, where the dialog is the active modal widget.
    // Without a dialog nothing is called, so the caller needs its own sign that the action ran.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<CSaveChangesDialog *>(QApplication::activeModalWidget());
        if (dialog)
            action(dialog);
    });
}

QStringList SmallPanels_checkedProperties(CRadioButton *button)
{
    QStringList values;
    // The list holds the button first, then its radio, icon and title labels. A bool property
    // reads as "true" or "false", while an unset one gives an empty string and so matches neither
    // expected list.
    for (QWidget *widget : {static_cast<QWidget *>(button), static_cast<QWidget *>(button->radioLabel()),
                            static_cast<QWidget *>(button->iconLabel()),
                            static_cast<QWidget *>(button->titleLabel())})
        values << widget->property("checked").toString();
    return values;
}

} // namespace

// The save question's answers, the icon radio button's style property and
// the light panel's levels.
class tst_SmallPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAnswers_data();
    void saveAnswers();
    void saveQuestionNamesProject_data();
    void saveQuestionNamesProject();
    void radioButtonsFlipProperty();
    void lightSliders_data();
    void lightSliders();
    void lightFromProject_data();
    void lightFromProject();
    void lightLabelsStayOnLanguageChange();
};

void tst_SmallPanels::init()
{
    CKoProject::setInstance(new CKoProject);
    // Levels and the fog flag live in the engine instance, so deleting it keeps the values of one
    // test row out of the next.
    delete CEngine::instance();
}

void tst_SmallPanels::cleanup()
{
    delete CKoProject::instance();
    delete CEngine::instance();
}

void tst_SmallPanels::saveAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");

    // Enter answers Cancel because Cancel is the default button, so a stray Return neither saves
    // nor discards.
    QTest::newRow("Enter") << "enter" << int(CSaveChangesDialog::Cancel);
    QTest::newRow("Escape") << "escape" << int(CSaveChangesDialog::Cancel);
    QTest::newRow("Yes") << "yes" << int(CSaveChangesDialog::Yes);
    QTest::newRow("No") << "no" << int(CSaveChangesDialog::No);
    QTest::newRow("Cancel") << "cancel" << int(CSaveChangesDialog::Cancel);
}

void tst_SmallPanels::saveAnswers()
{
    QFETCH(QString, how);
    QFETCH(int, answer);

    // The parent needs a real position and size on screen, because the dialog's centre is compared
    // with the parent's centre.
    QWidget parent;
    parent.resize(900, 600);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    bool seen = false;
    // Capturing locals by reference works because ask() does not return until the dialog is
    // closed, so they outlive the queued call.
    SmallPanels_whenShown([&](CSaveChangesDialog *dialog) {
        seen = true;
        QCOMPARE(dialog->size(), QSize(500, 130));
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->button(CSaveChangesDialog::Cancel)->isDefault());
        QCOMPARE(dialog->geometry().center(), parent.geometry().center());
        if (how == QLatin1String("enter"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == QLatin1String("yes"))
            QTest::mouseClick(dialog->button(CSaveChangesDialog::Yes), Qt::LeftButton);
        else if (how == QLatin1String("no"))
            QTest::mouseClick(dialog->button(CSaveChangesDialog::No), Qt::LeftButton);
        else
            QTest::mouseClick(dialog->button(CSaveChangesDialog::Cancel), Qt::LeftButton);
    });
    QCOMPARE(CSaveChangesDialog::ask(&parent), answer);
    // Catches the case where no dialog came up and the checks in the lambda were skipped.
    QVERIFY(seen);
    // The dialog must be gone when ask() returns, or the parent would collect one more child per
    // question.
    QVERIFY(parent.findChildren<CSaveChangesDialog *>().isEmpty());
}

void tst_SmallPanels::saveQuestionNamesProject_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    // A project without a path gets fixed wording; one with a path is named by its file name
    // alone, without the folder.
    QTest::newRow("unsaved") << "" << "untitled project";
    QTest::newRow("saved") << "/shows/Festival.ko2" << "Festival.ko2";
}

void tst_SmallPanels::saveQuestionNamesProject()
{
    QFETCH(QString, path);
    QFETCH(QString, name);

    // The path is set before the dialog is constructed, and the text is then read without showing
    // the dialog.
    CKoProject::instance()->setFilePath(path);
    CSaveChangesDialog dialog;
    auto *question = dialog.findChild<QLabel *>(QStringLiteral("saveQuestion"));
    QVERIFY(question);
    QCOMPARE(question->text(),
             QStringLiteral("Do you want to save the changes you made in\nthe document %1 ?").arg(name));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save ?"));
}

void tst_SmallPanels::radioButtonsFlipProperty()
{
    QWidget window;
    QButtonGroup group;
    auto *first = new CRadioButton(0xE95C, "Circle", "Align the selected objects on a circle.", &group, &window);
    auto *second = new CRadioButton(0xE95D, "Line", "Align the selected objects on a line.", &group, &window);
    // Both buttons start at the window's origin, so the second is moved down to keep them from
    // overlapping.
    second->move(0, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(first->objectName(), QStringLiteral("rbt"));
    QCOMPARE(first->width(), 100);
    QCOMPARE(first->titleLabel()->text(), QStringLiteral("Circle"));
    QCOMPARE(first->iconLabel()->toolTip(), QStringLiteral("Align the selected objects on a circle."));
    const QStringList off{"false", "false", "false", "false"};
    const QStringList on{"true", "true", "true", "true"};
    QCOMPARE(SmallPanels_checkedProperties(first), off);

    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(SmallPanels_checkedProperties(first), on);
    QCOMPARE(SmallPanels_checkedProperties(second), off);
    // A button group is exclusive by default, so checking the second unchecks the first. The first
    // button's labels must follow although nobody clicked on it.
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(SmallPanels_checkedProperties(first), off);
    QCOMPARE(SmallPanels_checkedProperties(second), on);
    // A click on the checked one of an exclusive group keeps it.
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(SmallPanels_checkedProperties(second), on);
}

void tst_SmallPanels::lightSliders_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("target");
    QTest::addColumn<bool>("fog");

    // The ambient slider's full range maps to 0.8, so 100 gives 0.8 and 50 gives 0.4. Beams and
    // fog map to value / 100, so 30 gives 0.3 and 1 gives 0.01.
    QTest::newRow("ambient full") << 0 << 100 << 0.8f << false;
    QTest::newRow("ambient half") << 0 << 50 << 0.4f << false;
    QTest::newRow("beams") << 1 << 30 << 0.3f << false;
    QTest::newRow("fog on") << 2 << 1 << 0.01f << true;
    QTest::newRow("fog off") << 2 << 0 << 0.0f << false;
}

void tst_SmallPanels::lightSliders()
{
    QFETCH(int, slider);
    QFETCH(int, value);
    QFETCH(float, target);
    QFETCH(bool, fog);

    CLightBeamsEditor editor;
    QSlider *sliders[3] = {editor.ambientSlider(), editor.beamsSlider(), editor.fogSlider()};
    CEngine *engine = CEngine::instance();
    // Fog starts on, so that a move to 0 has something to turn off.
    editor.fogSlider()->setValue(40);
    QVERIFY(engine->fogEnabled());
    sliders[slider]->setFocus();
    // The slider is set one step away from the wanted value and a key press makes the last step:
    // 99 and Right for 100, 1 and Left for 0.
    sliders[slider]->setValue(value == 0 ? 1 : value - 1);
    QTest::keyClick(sliders[slider], value == 0 ? Qt::Key_Left : Qt::Key_Right);
    QCOMPARE(sliders[slider]->value(), value);
    // The targets are in the same order as the sliders, so one index picks a slider and the level
    // it drives.
    const float targets[3] = {engine->ambientTarget(), engine->beamTarget(), engine->fogTarget()};
    QVERIFY2(qAbs(targets[slider] - target) < 1e-6f, qPrintable(QString::number(double(targets[slider]))));
    if (slider == 2)
        QCOMPARE(engine->fogEnabled(), fog);
}

void tst_SmallPanels::lightFromProject_data()
{
    QTest::addColumn<float>("ambient");
    QTest::addColumn<float>("beams");
    QTest::addColumn<float>("fog");
    QTest::addColumn<QList<int>>("positions");

    QTest::newRow("renderer defaults") << 0.2f << 0.1f << 0.0f << QList<int>{25, 10, 0};
    QTest::newRow("project levels") << 0.4f << 0.5f << 0.2f << QList<int>{50, 50, 20};
    // Positions are cut off, not rounded: 0.799 / 0.8 * 100 is 99.875 and gives 99, 0.999 gives 99
    // and 0.015 gives 1.
    QTest::newRow("truncated") << 0.799f << 0.999f << 0.015f << QList<int>{99, 99, 1};
}

// A replaced project moves the sliders and leaves the levels as read.
void tst_SmallPanels::lightFromProject()
{
    QFETCH(float, ambient);
    QFETCH(float, beams);
    QFETCH(float, fog);
    QFETCH(QList<int>, positions);

    CLightBeamsEditor editor;
    // One slider is blocked beforehand to show that the panel restores the state it found instead
    // of simply unblocking.
    editor.fogSlider()->blockSignals(true);
    CEngine *engine = CEngine::instance();
    engine->setAmbientTarget(ambient);
    engine->setBeamTarget(beams);
    engine->setFogTarget(fog);
    // The flag starts off, so a fog level above zero has to turn it on through the notification.
    engine->setFogEnabled(false);
    IProjectObserver::notifyAll(CKoProject::instance(), IProjectObserver::Current);
    QCOMPARE((QList<int>{editor.ambientSlider()->value(), editor.beamsSlider()->value(), editor.fogSlider()->value()}),
             positions);
    // If moving a slider wrote its position back, 0.799 would come back as 99 / 100 * 0.8 = 0.792.
    QCOMPARE(engine->ambientTarget(), ambient);
    QCOMPARE(engine->beamTarget(), beams);
    QCOMPARE(engine->fogTarget(), fog);
    QCOMPARE(engine->fogEnabled(), fog > 0.0f);
    // The blocking the panel found stays.
    QVERIFY(editor.fogSlider()->signalsBlocked());
    QVERIFY(!editor.ambientSlider()->signalsBlocked());
}

void tst_SmallPanels::lightLabelsStayOnLanguageChange()
{
    CLightBeamsEditor editor;
    // A text the panel never sets itself makes it visible if retranslating were to write the label
    // again.
    editor.label(0)->setText(QStringLiteral("changed"));
    ITranslatable::retranslateAll();
    QCOMPARE(editor.label(0)->text(), QStringLiteral("changed"));
    QCOMPARE(editor.label(1)->text(), QStringLiteral("Beams"));
    QCOMPARE(editor.label(2)->text(), QStringLiteral("Fog"));
    QCOMPARE(editor.label(2)->buddy(), editor.fogSlider());
    QCOMPARE(editor.label(1)->objectName(), QStringLiteral("gpbLabelHeader"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
ZEN_TEST_MAIN(tst_SmallPanels)
#include "tst_SmallPanels.moc"
