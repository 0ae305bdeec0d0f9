// The feature board over the 2,048-fixture rig of the plan benchmark with
// every beam selected: 1,942 single-beam spots of six profiles (dimmer,
// colour mix, gobo wheel, pan and tilt) and 106 LED panels of two profiles
// with 12 x 12 RGB cells, 17,206 beams in all. Cases: rebuilding the control
// list and refreshing the view on the COLOR tab, as a new selection does,
// and one drag step of the colour square building its change table for
// every selected beam and handing it to the window.
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CZentrova5Project.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureItemColor.h"
#include "QVexApplication.h"
#include "QVexUndoCommand.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "VexGlobals.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Builds a project with its fixtures, selection, window and feature board once, then times the
// board against it. The profiles are put together as XML text, written to a temporary folder and
// loaded from there, since the profile class is given a path. main makes the rig after the
// application object and deletes it before that object goes. The benchmarks reach it through g_rig
// and share its state, above all the project's selection and the undo stack.
constexpr int kFixtures = 2048;
constexpr int kPanels = 106;
constexpr int kPanelSide = 12;

// A negative beam leaves the beam list out; panel channels name the one cell they belong to. The
// name and the preset text go in unescaped, so neither may break the XML.
QByteArray benchChannel(int type, const QString &name, int beam, const QByteArray &presets)
{
    QByteArray xml = "<FPXCHANNEL FPXCHANNELTYPE=\"" + QByteArray::number(type) + "\" FPXCHANNELNAME=\""
        + name.toLatin1() + "\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\">";
    if (beam >= 0)
        xml += "<FPXBEAMS FPXNBBEAM=\"1\"><FPXBEAM FPXBEAMINDEX=\"" + QByteArray::number(beam) + "\"/></FPXBEAMS>";
    return xml + presets + "</FPXCHANNEL>";
}

QByteArray benchPreset(int type, const char *name, int start, int end)
{
    return "<FPXPRESET FPXPRESETTYPE=\"" + QByteArray::number(type) + "\" FPXPRESETNAME=\"" + name
        + "\" FPXPRESETICON=\"\" FPXPRESETDMXSTART=\"" + QByteArray::number(start) + "\" FPXPRESETDMXEND=\""
        + QByteArray::number(end) + "\" FPXPRESETDMXDEFAULT=\"" + QByteArray::number(start)
        + "\" FPXPRESETDEFAULTPRESET=\"0\" FPXPRESETCOLOR=\"16777215\" FPXPRESETPARAMMIN=\"0\" "
          "FPXPRESETPARAMMAX=\"100\"/>";
}

QByteArray benchProfile(int n)
{
    const bool panel = n >= 6;
    // n supplies the last digit of the id and must stay between 0 and 9 to keep its length.
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\"6d1e0000-0000-4000-8000-00000000000" + QByteArray::number(n)
        + "\" FPXNAME=\"_user/Bench" + QByteArray::number(n) + ".fpx2\"><FPXPROPERTIES FPXFIXTTYPE=\"1\">";
    // Gathered apart because a panel's beam list has to go into the properties, ahead of the modes
    // that hold the channels.
    QByteArray channels;
    int count = 0;
    if (panel) {
        xml += "<FPXBEAMS FPXNBBEAM=\"" + QByteArray::number(kPanelSide * kPanelSide) + "\">";
        for (int b = 0; b < kPanelSide * kPanelSide; ++b) {
            // Cells are numbered row by row: beam 25 lies at x = 25 % 12 = 1, y = 25 / 12 = 2.
            xml += "<FPXBEAM FPXBEAMPOSX=\"" + QByteArray::number(b % kPanelSide) + "\" FPXBEAMPOSY=\""
                + QByteArray::number(b / kPanelSide) + "\"/>";
            for (int c = 0; c < 3; ++c) {
                channels += benchChannel(25 + c, QStringLiteral("C%1.%2").arg(b).arg(c), b,
                                         "<FPXPRESETS FPXNBPRESET=\"0\"/>");
                // Must match the channels written, as it becomes FPXNBCHANNEL: 144 x 3 = 432 for a
                // panel.
                ++count;
            }
        }
        xml += "</FPXBEAMS>";
    } else {
        channels += benchChannel(7, QStringLiteral("Dimmer"), -1,
                                 "<FPXPRESETS FPXNBPRESET=\"1\">" + benchPreset(4, "Dimmer", 0, 255) + "</FPXPRESETS>");
        for (int c = 0; c < 3; ++c)
            channels += benchChannel(25 + c, QStringLiteral("Mix %1").arg(c), -1, "<FPXPRESETS FPXNBPRESET=\"0\"/>");
        QByteArray gobos = "<FPXPRESETS FPXNBPRESET=\"8\">";
        // Eight ranges of 32 levels cover 0 to 255 without a gap; the last is 224 to 255.
        for (int g = 0; g < 8; ++g)
            gobos += benchPreset(7, "Gobo", g * 32, g * 32 + 31);
        channels += benchChannel(8, QStringLiteral("Gobo"), -1, gobos + "</FPXPRESETS>");
        channels += benchChannel(1, QStringLiteral("Pan"), -1, "<FPXPRESETS FPXNBPRESET=\"0\"/>");
        channels += benchChannel(2, QStringLiteral("Tilt"), -1, "<FPXPRESETS FPXNBPRESET=\"0\"/>");
        // One dimmer, three mixes, one gobo, pan and tilt.
        count = 7;
    }
    xml += "</FPXPROPERTIES><FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\""
        + QByteArray::number(count) + "\">" + channels + "</FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
    return xml;
}

