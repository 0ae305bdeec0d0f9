/*
 * Checks the hub that asks for a replacement when a profile is missing, and its ownership of the
 * core builder. A loader emits fpxMissingQuestion with a name, the connected slot calls the
 * installed answer function, and replacementPath() then holds what it returned, empty meaning no
 * replacement. The same hub object serves all the tests, so cleanup() takes the answer function
 * away after each one. From another thread the emit has to wait until the slot has run on the GUI
 * thread.
 */
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QEventLoop>
#include <QThread>
#include <QtTest>

namespace {
// The tests look at when this builder is deleted, not at what it makes, so the factory methods
// return null. The flag is written without a check and must outlive the builder.
class RecordingCoreBuilder : public QtVexCoreBuilder
{
public:
    explicit RecordingCoreBuilder(bool *deleted) : m_deleted(deleted) {}
    ~RecordingCoreBuilder() override { *m_deleted = true; }

    CShow *createShow() override { return nullptr; }
    CDmxFixture *createFixture(CFPXFixture *) override { return nullptr; }
    CDmxFixtureBeam *createBeam(CDmxFixture *, CFPXBeam *, int) override { return nullptr; }
    CScene *createScene() override { return nullptr; }

private:
    bool *m_deleted;
};
} // namespace

class tst_QtVexCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void questionOnTheGuiThread();
    void cancelledQuestionClearsTheLastAnswer();
    void questionFromAnotherThreadWaitsForTheAnswer();
    void coreBuilderIsOwned();
    void oneHubOnTheGuiThread();
};

void tst_QtVexCore::initTestCase()
{
    QtVexCore::instance()->connectQuestion();
    // Connecting twice must not ask twice.
    QtVexCore::instance()->connectQuestion();
}

void tst_QtVexCore::cleanup()
{
    // The answer functions capture local variables of the test by reference, so they must not stay
    // installed once that test has returned.
    QtVexCore::instance()->setMissingProfileAnswer(nullptr);
}

void tst_QtVexCore::questionOnTheGuiThread()
{
    QtVexCore *hub = QtVexCore::instance();
    QStringList asked;
    hub->setMissingProfileAnswer([&asked](const QString &name) {
        asked << name;
        return QStringLiteral("/lib/_user/Replacement.fpx2");
    });
    // Emitter and hub are on the same thread, so the slot has run and the answer is stored when
    // emit returns.
    emit hub->fpxMissingQuestion(QStringLiteral("_user/Gone.fpx2"));
    // The exact list also covers initTestCase(): a second connection would have recorded the name
    // twice.
    QCOMPARE(asked, QStringList{QStringLiteral("_user/Gone.fpx2")});
    QCOMPARE(hub->replacementPath(), QStringLiteral("/lib/_user/Replacement.fpx2"));
}

void tst_QtVexCore::cancelledQuestionClearsTheLastAnswer()
{
    QtVexCore *hub = QtVexCore::instance();
    hub->setMissingProfileAnswer([](const QString &) { return QStringLiteral("/lib/first.fpx2"); });
    emit hub->fpxMissingQuestion(QStringLiteral("a.fpx2"));
    QCOMPARE(hub->replacementPath(), QStringLiteral("/lib/first.fpx2"));

    hub->setMissingProfileAnswer([](const QString &) { return QString(); });
    // A cancelled question must overwrite the stored path, or the loader would replace b.fpx2 with
    // the answer given for a.fpx2.
    emit hub->fpxMissingQuestion(QStringLiteral("b.fpx2"));
    QVERIFY(hub->replacementPath().isEmpty());

    // With no way to ask installed the hub shows nothing itself: no
    // replacement, and the previous answer is gone too.
    hub->setMissingProfileAnswer([](const QString &) { return QStringLiteral("/lib/first.fpx2"); });
    emit hub->fpxMissingQuestion(QStringLiteral("a.fpx2"));
    hub->setMissingProfileAnswer(nullptr);
    // The expected warning has to be announced before it is printed; Qt Test also fails the test
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "Unable to find the \"c.fpx2\" library");
    emit hub->fpxMissingQuestion(QStringLiteral("c.fpx2"));
    QVERIFY(hub->replacementPath().isEmpty());
}

// A loader on another thread hands the question to the GUI thread and reads
// the answer only once the slot has run there.
void tst_QtVexCore::questionFromAnotherThreadWaitsForTheAnswer()
{
    QtVexCore *hub = QtVexCore::instance();
    QThread *answeredOn = nullptr;
    hub->setMissingProfileAnswer([&answeredOn](const QString &name) {
        answeredOn = QThread::currentThread();
        return QStringLiteral("/lib/") + name;
    });

    QString seenByLoader;
    QThread *loader = QThread::create([hub, &seenByLoader] {
        emit hub->fpxMissingQuestion(QStringLiteral("Far.fpx2"));
        seenByLoader = hub->replacementPath();
    });
    // The slot runs on this thread, which must therefore process events. Calling wait() straight
    // away would block both threads: this one on the loader, the loader on the answer.
    QEventLoop loop;
    // Connected before start(), so that a loader that finishes quickly cannot be missed and leave
    // the loop running.
    connect(loader, &QThread::finished, &loop, &QEventLoop::quit);
    loader->start();
    loop.exec();
    // finished() is emitted while the thread is still winding down, and a running QThread must not
    // be deleted. After wait() the loader's string can also be read without a race.
    loader->wait();
    delete loader;

    QCOMPARE(answeredOn, QThread::currentThread());
    QCOMPARE(seenByLoader, QStringLiteral("/lib/Far.fpx2"));
}

void tst_QtVexCore::coreBuilderIsOwned()
{
    QtVexCore *hub = QtVexCore::instance();
    bool firstDeleted = false, secondDeleted = false;
    auto *first = new RecordingCoreBuilder(&firstDeleted);
    hub->setCoreBuilder(first);
    QCOMPARE(hub->coreBuilder(), first);
    hub->setCoreBuilder(first);
    QVERIFY(!firstDeleted);

    auto *second = new RecordingCoreBuilder(&secondDeleted);
    hub->setCoreBuilder(second);
    QVERIFY(firstDeleted);
    QCOMPARE(hub->coreBuilder(), second);
    // Unlike the QtFPX holder, null leaves the hub with no builder, so users of coreBuilder() must
    // expect null. It also ends ownership here, since cleanup() does not reset the builder and the
    // flags are local.
    hub->setCoreBuilder(nullptr);
    QVERIFY(secondDeleted);
    QCOMPARE(hub->coreBuilder(), nullptr);
}

void tst_QtVexCore::oneHubOnTheGuiThread()
{
    QCOMPARE(QtVexCore::instance(), QtVexCore::instance());
    // Qt delivers queued slots on the thread the receiving object lives in, so questions reach the
    // GUI thread because the hub belongs to it.
    QCOMPARE(QtVexCore::instance()->thread(), QCoreApplication::instance()->thread());
}

ZEN_TEST_GUILESS_MAIN(tst_QtVexCore)
#include "tst_QtVexCore.moc"
