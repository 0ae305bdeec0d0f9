#pragma once

#include <QString>

class QObject;
class QOscMessage;

// A receiver of incoming messages under a plain address.
class QOscMethod
{
public:
    explicit QOscMethod(const QString &address) : m_address(address) {}
    virtual ~QOscMethod();
    virtual void call(const QOscMessage &message) = 0;

    QString address() const { return m_address; }

private:
    QString m_address;
};

// Calls a slot of the receiver directly. Neither the receiver nor the slot
// name is owned: whoever registers them removes the method first.
class QOscSlotMethod : public QOscMethod
{
public:
    QOscSlotMethod(const QString &address, QObject *receiver, const char *slot);
    ~QOscSlotMethod() override;
    void call(const QOscMessage &message) override;

private:
    QObject *m_receiver;
    const char *m_slot;
};
