#include "QVexUuidManager.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, QVexUuidManager *> objects;
    std::function<QUuid()> source;
};

// Never destroyed: objects that live in statics may unregister during exit,
// after function-local statics would already be gone.
Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

// Removes the entry only while it still names this object: once another
// object has taken the text over, that object's references must survive us.
void releaseEntry(Registry &r, const QString &text, const QVexUuidManager *object)
{
    const auto it = r.objects.constFind(text);
    if (it != r.objects.constEnd() && it.value() == object)
        r.objects.erase(it);
}

} // namespace

QVexUuidManager::QVexUuidManager()
{
    registerFresh();
}

QVexUuidManager::QVexUuidManager(const QVexUuidManager &)
{
    registerFresh();
}

QVexUuidManager &QVexUuidManager::operator=(const QVexUuidManager &)
{
    return *this;
}

QVexUuidManager::~QVexUuidManager()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    releaseEntry(r, m_uuid, this);
}

void QVexUuidManager::registerFresh()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    auto next = [&r] {
        return (r.source ? r.source() : QUuid::createUuid()).toString(QUuid::WithoutBraces);
    };
    QString text = next();
    while (r.objects.contains(text)) {
        qDebug() << "UUID already exists";
        text = next();
    }
    r.objects.insert(text, this);
    m_uuid = text;
}

QString QVexUuidManager::uuid() const
{
    return m_uuid;
}

void QVexUuidManager::setUuid(const QString &uuid)
{
    if (uuid.isEmpty())
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    releaseEntry(r, m_uuid, this);
    r.objects.insert(uuid, this);
    m_uuid = uuid;
}

QVexUuidManager *QVexUuidManager::findByUuid(const QString &uuid)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.objects.isEmpty() || uuid.isEmpty())
        return nullptr;
    return r.objects.value(uuid, nullptr);
}

void QVexUuidManager::setUuidSourceForTesting(std::function<QUuid()> source)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.source = std::move(source);
}
