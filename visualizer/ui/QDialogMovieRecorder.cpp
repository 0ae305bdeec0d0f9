/*
 * Keeps a list of camera positions, each with a fade and a hold time, and moves the view's camera
 * through them, either to play the path or to record it as a movie. m_items holds the data and the
 * model holds the table cells, row for row, so each change has to keep both in step. While playing
 * or recording, a timer compares the clock with the ticks already done and calls step() for each
 * one due; step() moves the camera and, during a take, adds one movie frame. Times are edited
 * through a delegate that snaps them to whole ticks.
 */
#include "QDialogMovieRecorder.h"

#include "CEngine.h"
#include "CGizmo.h"
#include "Ko2_MainWindowBase.h"
#include "Ko2_Style.h"
#include "QAviVideoWriter.h"
#include "QBorderlessMessageBox.h"
#include "QTimeEditor.h"
#include "QtVexWord.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// 40 ms makes 25 ticks a second, the frame rate given to the movie writer in startRecording(). The
// two have to change together, or the movie would run faster or slower than the take.
const int MovieRecorder_tickMsecs = 40;
const int MovieRecorder_playGlyph = 0xE9BB;
const int MovieRecorder_stopGlyph = 0xE9D1;
const float MovieRecorder_twoPi = 6.28318530718f;

// This and the next two functions each hold one replaceable hook shared by all recorders. An empty
// hook means the built-in behaviour; the reference returned lets the static setters assign a new
// one.
QDialogMovieRecorder::WriterFactory &MovieRecorder_writerFactory()
{
    static QDialogMovieRecorder::WriterFactory factory;
    return factory;
}

QDialogMovieRecorder::SaveFileQuestion &MovieRecorder_saveFileQuestion()
{
    static QDialogMovieRecorder::SaveFileQuestion question;
    return question;
}

QDialogMovieRecorder::Clock &MovieRecorder_clock()
{
    static QDialogMovieRecorder::Clock clock;
    return clock;
}

qint64 MovieRecorder_now()
{
    if (const QDialogMovieRecorder::Clock &clock = MovieRecorder_clock())
        return clock();
    // The timer starts at the first call and is monotonic, so a change of the system time does not
    // disturb a take. Only differences between two readings matter.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

QIcon MovieRecorder_icon(int codePoint)
{
    Ko2_Style *style = Ko2_Style::instance();
    return style ? *style->glyphIcon(codePoint) : QIcon();
}

const VEXTime MovieRecorder_maximumTime = VEXTime::fromEngineTicks(65535);

// The camera turns the short way round, and from anywhere to an angle of
// exactly 0 it goes on forward to a whole turn.
// The short way round: a turn of more than half a circle goes the other
// way (90 degrees to 0 turns back by 90, 350 to 0 forward by 10).
float MovieRecorder_angle(float start, float target, float t)
{
    // fmod() first removes whole turns. Going from 6.1 to 0.1 gives -6.0, which becomes about
    // +0.28, so the result ends near 6.38, a full turn above the target. The angle can thus leave
    // the range of one turn; the hold that follows in step() sets the camera's exact stored state.
    float delta = std::fmod(target - start, MovieRecorder_twoPi);
    if (delta > MovieRecorder_twoPi / 2.0f)
        delta -= MovieRecorder_twoPi;
    else if (delta < -MovieRecorder_twoPi / 2.0f)
        delta += MovieRecorder_twoPi;
    return start + t * delta;
}

} // namespace

QCameraItemModel::QCameraItemModel(QObject *parent)
    : QStandardItemModel(0, 3, parent)
{
    setHorizontalHeaderLabels({QtVexWord::tr("#"), QtVexWord::tr("Fade time"), QtVexWord::tr("Hold time")});
}

// The cells come in column order and pass to the model once they are inserted. The times are
// stored as VEXTime values, not as text, because the delegate and OnItemChanged() read them back
// as that type.
QList<QStandardItem *> QCameraItemModel::makeRow(const SMovieCameraItem &item)
{
    auto *name = new QStandardItem(item.name);
    auto *fade = new QStandardItem;
    fade->setData(QVariant::fromValue(VEXTime::fromEngineTicks(item.fade)), Qt::EditRole);
    auto *hold = new QStandardItem;
    hold->setData(QVariant::fromValue(VEXTime::fromEngineTicks(item.hold)), Qt::EditRole);
    return {name, fade, hold};
}

