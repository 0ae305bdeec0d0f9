/*
 * Runs the undo commands for scene properties and for a scene's attribute value mode through the
 * shared undo stack. A test puts its scenes in a known state, builds a command and pushes it,
 * which already applies it, then steps back with undo() and compares the scenes again. The scenes
 * are condensed to one line of text for comparison, and a counting view shows how often a command
 * asks for an update.
 */
#include "UndoTestRig.h"

#include "CScene.h"
#include "CSceneLive.h"
#include "SceneCommands.h"

namespace {

// Splits the fade times into seconds and milliseconds with the minutes fixed at 0: 1500 becomes 1
// s and 500 ms.
SSceneProperties record(bool enabled, const QString &name, const QColor &color, int fadeInMs, int fadeOutMs)
{
    SSceneProperties p;
    p.enabled = enabled;
    p.name = name;
    p.color = color;
    p.fadeInTime = VEXTime::fromMinSecMsec(0, fadeInMs / 1000, fadeInMs % 1000);
    p.fadeOutTime = VEXTime::fromMinSecMsec(0, fadeOutMs / 1000, fadeOutMs % 1000);
    return p;
}

// Every field, so that a field left out of a copy shows.
QString describe(const CScene &scene)
{
    // The first arg() fills %1 to %3 together, the two fade times then take %4 and %5, as in
    // "off|A|#0a141e|1500|250" for the colour 10, 20, 30.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(scene.isEnabled() ? QStringLiteral("on") : QStringLiteral("off"), scene.name(), scene.color().name())
        .arg(scene.fadeInTime().msecs())
        .arg(scene.fadeOutTime().msecs());
}

} // namespace

class tst_SceneCommands : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function, also after a failed one, so the stack's count
    // starts from zero in the next.
    void cleanup() { undoStack()->clear(); }

    void renameOneScene();
    void threeScenesThreeRecords();
    void noScenes();
    void attributeValueMode();
};

void tst_SceneCommands::renameOneScene()
{
    CScene scene;
    scene.setProperties(record(false, QStringLiteral("A"), QColor(10, 20, 30), 1500, 250));
    CountingView view;
    // The stack owns the command once it is pushed: the pointer stays usable for text() but must
    // not be deleted here.
    auto *command = new ChangeSceneCommand({&scene}, {record(true, QStringLiteral("B"), QColor(255, 0, 0), 0, 4000)},
                                           nullptr, &view);
    QCOMPARE(command->text(), QStringLiteral("Change parameters of A"));
    pushUndoCommand(command);
    QCOMPARE(describe(scene), QStringLiteral("on|B|#ff0000|0|4000"));
    // Still "A" although the scene is now called "B": the text keeps the name from before the
    // change.
    QCOMPARE(command->text(), QStringLiteral("Change parameters of A"));
    undoStack()->undo();
    QCOMPARE(describe(scene), QStringLiteral("off|A|#0a141e|1500|250"));
    // One update comes from the push and one from the undo.
    QCOMPARE(view.updates, 2);
}

void tst_SceneCommands::threeScenesThreeRecords()
{
    CScene one, two, three;
    one.setProperties(record(true, QStringLiteral("one"), QColor(1, 1, 1), 100, 200));
    two.setProperties(record(false, QStringLiteral("two"), QColor(2, 2, 2), 300, 400));
    three.setProperties(record(true, QStringLiteral("three"), QColor(3, 3, 3), 500, 600));
    // Scenes and records pair up by index, and undo has to give each scene its own former values
    // back, not those of a neighbour.
    auto *command = new ChangeSceneCommand({&one, &two, &three},
                                           {record(false, QStringLiteral("1"), QColor(0, 0, 255), 1000, 0),
                                            record(true, QStringLiteral("2"), QColor(0, 255, 0), 2000, 0),
                                            record(false, QStringLiteral("3"), QColor(255, 255, 255), 3000, 0)});
    QCOMPARE(command->text(), QStringLiteral("Change parameters of multiple scenes"));
    pushUndoCommand(command);
    QCOMPARE(describe(one), QStringLiteral("off|1|#0000ff|1000|0"));
    QCOMPARE(describe(two), QStringLiteral("on|2|#00ff00|2000|0"));
    QCOMPARE(describe(three), QStringLiteral("off|3|#ffffff|3000|0"));
    undoStack()->undo();
    QCOMPARE(describe(one), QStringLiteral("on|one|#010101|100|200"));
    QCOMPARE(describe(two), QStringLiteral("off|two|#020202|300|400"));
    QCOMPARE(describe(three), QStringLiteral("on|three|#030303|500|600"));

    // Neither command merges: the same class and text twice stay two steps.
    pushUndoCommand(new ChangeSceneCommand({&one, &two}, {record(true, QStringLiteral("x"), Qt::red, 0, 0)}));
    // Pushing the "x" command discarded the one undone above, so the count below is 2 and not 3.
    pushUndoCommand(new ChangeSceneCommand({&one, &two}, {record(true, QStringLiteral("y"), Qt::red, 0, 0)}));
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(one.name(), QStringLiteral("y"));
    // A record list shorter than the scenes leaves the rest alone.
    QCOMPARE(two.name(), QStringLiteral("two"));
}

void tst_SceneCommands::noScenes()
{
    CountingView view;
    // Without scenes the command takes the same text as for several, and both push and undo still
    // update the view.
    auto *command = new ChangeSceneCommand({}, {}, nullptr, &view);
    QCOMPARE(command->text(), QStringLiteral("Change parameters of multiple scenes"));
    pushUndoCommand(command);
    undoStack()->undo();
    QCOMPARE(view.updates, 2);
}

void tst_SceneCommands::attributeValueMode()
{
    CSceneLive scene;
    scene.setName(QStringLiteral("Live"));
    QCOMPARE(scene.attributeValueMode(), int(CScene::Absolute));
    auto *command = new ChangeSceneAttributeValueCommand(&scene, CScene::Relative);
    QCOMPARE(command->text(), QStringLiteral("Change parameters of Live"));
    pushUndoCommand(command);
    QCOMPARE(scene.attributeValueMode(), int(CScene::Relative));
    undoStack()->undo();
    QCOMPARE(scene.attributeValueMode(), int(CScene::Absolute));
    // Applying the change again must lead to Relative as the push did, so the command has to keep
    // the new mode beside the old one.
    undoStack()->redo();
    QCOMPARE(scene.attributeValueMode(), int(CScene::Relative));
    // Drops the command made for the local scene before the case without a scene begins.
    undoStack()->clear();

    // A null scene is accepted: the text falls back to the one for several scenes, and push and
    // undo have nothing to change.
    auto *none = new ChangeSceneAttributeValueCommand(nullptr, CScene::Relative);
    QCOMPARE(none->text(), QStringLiteral("Change parameters of multiple scenes"));
    pushUndoCommand(none);
    undoStack()->undo();
}

UNDO_TEST_MAIN(tst_SceneCommands)
#include "tst_SceneCommands.moc"
