#pragma once

#include "CPortValue.h"
#include "CTriggerEvent.h"
#include "IUndoCommandView.h"
#include "QOscMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

class CFixture;
class CFixtureBeamSelectionsShow;
class CFixtureGroup;
class CMidiMessage;
class CSceneBank;
class CSceneLive;
class CTriggerAction;
class CTriggerMapping;
class CTriggerMappingControl;
class CTriggerTarget;
class CTriggerTouchControl;
class QOscInterface;

// Record mode turns an input into new mappings; the manager only hands the
// input over while recording and performs nothing. Each answers whether it
// took the input.
class QtVexMappingRecorder
{
public:
    virtual ~QtVexMappingRecorder() = default;
    virtual bool recordKeyboardEvent(const QString &key) = 0;
    virtual bool recordMidiEvent(const CMidiMessage &message) = 0;
    virtual bool recordTouchEvent(CTriggerTouchControl *control) = 0;
    virtual bool recordOscEvent(const QOscMessage &message) = 0;
    virtual bool recordDmxEvent(const CDmxTriggerKey &key) = 0;
    virtual bool recordPortEvent(const CPortTriggerKey &key) = 0;
};

// Receives every trigger input, runs the mappings and sends feedback. Model
// code reaches it through instance(), which is null before the services
// exist and after shut-down, so every caller accepts null.
//
// The lists change on the GUI thread only, and always under the engine lock:
// the engine tick reads them (feedbackMappingsFor, refreshFeedbackOf) on its
// own thread while it holds that lock. parkAction and restoreAction are the
// exception: the fixture deletion runs them on the pool while the GUI thread
// holds the lock for them and waits.
class QtVexMappingManager : public QObject, public IUndoCommandView
{
    Q_OBJECT
public:
    enum { KindCount = 6, NoKind = 6 };

    ~QtVexMappingManager() override;

    // Makes the one manager unless it exists; answers it either way.
    static QtVexMappingManager *createInstance();
    static QtVexMappingManager *instance();
    static void destroyInstance();

    QOscInterface *oscInterface() const { return m_osc; }
    // Sends through the OSC interface; from another thread the message is
    // handed to the GUI thread, where the socket lives.
    void sendOsc(const QOscMessage &message);

    // -- Mappings and actions ------------------------------------------------

    // Appended to the kind's active list; the manager owns it from then on.
    // A kind outside 0..5 is ignored.
    void addMapping(int kind, CTriggerMapping *mapping);
    // The kind of the mapping's event.
    void addMapping(CTriggerMapping *mapping);
    // Every occurrence leaves the kind's active list; the caller owns it.
    void removeMapping(int kind, CTriggerMapping *mapping);
    // Into the global pool below code 37, else into the target pool. An
    // action already pooled stays where it is: the pools own what they hold.
    void registerAction(CTriggerAction *action);
    // An action made from the control's code and target, pooled; null when
    // the target does not fit the code.
    CTriggerAction *createAction(const CTriggerMappingControl *control);
    // The action factory; null when the target does not fit the code.
    CTriggerAction *makeAction(int typeCode, const CTriggerTarget &target) const;

    const QList<CTriggerAction *> &targetActions() const { return m_targetActions; }
    const QList<CTriggerAction *> &globalActions() const { return m_globalActions; }
    const QList<CTriggerAction *> &parkedActions() const { return m_parkedActions; }

    // -- Mappable controls ---------------------------------------------------

    void registerControl(CTriggerMappingControl *control);
    void unregisterControl(CTriggerMappingControl *control);
    const QList<CTriggerMappingControl *> &mappableControls() const { return m_controls; }
    // Outside the list: the first control; null when there is none.
    CTriggerMappingControl *controlAt(int index) const;
    CTriggerMappingControl *controlForMapping(CTriggerMapping *mapping) const;

    // -- Lookups (new lists of listed mappings, owning nothing) -------------

    // The active list of the kind itself (keyboard for a kind outside 1..5).
    QList<CTriggerMapping *> mappingsOfKind(int kind) const;
    // The parked list of the kind (keyboard for a kind outside 1..5).
    QList<CTriggerMapping *> parkedMappingsOfKind(int kind) const;
    QList<CTriggerMapping *> mappingsForTarget(const CTriggerMappingControl *control, int kind) const;
    // What mappingsForTarget answers for each of the controls, in one pass
    // over the kind's list; a control without mappings is left out.
    QHash<const CTriggerMappingControl *, QList<CTriggerMapping *>>
    mappingsForTargets(const QList<CTriggerMappingControl *> &controls, int kind) const;
    // MIDI, touch and OSC, in that order.
    QList<CTriggerMapping *> mappingsForControl(const CTriggerMappingControl *control) const;
    QList<CTriggerMapping *> mappingsSharingTarget(const CTriggerAction *action, int kind) const;
    // MIDI, touch and OSC, in that order.
    QList<CTriggerMapping *> mappingsSharingTarget(const CTriggerAction *action) const;
    // Every active mapping whose action has the category, kinds in the order
    // MIDI, touch, OSC, DMX, keyboard, port.
    QList<CTriggerMapping *> mappingsOfCategory(int category) const;
    // The active MIDI, touch and OSC mappings of the action code whose
    // target matches the given one.
    QList<CTriggerMapping *> feedbackMappingsFor(int typeCode, const CTriggerTarget &target) const;

