#include "QtVexCore.h"

#include "QTimerLocker.h"
#include "QtVexCoreBuilder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

QtVexCore::QtVexCore()
{
    // The answer may show dialogs: the hub belongs to the GUI thread even
    // when some other thread is the first to ask for it.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (thread() != app->thread())
            moveToThread(app->thread());
    }
}

QtVexCore::~QtVexCore()
{
    delete m_coreBuilder;
}

QtVexCore *QtVexCore::instance()
{
    static QtVexCore hub;
    return &hub;
}

void QtVexCore::setCoreBuilder(QtVexCoreBuilder *builder)
{
    if (builder == m_coreBuilder)
        return;
    delete m_coreBuilder;
    m_coreBuilder = builder;
}

void QtVexCore::connectQuestion()
{
    if (m_questionConnection)
        return;
    // A plain blocking queued connection would dead-lock an emitter on the
    // GUI thread itself (projects load there), so the hand-over is chosen
    // per emission.
    m_questionConnection = connect(this, &QtVexCore::fpxMissingQuestion, this, [this](const QString &fileName) {
        if (m_answersPrepared || QThread::currentThread() == thread()) {
            onFpxMissingQuestion(fileName);
            return;
        }
        // The emitter waits for the answer: with the engine lock it would
        // hold the output as long.
        QTimerLocker::checkFreeForQuestion("The missing-profile question");
        QMetaObject::invokeMethod(this, "onFpxMissingQuestion", Qt::BlockingQueuedConnection,
                                  Q_ARG(QString, fileName));
    }, Qt::DirectConnection);
}

void QtVexCore::setMissingProfileAnswer(MissingProfileAnswer answer)
{
    m_answer = std::move(answer);
}

QString QtVexCore::askMissingProfile(const QString &fileName)
{
    m_replacementPath.clear();
    emit fpxMissingQuestion(fileName);
    return m_replacementPath;
}

void QtVexCore::setPreparedAnswers(const QHash<QString, QString> &answers)
{
    m_preparedAnswers = answers;
    m_answersPrepared = true;
}

void QtVexCore::clearPreparedAnswers()
{
    m_preparedAnswers.clear();
    m_answersPrepared = false;
}

void QtVexCore::onFpxMissingQuestion(const QString &fileName)
{
    if (m_answersPrepared) {
        m_replacementPath = m_preparedAnswers.value(fileName);
        return;
    }
    QTimerLocker::checkFreeForQuestion("The missing-profile question");
    m_replacementPath.clear();
    if (m_answer) {
        m_replacementPath = m_answer(fileName);
        return;
    }
    // Nobody installed a way to ask: the fixtures of that profile are dropped.
    qWarning() << "Unable to find the" << fileName << "library";
}

#include "moc_QtVexCore.cpp"
