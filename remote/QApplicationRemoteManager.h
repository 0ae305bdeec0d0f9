#pragma once

#include <QObject>

// The application's side of the remote-control app. One exists while the
// application runs; touch controls connect to it when they are built, so it
// must come before the first project is loaded.
class QApplicationRemoteManager : public QObject
{
    Q_OBJECT
public:
    ~QApplicationRemoteManager() override;

    // Builds the application's manager unless one exists.
    template <typename T>
    static T *createInstance()
    {
        if (QApplicationRemoteManager *existing = current())
            return qobject_cast<T *>(existing);
        return new T;
    }
    // Warns and gives null when none was created.
    static QApplicationRemoteManager *instance();

public slots:
    // A control's value or name changed here.
    virtual void onUpdateRemoteControls() = 0;

protected:
    QApplicationRemoteManager();

private:
    static QApplicationRemoteManager *current();
};