    // -- Feedback --------------------------------------------------------------

    // Touch controls and the OSC socket belong to the GUI thread: called on
    // another thread, their mappings are refreshed there later; MIDI goes
    // out at once through the devices' queues.
    void refreshFeedbackOf(const QList<CTriggerMapping *> &mappings);
    // The MIDI, touch and OSC mappings whose code has the category.
    void refreshFeedback(int category);
    // Every MIDI mapping with the output queues kept whole, then touch and OSC.
    void refreshAllFeedback();

    // -- Inputs ----------------------------------------------------------------

    bool handleKeyInput(const QString &key, int eventType, const QPointF &mouseDelta);
    bool handleMidiInput(const CMidiMessage &message);
    bool processTouch(CTriggerTouchControl *control, double value);
    bool handleOscInput(const QOscMessage &message);
    bool handleDmxInput(const QList<CDmxTriggerKey> &keys);
    bool handlePortInput(const CPortTriggerKey &key);
    // Offers the event to every active mapping of its kind, in list order;
    // true when at least one acted.
    bool dispatch(CTriggerEvent *event);

    // While held, incoming trigger inputs are dropped (a project is being
    // replaced).
    void setInputsHeld(bool held) { m_inputsHeld.store(held); }
    bool inputsHeld() const { return m_inputsHeld.load(); }

    // Lights the input indicator of an event kind; the main window installs
    // it with its tool bar.
    using InputIndicator = std::function<void(int kind)>;
    void setInputIndicator(InputIndicator indicator) { m_indicator = std::move(indicator); }

    void controlPanelNotification() {}
    void widgetNotification(QObject *widget) { Q_UNUSED(widget) }

    // -- Record mode hand-off ------------------------------------------------

    bool isRecording() const { return m_recording; }
    int recordKind() const { return m_recordKind; }
    // Record mode switches the state and installs the recorder (not owned).
    void setRecordingState(bool recording, int kind);
    void setRecorder(QtVexMappingRecorder *recorder) { m_recorder = recorder; }
    // Each does nothing and answers false unless the record kind is its own.
    bool recordKeyboardEvent(const QString &key);
    bool recordMidiEvent(const CMidiMessage &message);
    bool recordTouchEvent(CTriggerTouchControl *control);
    bool recordOscEvent(const QOscMessage &message);
    bool recordDmxEvent(const CDmxTriggerKey &key);
    bool recordPortEvent(const CPortTriggerKey &key);
    // The mapping becomes the only selected one; the targets stay.
    void selectMapping(CTriggerMapping *mapping);
    // The mapping editor rebuilds its table while it is on screen.
    void refreshEditor();
    const QList<QPoint> &recordTargets() const { return m_recordTargets; }
    const QList<CTriggerMapping *> &selectedMappings() const { return m_selectedMappings; }

    // -- Presets and clearing ------------------------------------------------

    void importPreset(int kind, const QString &fileName);
    // False when the file could not be written whole; the previous file
    // then stays as it was.
    bool exportPreset(int kind, const QString &fileName);
    // Deletes every active mapping; parked ones stay with their commands.
    void deleteAllMappings();
    // Deletes the target pool; the global pool stays.
    void clearActions();
    void clearMappingsOfKind(int kind);
    // A negative position deletes every mapping of the control, last first.
    void deleteControlMappings(const CTriggerMappingControl *control, int kind, int position);

    // -- Removed targets -------------------------------------------------------

    void parkBankMappings(CSceneBank *bank);
    void restoreBankMappings(CSceneBank *bank);
    void discardBankMappings(CSceneBank *bank);
    void parkSceneMappings(CSceneLive *scene);
    void restoreSceneMappings(CSceneLive *scene);
    void discardSceneMappings(CSceneLive *scene);
    void parkGroupMappings(CFixtureGroup *group);
    void restoreGroupMappings(CFixtureGroup *group);
    void discardGroupMappings(CFixtureGroup *group);
    void parkSelectionMappings(CFixtureBeamSelectionsShow *selection);
    void restoreSelectionMappings(CFixtureBeamSelectionsShow *selection);
    void discardSelectionMappings(CFixtureBeamSelectionsShow *selection);
    void discardFixtureMappings(const QList<CFixture *> &fixtures);
    // Run on the pool while the GUI thread holds the engine lock: no lock.
    void parkAction(CTriggerAction *action);
    void restoreAction(CTriggerAction *action);

public slots:
    void onOSCMessage(const QOscMessage &message);
    void onMidiInMessage(const CMidiMessage &message);
    void onPortMessage(int type, CPortValue value);
    void onDmxInMessage(QString name, unsigned int nDeviceSerial, int iUniverseIndex, QList<QPair<int, uchar>> data);

