/*
 * Runs the movie recorder dialog through camera editing, playing and recording, on a clock that
 * the tests move by hand. Three static hooks on the dialog replace its file question, its writer
 * and its clock, so a recording needs no user, no waiting and, with the fake writer, no movie
 * file. The test object answers the hooks from its own members, which init() resets before each
 * test, so a test must set them before it triggers Record. Two tests put the real writer back and
 * have ffprobe or ffmpeg read the resulting AVI. The hooks outlive any single dialog, so those two
 * tests must install the fakes again before their first check that can fail.
 */
#include "QDialogMovieRecorder.h"

#include "CEngine.h"
#include "QAviVideoWriter.h"
#include "QBorderlessMessageBox.h"
#include "QTimeEditor.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <memory>

#include "ZenTestMain.h"

namespace {

// Radians in one degree, pi / 180: test rows give angles in degrees, while SCameraView holds
// radians.
const float MovieRecorderTest_degree = 0.0174532925f;
// One frame at the 25 frames a second the writers are built with: 1000 / 25 = 40 ms.
const int MovieRecorderTest_tickMsecs = 40;

// Counts what the recorder gives it and fails where it is told to.
class FakeMovieWriter : public QAviVideoWriter
{
public:
    // Which call of the writer reports failure. With None all three succeed.
    enum Failure { None, Open, Frame, Close };

    // failingFrame counts from 1 and matters only when failure is Frame.
    FakeMovieWriter(const QString &file, const QSize &size, Failure failure, int failingFrame)
        : QAviVideoWriter(file, size, 25, QStringLiteral("MJPG"))
        , m_failure(failure)
        , m_failingFrame(failingFrame)
    {
    }
    // None of the overrides calls the base class, so the paths the tests answer with, such as
    // /full/disk/show.avi, need not exist.
    bool open() override
    {
        ++opened;
        return m_failure != Open;
    }
    bool addFrame(QImage image, const char *format, int) override
    {
        // The frame is counted before the failure is decided, so a refused frame is in the list
        // too: with failingFrame 7 the seventh call returns false and seven sizes are stored.
        // Every later call would fail as well.
        frameSizes.append(image.size());
        formats.append(QByteArray(format));
        return !(m_failure == Frame && frameSizes.size() >= m_failingFrame);
    }
    bool close() override
    {
        ++closed;
        // Closing also fails after a failed open or frame, so a recorder that closes its writer
        // after such an error meets a second failure and must still show only one message.
        return m_failure == None;
    }

    // Kept by the test: the recorder deletes its writer.
    static int opened;
    // Checked to be 1 after a complete recording: the writer is closed once, not once per way of
    // ending.
    static int closed;
    static QList<QSize> frameSizes;
    static QList<QByteArray> formats;

private:
    Failure m_failure;
    int m_failingFrame;
};

int FakeMovieWriter::opened = 0;
int FakeMovieWriter::closed = 0;
QList<QSize> FakeMovieWriter::frameSizes;
QList<QByteArray> FakeMovieWriter::formats;

// The real writer, noting when, on the recorder's clock, it was opened
// and closed.
class TimedMovieWriter : public QAviVideoWriter
{
public:
    // The clock is borrowed, not copied: now must point to a variable that outlives the writer,
    // here the test's m_now.
    TimedMovieWriter(const QString &file, const QSize &size, const qint64 *now)
        : QAviVideoWriter(file, size, 25, QStringLiteral("MJPG"))
        , m_now(now)
    {}
    bool open() override
    {
        const bool opened = QAviVideoWriter::open();
        // Read once the file is open, while close() below reads the clock before finishing the
        // file, so the two times enclose just the span in which frames can be added.
        openedAt = *m_now;
        return opened;
    }
    bool close() override
    {
        closedAt = *m_now;
        return QAviVideoWriter::close();
    }

    // Static for the same reason as the fake's counters: they are read after the recorder has
    // dropped its writer. The starting value -1 lies before any time on the clock, which begins at
    // 0.
    static qint64 openedAt;
    static qint64 closedAt;

private:
    const qint64 *m_now;
};

qint64 TimedMovieWriter::openedAt = -1;
qint64 TimedMovieWriter::closedAt = -1;

// A 3D view on a busy machine: every picture takes longer than a tick, on
// the recorder's clock.
class SlowView : public QWidget
{
public:
    // Drawing moves the clock that now points to by msecs, so the recorder sees time pass while it
    // grabs a picture. With 70 ms a paint uses up one whole tick and most of a second.
    SlowView(qint64 *now, int msecs) : m_now(now), m_msecs(msecs) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        *m_now += m_msecs;
        // The number of pictures really drawn, to be compared with the number of frames in the
        // movie.
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkBlue);
    }

