/*
 * Opens the profile settings dialog on profiles made in memory, changes its controls and checks
 * what ends up in the profile. Most tests follow one path: build a profile, open the dialog,
 * compare the shown values, press OK or Cancel, wait until the dialog has deleted itself, then
 * read the profile. The profile is shared state: the dialog writes a family choice to it at once,
 * while the other edits arrive with OK. The models come from resource folders, one folder for each
 * model, and a preview loads the chosen one.
 */
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CGroupBox.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CPreview3D2.h"
#include "Preview3DOpenGLWidget.h"
#include "QBeamLayoutView.h"
#include "QCustomComboBox.h"
#include "QDialogLibrarySettings.h"
#include "QGraphicsViewBeam.h"
#include "QPushButtonColor.h"
#include "QTimeEditCustom.h"

#include <QCheckBox>
#include <QLineF>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

#include "TestRequirements.h"
#include "ZenTestMain.h"

namespace {

// A profile of the given family and type, every visual property given.
std::unique_ptr<CFPXFixture> libraryProfile(int family, int type)
{
    // The model path and invertTilt keep their defaults. A test that needs another value copies
    // the visual settings, changes the copy and sets it back as a whole, before the dialog reads
    // the profile.
    auto profile = std::make_unique<CFPXFixture>();
    profile->setFamily(family);
    profile->setWeight(3500);
    profile->setPanCenter(100);
    profile->setTiltCenter(90);
    CFPXVisualSettings visual;
    visual.sizeX = 40;
    visual.sizeY = 60;
    visual.sizeZ = 30;
    visual.fixtureType = type;
    visual.beamType = 1;
    visual.lampOutput = 1200;
    visual.lampTemperature = 5600;
    visual.beamOpening = 24;
    visual.beamOpening2 = 12;
    visual.invertPan = true;
    visual.panRange = 540;
    visual.tiltRange = 270;
    visual.panTime = 2500;
    visual.tiltTime = 1800;
    profile->setVisualSettings(visual);
    return profile;
}

QStringList modelNames(const QListWidget &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

// Selection and current row are separate states of a QListWidget, so this reads the selection and
// the tests check the current item on their own.
QStringList selectedNames(const QListWidget &list)
{
    QStringList names;
    for (const QListWidgetItem *item : list.selectedItems())
        names << item->text();
    return names;
}

// Clicks the middle of a family's picture as a user would: the item's centre is mapped to the
// scene and then to the viewport, which receives the mouse events. The callers show the dialog
// first, so that the picker has its final layout.
void pressFamily(QDialogLibrarySettings &dialog, int family)
{
    QGraphicsViewFixtureTypes *picker = dialog.familyPicker();
    QGraphicsItem *item = picker->item(family);
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {},
                      picker->mapFromScene(item->mapToScene(item->boundingRect().center())));
}

// Accepting makes the dialog delete itself through the event loop. Callers hold it in a QPointer
// and wait for null before they read the profile.
void pressOk(QDialogLibrarySettings *dialog)
{
    dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
}

// Compares field by field, so a new visual property takes part in the Cancel test only once it is
// added here.
bool sameVisuals(const CFPXVisualSettings &a, const CFPXVisualSettings &b)
{
    return a.sizeX == b.sizeX && a.sizeY == b.sizeY && a.sizeZ == b.sizeZ && a.fixtureType == b.fixtureType
           && a.beamType == b.beamType && a.objectFile2 == b.objectFile2 && a.lampOutput == b.lampOutput
           && a.lampTemperature == b.lampTemperature && a.beamOpening == b.beamOpening
           && a.beamOpening2 == b.beamOpening2 && a.invertPan == b.invertPan && a.invertTilt == b.invertTilt
           && a.panRange == b.panRange && a.tiltRange == b.tiltRange && a.panTime == b.panTime
           && a.tiltTime == b.tiltTime;
}

// The model files of a fixture's parts, every level.
QStringList partFiles(const CKoObject *node)
{
    // Walks the tree depth first. A node that is no CKoObject3D adds no file of its own, but its
    // children are still visited.
    QStringList files;
    for (const CKoObject *child : node->children()) {
        if (const auto *part = dynamic_cast<const CKoObject3D *>(child))
            files << part->modelFile();
        files << partFiles(child);
    }
    return files;
}

} // namespace

