#include "FxEditRig.h"

#include "CFixtureBeamSelections.h"
#include "FileSizeLimit.h"
#include "FxRackPresetFile.h"
#include "QPXR5AdvancedPushButton.h"
#include "Zentrova5.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <memory>

namespace {

QByteArray fxPresetBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a rack's effect saves: id, duration and every parameter.
QByteArray fxPresetEffectXml(const CRackForScene *rack)
{
    auto *effectRack = dynamic_cast<const CRackForSceneWithEffect *>(rack);
    QByteArray text;
    QXmlStreamWriter writer(&text);
    if (effectRack && effectRack->effect())
        effectRack->effect()->save(writer);
    return text;
}

} // namespace

// The FX rack preset file through the panel's Export and Import buttons and
// their dialogs: the folder, the file's form as independent readers see
// it, and what an import adds to the scene and the undo stack.
class tst_FxRackPresetFile : public FxEditTestCase
{
    Q_OBJECT

    QTemporaryDir m_files;

    QString presetFolder() const
    {
        return QDir::cleanPath(m_home.path() + QStringLiteral("/Documents/") + QCoreApplication::applicationName()
                               + QStringLiteral("/Presets/Fx"));
    }

    // To a new file: the dialog would ask before replacing one.
    bool exportThroughButton(const QString &path)
    {
        QFile::remove(path);
        fxedit::answerFileDialog(path);
        QTest::mouseClick(m_panel->exportButton(), Qt::LeftButton);
        return QFile::exists(path);
    }

    void importThroughButton(const QString &path)
    {
        fxedit::answerFileDialog(path);
        QTest::mouseClick(m_panel->importButton(), Qt::LeftButton);
    }

    static QString dataFile(const QString &name)
    {
        return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
    }

private slots:
    void init()
    {
        start();
        QVERIFY(m_files.isValid());
    }

