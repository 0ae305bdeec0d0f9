/*
 * Hands a message to a receiver's slot, looked up by name at run time.
 */
#include "QOscMethod.h"

#include "QOscMessage.h"

#include <QMetaObject>
#include <QObject>

QOscMethod::~QOscMethod() = default;

QOscSlotMethod::QOscSlotMethod(const QString &address, QObject *receiver, const char *slot)
    : QOscMethod(address), m_receiver(receiver), m_slot(slot)
{
}

QOscSlotMethod::~QOscSlotMethod() = default;

void QOscSlotMethod::call(const QOscMessage &message)
{
    if (!m_receiver || !m_slot)
        return;
    // The argument carries only the message's address, which DirectConnection keeps valid by
    // running the slot before returning.
    QMetaObject::invokeMethod(m_receiver, m_slot, Qt::DirectConnection,
                              QGenericArgument("const QOscMessage&", &message));
}