// The profile dialog on profiles made in memory; the preview draws through
// OpenGL, so these run on X's platform under xvfb-run.
class tst_LibrarySettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<fpxFixtFamily>("fpxFixtFamily");
        // Runs ahead of the tests because they read the models from resource paths under
        // ":/FIXTURES".
        QDialogLibrarySettings::initModelResources();
    }

    void typeTable()
    {
        // A type's name and its folder needn't agree: Multi has no folder of its own and uses the
        // scans.
        QCOMPARE(QDialogLibrarySettings::typeName(5), QStringLiteral("Multi"));
        QCOMPARE(QDialogLibrarySettings::typeFolder(5), QStringLiteral(":/FIXTURES/SCANS"));
        QCOMPARE(QDialogLibrarySettings::typeFolder(9), QStringLiteral(":/FIXTURES/OTHERS"));
        // Types run from 0 to 9; the first number past the end gives an empty name instead of
        // reading beyond the table.
        QVERIFY(QDialogLibrarySettings::typeName(10).isEmpty());
        // Every type's folder holds models, each with the parts its type draws.
        for (int type = 0; type < 10; ++type) {
            const QDir folder(QDialogLibrarySettings::typeFolder(type));
            const QStringList models = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QVERIFY2(models.size() >= 2, qPrintable(folder.path()));
            for (const QString &model : models) {
                const QDir parts(folder.filePath(model));
                // Model folders are named in capitals. A stored path may use another case and is
                // still matched to them, as models_data() shows.
                QCOMPARE(model, model.toUpper());
                const bool base = parts.exists(QStringLiteral("BASE.DAE"));
                const bool bulb = parts.exists(QStringLiteral("BULB.DAE"));
                // A model needs at least a base or a bulb, or there would be nothing of it to
                // draw.
                QVERIFY2(base || bulb, qPrintable(parts.path()));
                // Type 0 is a moving head and is drawn from four separate parts, so each of its
                // models must bring them all.
                if (type == 0) {
                    for (const char *part : {"BASE.DAE", "HANG.DAE", "HEAD.DAE", "BULB.DAE"})
                        QVERIFY2(parts.exists(QLatin1String(part)), qPrintable(parts.path()));
                }
            }
        }
    }

    void colourTemperature_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("position");
        // The slider counts in thousands and the fraction is dropped: 5600 gives position 5 and
        // the text 5000. Values below 1000, and -1 for not given, are raised to 1000. Above the
        // range the two differ: 25000 puts the slider at 22 while the text says 20000.
        QTest::newRow("25000: 20000 at 22") << 25000 << "20000" << 22;
        QTest::newRow("22000") << 22000 << "22000" << 22;
        QTest::newRow("999: 1000 at 1") << 999 << "1000" << 1;
        QTest::newRow("5600: 5000 at 5") << 5600 << "5000" << 5;
        QTest::newRow("not given: 1000 at 1") << -1 << "1000" << 1;
    }
    void colourTemperature()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(int, position);
        auto profile = libraryProfile(0, 0);
        CFPXVisualSettings visual = profile->visualSettings();
        visual.lampTemperature = stored;
        profile->setVisualSettings(visual);
        // The test doesn't delete the dialog. It deletes itself after closing, and the QPointer
        // shows when that has happened.
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        QCOMPARE(dialog->colorTempEdit()->text(), shown);
        QCOMPARE(dialog->colorTempSlider()->value(), position);
        // Moving the slider rewrites the text: position 8 gives 8000.
        dialog->colorTempSlider()->setValue(8);
        QCOMPARE(dialog->colorTempEdit()->text(), QStringLiteral("8000"));
        // Entering the stored value by hand must give the same result as loading it. setText()
        // doesn't emit editingFinished, so the signal is emitted here to start the dialog's
        // handling.
        dialog->colorTempEdit()->setText(QString::number(stored));
        emit dialog->colorTempEdit()->editingFinished();
        QCOMPARE(dialog->colorTempEdit()->text(), shown);
        QCOMPARE(dialog->colorTempSlider()->value(), position);
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        // OK stores what was shown, not what was loaded: a profile with 5600 holds 5000
        // afterwards.
        QCOMPARE(profile->visualSettings().lampTemperature, shown.toInt());
    }

    void models_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("selected");
        // With no stored model the first of the list is selected.
        QTest::newRow("Multi lists the scans") << 5 << QString() << QStringList{"BARREL_SCAN", "MIRROR_SCAN"}
                                               << "BARREL_SCAN";
        // The stored path is matched after turning backslashes into slashes and ignoring case, and
        // the list shows the folder's own spelling.
        QTest::newRow("backslashes and other case") << 0 << ":\\fixtures\\Heads\\wash_head"
                                                    << QStringList{"BEAM_HEAD", "SPOT_HEAD", "WASH_HEAD"}
                                                    << "WASH_HEAD";
        QTest::newRow("unknown model: the first") << 0 << ":/FIXTURES/HEADS/GONE"
                                                  << QStringList{"BEAM_HEAD", "SPOT_HEAD", "WASH_HEAD"}
                                                  << "BEAM_HEAD";
        // Type 8 is the laser type, which family 0 doesn't offer. The dialog falls back to the
        // family's first type and lists the heads.
        QTest::newRow("type of another family: the first type") << 8 << QString()
                                                                << QStringList{"BEAM_HEAD", "SPOT_HEAD", "WASH_HEAD"}
                                                                << "BEAM_HEAD";
    }
    void models()
    {
        QFETCH(int, type);
        QFETCH(QString, stored);
        QFETCH(QStringList, listed);
        QFETCH(QString, selected);
        auto profile = libraryProfile(0, type);
        CFPXVisualSettings visual = profile->visualSettings();
        visual.objectFile2 = stored;
        profile->setVisualSettings(visual);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        QCOMPARE(modelNames(*dialog->modelList()), listed);
        QCOMPARE(selectedNames(*dialog->modelList()), QStringList{selected});
        // The current item is checked as well as the selection, because a list can have one
        // without the other.
        QCOMPARE(dialog->modelList()->currentItem()->text(), selected);
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        // Section -1 is the part after the last slash: ":/FIXTURES/HEADS/WASH_HEAD" gives
        // "WASH_HEAD". The stored path must therefore not end in a slash.
        QCOMPARE(profile->visualSettings().objectFile2.section(QLatin1Char('/'), -1), selected);
        QVERIFY(profile->visualSettings().objectFile2.startsWith(QStringLiteral(":/FIXTURES/")));
    }

    // Changing the type refills the model list and selects its first entry, but that selection is
    // the dialog's and not the user's. Preview and size must stay with the old model until the
    // user picks one, or browsing types would overwrite the size fields.
    void newTypeKeepsThePreview()
    {
        auto profile = libraryProfile(0, 0);
        CFPXVisualSettings visual = profile->visualSettings();
        visual.objectFile2 = QStringLiteral(":/FIXTURES/HEADS/SPOT_HEAD");
        profile->setVisualSettings(visual);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->preview()->folder(), QStringLiteral(":/FIXTURES/HEADS/SPOT_HEAD"));
        const QString x = dialog->sizeEdit(0)->text();
        // Looks the type up by name, so the test doesn't depend on its place in the list.
        dialog->typeList()->setCurrentIndex(dialog->typeList()->findText(QStringLiteral("Trad")));
        QCOMPARE(modelNames(*dialog->modelList()), (QStringList{"FRESNEL", "PAR64"}));
        QCOMPARE(selectedNames(*dialog->modelList()), QStringList{"FRESNEL"});
        QCOMPARE(dialog->preview()->folder(), QStringLiteral(":/FIXTURES/HEADS/SPOT_HEAD"));
        QCOMPARE(dialog->sizeEdit(0)->text(), x);
        // The user's choice loads it.
        dialog->modelList()->clearSelection();
        dialog->modelList()->item(1)->setSelected(true);
        QCOMPARE(dialog->preview()->folder(), QStringLiteral(":/FIXTURES/TRADS/PAR64"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // A size of -1 means not given. The dialog shows 0 for it until the preview has measured the
    // model, and then fills in that axis alone; the height of 60 given by the profile stays.
    void sizeFromTheModel()
    {
        auto profile = libraryProfile(0, 0);
        CFPXVisualSettings visual = profile->visualSettings();
        visual.sizeX = -1;
        visual.sizeZ = -1;
        visual.objectFile2 = QStringLiteral(":/FIXTURES/HEADS/WASH_HEAD");
        profile->setVisualSettings(visual);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        // Before the dialog is shown nothing has been measured, so the missing width still reads
        // 0.
        QCOMPARE(dialog->sizeEdit(0)->text(), QStringLiteral("0"));
        QCOMPARE(dialog->sizeEdit(1)->text(), QStringLiteral("60"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        Preview3D::CPreview3D2 *preview = dialog->preview();
        // The view must have its OpenGL context before the model can be measured. Where none
        // appears within ten seconds the rest of the test is skipped.
        if (!QTest::qWaitFor([preview] { return preview->view()->isInitialized(); }, 10000))
            ZEN_SKIP_WITHOUT("xserver", "no OpenGL 3.2 core context: run under xvfb-run");
        // The wash head is 40 wide and 30 deep across its parts.
        QTRY_COMPARE(dialog->sizeEdit(0)->text(), QStringLiteral("40"));
        // The field holds whole numbers, so the measured depth is rounded before the comparison.
        QCOMPARE(dialog->sizeEdit(2)->text(), QString::number(qRound(preview->modelSizeZ())));
        QVERIFY(dialog->sizeEdit(2)->text().toInt() > 0);
        QCOMPARE(dialog->sizeEdit(1)->text(), QStringLiteral("60"));
        // Kept now, because the field is gone once the dialog has closed.
        const int z = dialog->sizeEdit(2)->text().toInt();
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(profile->visualSettings().sizeX, 40);
        QCOMPARE(profile->visualSettings().sizeY, 60);
        QCOMPARE(profile->visualSettings().sizeZ, z);
    }

    void values()
    {
        auto profile = libraryProfile(0, 0);
        // A weight of -1 is not given and shows as an empty field. OK then stores 0, not -1, as
        // checked at the end.
        profile->setWeight(-1);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        // Made in memory: no file name for the title.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Profile Settings"));
        QVERIFY(dialog->weightEdit()->text().isEmpty());
        QCOMPARE(dialog->luxEdit()->text(), QStringLiteral("1200"));
        // The profile has no beams, and the button still counts one.
        QCOMPARE(dialog->beamsButton()->text(), QStringLiteral("Light beam (1)"));
        QCOMPARE(dialog->beamTypeBox()->currentIndex(), 1);
        QCOMPARE(dialog->beamSlider(0)->value(), 24);
        QCOMPARE(dialog->beamView()->fixtureBeam()->label(), QStringLiteral("24") + QChar(0x00B0));
        QCOMPARE(dialog->panAngleEdit()->text(), QStringLiteral("540"));
        // Pan and tilt speeds are handled in milliseconds on both sides: 2500 here, and 1230 set
        // below.
        QCOMPARE(dialog->panSpeedEdit()->time(), 2500);
        QVERIFY(dialog->invertPanBox()->isChecked());
        // The tilt centre is hidden for this profile, and its stored 90 must survive OK.
        QVERIFY(dialog->tiltCenterEdit()->isHidden());
        // The centre keeps its low eight bits: 300 - 256 = 44, which is the value expected after
        // OK.
        dialog->panCenterEdit()->setText(QStringLiteral("300"));
        dialog->beamSlider(0)->setValue(40);
        dialog->beamTypeBox()->setCurrentIndex(0);
        dialog->invertTiltBox()->setChecked(true);
        dialog->tiltSpeedEdit()->setTime(1230);
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(profile->weight(), 0);
        QCOMPARE(int(profile->panCenter()), 44);
        QCOMPARE(int(profile->tiltCenter()), 90);
        const CFPXVisualSettings visual = profile->visualSettings();
        // Only the first angle was moved, from 24 to 40. The second has no part in this family and
        // must keep its 12.
        QCOMPARE(visual.beamOpening, 40);
        QCOMPARE(visual.beamOpening2, 12);
        QCOMPARE(visual.beamType, 0);
        QVERIFY(visual.invertTilt);
        QCOMPARE(visual.tiltTime, 1230);
        QCOMPARE(visual.lampOutput, 1200);
        QCOMPARE(visual.fixtureType, 0);
    }

    // Switching to the laser family hides the beam and movement parts, swaps the colour
    // temperature for a colour button and leaves a single type. Values whose controls are hidden
    // must come through OK unchanged.
    void lasers()
    {
        auto profile = libraryProfile(0, 0);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Taken before the switch, so the dialog can be shown to shrink when its sections
        // disappear.
        const int fixtureHeight = dialog->height();
        QVERIFY(dialog->colorTempPanel()->isVisible());
        QVERIFY(!dialog->colorButton()->isVisible());
        pressFamily(*dialog, 2);
        // The family reaches the profile as soon as it is clicked, before OK.
        QCOMPARE(profile->family(), 2);
        QVERIFY(dialog->luxPanel()->isVisible());
        QVERIFY(dialog->colorButton()->isVisible());
        QVERIFY(!dialog->colorTempPanel()->isVisible());
        QVERIFY(!dialog->section(2)->isVisible());
        QVERIFY(!dialog->section(3)->isVisible());
        QVERIFY(!dialog->beamsButton()->isVisible());
        QCOMPARE(dialog->sectionHeight(1), 70);
        QVERIFY(dialog->height() < fixtureHeight);
        QCOMPARE(dialog->typeList()->count(), 1);
        QCOMPARE(dialog->typeList()->currentText(), QStringLiteral("Laser"));
        QCOMPARE(modelNames(*dialog->modelList()), (QStringList{"BIG_LASER", "SMALL_LASER"}));
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        // A laser keeps its angles.
        QCOMPARE(profile->visualSettings().beamOpening, 24);
        QCOMPARE(profile->visualSettings().beamOpening2, 12);
        // The profile began with type 0. The laser family offers just its own type, so OK stores
        // 8.
        QCOMPARE(profile->visualSettings().fixtureType, 8);
    }

    // Objects use both opening angles, so each slider has its own value, the label shows the pair,
    // and OK stores the two separately.
    void objectsStoreBothAngles()
    {
        auto profile = libraryProfile(1, 6);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        QCOMPARE(dialog->sectionHeight(2), 150);
        // The dialog isn't shown in this test, so isVisible() would be false for every section.
        // isVisibleTo() asks whether the section would appear if the dialog did.
        QVERIFY(!dialog->section(3)->isVisibleTo(dialog));
        QCOMPARE(dialog->beamSlider(0)->value(), 24);
        QCOMPARE(dialog->beamSlider(1)->value(), 12);
        QCOMPARE(dialog->beamView()->objectBeam()->label(),
                 QStringLiteral("24%1x12%1").arg(QChar(0x00B0)));
        dialog->beamSlider(0)->setValue(30);
        dialog->beamSlider(1)->setValue(20);
        // The outline is already redrawn by the slider changes, without OK.
        QCOMPARE(dialog->beamView()->objectBeam()->point(6), QPoint(70, 56));
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(profile->visualSettings().beamOpening, 30);
        QCOMPARE(profile->visualSettings().beamOpening2, 20);
        QCOMPARE(profile->visualSettings().fixtureType, 6);
    }

    // The family is written to the profile during editing, so Cancel has to put it back; the other
    // edits must not have arrived at all.
    void cancelChangesNothing()
    {
        auto profile = libraryProfile(0, 1);
        // A copy taken before the dialog exists, so nothing the dialog does can alter the
        // reference.
        const CFPXVisualSettings before = profile->visualSettings();
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        pressFamily(*dialog, 1);
        // Confirms that the profile did change. Without this, the check after Cancel could pass on
        // a click that missed its picture.
        QCOMPARE(profile->family(), 1);
        dialog->luxEdit()->setText(QStringLiteral("99"));
        dialog->beamSlider(0)->setValue(70);
        dialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(profile->family(), 0);
        QVERIFY(sameVisuals(profile->visualSettings(), before));
        QCOMPARE(profile->weight(), 3500);
        QCOMPARE(int(profile->panCenter()), 100);
    }

    void profileFromItsFile()
    {
        CFPXFixture profile(
            QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../../profiles/data/Tessary/_user/MovingHead.fpx2")),
            false);
        // A profile without beams would show 1 on the button and so differ from beamCount(); the
        // file has to have at least one for the comparison below.
        QVERIFY(profile.beamCount() > 0);
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(&profile, nullptr);
        // The title of a profile with a file is the file's name in lower case without its suffix.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("movinghead"));
        QCOMPARE(dialog->beamsButton()->text(), QStringLiteral("Light beam (%1)").arg(profile.beamCount()));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void fixturesTakeTheChosenModel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("folder");
        // The trailing slash makes the later prefix check match the whole folder name, not a
        // longer name that begins the same way.
        QTest::newRow("OK") << true << ":/FIXTURES/HEADS/WASH_HEAD/";
        QTest::newRow("Cancel") << false << ":/FIXTURES/HEADS/SPOT_HEAD/";
    }
    void fixturesTakeTheChosenModel()
    {
        QFETCH(bool, accept);
        QFETCH(QString, folder);
        auto profile = libraryProfile(0, 0);
        CFPXVisualSettings visual = profile->visualSettings();
        visual.objectFile2 = QStringLiteral(":/FIXTURES/HEADS/SPOT_HEAD");
        profile->setVisualSettings(visual);
        // Built while the profile still names SPOT_HEAD, so after OK the fixture has to read the
        // new model from the profile when it is rebuilt.
        CKoFixture fixture(profile.get());
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        // The heads are listed as BEAM_HEAD, SPOT_HEAD, WASH_HEAD, so row 2 is the wash head. The
        // next check guards against a changed list.
        dialog->modelList()->setCurrentRow(2);
        QCOMPARE(dialog->modelList()->currentItem()->text(), QStringLiteral("WASH_HEAD"));
        dialog->buttonBox()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(dialog.isNull());
        // What the project's rebuild of the profile's fixtures does for each.
        fixture.buildModel();
        const QStringList files = partFiles(&fixture);
        // Counted first, because the loop below would pass on an empty list.
        QCOMPARE(files.size(), 3);
        for (const QString &file : files)
            QVERIFY2(file.startsWith(folder), qPrintable(file));
    }

    // The beams button opens a view of where the profile's beams sit on the
    // fixture: one lit disc each, numbered in the profile's order, apart
    // from each other; pressed again it brings back the same window.
    void beamsWindowShowsTheBeams_data()
    {
        QTest::addColumn<QList<QPointF>>("places");
        // Places are columns and rows of a grid, not pixels; the test compares their order with
        // that of the discs.
        QTest::newRow("a grid of two by two") << QList<QPointF>{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        QTest::newRow("a row of five") << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
        QTest::newRow("no beams: one at the centre") << QList<QPointF>{};
    }
    void beamsWindowShowsTheBeams()
    {
        QFETCH(QList<QPointF>, places);
        auto profile = libraryProfile(0, 0);
        for (const QPointF &place : places) {
            auto *beam = new CFPXBeam(profile.get());
            beam->setPosition(float(place.x()), float(place.y()));
            profile->addBeam(beam, place);
        }
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(profile.get(), nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The window isn't created with the dialog but on the first press of the button.
        QVERIFY(!dialog->beamsWindow());
        QTest::mouseClick(dialog->beamsButton(), Qt::LeftButton);
        QPointer<QDialogBorderless> window = dialog->beamsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A profile without beams is drawn as one beam, so at least one disc is expected.
        const int count = std::max(1, int(places.size()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Light beam (%1)").arg(count));
        auto *view = window->findChild<QBeamLayoutView *>();
        QVERIFY(view);
        QCOMPARE(view->beamCount(), count);

        // Renders the view into an image of its own, so the pixel checks don't depend on other
        // windows covering it.
        const QImage picture = view->grab().toImage();
        const qreal radius = view->beamRadius();
        // Below this radius the sample point would lie too close to the number and the edge to say
        // anything.
        QVERIFY(radius >= 4.0);
        for (int i = 0; i < count; ++i) {
            const QPointF centre = view->beamCentre(i);
            QVERIFY(view->rect().contains(centre.toPoint()));
            // Beside the number, the disc is lit.
            const QColor lit = picture.pixelColor((centre + QPointF(0.7 * radius, 0.0)).toPoint());
            QVERIFY2(lit.red() > 200 && lit.green() > 160, qPrintable(lit.name()));
            // value() gives (0, 0) for an index past the end, which covers the single disc of the
            // profile without beams.
            const QPointF place = places.value(i);
            // Compares each disc with the ones before it, so a pair is checked once.
            for (int j = 0; j < i; ++j) {
                const QPointF other = view->beamCentre(j);
                // Two discs of equal radius don't overlap when their centres are at least two
                // radii apart.
                QVERIFY(QLineF(centre, other).length() >= 2.0 * radius);
                // The view keeps the profile's arrangement.
                const QPointF before = places.value(j);
                // The margin of one pixel absorbs rounding between discs in the same column or
                // row. In the two by two grid, beam 2 at (0, 1) against beam 1 at (1, 0) must not
                // lie further right, but must lie further down.
                QCOMPARE(centre.x() > other.x() + 1.0, place.x() > before.x());
                QCOMPARE(centre.y() > other.y() + 1.0, place.y() > before.y());
            }
        }
        // Outside the discs the view is its background.
        const QColor corner = picture.pixelColor(2, 2);
        // Darker than the red of more than 200 asked of a lit disc, so the disc check can't pass
        // on a view that is bright all over.
        QVERIFY2(corner.red() < 200, qPrintable(corner.name()));

        QTest::mouseClick(dialog->beamsButton(), Qt::LeftButton);
        // The same pointer is expected: a second press must not open another window.
        QCOMPARE(dialog->beamsWindow(), window.data());
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
        // The beams window goes away together with the dialog, so it can't outlive the profile
        // dialog that opened it.
        QVERIFY(window.isNull());
    }

    // The dialog also opens with no profile at all. It then shows a single beam, and OK must close
    // it without anything to write to.
    void withoutProfile()
    {
        QPointer<QDialogLibrarySettings> dialog = new QDialogLibrarySettings(nullptr, nullptr);
        QCOMPARE(dialog->beamsButton()->text(), QStringLiteral("Light beam (1)"));
        pressOk(dialog);
        QTRY_VERIFY(dialog.isNull());
    }
};

ZEN_TEST_MAIN(tst_LibrarySettingsDialog)

#include "tst_LibrarySettingsDialog.moc"