QTimeDelegate::QTimeDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *QTimeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QTimeEditor(parent, VEXTime(), MovieRecorder_maximumTime);
    connect(editor, &QTimeEditor::timeChanged, this, &QTimeDelegate::OnTimeChanged);
    connect(editor, &QTimeEditor::validate, this, &QTimeDelegate::commitAndCloseEditor);
    return editor;
}

void QTimeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    // A cell without a time opens the editor at zero.
    const VEXTime time = value.canConvert<VEXTime>() ? value.value<VEXTime>() : VEXTime();
    static_cast<QTimeEditor *>(editor)->setTime(time);
}

void QTimeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Return validates before the editor reports its new time, so the snap
    // is applied here too.
    model->setData(index, QVariant::fromValue(snapped(static_cast<QTimeEditor *>(editor)->time())), Qt::EditRole);
}

QString QTimeDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Only the time cells need their own text; other values keep Qt's standard display.
    if (value.canConvert<VEXTime>())
        return value.value<VEXTime>().toString(false);
    return QStyledItemDelegate::displayText(value, locale);
}

VEXTime QTimeDelegate::snapped(const VEXTime &time)
{
    // Rounds down to a multiple of 40 ms. For 1 s 130 ms the total is 1130, 1130 / 40 * 40 is
    // 1120, and less the whole second 120 ms remain. Since 1000 is itself a multiple of 40, the
    // remainder lies between 0 and 960 for times from zero up.
    const int total = (time.minutes * 60 + time.seconds) * 1000 + time.milliseconds;
    return VEXTime::fromMinSecMsec(total / 60000, (total / 1000) % 60,
                                   total / MovieRecorder_tickMsecs * MovieRecorder_tickMsecs - total / 1000 * 1000);
}

void QTimeDelegate::commitAndCloseEditor()
{
    // The editor is known only as the sender of the signal, so a direct call does nothing. The
    // commit has to come before the close: it makes the view read the editor through
    // setModelData(), and closing gets rid of the editor.
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor);
}

void QTimeDelegate::OnTimeChanged(const VEXTime &time)
{
    // Snapping a snapped time gives the same time, so a further change signal caused by setTime()
    // would settle at once.
    if (auto *editor = qobject_cast<QTimeEditor *>(sender()))
        editor->setTime(snapped(time));
}