    void dialogsOpenInPresetFolder_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::newRow("Export") << true;
        QTest::newRow("Import") << false;
    }
    void dialogsOpenInPresetFolder()
    {
        QFETCH(bool, exporting);
        QDir(presetFolder()).removeRecursively();
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        undoStackClear();
        QFileDialog *seen = nullptr;
        QString title;
        QStringList filters;
        QString folder;
        fxedit::answerWindow<QFileDialog>([&](QFileDialog *dialog) {
            seen = dialog;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        QTest::mouseClick(exporting ? m_panel->exportButton() : m_panel->importButton(), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(title, exporting ? QStringLiteral("Export FX racks") : QStringLiteral("Import FX racks"));
        QCOMPARE(filters, QStringList{QStringLiteral("fx (*.xml)")});
        QVERIFY(QFileInfo(presetFolder()).isDir());
        QCOMPARE(folder, presetFolder());
        // Cancelled: nothing written, nothing pushed.
        QVERIFY(QDir(presetFolder()).entryList(QDir::Files).isEmpty());
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(scene->racks().size(), 1);
    }

    void roundTripIntoAnotherProject_data()
    {
        QTest::addColumn<bool>("firstFixtureThere");
        QTest::addColumn<bool>("secondFixtureThere");
        QTest::addColumn<bool>("selectionThere");
        QTest::newRow("both fixtures, selection") << true << true << true;
        QTest::newRow("one fixture, no selection") << true << false << false;
        QTest::newRow("no fixture, selection") << false << false << true;
    }
    void roundTripIntoAnotherProject()
    {
        QFETCH(bool, firstFixtureThere);
        QFETCH(bool, secondFixtureThere);
        QFETCH(bool, selectionThere);

        CDmxFixture *a = par(1);
        CDmxFixture *b = par(20);
        QVERIFY(a && b);
        const QString uuidA = a->uuid();
        const QString uuidB = b->uuid();
        auto *named = new CFixtureBeamSelectionsShow(QStringLiteral("Front"));
        named->addBeam(a->beamAt(0));
        project()->insertBeamSelection(named);
        const QString namedUuid = named->uuid();
        window()->setSelectedBeams(CFixtureBeamSelections({a->beamAt(0), b->beamAt(0)}));

        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx)->setExpanded(false);
        CRackForSceneWithEffect *move = add(MoveFx);
        move->setLinkedSelection(named);
        add(CurveFx);
        add(ColorMappings);
        QList<int> kinds;
        QList<bool> expanded;
        QList<QByteArray> effects;
        for (CRackForScene *rack : scene->racks()) {
            kinds << rack->type();
            expanded << rack->isExpanded();
            effects << fxPresetEffectXml(rack);
        }
        const QString path = m_files.filePath(QStringLiteral("round.xml"));
        QVERIFY(exportThroughButton(path));

        // Another project, with the fixtures and named selection of the row
        // under the same identities.
        m_panel->setScene(nullptr);
        m_panel->clear();
        undoStackClear();
        window()->createNewProject();
        if (firstFixtureThere)
            par(1)->setUuid(uuidA);
        if (secondFixtureThere)
            par(20)->setUuid(uuidB);
        CFixtureBeamSelectionsShow *found = nullptr;
        if (selectionThere) {
            found = new CFixtureBeamSelectionsShow(QStringLiteral("Front"));
            found->setUuid(namedUuid);
            project()->insertBeamSelection(found);
        }
        CSceneLive *other = addScene();
        show(other);
        add(ValueFx);
        undoStackClear();

        importThroughButton(path);
        QCOMPARE(other->racks().size(), 1 + kinds.size());
        QCOMPARE(undoStack()->count(), 1);
        const int expectedBeams = (firstFixtureThere ? 1 : 0) + (secondFixtureThere ? 1 : 0);
        for (int i = 0; i < kinds.size(); ++i) {
            CRackForScene *rack = other->racks().at(i + 1);
            QCOMPARE(rack->type(), kinds.at(i));
            QCOMPARE(rack->isExpanded(), expanded.at(i));
            QCOMPARE(fxPresetEffectXml(rack), effects.at(i));
            if (rack->type() == CRackForScene::KindPosition) {
                QCOMPARE(rack->linkedSelection(), found);
                continue;
            }
            if (rack->type() != CRackForScene::KindColorMapping)
                QCOMPARE(rack->beamSelection().count(), expectedBeams);
        }
        // The panel followed the window's refresh.
        QCOMPARE(m_panel->elements().size(), other->racks().size());
    }

    void emptySceneExportsEmptyRoot()
    {
        CSceneLive *scene = addScene();
        show(scene);
        const QString path = m_files.filePath(QStringLiteral("empty.xml"));
        QVERIFY(exportThroughButton(path));
        QCOMPARE(fxPresetBytes(path), QByteArray("<RACKS/>"));
        add(ColorFx);
        undoStackClear();
        importThroughButton(path);
        QCOMPARE(scene->racks().size(), 1);
        QCOMPARE(undoStack()->count(), 0);
    }

    void readableRacksOfDamagedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("unknown TYPE among valid racks")
            << QStringLiteral("unknown_type.xml")
            << QList<int>{CRackForScene::KindColor, CRackForScene::KindCurve};
        QTest::newRow("truncated after one rack") << QStringLiteral("truncated.xml")
                                                  << QList<int>{CRackForScene::KindPosition};
        QTest::newRow("not a rack file") << QStringLiteral("not_racks.txt") << QList<int>();
    }
    void readableRacksOfDamagedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, kinds);
        CSceneLive *scene = addScene();
        show(scene);
        add(ChaserFx);
        undoStackClear();
        importThroughButton(dataFile(file));
        QCOMPARE(scene->racks().size(), 1 + kinds.size());
        QCOMPARE(undoStack()->count(), kinds.isEmpty() ? 0 : 1);
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(scene->racks().at(i + 1)->type(), kinds.at(i));
    }

    void importTwiceAndUndo()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForScene *own = add(ChaserFx);
        undoStackClear();
        const QString path = dataFile(QStringLiteral("unknown_type.xml"));
        importThroughButton(path);
        importThroughButton(path);
        QCOMPARE(scene->racks().size(), 5);
        QCOMPARE(scene->racks().first(), own);
        QCOMPARE(scene->racks().at(1)->type(), int(CRackForScene::KindColor));
        QCOMPARE(scene->racks().at(3)->type(), int(CRackForScene::KindColor));
        QCOMPARE(undoStack()->count(), 2);
        undoStackUndo();
        QCOMPARE(scene->racks().size(), 3);
        QCOMPARE(m_panel->elements().size(), 5);
        QCOMPARE(m_panel->elements().at(3)->isVisible(), false);
        undoStackUndo();
        QCOMPARE(scene->racks(), QList<CRackForScene *>{own});
        undoStackRedo();
        QCOMPARE(scene->racks().size(), 3);
    }

    void unwritablePathTellsUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("room"); // bytes a file may grow to, 0 no limit
        QTest::newRow("missing folder") << QStringLiteral("missing/racks.xml") << 0;
        QTest::newRow("a folder") << QStringLiteral("folder.xml") << 0;
        // The last bytes meet the full disk only when they leave the file's
        // buffer, after the writer has reported no error.
        QTest::newRow("a full disk") << QStringLiteral("racks.xml") << 64;
    }
    void unwritablePathTellsUser()
    {
        QFETCH(QString, name);
        QFETCH(int, room);
        QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("folder.xml")));
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        const QString path = m_files.filePath(name);
        m_rig.boxes.clear();
        {
            std::unique_ptr<zentest::FileSizeLimit> full;
            if (room > 0)
                full.reset(new zentest::FileSizeLimit(rlim_t(room)));
            QVERIFY(!FxRackPresetFile::exportRacks(m_panel, scene, path));
        }
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().title, QStringLiteral("Export FX racks"));
        QVERIFY2(m_rig.boxes.first().text.contains(QDir::toNativeSeparators(path)),
                 qPrintable(m_rig.boxes.first().text));
        QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(QDir(m_files.path()).entryList({QStringLiteral("*.xml.*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void independentReaders()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!xmllint.isEmpty(), "xmllint is missing (package libxml2-utils)");
        QVERIFY2(!python.isEmpty(), "python3 is missing");
        CDmxFixture *a = par(1);
        QVERIFY(a);
        window()->setSelectedBeams(CFixtureBeamSelections({a->beamAt(0)}));
        CSceneLive *scene = addScene();
        show(scene);
        for (int row : {int(ColorFx), int(ChaserFx), int(MoveFx), int(ValueFx), int(CurveFx), int(Mappings),
                        int(ColorMappings)})
            add(row);
        const QString path = m_files.filePath(QStringLiteral("all kinds.xml"));
        QVERIFY(exportThroughButton(path));
        const QByteArray bytes = fxPresetBytes(path);
        QVERIFY(bytes.startsWith("<RACKS>"));
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(QProcess::execute(xmllint, {QStringLiteral("--noout"), path}), 0);

        // Every NB against the children it counts, and the rack kinds.
        const QString check = QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'RACKS', root.tag
counted = {'PARAMS': 'PARAM', 'COLORS': 'COLOR', 'POINTS': 'POINT', 'BEAMS': 'BEAM'}
params = 0
for element in root.iter():
    if element.tag in counted and 'NB' in element.attrib:
        found = len(element.findall(counted[element.tag]))
        assert found == int(element.get('NB')), (element.tag, element.get('NB'), found)
        if element.tag == 'PARAMS':
            params += found
print(','.join(r.get('TYPE') for r in root.findall('RACK')), params > 0)
)");
        QProcess process;
        process.start(python, {QStringLiteral("-c"), check, path});
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("2,3,4,7,8,6,5 True"));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_FxRackPresetFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_FxRackPresetFile.moc"