    // -- record mode --
public:
    // Shows every control's overlay and the editor for the kind. The same
    // kind again keeps the targets and the selection.
    void startRecording(int kind);
    void stopRecording();
    // The targets, and the mappings they designate become the selection.
    void setRecordTargets(const QList<QPoint> &targets);
    // One target only; a negative control index clears targets and selection.
    void selectRecordTarget(int controlIndex, int mappingIndex);
    // Null until the first recording, and always without a factory.
    QObject *mappingEditor() const;
    // The editor is a screen above this library: the screen installs what
    // makes it (parent: the main window, or null). The manager reaches it
    // through its meta-object only: the invokable setEventKind(int) and
    // syncSelection(), the slots show() and hide() and the property visible
    // that every window has.
    using EditorFactory = QObject *(*)(QObject *parent);
    static void setEditorFactory(EditorFactory factory);
    // The main window: the editor's parent, and the window whose slot
    // setFocus() takes the keyboard back when record mode stops. The program
    // sets it; without one the editor has no parent.
    void setMainWindow(QObject *window);

public slots:
    void onSelectionChanged(QList<CTriggerMapping *> &selection);
    // The recorded commands' view: after each redo and undo the targets
    // follow the selection again.
    void OnUpdateView() override;

private:
    QList<QPoint> targetsFromSelection() const;
    void selectDesignatedMapping(const QPoint &target);
    void setOverlaysVisible(bool visible);

    // The editor's parent is the main window, which deletes it; without a
    // main window the manager does.
    struct EditorHolder
    {
        ~EditorHolder();
        QPointer<QObject> editor;
        bool owned = false;
    };
    EditorHolder m_editor;
    QPointer<QObject> m_mainWindow;
    // -- end of record mode --

private:
    QtVexMappingManager();

    struct KindLists
    {
        QList<CTriggerMapping *> activeMappings;
        QList<CTriggerMapping *> parkedMappings;
    };

    using Belongs = std::function<bool(const CTriggerMapping *mapping)>;

    static bool validKind(int kind) { return kind >= 0 && kind < KindCount; }
    void flash(int kind) const;
    bool isListed(const CTriggerMapping *mapping) const;
    // Refreshes on this thread, or hands touch and OSC to the GUI thread.
    void refreshRouted(const QList<CTriggerMapping *> &mappings, bool withTouchAndOsc = true);
    void refreshLater(const QVector<CTriggerMapping *> &mappings);
    // With the hand-off mutex held and no drain posted yet.
    void postDrain();
    Q_INVOKABLE void drainHandoffs();
    void parkFamily(const Belongs &belongs);
    void restoreFamily(const Belongs &belongs);
    void discardFamily(const Belongs &belongs);
    // The moves of park and restore for one action in one kind.
    void moveMappingsOfAction(KindLists &lists, CTriggerAction *action, bool park);
    void deleteMappingsOfAction(KindLists &lists, CTriggerAction *action);

    // By event kind.
    KindLists m_lists[KindCount];
    KindLists &listsOf(int kind);
    const KindLists &listsOf(int kind) const;

    QList<CTriggerMappingControl *> m_controls;
    // How many times each control stands in m_controls.
    QHash<CTriggerMappingControl *, int> m_controlCounts;
    QList<CTriggerAction *> m_targetActions;
    QList<CTriggerAction *> m_globalActions;
    QList<CTriggerAction *> m_parkedActions;
    QList<QPoint> m_recordTargets;
    QList<CTriggerMapping *> m_selectedMappings;
    bool m_recording = false;
    int m_recordKind = NoKind;
    QtVexMappingRecorder *m_recorder = nullptr;
    QOscInterface *m_osc = nullptr;
    InputIndicator m_indicator;
    std::atomic<bool> m_inputsHeld{false};

    // What other threads hand to the GUI thread: touch and OSC mappings to
    // refresh, OSC messages to send. One queued call drains both.
    std::mutex m_handoffMutex;
    QVector<CTriggerMapping *> m_pendingRefresh;
    QVector<QOscMessage> m_pendingOsc;
    bool m_drainPosted = false;

    static QtVexMappingManager *s_instance;
    static EditorFactory s_editorFactory;
};