QDialogItemSettings::QDialogItemSettings(const SMovieCameraItem &item)
    : QDialogBorderless(nullptr, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
{
    setTitle(QtVexWord::tr("Settings"));
    auto *layout = new QHBoxLayout;
    auto *fadeGroup = new QGroupBox(QtVexWord::tr("Fade time"));
    auto *fadeLayout = new QVBoxLayout(fadeGroup);
    m_fadeEditor = new QTimeEditor(fadeGroup, VEXTime(), MovieRecorder_maximumTime);
    m_fadeEditor->setTime(VEXTime::fromEngineTicks(item.fade));
    fadeLayout->addWidget(m_fadeEditor);
    auto *holdGroup = new QGroupBox(QtVexWord::tr("Hold Time"));
    auto *holdLayout = new QVBoxLayout(holdGroup);
    m_holdEditor = new QTimeEditor(holdGroup, VEXTime(), MovieRecorder_maximumTime);
    m_holdEditor->setTime(VEXTime::fromEngineTicks(item.hold));
    holdLayout->addWidget(m_holdEditor);
    layout->addWidget(fadeGroup);
    layout->addStretch();
    layout->addWidget(holdGroup);
    setContentLayout(layout);
    for (QAbstractButton *button : buttonBox()->buttons())
        button->setObjectName(QStringLiteral("std"));
    setTabOrder(m_fadeEditor, m_holdEditor);
    m_fadeEditor->setFocus();
}

void QDialogItemSettings::accept()
{
    // The times are copied only on Ok, before the base class ends the dialog; OnItemSettings()
    // reads them after exec() has returned.
    m_fade = m_fadeEditor->time();
    m_hold = m_holdEditor->time();
    QDialogBorderless::accept();
}

void QDialogItemSettings::reject()
{
    QDialogBorderless::reject();
}

QDialogMovieRecorder::QDialogMovieRecorder(QWidget *parent)
    : QDialogBorderless(parent)
{
    setObjectName(QStringLiteral("QDialogMovieRecorder"));
    setTitle(QtVexWord::tr("Movie recorder"));
    // The first view of the main window supplies the pictures. With another kind of parent there
    // is no view to grab: movieSize() then relies on the renderer alone and addFrame() fails for
    // lack of an image.
    if (auto *window = dynamic_cast<Ko2_MainWindowBase *>(parent))
        m_grabSource = window->views().value(0);

    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    m_toolBar = new QToolBar;
    m_toolBar->setIconSize(QSize(16, 16));
    m_view = new QTreeView;
    m_model = new QCameraItemModel(this);
    m_view->setModel(m_model);
    m_view->setColumnWidth(0, 100);
    m_view->setColumnWidth(1, 120);
    m_view->setColumnWidth(2, 120);
    m_view->setAlternatingRowColors(true);
    // The style's palette names neither a second row colour nor a header
    // text: both are taken from the list's own colours.
    QPalette viewPalette = m_view->palette();
    viewPalette.setColor(QPalette::AlternateBase, viewPalette.color(QPalette::Base).lighter(300));
    viewPalette.setColor(QPalette::ButtonText, viewPalette.color(QPalette::Text));
    m_view->setPalette(viewPalette);
    m_view->header()->setPalette(viewPalette);
    m_view->setRootIsDecorated(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->header()->setStretchLastSection(true);
    auto *delegate = new QTimeDelegate(m_view);
    m_view->setItemDelegateForColumn(1, delegate);
    m_view->setItemDelegateForColumn(2, delegate);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view);
    setContentLayout(layout);

    struct ActionSetUp
    {
        int glyph;
        const char *text;
        void (QDialogMovieRecorder::*slot)();
    };
    // The rows must stand in the order of the action enum, because m_actions is filled by position
    // and later indexed with PlayAction and RecordAction.
    static const ActionSetUp setUps[ActionCount] = {
        {0xE9E1, "Add a camera", &QDialogMovieRecorder::OnPressAdd},
        {0xE9A1, "Delete a camera", &QDialogMovieRecorder::OnPressDelete},
        {0xE9D4, "Move up", &QDialogMovieRecorder::OnPressMoveUp},
        {0xE9A4, "Move down", &QDialogMovieRecorder::OnPressMoveDown},
        {0xE9E2, "Settings", &QDialogMovieRecorder::OnItemSettings},
        {MovieRecorder_playGlyph, "Play/Stop", &QDialogMovieRecorder::OnPressPlay},
        {0xE9E3, "Record video...", &QDialogMovieRecorder::OnPressRecord},
    };
    for (int i = 0; i < ActionCount; ++i) {
        m_actions[i] = m_toolBar->addAction(MovieRecorder_icon(setUps[i].glyph), QtVexWord::tr(setUps[i].text));
        connect(m_actions[i], &QAction::triggered, this, setUps[i].slot);
    }
    // A click flips the check mark before the slot runs, so each path that ends without a take has
    // to uncheck it again. setChecked() does not emit triggered, so this does not call
    // OnPressRecord() once more.
    m_actions[RecordAction]->setCheckable(true);

    // This must follow setModel(), which gives the view a new selection model; a connection made
    // to the earlier one would be lost.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &QDialogMovieRecorder::OnCurrentCameraChanged);
    connect(m_model, &QStandardItemModel::itemChanged, this, &QDialogMovieRecorder::OnItemChanged);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QDialogMovieRecorder::onTimer);
    setFixedSize(400, 400);
}

QDialogMovieRecorder::~QDialogMovieRecorder()
{
    m_timer->stop();
    // Deleting a QAviVideoWriter closes its movie, so a take still running is finished here. The
    // items are owned by this dialog, not by the model.
    delete m_writer;
    qDeleteAll(m_items);
}

void QDialogMovieRecorder::setWriterFactory(WriterFactory factory)
{
    MovieRecorder_writerFactory() = std::move(factory);
}

void QDialogMovieRecorder::setSaveFileQuestion(SaveFileQuestion question)
{
    MovieRecorder_saveFileQuestion() = std::move(question);
}

void QDialogMovieRecorder::setClock(Clock clock)
{
    MovieRecorder_clock() = std::move(clock);
}

CCamera *QDialogMovieRecorder::camera() const
{
    // A camera set on the recorder comes first, then that of the engine's gizmo. Without either
    // the result is null, and the callers check for it.
    if (m_camera)
        return m_camera;
    CGizmo *controller = CEngine::instance()->gizmo();
    return controller ? controller->camera() : nullptr;
}

