#include "QZentrovaRemoteManager.h"

#include "CZentrovaTouchPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QZentrovaRemoteManager *theInstance = nullptr;
}

QZentrovaRemoteManager::QZentrovaRemoteManager()
{
    theInstance = this;
}

QZentrovaRemoteManager::~QZentrovaRemoteManager()
{
    if (theInstance == this)
        theInstance = nullptr;
}

QZentrovaRemoteManager *QZentrovaRemoteManager::instance()
{
    return theInstance;
}

QByteArray QZentrovaRemoteManager::buildShowJson(const QList<CTouchPage *> &pages)
{
    QJsonArray pageArray;
    for (const CTouchPage *page : pages) {
        if (!page)
            continue;
        QJsonArray controls;
        for (const CTouchControl *control : page->controls()) {
            QJsonObject c;
            c.insert(QStringLiteral("uuid"), control->uuid());
            c.insert(QStringLiteral("name"), control->name());
            c.insert(QStringLiteral("type"), control->controlType());
            c.insert(QStringLiteral("x"), control->position().x());
            c.insert(QStringLiteral("y"), control->position().y());
            c.insert(QStringLiteral("width"), control->gridSize().width());
            c.insert(QStringLiteral("height"), control->gridSize().height());
            c.insert(QStringLiteral("color"), control->color().isValid() ? control->color().name() : QString());
            c.insert(QStringLiteral("flash"), control->flashMode());
            controls.append(c);
        }
        QJsonObject p;
        p.insert(QStringLiteral("uuid"), page->uuid());
        p.insert(QStringLiteral("name"), page->name());
        p.insert(QStringLiteral("controls"), controls);
        pageArray.append(p);
    }
    QJsonObject show;
    show.insert(QStringLiteral("pages"), pageArray);
    return QJsonDocument(show).toJson(QJsonDocument::Compact);
}

void QZentrovaRemoteManager::onReinitRemoteControls()
{
    m_showJson = buildShowJson(m_pageSource ? m_pageSource() : QList<CTouchPage *>());
    emit showDescriptionChanged();
}

#include "moc_QZentrovaRemoteManager.cpp"
