// The mapping editor follows every trigger command while record mode is on:
// it reloads its table and selects the manager's selection again. Measured
// over 1,000 MIDI mappings with 10 of them selected, the dialog on screen.
#include "CMidiMessage.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "QDialogMappingEditor.h"
#include "QMappingTableWidget.h"
#include "QZentrova5Style.h"
#include "QtVexMappingManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

constexpr int MappingEditorBenchMappings = 1000;
constexpr int MappingEditorBenchSelected = 10;

// The style is declared first and so destroyed last, after the editor has gone.
struct MappingEditorRig
{
    std::unique_ptr<QZentrova5Style> style = std::make_unique<QZentrova5Style>();
    QtVexMappingManager *manager = QtVexMappingManager::createInstance();
    std::unique_ptr<QDialogMappingEditor> editor;

    MappingEditorRig()
    {
        QList<CTriggerMapping *> selection;
        for (int i = 0; i < MappingEditorBenchMappings; ++i) {
            // Ids cycle through 50 to 57, so i = 8 uses 50 again and 125 mappings share each id.
            CTriggerAction *action = manager->makeAction(50 + i % 8, CTriggerTarget());
            manager->registerAction(action);
            // A MIDI data byte has seven bits, hence the wrap at 128. The port name takes over
            // from there: i = 130 is note 2 on "Pads 1", and the last, i = 999, is note 103 on
            // "Pads 7", so no two mappings have the same event.
            const QByteArray bytes = QByteArray::fromHex("90") + char(i % 128) + char(0x7f);
            const CMidiMessage note(CMidiMessageData(bytes), QStringLiteral("Pads %1").arg(i / 128));
            auto *mapping = new CTriggerMapping(action, new CTriggerEventMidi(note));
            manager->addMapping(TriggerEventMidi, mapping);
            // 1000 / 10 gives a stride of 100, which picks i = 7, 107 and so on up to 907: ten
            // rows spread over the table instead of one block.
            if (i % (MappingEditorBenchMappings / MappingEditorBenchSelected) == 7)
                selection << mapping;
        }
        // Record mode and the selection are in the manager before the editor is created, so they
        // are there for its first load.
        manager->setRecordingState(true, TriggerEventMidi);
        manager->onSelectionChanged(selection);
        editor = std::make_unique<QDialogMappingEditor>();
        editor->setEventKind(TriggerEventMidi);
        editor->show();
        // Serves the show and the first paint here, outside the timed loops.
        QCoreApplication::processEvents();
    }
    ~MappingEditorRig()
    {
        // The editor goes before the manager whose mappings it lists.
        editor.reset();
        QtVexMappingManager::destroyInstance();
    }
};

void BM_MappingEditorSyncSelection(benchmark::State &state)
{
    MappingEditorRig rig;
    for (auto _ : state)
        rig.editor->syncSelection();
    // Checked once after the loop, so it adds nothing to the timing; a reload that lost the
    // selection would otherwise pass as a fast one.
    if (rig.editor->table()->selectionModel()->selectedRows().size() != MappingEditorBenchSelected)
        state.SkipWithError("the selection is not shown");
    state.counters["rows"] = rig.editor->table()->model()->rowCount();
}
BENCHMARK(BM_MappingEditorSyncSelection)->Unit(benchmark::kMillisecond);

// The same with the table painted after each reload, as the event loop
// does before the next input arrives.
void BM_MappingEditorSyncSelectionPainted(benchmark::State &state)
{
    MappingEditorRig rig;
    for (auto _ : state) {
        rig.editor->syncSelection();
        // repaint() paints at once, while update() would only queue a paint that no event loop
        // serves here. The viewport is the widget the cells are drawn on.
        rig.editor->table()->viewport()->repaint();
    }
}
BENCHMARK(BM_MappingEditorSyncSelectionPainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, or the dialog would need a real display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