class BoardRig
{
public:
    BoardRig()
    {
        setBeamImageSize(36);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        QtVexMappingManager::createInstance();
        m_project = std::make_unique<CZentrova5Project>(false);
        m_project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        for (int n = 0; n < 8; ++n) {
            const QString path = m_dir.filePath(QStringLiteral("Bench%1.fpx2").arg(n));
            QFile file(path);
            const QByteArray xml = benchProfile(n);
            if (file.open(QIODevice::WriteOnly))
                file.write(xml);
            file.close();
            m_profiles.emplace_back(new CFPXFixture(path, false));
            m_profiles.back()->setCurrentMode(0);
        }
        CFixtureBeamSelections selection;
        for (int i = 0; i < kFixtures; ++i) {
            const bool panel = i >= kFixtures - kPanels;
            // The last 106 fixtures, from i = 1942 on, are panels and alternate between profiles 6
            // and 7; the spots before them go round profiles 0 to 5.
            auto *fixture = new CDmxFixture(m_profiles[size_t(panel ? 6 + i % 2 : i % 6)].get());
            fixture->setIndex(i + 1);
            // Each fixture starts at channel 1 of a universe of its own, since two panels of 432
            // channels would not fit into one of 512.
            fixture->setAddress(CDmxAddr(quint16(1), quint16(1 + i)));
            m_project->AddFixture(fixture);
            for (CFixtureBeam *beam : fixture->beams())
                selection.addBeam(beam);
        }
        m_project->AddToSelection(selection);
        beams = selection.count();

        window = new QZentrova5MainWindow;
        QVexApplication::instance()->setMainWindow(window);
        board = new QFeatureBoardWidget;
        board->resize(1000, 400);
        board->setCurrentPage(1);
    }

    ~BoardRig()
    {
        // Order matters: undo commands go first, while the objects they may hold still exist, the
        // application forgets the window before it is deleted, and the project goes after the
        // widgets that show it. The profiles are released later still, with the members, as the
        // fixtures were built on them.
        undoStack()->clear();
        delete board;
        QVexApplication::instance()->setMainWindow(nullptr);
        delete window;
        m_project.reset();
        QtVexMappingManager::destroyInstance();
    }

    QZentrova5MainWindow *window = nullptr;
    QFeatureBoardWidget *board = nullptr;
    int beams = 0;

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<CFPXFixture>> m_profiles;
    std::unique_ptr<CZentrova5Project> m_project;
};

// Made in main, gone before the application object.
BoardRig *g_rig = nullptr;

// Valid only between the new and the delete in main.
BoardRig &rig()
{
    return *g_rig;
}

void BM_UpdateControlListAndView(benchmark::State &state)
{
    BoardRig &r = rig();
    for (auto _ : state) {
        r.board->updateControlList();
        r.board->updateView();
    }
    state.counters["beams"] = r.beams;
}
BENCHMARK(BM_UpdateControlListAndView)->Unit(benchmark::kMillisecond);

void BM_ColorChangingTable(benchmark::State &state)
{
    BoardRig &r = rig();
    QFeatureItemColor *color = r.board->colorItem();
    int step = 0;
    for (auto _ : state) {
        QVexColor c;
        // The hue moves by 0.01 a step and wraps after 100, so that no two steps in a row carry
        // the same colour.
        c.setHueSaturation(double(step++ % 100) / 100.0, 0.8);
        emit color->colorChanging(c, 2);
    }
    // Drops whatever the steps put on the undo stack, outside the timed loop.
    undoStack()->clear();
    state.counters["beams"] = r.beams;
}
BENCHMARK(BM_ColorChangingTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_rig = new BoardRig;
    benchmark::RunSpecifiedBenchmarks();
    delete g_rig;
    return 0;
}