QSize QDialogMovieRecorder::movieSize() const
{
    // An explicitly set size wins, then the renderer's size; the view's own size serves only while
    // the renderer has none.
    if (m_movieSize.isValid())
        return m_movieSize;
    const CEngine *engine = CEngine::instance();
    const QSize size(int(engine->renderWidth()), int(engine->renderHeight()));
    if (size.isEmpty() && m_grabSource)
        return m_grabSource->size();
    return size;
}

void QDialogMovieRecorder::setCurrentRow(int row)
{
    m_view->setCurrentIndex(m_model->index(row, 0));
}

void QDialogMovieRecorder::OnPressAdd()
{
    auto *item = new SMovieCameraItem;
    if (CCamera *current = camera())
        item->state = current->view();
    // The item joins the list before its row is made current, because the change of row calls
    // OnCurrentCameraChanged(), which looks the camera up in m_items. Counting after the append
    // makes the first name "Camera 1".
    m_items.append(item);
    item->name = QtVexWord::tr("Camera %1").arg(m_items.size());
    m_model->appendRow(QCameraItemModel::makeRow(*item));
    setCurrentRow(m_items.size() - 1);
}

void QDialogMovieRecorder::OnPressDelete()
{
    // Without a current row this is -1, and nothing is deleted.
    const int row = m_view->currentIndex().row();
    if (row < 0 || row >= m_items.size())
        return;
    delete m_items.takeAt(row);
    m_model->removeRow(row);
}

void QDialogMovieRecorder::moveCurrentRow(int by)
{
    const int row = m_view->currentIndex().row();
    const int other = row + by;
    if (row < 0 || other < 0 || other >= m_items.size())
        return;
    m_items.swapItemsAt(row, other);
    // Taking the row out first means the target needs no correction: moving row 1 down takes it
    // out, the old row 2 becomes row 1, and inserting at 2 puts the moved one behind it. The same
    // cells are reused.
    const QList<QStandardItem *> moved = m_model->takeRow(row);
    m_model->insertRow(other, moved);
    setCurrentRow(other);
}

void QDialogMovieRecorder::OnPressMoveUp()
{
    moveCurrentRow(-1);
}

void QDialogMovieRecorder::OnPressMoveDown()
{
    moveCurrentRow(1);
}

void QDialogMovieRecorder::startFromFirstItem()
{
    m_frame = 0;
    m_current = 0;
    // The list must not be empty; the play and record slots ask for at least two cameras before
    // they get here.
    m_startState = m_items.first()->state;
    // The movie opens in the first camera's hold, not on a fade from
    // wherever the view happens to be.
    m_frame += m_items.first()->fade;
    // With a fade of 50 and a hold of 25 the counter starts at 50, so the first step counts 51,
    // already inside the hold.
    m_clockStart = MovieRecorder_now();
    m_ticksDone = 0;
}

void QDialogMovieRecorder::setActionsEnabled(bool enabled)
{
    for (QAction *action : m_actions)
        action->setEnabled(enabled);
}

void QDialogMovieRecorder::OnPressPlay()
{
    if (m_items.size() < 2)
        return;
    m_playing = !m_playing;
    if (m_playing) {
        // m_playing is already true, so this moves only the highlight; OnCurrentCameraChanged()
        // leaves the camera alone.
        setCurrentRow(0);
        startFromFirstItem();
        m_actions[PlayAction]->setIcon(MovieRecorder_icon(MovieRecorder_stopGlyph));
        // Play is switched on again right after the rest is switched off, as it is also the button
        // that stops. The list is disabled too, so that rows are not edited or moved while step()
        // walks through them.
        setActionsEnabled(false);
        m_actions[PlayAction]->setEnabled(true);
        m_view->setEnabled(false);
        m_timer->start(MovieRecorder_tickMsecs);
    } else {
        m_actions[PlayAction]->setIcon(MovieRecorder_icon(MovieRecorder_playGlyph));
        setActionsEnabled(true);
        m_timer->stop();
        m_view->setEnabled(true);
    }
}