private:
    qint64 *m_now;
    int m_msecs;
};

// The message boxes on screen now, at any depth below the dialog. Hidden ones are left out because
// a box may remain a child after it has been closed.
QList<QBorderlessMessageBox *> movieRecorderBoxes(QWidget *dialog)
{
    QList<QBorderlessMessageBox *> shown;
    for (QBorderlessMessageBox *box : dialog->findChildren<QBorderlessMessageBox *>())
        if (box->isVisible())
            shown.append(box);
    return shown;
}

} // namespace

// Lets the enum be a test data column and be read with QFETCH. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(FakeMovieWriter::Failure)

class TestMovieRecorder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QDialogMovieRecorder> m_dialog;
    // Shared with the dialog, which reads it when a camera is added and moves it while previewing
    // and playing. init() does not reset it, so a test should rely only on views it has set up
    // itself.
    CCamera m_camera;
    std::unique_ptr<QWidget> m_view;
    // The path given back by the file question. It is read when the question is asked, so changing
    // it before Record is enough.
    QString m_answer;
    // How often the file question was asked, which shows whether the recorder got that far.
    int m_questions = 0;
    // How many fake writers were made. The factories the real-writer tests install do not count
    // here.
    int m_writers = 0;
    // Copied into the fake writer when the factory makes it; a change during a recording has no
    // effect on that recording.
    FakeMovieWriter::Failure m_failure = FakeMovieWriter::None;
    int m_failingFrame = 0;
    // The recorder's clock, in milliseconds: it moves only when the test
    // moves it.
    qint64 m_now = 0;

    QDialogMovieRecorder &dialog() { return *m_dialog; }

    // A camera of the list at that view, with its times in ticks.
    void addCamera(float pitchDegrees, float yawDegrees, const QVector3D &position, int fade, int hold)
    {
        // The order matters: Add takes the view m_camera has at that moment, so the view is set
        // first, and the times go in afterwards because the row exists only then.
        SCameraView view;
        view.pitch = pitchDegrees * MovieRecorderTest_degree;
        view.yaw = yawDegrees * MovieRecorderTest_degree;
        view.position = position;
        m_camera.setView(view);
        dialog().OnPressAdd();
        // A new camera is expected at the end of the list, so the last index is its row. Column 1
        // holds the fade and column 2 the hold.
        const int row = dialog().items().size() - 1;
        dialog().model()->setData(dialog().model()->index(row, 1), QVariant::fromValue(VEXTime::fromEngineTicks(fade)));
        dialog().model()->setData(dialog().model()->index(row, 2), QVariant::fromValue(VEXTime::fromEngineTicks(hold)));
    }

    // The recorder's timer coming once, on time; then the clock moves on
    // to the next tick.
    void tick()
    {
        // Called directly instead of waiting for the QTimer, so the result does not depend on how
        // fast the machine is. The clock moves after the call, so the first tick comes at the very
        // time the recording started.
        dialog().onTimer();
        m_now += MovieRecorderTest_tickMsecs;
    }

    // Ticks until the recording ends; false when it never does.
    bool recordToTheEnd()
    {
        // The limit turns a recording that never ends into a failed check instead of a hang. 2000
        // ticks are 80 s on the recorder's clock, far above the 101 frames of the longest movie
        // recorded this way.
        for (int ticks = 0; ticks < 2000 && dialog().isRecording(); ++ticks)
            tick();
        return !dialog().isRecording();
    }

    // Reads the rows as the view would show them, not items(), so that a test can compare the two
    // and notice when they drift apart.
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < m_dialog->model()->rowCount(); ++row)
            shown << m_dialog->model()->index(row, 0).data().toString();
        return shown;
    }

