#pragma once

#include "CCamera.h"
#include "QDialogBorderless.h"
#include "VEXTime.h"

#include <QSize>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <functional>

class QAction;
class QAviVideoWriter;
class QTimeEditor;
class QTimer;
class QToolBar;
class QTreeView;

// One stored camera position of a movie: the camera goes there in `fade`
// ticks of 40 ms from the previous one, then stays `hold` ticks.
struct SMovieCameraItem
{
    QString name;
    SCameraView state;
    int hold = 25;
    int fade = 25;
};

// The recorder's list: the name, then the fade and hold as VEXTime values.
class QCameraItemModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit QCameraItemModel(QObject *parent = nullptr);

    static QList<QStandardItem *> makeRow(const SMovieCameraItem &item);
};

// Edits a time of the recorder's list with a QTimeEditor, kept on whole
// 40 ms ticks.
class QTimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QTimeDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

    // Down to a whole tick; hours are dropped.
    static VEXTime snapped(const VEXTime &time);

public slots:
    void commitAndCloseEditor();
    void OnTimeChanged(const VEXTime &time);
};

// Fade and hold for the selected cameras at once.
class QDialogItemSettings : public QDialogBorderless
{
    Q_OBJECT
public:
    explicit QDialogItemSettings(const SMovieCameraItem &item);

    VEXTime fade() const { return m_fade; }
    VEXTime hold() const { return m_hold; }
    QTimeEditor *fadeEditor() const { return m_fadeEditor; }
    QTimeEditor *holdEditor() const { return m_holdEditor; }

public slots:
    void accept() override;
    void reject() override;

private:
    QTimeEditor *m_fadeEditor;
    QTimeEditor *m_holdEditor;
    VEXTime m_fade;
    VEXTime m_hold;
};

// Stores camera positions, plays them as a camera animation in the 3D view
// and records that animation into an AVI movie of JPEG frames.
class QDialogMovieRecorder : public QDialogBorderless
{
    Q_OBJECT
public:
    enum ActionIndex { AddAction, DeleteAction, MoveUpAction, MoveDownAction, SettingsAction, PlayAction,
                       RecordAction, ActionCount };

    // The parent is the main window: its first 3D view is recorded.
    explicit QDialogMovieRecorder(QWidget *parent);
    ~QDialogMovieRecorder() override;

    // Both null or empty give back the real ones.
    using WriterFactory = std::function<QAviVideoWriter *(const QString &file, const QSize &size)>;
    static void setWriterFactory(WriterFactory factory);
    using SaveFileQuestion = std::function<QString(QWidget *parent)>;
    static void setSaveFileQuestion(SaveFileQuestion question);
    // Milliseconds of a steady clock, which the camera path and the
    // movie's length follow.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

    // By default the renderer's camera, the main window's first view and the
    // renderer's final image size.
    void setCamera(CCamera *camera) { m_camera = camera; }
    void setGrabSource(QWidget *widget) { m_grabSource = widget; }
    void setMovieSize(const QSize &size) { m_movieSize = size; }

    const QList<SMovieCameraItem *> &items() const { return m_items; }
    QCameraItemModel *model() const { return m_model; }
    QTreeView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *action(int index) const { return m_actions[index]; }
    QTimer *timer() const { return m_timer; }
    bool isPlaying() const { return m_playing; }
    bool isRecording() const { return m_recording; }

public slots:
    void OnPressAdd();
    void OnPressDelete();
    void OnPressMoveUp();
    void OnPressMoveDown();
    void OnPressPlay();
    void OnPressRecord();
    void OnCurrentCameraChanged(const QModelIndex &index);
    // The timer's slot: as many ticks as the clock says are due, the frames
    // of those the timer came too late for repeating the last picture.
    void onTimer();
    void OnItemChanged(QStandardItem *item);
    void OnItemSettings();

private:
    CCamera *camera() const;
    QSize movieSize() const;
    void setCurrentRow(int row);
    void moveCurrentRow(int by);
    void startFromFirstItem();
    void setActionsEnabled(bool enabled);
    void startRecording();
    // A failed writer has already been reported.
    void stopRecording(bool failed);
    void reportWriteError();
    void addFrame();
    void step(bool grab);
    qint64 dueTicks() const;

    QList<SMovieCameraItem *> m_items;
    QToolBar *m_toolBar;
    QTreeView *m_view;
    QCameraItemModel *m_model;
    QAction *m_actions[ActionCount] = {};
    QTimer *m_timer;
    bool m_playing = false;
    bool m_recording = false;
    bool m_stopAfterLoop = false;
    bool m_rebuilding = false;
    int m_frame = 0;
    int m_current = 0;
    // When play or record began on the clock (none before), and the ticks
    // done since: the movie is as long as the take.
    qint64 m_clockStart = -1;
    qint64 m_ticksDone = 0;
    SCameraView m_startState;
    QAviVideoWriter *m_writer = nullptr;
    QString m_fileName;
    CCamera *m_camera = nullptr;
    QWidget *m_grabSource = nullptr;
    QSize m_movieSize;
};
