/*
 * Tests the scene settings dialog against the live configuration, project and engine singletons,
 * with an ini file in a temporary folder. Each case sets the singletons, opens a dialog, works its
 * boxes and buttons, and leaves it by OK, Escape or the close button. Changes are expected to take
 * effect at once; OK keeps them and the other two endings put the opening values back. Because the
 * singletons are shared by all cases, init() restores a known state before each one. The entry
 * function owns the folder and deletes the project and engine at the end.
 */
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CFloatSpinBox.h"
#include "CKoConfiguration.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CSceneSettingsDialog.h"
#include "ITranslatable.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Stands for the panels whose position label names the unit.
class UnitLabel : public ITranslatable
{
public:
    // Reads the unit at the moment it is called, so the text shows whether the retranslation came
    // after the unit had changed.
    void retranslate() override
    {
        text = CKoConfiguration::instance()->unitSystem ? QStringLiteral("Position (cm)")
                                                          : QStringLiteral("Position (ft)");
    }
    // Starts in centimetres, matching the metric setting made by init().
    QString text = QStringLiteral("Position (cm)");
};

// How the dialog is left.
enum Ending { PressOk, PressEscape, PressClose };

// Takes an int because the data tables carry the ending as an int column. Any value other than the
// first two uses the close button.
void endDialog(CSceneSettingsDialog &dialog, int ending)
{
    switch (ending) {
    case PressOk:
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        break;
    case PressEscape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    default:
        dialog.closeButton()->click();
        break;
    }
}

} // namespace

// The settings dialog on a program folder of its own, with the default
// room and a renderer that never draws.
class tst_SceneSettingsDialog : public QObject
{
    Q_OBJECT
public:
    explicit tst_SceneSettingsDialog(const QString &folder) : m_folder(folder) {}

private:
    CKoConfiguration &configuration() { return *CKoConfiguration::instance(); }
    CKoProject &project() { return *CKoProject::instance(); }
    QString iniPath() const { return m_folder + QStringLiteral("/_global.ini"); }

    // Syncing first writes out what the configuration still holds in memory; a second QSettings
    // object then looks the key up by the file's path.
    QVariant fileValue(const QString &key)
    {
        configuration().settings.sync();
        return QSettings(iniPath(), QSettings::IniFormat).value(key);
    }

