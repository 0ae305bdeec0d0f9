#include "QZentrovaRemoteManager.h"

#include "CZentrovaTouchPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QZentrovaRemoteManager::QZentrovaRemoteManager() = default;

QZentrovaRemoteManager::~QZentrovaRemoteManager() = default;

QZentrovaRemoteManager *QZentrovaRemoteManager::instance()
{
    return qobject_cast<QZentrovaRemoteManager *>(QApplicationRemoteManager::instance());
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
            c.insert(QStringLiteral("x"), control->gridPos().x());
            c.insert(QStringLiteral("y"), control->gridPos().y());
            c.insert(QStringLiteral("width"), control->gridSize().width());
            c.insert(QStringLiteral("height"), control->gridSize().height());
            c.insert(QStringLiteral("color"), control->controlColor().isValid() ? control->controlColor().name() : QString());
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
