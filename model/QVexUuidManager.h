#pragma once

#include <QString>
#include <QUuid>

#include <functional>

// Base of every model object that others refer to by UUID across a project
// (fixtures, profiles, groups, named selections, scenes, timelines, blocks,
// banks, touch controls, mapping items). Stored files keep the UUID text and
// loaders resolve it through the process-wide registry after loading.
//
// The registry does not own the objects; each object takes its entry out when
// it goes away. Every access takes the registry's own mutex, because the
// engine thread and its pool tasks resolve UUIDs while the GUI thread creates
// and destroys objects.
class QVexUuidManager
{
public:
    QVexUuidManager();
    // A copy is a new object with an identity of its own.
    QVexUuidManager(const QVexUuidManager &other);
    // Assignment copies the subclass's contents, never the identity.
    QVexUuidManager &operator=(const QVexUuidManager &other);
    virtual ~QVexUuidManager();

    QString uuid() const;

    // Loaders construct the object (fresh UUID) and then adopt the stored one.
    // An empty text is ignored. A text that another object holds is taken
    // over: the registry then answers this object for it.
    void setUuid(const QString &uuid);

    // Null when nothing is registered under the text. The pointer is only as
    // safe as the caller's hold on the model (the engine lock).
    static QVexUuidManager *findByUuid(const QString &uuid);

    // Replaces the random source (a null function restores it). The
    // collision path is otherwise untestable: real version-4 UUIDs never
    // repeat in practice.
    static void setUuidSourceForTesting(std::function<QUuid()> source);

private:
    void registerFresh();

    QString m_uuid;
};
