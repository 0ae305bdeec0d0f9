#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QtVexCoreBuilder;

// The application-wide hub: the core builder and the question asked when a
// project names a profile file that the library does not have.
class QtVexCore : public QObject
{
    Q_OBJECT

public:
    // Answers the missing-profile question with the replacement's full path,
    // or an empty text for none.
    using MissingProfileAnswer = std::function<QString(const QString &fileName)>;

    static QtVexCore *instance();
    ~QtVexCore() override;

    QtVexCoreBuilder *coreBuilder() const { return m_coreBuilder; }
    // Takes ownership and deletes the builder it replaces.
    void setCoreBuilder(QtVexCoreBuilder *builder);

    // The answer to the last missing-profile question; read right after
    // emitting fpxMissingQuestion.
    QString replacementPath() const { return m_replacementPath; }

    // Routes the question to the slot on this object's (the GUI) thread; an
    // emitter on another thread waits until the slot has answered.
    void connectQuestion();

    // How the question is answered: the program's screens install the two
    // dialogs (a warning, then a file dialog), tests their own answer. With
    // none installed there is no replacement.
    void setMissingProfileAnswer(MissingProfileAnswer answer);

    // Emits the question and gives its answer: empty when nothing answered.
    QString askMissingProfile(const QString &fileName);

    // The answers a load under the engine lock takes, given before the lock
    // was taken: while they are set, a question is answered from them
    // without asking, and a name they lack gets no replacement.
    void setPreparedAnswers(const QHash<QString, QString> &answers);
    void clearPreparedAnswers();

signals:
    void fpxMissingQuestion(const QString &fileName);

public slots:
    void onFpxMissingQuestion(const QString &fileName);

private:
    QtVexCore();

    QString m_replacementPath;
    QtVexCoreBuilder *m_coreBuilder = nullptr;
    MissingProfileAnswer m_answer;
    QHash<QString, QString> m_preparedAnswers;
    bool m_answersPrepared = false;
    QMetaObject::Connection m_questionConnection;
};
