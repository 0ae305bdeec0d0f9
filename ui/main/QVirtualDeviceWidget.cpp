/*
 * Lays out a small form of name, IP address and subnet mask and gives access to its three fields
 * as plain values. The fields hold the state themselves: a setter writes straight into its field,
 * and a getter reads what stands there now, including what the user typed. Addresses pass through
 * QHostAddress in both directions.
 */
#include "QVirtualDeviceWidget.h"

#include "QIPControl.h"
#include "QtVexWord.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QVirtualDeviceWidget::QVirtualDeviceWidget(QWidget *parent)
    : QWidget(parent), m_name(new QLineEdit(this)), m_ip(new QIPControl(this)), m_mask(new QIPControl(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    const auto caption = [this](const char *text) {
        auto *label = new QLabel(QtVexWord::tr(text), this);
        label->setObjectName(QStringLiteral("PreferencesLabel"));
        return label;
    };
    grid->addWidget(caption("Name"), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(caption("IP Address"), 1, 0);
    grid->addWidget(m_ip, 1, 1);
    grid->addWidget(caption("Subnet mask"), 2, 0);
    grid->addWidget(m_mask, 2, 1);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
}

void QVirtualDeviceWidget::setDeviceName(const QString &name)
{
    m_name->setText(name);
}

QString QVirtualDeviceWidget::deviceName() const
{
    return m_name->text();
}

void QVirtualDeviceWidget::setIpAddress(const QString &address)
{
    // QHostAddress parses the text; text that is no address becomes a null address, and the caller
    // is not told.
    m_ip->setAddress(QHostAddress(address));
}

void QVirtualDeviceWidget::setIpAddress(const QHostAddress &address)
{
    m_ip->setAddress(address);
}

QString QVirtualDeviceWidget::ipAddress() const
{
    return m_ip->address().toString();
}

void QVirtualDeviceWidget::setSubnetMask(const QString &mask)
{
    m_mask->setAddress(QHostAddress(mask));
}

void QVirtualDeviceWidget::setSubnetMask(const QHostAddress &mask)
{
    m_mask->setAddress(mask);
}

QString QVirtualDeviceWidget::subnetMask() const
{
    return m_mask->address().toString();
}
