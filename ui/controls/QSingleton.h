#pragma once

#include <QObject>
#include <QSharedPointer>

// One process-wide object of T, made on first use and kept until the program
// ends. T must be a QObject: the shared pointer tracks it as one, so a
// QPointer to it (or a parent deleting it) is noticed.
template <class T>
class QSingleton
{
public:
    virtual ~QSingleton() = default;

    static T* instance()
    {
        static const QSharedPointer<T> object = QSharedPointer<T>(new T).template objectCast<T>();
        return object.data();
    }
};