private slots:
    void initTestCase()
    {
        // The hooks are static and serve every dialog made later, so they are set once here. They
        // capture this and look at the members only when called, which lets each test choose its
        // answer and failure after init().
        QDialogMovieRecorder::setSaveFileQuestion([this](QWidget *) {
            ++m_questions;
            return m_answer;
        });
        QDialogMovieRecorder::setWriterFactory([this](const QString &file, const QSize &size) -> QAviVideoWriter * {
            ++m_writers;
            return new FakeMovieWriter(file, size, m_failure, m_failingFrame);
        });
        QDialogMovieRecorder::setClock([this] { return m_now; });
    }
    void cleanupTestCase()
    {
        // Empty functions take the hooks away again, as the lambdas hold a pointer to this object
        // and must not be called after it is gone.
        QDialogMovieRecorder::setSaveFileQuestion({});
        QDialogMovieRecorder::setWriterFactory({});
        QDialogMovieRecorder::setClock({});
    }
    void init()
    {
        m_view = std::make_unique<QWidget>();
        // Differs on purpose from the movie size set below: a frame grabbed at the view's own 600
        // x 400 would then fail the size check.
        m_view->resize(600, 400);
        m_dialog = std::make_unique<QDialogMovieRecorder>(nullptr);
        m_dialog->setCamera(&m_camera);
        m_dialog->setGrabSource(m_view.get());
        m_dialog->setMovieSize(QSize(500, 333));
        m_answer = QStringLiteral("/tmp/movie.avi");
        m_questions = 0;
        m_writers = 0;
        m_failure = FakeMovieWriter::None;
        m_failingFrame = 0;
        FakeMovieWriter::opened = 0;
        FakeMovieWriter::closed = 0;
        FakeMovieWriter::frameSizes.clear();
        FakeMovieWriter::formats.clear();
    }
    void cleanup()
    {
        // The dialog goes first because it was given the view as its grab source; the view has to
        // exist as long as the dialog may use it.
        m_dialog.reset();
        m_view.reset();
    }

    // The movie opens in the first camera's hold and ends when, after the
    // fade back from the last camera, the first one's hold begins again;
    // every frame is a JPEG at the declared size, not the view's.
    void recordedFrames_data()
    {
        QTest::addColumn<int>("fade0");
        QTest::addColumn<int>("hold0");
        QTest::addColumn<int>("fade1");
        QTest::addColumn<int>("hold1");
        QTest::addColumn<int>("frames");
        // One round is hold, fade, hold, fade back: 25 + 25 + 25 + 25 = 100 ticks, and the tick on
        // which the first hold begins again adds the last frame, 101.
        QTest::newRow("1 s fades and holds") << 25 << 25 << 25 << 25 << 101;
        // The same sum with four different times, 5 + 20 + 15 + 10 + 1 = 51, so a time that is
        // left out or used twice shows in the count.
        QTest::newRow("mixed times") << 10 << 5 << 20 << 15 << 51;
    }
    void recordedFrames()
    {
        QFETCH(int, fade0);
        QFETCH(int, hold0);
        QFETCH(int, fade1);
        QFETCH(int, hold1);
        QFETCH(int, frames);
        addCamera(10, 20, QVector3D(0, 100, 500), fade0, hold0);
        addCamera(30, 40, QVector3D(50, 100, 400), fade1, hold1);
        dialog().OnPressRecord();
        QVERIFY(dialog().isRecording());
        QVERIFY(dialog().timer()->isActive());
        QCOMPARE(dialog().timer()->interval(), 40);
        QVERIFY(recordToTheEnd());
        QCOMPARE(FakeMovieWriter::frameSizes.size(), frames);
        for (const QSize &size : qAsConst(FakeMovieWriter::frameSizes))
            QCOMPARE(size, QSize(500, 333));
        QVERIFY(FakeMovieWriter::formats.startsWith(QByteArray("JPG")));
        QCOMPARE(FakeMovieWriter::closed, 1);
        QVERIFY(!dialog().timer()->isActive());
        // The recording ended by itself, without a click, so the recorder has to uncheck the
        // action on its own.
        QVERIFY(!dialog().action(QDialogMovieRecorder::RecordAction)->isChecked());
        QVERIFY(movieRecorderBoxes(&dialog()).isEmpty());
        // The movie ends where it started.
        QCOMPARE(m_camera.view().position, QVector3D(0, 100, 500));
    }

    // Playing and recording need two cameras.
    void fewerThanTwoCameras_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
    }
    void fewerThanTwoCameras()
    {
        QFETCH(int, cameras);
        for (int i = 0; i < cameras; ++i)
            addCamera(0, 0, QVector3D(), 25, 25);
        dialog().action(QDialogMovieRecorder::PlayAction)->trigger();
        QVERIFY(!dialog().isPlaying());
        dialog().action(QDialogMovieRecorder::RecordAction)->trigger();
        QVERIFY(!dialog().isRecording());
        QVERIFY(!dialog().timer()->isActive());
        // The number of cameras is checked before the file question, so the user is not asked for
        // a name in vain.
        QCOMPARE(m_questions, 0);
        QVERIFY(dialog().view()->isEnabled());
        // Record says why it does nothing, and does not stay checked.
        QVERIFY(!dialog().action(QDialogMovieRecorder::RecordAction)->isChecked());
        const QList<QBorderlessMessageBox *> boxes = movieRecorderBoxes(&dialog());
        // Play was tried first, so a single box here also means that Play refuses silently and
        // only Record explains itself.
        QCOMPARE(boxes.size(), 1);
        bool said = false;
        for (QLabel *label : boxes.first()->findChildren<QLabel *>())
            said = said || label->text().contains(QStringLiteral("at least two cameras"));
        QVERIFY(said);
    }

    // Halfway through a fade the camera is halfway along the short way
    // round, to 0 as to any other angle.
    void fadeAngles_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::addColumn<float>("halfway");
        // The short way is forward, from 350 to 360, and half of those 10 degrees gives 355.
        // Taking the numbers as they stand would go back through 175.
        QTest::newRow("350 to 0 forward by 10") << 350.0f << 0.0f << 355.0f;
        // The short way passes through zero: 10 - 20 / 2 = 0.
        QTest::newRow("10 to 350 back by 20") << 10.0f << 350.0f << 0.0f;
        QTest::newRow("30 to 90") << 30.0f << 90.0f << 60.0f;
        QTest::newRow("90 to 30") << 90.0f << 30.0f << 60.0f;
        QTest::newRow("90 to 0 back by 90") << 90.0f << 0.0f << 45.0f;
        // Forward to 360 is 160 degrees, back to 0 would be 200, so the camera goes forward: 200 +
        // 160 / 2 = 280.
        QTest::newRow("200 to 0 forward by 160") << 200.0f << 0.0f << 280.0f;
    }
    void fadeAngles()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        QFETCH(float, halfway);
        // Pitch and yaw get the same angle, so one row checks the turning of both.
        addCamera(from, from, QVector3D(0, 0, 0), 10, 2);
        addCamera(to, to, QVector3D(100, 0, -40), 10, 2);
        dialog().OnPressPlay();
        QVERIFY(dialog().isPlaying());
        // Two ticks of hold, one to leave the first camera, five into the fade.
        for (int ticks = 0; ticks < 3 + 5; ++ticks)
            tick();
        // During a fade the list already marks the camera being approached, not the one being
        // left.
        QCOMPARE(dialog().view()->currentIndex().row(), 1);
        const SCameraView view = m_camera.view();
        // Compared as plain numbers, not modulo a full turn: 355 must not come out as -5. The
        // tolerance of 0.0001 radian is about 0.006 degrees.
        QVERIFY2(std::fabs(view.pitch - halfway * MovieRecorderTest_degree) < 1e-4f,
                 qPrintable(QString::number(view.pitch / MovieRecorderTest_degree)));
        QVERIFY(std::fabs(view.yaw - halfway * MovieRecorderTest_degree) < 1e-4f);
        // Position is blended in a straight line: five of ten ticks from (0, 0, 0) to (100, 0,
        // -40) give (50, 0, -20).
        QCOMPARE(view.position, QVector3D(50, 0, -20));
        dialog().OnPressPlay();
        QVERIFY(!dialog().isPlaying());
    }

    // A time typed into the list is cut down to whole 40 ms ticks.
    void typedTimeSnaps_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("msecs");
        // 1230 ms are 30.75 ticks; the fraction is dropped, not rounded, which leaves 30 ticks or
        // 1200 ms.
        QTest::newRow("fade 1.23 s") << 1 << "1.23" << 1200;
        // Exactly 31 ticks, so nothing may be cut off. A time already on a tick must not lose one
        // to rounding.
        QTest::newRow("fade 1.24 s") << 1 << "1.24" << 1240;
        // 2500 / 40 = 62.5, so 62 ticks and 2480 ms are stored.
        QTest::newRow("hold 2.5 s") << 2 << "2.5" << 2480;
        // More than a minute typed as plain seconds is kept whole: 1625 ticks.
        QTest::newRow("hold 65 s") << 2 << "65" << 65000;
    }
    void typedTimeSnaps()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, msecs);
        addCamera(0, 0, QVector3D(), 25, 25);
        dialog().show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog()));
        const QModelIndex index = dialog().model()->index(0, column);
        dialog().view()->setCurrentIndex(index);
        dialog().view()->edit(index);
        // Item views make their editors children of the viewport, so the open editor is looked up
        // there.
        auto *editor = dialog().view()->viewport()->findChild<QTimeEditor *>();
        QVERIFY(editor);
        editor->text()->selectAll();
        QTest::keyClicks(editor->text(), typed);
        QTest::keyClick(editor->text(), Qt::Key_Return);
        // Qt deletes a closed editor later, from the event loop, so its disappearance is polled
        // for. Once it is gone the typed value has been committed and can be read.
        QTRY_VERIFY(!dialog().view()->viewport()->findChild<QTimeEditor *>());
        const VEXTime stored = index.data(Qt::EditRole).value<VEXTime>();
        QCOMPARE(stored.msecs(), msecs);
        // The time is stored twice, as a VEXTime in the model and as ticks in the camera item;
        // both have to take the snapped value, and the other column has to keep its 25.
        const SMovieCameraItem &item = *dialog().items().first();
        QCOMPARE(column == 1 ? item.fade : item.hold, msecs / 40);
        QCOMPARE(column == 1 ? item.hold : item.fade, 25);
        QCOMPARE(QTimeDelegate::snapped(VEXTime::fromMSecs(1230)).msecs(), 1200);
    }

    // Moving swaps the camera with its neighbour in the list and in the
    // rows; there is no neighbour past either end.
    void moveUpAndDown_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("current");
        // The current row follows the camera that moved, here from 1 to 0, so pressing the button
        // again moves the same camera on.
        QTest::newRow("middle up") << 1 << true << QStringList{"Camera 2", "Camera 1", "Camera 3"} << 0;
        QTest::newRow("middle down") << 1 << false << QStringList{"Camera 1", "Camera 3", "Camera 2"} << 2;
        // At an end both the order and the current row stay as they were.
        QTest::newRow("first up") << 0 << true << QStringList{"Camera 1", "Camera 2", "Camera 3"} << 0;
        QTest::newRow("last down") << 2 << false << QStringList{"Camera 1", "Camera 2", "Camera 3"} << 2;
    }
    void moveUpAndDown()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        QFETCH(int, current);
        // The x position marks each camera and its fade is derived from it, 20 + 5 * x, giving 25,
        // 30 and 35. After a move this shows whether name, view and times travelled together.
        addCamera(0, 0, QVector3D(1, 0, 0), 25, 25);
        addCamera(0, 0, QVector3D(2, 0, 0), 30, 25);
        addCamera(0, 0, QVector3D(3, 0, 0), 35, 25);
        dialog().view()->setCurrentIndex(dialog().model()->index(row, 0));
        dialog().action(up ? QDialogMovieRecorder::MoveUpAction : QDialogMovieRecorder::MoveDownAction)->trigger();
        QCOMPARE(names(), order);
        QStringList listed;
        for (const SMovieCameraItem *item : dialog().items()) {
            listed << item->name;
            // Each row's times still belong to its camera.
            const int at = listed.size() - 1;
            QCOMPARE(dialog().model()->index(at, 1).data(Qt::EditRole).value<VEXTime>().ticks(), item->fade);
            QCOMPARE(item->fade, 20 + 5 * int(item->state.position.x()));
        }
        QCOMPARE(listed, order);
        QCOMPARE(dialog().view()->currentIndex().row(), current);
    }

    // Deleting removes the current camera; choosing a row shows its view.
    void deleteAndPreview()
    {
        addCamera(0, 0, QVector3D(1, 0, 0), 25, 25);
        addCamera(0, 0, QVector3D(2, 0, 0), 25, 25);
        addCamera(0, 0, QVector3D(3, 0, 0), 25, 25);
        dialog().view()->setCurrentIndex(dialog().model()->index(0, 0));
        QCOMPARE(m_camera.view().position, QVector3D(1, 0, 0));
        dialog().view()->setCurrentIndex(dialog().model()->index(1, 0));
        dialog().action(QDialogMovieRecorder::DeleteAction)->trigger();
        // The remaining cameras keep their names; the list is not numbered anew after a deletion.
        QCOMPARE(names(), (QStringList{"Camera 1", "Camera 3"}));
        QCOMPARE(dialog().items().size(), 2);
        // The name alone could hide a wrong deletion in items(), so the position confirms that the
        // third camera moved up to index 1.
        QCOMPARE(dialog().items().at(1)->state.position, QVector3D(3, 0, 0));
    }

    // The settings dialog sets fade and hold of every selected camera.
    void itemSettings()
    {
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        QItemSelectionModel *selection = dialog().view()->selectionModel();
        // Select adds to the selection without clearing it, so rows 0 and 2 can be chosen while
        // row 1 between them stays out and must keep its times.
        selection->select(dialog().model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(dialog().model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        bool answered = false;
        // Queued before the action is triggered, because the settings dialog is expected to hold
        // up trigger() until it is closed. The timer then fires inside the dialog's own event
        // loop, fills in the times and accepts; without it the test would wait there for a user.
        QTimer::singleShot(0, this, [&answered] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *settings = qobject_cast<QDialogItemSettings *>(window);
                if (!settings || !settings->isVisible())
                    continue;
                settings->fadeEditor()->setTime(VEXTime::fromEngineTicks(50));
                settings->holdEditor()->setTime(VEXTime::fromEngineTicks(75));
                answered = true;
                settings->accept();
            }
        });
        dialog().action(QDialogMovieRecorder::SettingsAction)->trigger();
        // Without this check, a dialog that never appeared would show up only as wrong times
        // further down.
        QVERIFY(answered);
        const int fades[3] = {50, 25, 50};
        const int holds[3] = {75, 25, 75};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(dialog().items().at(row)->fade, fades[row]);
            QCOMPARE(dialog().items().at(row)->hold, holds[row]);
            QCOMPARE(dialog().model()->index(row, 1).data(Qt::EditRole).value<VEXTime>().ticks(), fades[row]);
            QCOMPARE(dialog().model()->index(row, 2).data(Qt::EditRole).value<VEXTime>().ticks(), holds[row]);
        }
    }

    // Playing leaves only Play/Stop usable and the list locked; stopping
    // gives everything back. Recording does the same with Record.
    void exclusiveActions_data()
    {
        QTest::addColumn<int>("started");
        QTest::newRow("play") << int(QDialogMovieRecorder::PlayAction);
        QTest::newRow("record") << int(QDialogMovieRecorder::RecordAction);
    }
    void exclusiveActions()
    {
        QFETCH(int, started);
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        dialog().action(started)->trigger();
        QVERIFY(dialog().isPlaying() || dialog().isRecording());
        // The started action is the one that must stay enabled, since triggering it again is how
        // the user stops.
        for (int i = 0; i < QDialogMovieRecorder::ActionCount; ++i)
            QCOMPARE(dialog().action(i)->isEnabled(), i == started);
        QVERIFY(!dialog().view()->isEnabled());
        QVERIFY(dialog().timer()->isActive());
        dialog().action(started)->trigger();
        QVERIFY(!dialog().isPlaying() && !dialog().isRecording());
        for (int i = 0; i < QDialogMovieRecorder::ActionCount; ++i)
            QVERIFY(dialog().action(i)->isEnabled());
        QVERIFY(dialog().view()->isEnabled());
        QVERIFY(!dialog().timer()->isActive());
        // Stopping a recording by hand is a normal end and must not be reported as an error.
        QVERIFY(movieRecorderBoxes(&dialog()).isEmpty());
    }

    // Cancelling the file question leaves the recorder idle.
    void cancelledFileQuestion()
    {
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        // An empty path stands for a dismissed file dialog.
        m_answer.clear();
        dialog().action(QDialogMovieRecorder::RecordAction)->trigger();
        QCOMPARE(m_questions, 1);
        // The writer is made only after a file has been named, so cancelling creates nothing.
        QCOMPARE(m_writers, 0);
        QVERIFY(!dialog().isRecording());
        QVERIFY(!dialog().timer()->isActive());
        QVERIFY(!dialog().action(QDialogMovieRecorder::RecordAction)->isChecked());
        for (int i = 0; i < QDialogMovieRecorder::ActionCount; ++i)
            QVERIFY(dialog().action(i)->isEnabled());
    }

    // A movie that cannot be written stops the recording and says so once,
    // naming the file.
    void failingWriter_data()
    {
        QTest::addColumn<FakeMovieWriter::Failure>("failure");
        QTest::addColumn<int>("failingFrame");
        QTest::addColumn<int>("frames");
        // A file that cannot be opened must receive no frame at all.
        QTest::newRow("open") << FakeMovieWriter::Open << 0 << 0;
        QTest::newRow("first frame") << FakeMovieWriter::Frame << 1 << 1;
        // The recorder has to stop at the first refused frame: seven calls, not one more.
        QTest::newRow("later frame") << FakeMovieWriter::Frame << 7 << 7;
        // Nothing goes wrong until the end, so all 101 frames of the four 25-tick spans are
        // accepted and only closing brings the message.
        QTest::newRow("close") << FakeMovieWriter::Close << 0 << 101;
    }
    void failingWriter()
    {
        QFETCH(FakeMovieWriter::Failure, failure);
        QFETCH(int, failingFrame);
        QFETCH(int, frames);
        m_failure = failure;
        m_failingFrame = failingFrame;
        m_answer = QStringLiteral("/full/disk/show.avi");
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        dialog().action(QDialogMovieRecorder::RecordAction)->trigger();
        // If opening failed, the recording is already over and the loop does not run at all.
        QVERIFY(recordToTheEnd());
        QCOMPARE(FakeMovieWriter::frameSizes.size(), frames);
        QVERIFY(!dialog().timer()->isActive());
        QVERIFY(!dialog().action(QDialogMovieRecorder::RecordAction)->isChecked());
        for (int i = 0; i < QDialogMovieRecorder::ActionCount; ++i)
            QVERIFY(dialog().action(i)->isEnabled());
        const QList<QBorderlessMessageBox *> boxes = movieRecorderBoxes(&dialog());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("An error occurred"));
        bool named = false;
        for (QLabel *label : boxes.first()->findChildren<QLabel *>())
            named = named || label->text().contains(QStringLiteral("/full/disk/show.avi"));
        QVERIFY(named);
        // Idle again: a second attempt asks again.
        tick();
        // A timer event that arrives after the failure must not bring up a second message.
        QCOMPARE(movieRecorderBoxes(&dialog()).size(), 1);
    }

    // A view slower to draw than a tick, or a timer that comes late: the
    // movie lasts as long as the take, a frame for every whole tick of it, as
    // ffprobe counts it; the ticks the picture missed repeat the last one.
    void movieLastsAsLongAsTheTake_data()
    {
        QTest::addColumn<int>("paintMsecs");
        QTest::addColumn<int>("timerTicks");
        // Each picture costs 70 ms and the timer adds 40 ms, so drawings are at least 110 ms apart
        // and cannot fill every 40 ms frame.
        QTest::newRow("slow view") << 70 << 1;
        // Drawing takes no time here, but the timer comes only every 120 ms: two of three ticks
        // have no picture of their own.
        QTest::newRow("late timer") << 0 << 3;
        QTest::newRow("late timer, slow view") << 50 << 4;
    }
    void movieLastsAsLongAsTheTake()
    {
        QFETCH(int, paintMsecs);
        QFETCH(int, timerTicks);
        const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        QVERIFY2(!ffprobe.isEmpty(), "ffprobe (package ffmpeg) is needed");
        QTemporaryDir folder;
        m_answer = folder.filePath(QStringLiteral("take.avi"));
        // From here until the fakes are back there is no QVERIFY: a failing one returns at once
        // and would leave this factory, with the real writer, to the tests that follow.
        QDialogMovieRecorder::setWriterFactory([this](const QString &file, const QSize &size) -> QAviVideoWriter * {
            return new TimedMovieWriter(file, size, &m_now);
        });
        SlowView view(&m_now, paintMsecs);
        view.resize(160, 120);
        m_dialog->setGrabSource(&view);
        m_dialog->setMovieSize(QSize(160, 120));
        addCamera(0, 0, QVector3D(), 10, 10);
        addCamera(0, 0, QVector3D(0, 0, 100), 10, 10);
        dialog().action(QDialogMovieRecorder::RecordAction)->trigger();
        // Not tick(), since the clock has to jump by timerTicks at once. Drawing inside onTimer()
        // moves it further.
        for (int timers = 0; timers < 2000 && dialog().isRecording(); ++timers) {
            dialog().onTimer();
            m_now += timerTicks * MovieRecorderTest_tickMsecs;
        }
        initTestCase();
        QVERIFY(!dialog().isRecording());
        QVERIFY(TimedMovieWriter::openedAt >= 0 && TimedMovieWriter::closedAt >= 0);
        // m_now runs on from test to test, so only the difference between the two times means
        // anything.
        const qint64 take = TimedMovieWriter::closedAt - TimedMovieWriter::openedAt;
        // Planned: 41 ticks; the camera path keeps to the clock.
        QVERIFY2(take >= 40 * MovieRecorderTest_tickMsecs && take < 45 * MovieRecorderTest_tickMsecs,
                 qPrintable(QString::number(take)));

        QProcess probe;
        probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                              QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=nb_read_frames,r_frame_rate"), QStringLiteral("-of"),
                              QStringLiteral("default=noprint_wrappers=1"), m_answer});
        QVERIFY(probe.waitForFinished(30000));
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(report.contains(QLatin1String("r_frame_rate=25/1")), qPrintable(report));
        const QRegularExpressionMatch frames =
            QRegularExpression(QStringLiteral("nb_read_frames=(\\d+)")).match(report);
        QVERIFY2(frames.hasMatch(), qPrintable(report));
        // Integer division counts whole ticks only: a take of 1690 ms must hold 42 frames, and the
        // last 10 ms get none.
        QCOMPARE(frames.captured(1).toLongLong(), take / MovieRecorderTest_tickMsecs);
        // Fewer pictures than frames: the rest repeat.
        QVERIFY2(view.paints > 0 && view.paints < frames.captured(1).toInt(), qPrintable(QString::number(view.paints)));
    }

    // With the real writer, a 600 x 400 view at quality 8 gives a movie
    // that ffprobe and ffmpeg read as 101 MJPEG frames of 500 x 333 at 25/s.
    void realMovieReadsInFfmpeg()
    {
        const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY2(!ffprobe.isEmpty() && !ffmpeg.isEmpty(), "ffmpeg (package ffmpeg) is needed");
        QTemporaryDir folder;
        m_answer = folder.filePath(QStringLiteral("m.avi"));
        // Without a factory the recorder makes its own writer.
        QDialogMovieRecorder::setWriterFactory({});
        // The size comes from the engine's own calculation instead of a constant, so the 500 x 333
        // expected below checks that calculation along with the writer.
        const QSizeF size = CEngine::renderSizeFor(QSizeF(600, 400), 8, QSizeF());
        m_dialog->setMovieSize(size.toSize());
        m_view->setAutoFillBackground(true);
        m_view->setPalette(QPalette(Qt::darkGreen));
        addCamera(0, 0, QVector3D(), 25, 25);
        addCamera(0, 0, QVector3D(), 25, 25);
        dialog().action(QDialogMovieRecorder::RecordAction)->trigger();
        // The outcome is kept and checked only after initTestCase() has put the fake writer back,
        // so a failure here cannot affect later tests.
        const bool ended = recordToTheEnd();
        initTestCase();
        QVERIFY(ended);
        QVERIFY(movieRecorderBoxes(&dialog()).isEmpty());

        QProcess probe;
        probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                              QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=codec_name,r_frame_rate,width,height,nb_read_frames"),
                              QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), m_answer});
        QVERIFY(probe.waitForFinished(30000));
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        for (const char *line : {"codec_name=mjpeg", "r_frame_rate=25/1", "width=500", "height=333",
                                 "nb_read_frames=101"})
            QVERIFY2(report.contains(QLatin1String(line)), qPrintable(report));

        QProcess decode;
        // The null output makes ffmpeg decode every frame and throw the pictures away. At this log
        // level it prints errors only, so the empty output checked below matters as much as the
        // exit code: ffmpeg can complain about a damaged frame and still exit with 0.
        decode.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), m_answer,
                              QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        QVERIFY(decode.waitForFinished(30000));
        QCOMPARE(decode.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(decode.readAllStandardError() + decode.readAllStandardOutput()), QString());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included at the end, after the class is complete.
ZEN_TEST_MAIN(TestMovieRecorder)
#include "tst_MovieRecorder.moc"