void QDialogMovieRecorder::OnPressRecord()
{
    if (m_items.size() < 2) {
        m_actions[RecordAction]->setChecked(false);
        auto *box = new QBorderlessMessageBox(
            this, QtVexWord::tr("Record video..."),
            QtVexWord::tr("A movie travels from camera to camera: add at least two cameras to record one."),
            QDialogButtonBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // At the start of a take m_recording is still false, so if this changes the current row, it
    // also sets the camera to the first stored view.
    setCurrentRow(0);
    if (m_recording)
        stopRecording(false);
    else
        startRecording();
}

void QDialogMovieRecorder::startRecording()
{
    // Set before the file name is asked for, so both early exits below have to clear it again
    // along with the check mark.
    m_recording = true;
    m_stopAfterLoop = false;
    startFromFirstItem();
    const SaveFileQuestion &question = MovieRecorder_saveFileQuestion();
    const QString file = question ? question(this)
                                  : QFileDialog::getSaveFileName(this, QtVexWord::tr("Save as..."), QDir::homePath(),
                                                                 QStringLiteral("AVI (*.avi)"));
    if (file.isEmpty()) {
        m_recording = false;
        m_actions[RecordAction]->setChecked(false);
        return;
    }
    m_fileName = file;
    const QSize size = movieSize();
    // Without a factory the movie is Motion JPEG at 25 frames a second, one frame per tick, which
    // suits the JPG images addFrame() hands over.
    const WriterFactory &factory = MovieRecorder_writerFactory();
    m_writer = factory ? factory(file, size) : new QAviVideoWriter(file, size, 25, QStringLiteral("MJPG"));
    if (!m_writer->open()) {
        // Everything is put back to idle before the message appears. The actions and the list were
        // not disabled yet, so they need no restoring.
        delete m_writer;
        m_writer = nullptr;
        m_recording = false;
        m_actions[RecordAction]->setChecked(false);
        reportWriteError();
        return;
    }
    setActionsEnabled(false);
    m_actions[RecordAction]->setEnabled(true);
    m_actions[RecordAction]->setChecked(true);
    m_view->setEnabled(false);
    // The take begins with a movie to write to, not while the file was asked for.
    m_clockStart = MovieRecorder_now();
    m_timer->start(MovieRecorder_tickMsecs);
}

void QDialogMovieRecorder::stopRecording(bool failed)
{
    // The take ends with the picture it ended on, held up to the clock.
    while (!failed && m_writer && m_ticksDone < dueTicks() && m_writer->repeatFrame())
        ++m_ticksDone;
    // The stop can come from inside step(); clearing the flag here also ends the catch-up loop in
    // onTimer().
    m_recording = false;
    m_actions[PlayAction]->setIcon(MovieRecorder_icon(MovieRecorder_playGlyph));
    setActionsEnabled(true);
    m_timer->stop();
    m_view->setEnabled(true);
    m_actions[RecordAction]->setChecked(false);
    // The movie is closed explicitly, because the destructor could not report whether that worked.
    // After a failed frame the message comes from addFrame(), so the check below avoids a second
    // one.
    const bool closed = m_writer && m_writer->close();
    delete m_writer;
    m_writer = nullptr;
    if (!closed && !failed)
        reportWriteError();
}

void QDialogMovieRecorder::reportWriteError()
{
    // Not modal: the recorder's timer and the render timer go on while the
    // message is read.
    auto *box = new QBorderlessMessageBox(this, QtVexWord::tr("An error occurred"),
                                          QtVexWord::tr("The movie could not be written to %1.")
                                              .arg(QDir::toNativeSeparators(m_fileName)),
                                          QDialogButtonBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void QDialogMovieRecorder::OnCurrentCameraChanged(const QModelIndex &index)
{
    // During playing and recording step() drives the camera; a change of row then only shows which
    // camera is next.
    if (m_playing || m_recording || index.row() < 0 || index.row() >= m_items.size())
        return;
    if (CCamera *current = camera())
        current->setView(m_items.at(index.row())->state);
}

qint64 QDialogMovieRecorder::dueTicks() const
{
    // The first tick is due at once, hence the + 1: after 0 to 39 ms one tick is due, after 100 ms
    // it is 100 / 40 + 1 = 3. With a negative start nothing is due.
    return m_clockStart >= 0 ? (MovieRecorder_now() - m_clockStart) / MovieRecorder_tickMsecs + 1 : m_ticksDone;
}

void QDialogMovieRecorder::onTimer()
{
    // A view that takes longer to draw than a tick must not stretch the
    // camera path or shorten the movie against the time it was taken in.
    const qint64 due = dueTicks();
    // With 10 ticks done and 13 due, ticks 11 and 12 move the camera and repeat the last picture,
    // and only 13 grabs a new one. The flags are tested on each pass because a step can end the
    // take.
    while ((m_playing || m_recording) && m_ticksDone < due) {
        ++m_ticksDone;
        step(m_ticksDone == due);
    }
}

void QDialogMovieRecorder::step(bool grab)
{
    if (m_items.isEmpty())
        return;
    // Counts the ticks within the current camera: first its fade, then its hold.
    m_frame += 1;
    m_current = qBound(0, m_current, m_items.size() - 1);
    const SMovieCameraItem &item = *m_items.at(m_current);
    CCamera *current = camera();
    if (m_frame < item.fade) {
        // A fade of 25 out of 50 ticks stands halfway, t = 0.5, between the start state and this
        // camera. A fade of 0 does not enter this branch, so there is no division by zero.
        const float t = float(m_frame) / float(item.fade);
        SCameraView view;
        view.pitch = MovieRecorder_angle(m_startState.pitch, item.state.pitch, t);
        view.yaw = MovieRecorder_angle(m_startState.yaw, item.state.yaw, t);
        view.position = m_startState.position + t * (item.state.position - m_startState.position);
        if (current)
            current->setView(view);
    } else if (item.fade + item.hold < m_frame) {
        // With a fade of 50 and a hold of 25, tick 76 gets here: the next camera becomes current
        // and its fade starts from the last held state. The camera itself stays put for this tick.
        m_current += 1;
        if (m_current >= m_items.size()) {
            // After the last camera the path returns to the first. A recording goes on through
            // that fade, so the movie closes the loop, and it stops on reaching the first camera's
            // hold.
            m_current = 0;
            if (m_recording)
                m_stopAfterLoop = true;
        }
        m_frame = 0;
        setCurrentRow(m_current);
    } else {
        // The held view is where the next fade begins. With a fade of 50 and a hold of 0, tick 50
        // still comes through here, so the camera arrives exactly.
        m_startState = item.state;
        if (current)
            current->setView(item.state);
        if (m_stopAfterLoop && m_recording)
            stopRecording(false);
    }
    // stopRecording() above may have deleted the writer and set it to null, hence the test. A tick
    // that should not grab repeats the last picture, and takes a real one if that fails, for
    // instance when the movie has no image frame yet.
    if (m_writer && (grab || !m_writer->repeatFrame()))
        addFrame();
}

void QDialogMovieRecorder::addFrame()
{
    QImage image = m_grabSource ? m_grabSource->grab().toImage() : QImage();
    // The view's grab follows the widget, the movie was declared at the
    // renderer's size: every frame must match the declared one.
    const QSize size = m_writer->size();
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull() || !m_writer->addFrame(image, "JPG", -1)) {
        // This deletes the writer, so m_writer must not be used afterwards. Passing true skips
        // both the closing repeat frames and that function's own message.
        stopRecording(true);
        reportWriteError();
    }
}

void QDialogMovieRecorder::OnItemChanged(QStandardItem *item)
{
    // Cells being rebuilt from m_items must not be written back, and an item outside the model has
    // row -1.
    if (m_rebuilding || !item || item->row() < 0 || item->row() >= m_items.size())
        return;
    SMovieCameraItem *camera = m_items.at(item->row());
    if (item->column() == 0) {
        camera->name = item->text();
        return;
    }
    const QVariant value = item->data(Qt::EditRole);
    // A cell that holds no time counts as 0 ticks.
    const int ticks = value.canConvert<VEXTime>() ? value.value<VEXTime>().ticks() : 0;
    if (item->column() == 1)
        camera->fade = ticks;
    else if (item->column() == 2)
        camera->hold = ticks;
}

void QDialogMovieRecorder::OnItemSettings()
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The dialog opens with the times of the last row in the selection, and Ok gives its two times
    // to all the selected cameras.
    const int last = rows.last().row();
    if (last < 0 || last >= m_items.size())
        return;
    QDialogItemSettings settings(*m_items.at(last));
    if (settings.exec() != QDialog::Accepted)
        return;
    for (const QModelIndex &index : rows) {
        if (index.row() >= m_items.size())
            continue;
        m_items[index.row()]->fade = settings.fade().ticks();
        m_items[index.row()]->hold = settings.hold().ticks();
    }
    // setItem() replaces the old cells and can report each as changed; the flag makes
    // OnItemChanged() ignore that until the table matches m_items again.
    m_rebuilding = true;
    for (int row = 0; row < m_items.size(); ++row) {
        const QList<QStandardItem *> cells = QCameraItemModel::makeRow(*m_items.at(row));
        for (int column = 0; column < cells.size(); ++column)
            m_model->setItem(row, column, cells.at(column));
    }
    m_rebuilding = false;
}