    // Types a value into a box as the user would: the number, then Return.
    static void enter(CFloatSpinBox *box, int value)
    {
        // The keys go to the box's label, which is the part that takes the typing. The number must
        // replace what was shown, so 1200 typed over 1000 gives 1200, and it counts in the unit
        // the box shows at that time.
        box->setFocus();
        QTest::keyClicks(box->label(), QString::number(value));
        QTest::keyClick(box->label(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Quality stands before any section and is read back by its bare name, while the others
        // are read as Patch/ImportPos and so on.
        ini.write("Quality=8\n[Patch]\nImportPos=false\nSelectFixtures=true\nUnitSystem=true\n");
        ini.close();
        // The folder has to be redirected before load(), so that the configuration comes from the
        // file just written. The project is made last, when the configuration instance is in
        // place.
        setApplicationFolderOverride(m_folder);
        CKoConfiguration::setInstance(CKoConfiguration::load());
        QVERIFY(CKoConfiguration::instance());
        project().newProject();
        QVERIFY(project().find3DObject(QStringLiteral("floor")));
    }

    void cleanupTestCase()
    {
        // The configuration goes while the folder still exists; ZEN_TEST_ENTRY removes the folder
        // afterwards.
        delete CKoConfiguration::instance();
        setApplicationFolderOverride(QString());
    }

    // QTest runs this before every test function and every data row, so a row that ends with OK
    // cannot leak its values into the next.
    void init()
    {
        project().setRoomSize(QVector3D(1000, 500, 1000));
        // Setting the room size does not move the walls, so they are brought into line separately.
        project().resizeWalls();
        // Engine and configuration each hold a quality of their own, and both must start equal.
        CEngine::instance()->setQuality(8);
        configuration().setQuality(8);
        configuration().setUnitSystem(true);
        configuration().setGridSize(100, 100);
        configuration().setSnappingGrid(25);
        configuration().setSnappingMeshes(25);
        configuration().setImportPositions(false);
        configuration().setSelectFixtures(true);
        configuration().setShadow(false);
        configuration().setAntiAliasing(false);
    }

    void openingShowsTheValues()
    {
        // Stage, grid and snapping values all differ from those of init(), so a box that merely
        // shows a default fails.
        project().setRoomSize(QVector3D(1200, 400, 900));
        configuration().setGridSize(50, 75);
        configuration().setSnappingGrid(10);
        configuration().setSnappingMeshes(30);
        configuration().setImportPositions(true);
        // The configuration stays at 8 here, so the checked button shows that the dialog takes the
        // quality from the engine.
        CEngine::instance()->setQuality(32);
        CSceneSettingsDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings..."));
        QCOMPARE(dialog.contentWidget()->layout()->itemAt(0)->widget()->size(), QSize(600, 300));
        QCOMPARE(dialog.stageWidthBox()->value(), 1200.0);
        QCOMPARE(dialog.stageHeightBox()->value(), 400.0);
        QCOMPARE(dialog.stageDepthBox()->value(), 900.0);
        QCOMPARE(dialog.gridWidthBox()->value(), 50.0);
        QCOMPARE(dialog.gridHeightBox()->value(), 75.0);
        QCOMPARE(dialog.gridSnappingBox()->value(), 10.0);
        QCOMPARE(dialog.objectSnappingBox()->value(), 30.0);
        QCOMPARE(dialog.stageWidthBox()->suffix(), QStringLiteral(" cm"));
        QVERIFY(dialog.importPositionsBox()->isChecked());
        QVERIFY(dialog.selectFixturesBox()->isChecked());
        QVERIFY(dialog.metricButton()->isChecked());
        // The dialog has not been shown, so isVisible() would be false for every child. isHidden()
        // is true only for a button that was hidden on purpose.
        QVERIFY(dialog.imperialButton()->isHidden());
        QVERIFY(dialog.qualityButton(32)->isChecked());
        QVERIFY(!dialog.qualityButton(8)->isChecked());
    }

    void stageSizeLiveAndPutBack_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<float>("width");
        QTest::newRow("close button puts back") << int(PressClose) << 1000.0f;
        QTest::newRow("Escape puts back") << int(PressEscape) << 1000.0f;
        QTest::newRow("OK keeps") << int(PressOk) << 1200.0f;
    }
    void stageSizeLiveAndPutBack()
    {
        QFETCH(int, ending);
        QFETCH(float, width);
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        enter(dialog.stageWidthBox(), 1200);
        // The project follows as soon as Return is pressed, before the dialog is left, and the
        // other two sides stay as they were.
        QCOMPARE(project().roomSize(), QVector3D(1200, 500, 1000));
        enter(dialog.gridHeightBox(), 40);
        QCOMPARE(configuration().gridHeight, 40.0f);
        QCOMPARE(configuration().gridWidth, 100.0f);
        endDialog(dialog, ending);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(project().roomSize(), QVector3D(width, 500, 1000));
        // The grid is put back along with the stage: 40 survives OK only, and both other endings
        // return to 100.
        QCOMPARE(configuration().gridHeight, ending == PressOk ? 40.0f : 100.0f);
    }

    // In feet a box shows a rounded length: a slot run by the refresh would
    // store the rounding back.
    void resetChangesNothingThroughTheBoxes_data()
    {
        QTest::addColumn<bool>("metric");
        QTest::addColumn<double>("shownWidth");
        QTest::addColumn<double>("shownHeight");
        QTest::newRow("centimetres") << true << 1000.0 << 500.0;
        // 1000 cm is 32.8 feet and shows as 33, and 500 cm is 16.4 feet and shows as 16. If
        // showing 33 ran the box's slot, the stage would become about 1005.8 cm.
        QTest::newRow("feet") << false << 33.0 << 16.0;
    }
    void resetChangesNothingThroughTheBoxes()
    {
        QFETCH(bool, metric);
        QFETCH(double, shownWidth);
        QFETCH(double, shownHeight);
        configuration().setUnitSystem(metric);
        // Every side differs from the size that reset restores, so each of the three has to
        // change.
        project().setRoomSize(QVector3D(1200, 700, 300));
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        QTest::mouseClick(dialog.resetButton(), Qt::LeftButton);
        QCOMPARE(project().roomSize(), QVector3D(1000, 500, 1000));
        QCOMPARE(dialog.stageWidthBox()->value(), shownWidth);
        QCOMPARE(dialog.stageHeightBox()->value(), shownHeight);
        // The reset depth equals the reset width, so one column serves both.
        QCOMPARE(dialog.stageDepthBox()->value(), shownWidth);
    }

    void refreshRunsNoSlot()
    {
        configuration().setUnitSystem(false);
        project().setRoomSize(QVector3D(1000, 500, 1000));
        configuration().setGridSize(100, 100);
        CSceneSettingsDialog dialog(nullptr);
        // 100 cm is 3.28 feet. Stored back from the box it would turn into about 91.4 cm, which
        // the grid checks below would catch.
        QCOMPARE(dialog.gridWidthBox()->value(), 3.0);
        project().setRoomSize(QVector3D(700, 300, 1100));
        // Written straight to the fields, so that refresh() is what brings the check box and the
        // unit button up to date.
        configuration().importPositions = true;
        configuration().unitSystem = true;
        dialog.refresh();
        QCOMPARE(project().roomSize(), QVector3D(700, 300, 1100));
        QCOMPARE(dialog.stageWidthBox()->value(), 700.0);
        QVERIFY(dialog.importPositionsBox()->isChecked());
        QVERIFY(dialog.metricButton()->isChecked());
        // Going back to feet makes refresh() put new, rounded numbers into the boxes. 25 cm would
        // show as 1 foot and come back as about 30.5 if a slot ran.
        configuration().unitSystem = false;
        dialog.refresh();
        QCOMPARE(project().roomSize(), QVector3D(700, 300, 1100));
        QCOMPARE(configuration().gridWidth, 100.0f);
        QCOMPARE(configuration().gridHeight, 100.0f);
        QCOMPARE(configuration().snappingGrid, 25.0f);
        QCOMPARE(configuration().snappingMeshes, 25.0f);
        QVERIFY(!configuration().unitSystem);
    }

    void feetEntries()
    {
        configuration().setUnitSystem(false);
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        QCOMPARE(dialog.stageWidthBox()->value(), 33.0);
        enter(dialog.stageWidthBox(), 10);
        // Lengths are stored in centimetres whatever unit is shown. The product is narrowed to
        // float because the stored side is a float, and the comparison would otherwise be between
        // two types.
        QCOMPARE(project().roomSize().x(), float(10 * CSceneSettingsDialog::CentimetresPerFoot));
        enter(dialog.objectSnappingBox(), 2);
        QCOMPARE(configuration().snappingMeshes, float(2 * CSceneSettingsDialog::CentimetresPerFoot));
    }

    void quality_data()
    {
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("kept");
        // The columns are the quality at opening, the button clicked, the way out and the quality
        // expected afterwards.
        QTest::newRow("Best then Escape") << 8 << 32 << int(PressEscape) << 8;
        QTest::newRow("Best then OK") << 8 << 32 << int(PressOk) << 32;
        QTest::newRow("Low then close") << 32 << 4 << int(PressClose) << 32;
        QTest::newRow("Medium then OK") << 4 << 8 << int(PressOk) << 8;
    }
    void quality()
    {
        QFETCH(int, opening);
        QFETCH(int, chosen);
        QFETCH(int, ending);
        QFETCH(int, kept);
        CEngine::instance()->setQuality(opening);
        // Both holders start from the opening value, since the end of the test checks the engine
        // and the file.
        configuration().setQuality(opening);
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        QTest::mouseClick(dialog.qualityButton(chosen), Qt::LeftButton);
        QCOMPARE(CEngine::instance()->quality(), chosen);
        // Written to the file at once, not at the next save.
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("Quality")).toInt(), chosen);
        endDialog(dialog, ending);
        // Putting back has to reach the file as well, because the click had already changed it
        // there.
        QCOMPARE(CEngine::instance()->quality(), kept);
        QCOMPARE(fileValue(QStringLiteral("Quality")).toInt(), kept);
    }

    void qualityOutsideTheChoices_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("checked");
        QTest::newRow("4") << 4 << 4;
        // 16 and 0 match none of the buttons 4, 8 and 32, and the 0 in the second column means
        // that none may be checked.
        QTest::newRow("16") << 16 << 0;
        QTest::newRow("0") << 0 << 0;
    }
    void qualityOutsideTheChoices()
    {
        QFETCH(int, quality);
        QFETCH(int, checked);
        CEngine::instance()->setQuality(quality);
        CSceneSettingsDialog dialog(nullptr);
        for (int q : {4, 8, 32})
            QCOMPARE(dialog.qualityButton(q)->isChecked(), q == checked);
        // The next refresh keeps it so.
        dialog.refresh();
        for (int q : {4, 8, 32})
            QCOMPARE(dialog.qualityButton(q)->isChecked(), q == checked);
    }

    void patchOptionsWriteTheFile_data()
    {
        QTest::addColumn<bool>("importPositions");
        QTest::addColumn<bool>("selectFixtures");
        QTest::newRow("import, no selection") << true << false;
        QTest::newRow("no import, selection") << false << true;
    }
    void patchOptionsWriteTheFile()
    {
        QFETCH(bool, importPositions);
        QFETCH(bool, selectFixtures);
        // The opposite values are set and saved first, so one click on each box must lead to the
        // expected state and a file that was not rewritten fails.
        configuration().setImportPositions(!importPositions);
        configuration().setSelectFixtures(!selectFixtures);
        configuration().save();
        {
            // The inner block destroys the dialog before the save, so the choices have to live on
            // in the configuration alone.
            CSceneSettingsDialog dialog(nullptr);
            dialog.show();
            QTest::mouseClick(dialog.importPositionsBox(), Qt::LeftButton);
            QTest::mouseClick(dialog.selectFixturesBox(), Qt::LeftButton);
            QCOMPARE(configuration().importPositions, importPositions);
            QCOMPARE(configuration().selectImportedFixtures, selectFixtures);
            // The change is marked as unsaved, and the save below is what the file checks rely on.
            QVERIFY(configuration().modified);
            endDialog(dialog, PressOk);
        }
        QVERIFY(configuration().save());
        QCOMPARE(fileValue(QStringLiteral("Patch/ImportPos")).toBool(), importPositions);
        QCOMPARE(fileValue(QStringLiteral("Patch/SelectFixtures")).toBool(), selectFixtures);
    }

    void rendererSwitches_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("kept");
        QTest::newRow("OK keeps") << int(PressOk) << true;
        QTest::newRow("Escape puts back") << int(PressEscape) << false;
    }
    void rendererSwitches()
    {
        QFETCH(int, ending);
        QFETCH(bool, kept);
        CEngine *engine = CEngine::instance();
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        // init() left both switches off in the configuration, so one click turns each on.
        // Configuration and engine are compared separately because each keeps its own flag.
        QTest::mouseClick(dialog.shadowBox(), Qt::LeftButton);
        QTest::mouseClick(dialog.antiAliasingBox(), Qt::LeftButton);
        QVERIFY(configuration().shadow);
        QVERIFY(engine->shadowsEnabled());
        QVERIFY(configuration().antiAliasing);
        QVERIFY(engine->fxaaEnabled());
        endDialog(dialog, ending);
        QCOMPARE(configuration().shadow, kept);
        QCOMPARE(engine->shadowsEnabled(), kept);
        QCOMPARE(configuration().antiAliasing, kept);
        QCOMPARE(engine->fxaaEnabled(), kept);
    }

    void unitRetranslates()
    {
        // Nothing here calls retranslate() on this label; the dialog's change of unit has to reach
        // it.
        UnitLabel label;
        CSceneSettingsDialog dialog(nullptr);
        dialog.show();
        // click() works on the button although it is hidden in metric mode.
        dialog.imperialButton()->click();
        QVERIFY(!configuration().unitSystem);
        QCOMPARE(label.text, QStringLiteral("Position (ft)"));
        QCOMPARE(dialog.stageWidthBox()->value(), 33.0);
        QVERIFY(dialog.imperialButton()->isChecked());
        // Closing puts the unit back and tells the panels again.
        endDialog(dialog, PressClose);
        QVERIFY(configuration().unitSystem);
        QCOMPARE(label.text, QStringLiteral("Position (cm)"));
    }

    void wallsFollowTheStage_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<float>("width");
        QTest::newRow("accepted") << true << 1500.0f;
        QTest::newRow("rejected") << false << 800.0f;
    }
    void wallsFollowTheStage()
    {
        QFETCH(bool, accept);
        QFETCH(float, width);
        // The walls stand for another size than the stage's.
        project().setRoomSize(QVector3D(800, 500, 600));
        // run() blocks until the dialog closes, so the typing is queued beforehand and runs inside
        // the dialog's event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, this, [accept] {
            auto *dialog = qobject_cast<CSceneSettingsDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            enter(dialog->stageWidthBox(), 1500);
            endDialog(*dialog, accept ? PressOk : PressClose);
        });
        QCOMPARE(CSceneSettingsDialog::run(nullptr), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // A rejected dialog returns to the 800 it opened with, not to the 1000 the walls still
        // stood for.
        QCOMPARE(project().roomSize(), QVector3D(width, 500, 600));
        CKoObject *floor = project().find3DObject(QStringLiteral("floor"));
        CKoObject *right = project().find3DObject(QStringLiteral("right"));
        CKoObject *back = project().find3DObject(QStringLiteral("back"));
        QVERIFY(floor && right && back);
        // The walls must fit the final stage after either ending, so a rejected dialog also has to
        // resize them, from 1000 to 800.
        QCOMPARE(floor->scale().x(), width);
        QCOMPARE(floor->scale().z(), 600.0f);
        // The room is centred on the origin in x and z and stands on y = 0. For a width of 1500
        // the right wall is at x = 750, half the height of 500 gives y = 250, and the depth of 600
        // puts the back wall at z = 300.
        QCOMPARE(right->position(), QVector3D(width / 2, 250, 0));
        QCOMPARE(back->position(), QVector3D(0, 250, 300));
    }

private:
    QString m_folder;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it and the ini file stays
    // available for the whole run.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QApplication app(argc, argv);
    tst_SceneSettingsDialog test(folder.path());
    // The result is kept so that the project and the engine can be deleted while the application
    // object still exists.
    const int result = QTest::qExec(&test, argc, argv);
    delete CKoProject::instance();
    delete CEngine::instance();
    return result;
}

#include "tst_SceneSettingsDialog.moc"
