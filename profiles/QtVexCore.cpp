#include "QtVexCore.h"

#include "ProfileLibrary.h"
#include "QtVexCoreBuilder.h"
#include "QtVexWord.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

QtVexCore::QtVexCore()
{
    // The slot shows dialogs: the hub belongs to the GUI thread even when
    // some other thread is the first to ask for it.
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
        if (QThread::currentThread() == thread())
            onFpxMissingQuestion(fileName);
        else
            QMetaObject::invokeMethod(this, "onFpxMissingQuestion", Qt::BlockingQueuedConnection,
                                      Q_ARG(QString, fileName));
    }, Qt::DirectConnection);
}

void QtVexCore::setMissingProfileAnswer(MissingProfileAnswer answer)
{
    m_answer = std::move(answer);
}

void QtVexCore::onFpxMissingQuestion(const QString &fileName)
{
    m_replacementPath.clear();
    if (m_answer) {
        m_replacementPath = m_answer(fileName);
        return;
    }
    QMessageBox::warning(nullptr, QtVexWord::tr("Warning"),
                         QStringLiteral("Unable to find the %1 library").arg(fileName), QMessageBox::Ok);
    m_replacementPath = QFileDialog::getOpenFileName(nullptr, fileName, profileLibraryPath(),
                                                     QStringLiteral("fpx2 Files (*.fpx2)"));
}
