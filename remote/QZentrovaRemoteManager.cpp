#include "QZentrovaRemoteManager.h"

#include "CZentrovaTouchPage.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QtVexRemoteProtocolManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

// App values come off the network: whatever is not a finite number counts
// as 0, and everything lands in the control's range.
double remoteManagerUnit(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return 0.0;
    return qBound(0.0, number, 1.0);
}

int remoteManagerRgb(const QColor &color)
{
    return int(color.rgb() & 0xffffffu);
}

QByteArray remoteManagerPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A preset icon names a file below the library; one that climbs out of it
// is not ours to send.
bool remoteManagerInsideLibrary(const QString &path)
{
    const QString library = QDir::cleanPath(QFileInfo(profileLibraryPath()).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return file.startsWith(library + QLatin1Char('/'));
}

} // namespace

QZentrovaRemoteManager::QZentrovaRemoteManager(QtVexRemoteProtocolManager *protocol)
    : m_protocol(protocol ? protocol : QtVexRemoteProtocolManager::instance())
{
    SRemoteConfig config;
    const QVariant name = QGlobalIni().value(QStringLiteral("remoteName"));
    config.name = name.isValid() ? name.toString() : QHostInfo::localHostName();
    config.value = 18;

    using Protocol = QtVexRemoteProtocolManager;
    connect(m_protocol, &Protocol::requestShow, this, &QZentrovaRemoteManager::onRequestShow);
    connect(m_protocol, &Protocol::requestImage, this, &QZentrovaRemoteManager::onRequestImage);
    connect(m_protocol, &Protocol::updateControls, this, &QZentrovaRemoteManager::onUpdateAppControls);
    connect(this, &QZentrovaRemoteManager::imageReady, m_protocol, &Protocol::imageReady);
    connect(this, &QZentrovaRemoteManager::showReady, m_protocol, &Protocol::showReady);
    connect(this, &QZentrovaRemoteManager::updateReady, m_protocol, &Protocol::updateReady);
    m_protocol->start(config);
}

QZentrovaRemoteManager::~QZentrovaRemoteManager()
{
    // Its threads must not outlive the application object.
    m_protocol->stop();
}

QZentrovaRemoteManager *QZentrovaRemoteManager::instance()
{
    return qobject_cast<QZentrovaRemoteManager *>(QApplicationRemoteManager::instance());
}

QJsonObject QZentrovaRemoteManager::controlDescription(const CTouchControl *control)
{
    QJsonObject c;
    c.insert(QStringLiteral("uuid"), control->uuid());
    c.insert(QStringLiteral("gridPosX"), control->gridPos().x());
    c.insert(QStringLiteral("gridPosY"), control->gridPos().y());
    c.insert(QStringLiteral("label"), control->name());
    if (control->controlColor().isValid())
        c.insert(QStringLiteral("accentColour"), remoteManagerRgb(control->controlColor()));
    if (!control->imageId().isEmpty())
        c.insert(QStringLiteral("image"), control->imageId());
    const QSize size = control->gridSize();
    bool sized = true;
    switch (control->controlType()) {
    case TouchControlLabel:
    case TouchControlImage:
        c.insert(QStringLiteral("type"), QStringLiteral("static"));
        break;
    case TouchControlButton:
        c.insert(QStringLiteral("type"), QStringLiteral("button"));
        c.insert(QStringLiteral("mode"), control->flashMode() ? QStringLiteral("momentary") : QStringLiteral("toggle"));
        c.insert(QStringLiteral("state"), control->value() > 0 ? QStringLiteral("on") : QStringLiteral("off"));
        break;
    case TouchControlFader:
        c.insert(QStringLiteral("type"), size.height() < size.width() ? QStringLiteral("hslider") : QStringLiteral("vslider"));
        c.insert(QStringLiteral("value"), double(control->value()));
        break;
    case TouchControlDial:
        c.insert(QStringLiteral("type"), QStringLiteral("rdial"));
        c.insert(QStringLiteral("value"), double(control->value()));
        break;
    case TouchControlIncrementalWheel:
        c.insert(QStringLiteral("type"), QStringLiteral("iwheel"));
        break;
    case TouchControlXYGrid:
        c.insert(QStringLiteral("type"), QStringLiteral("ptgrid"));
        c.insert(QStringLiteral("pan"), control->panTilt().x());
        c.insert(QStringLiteral("tilt"), control->panTilt().y());
        sized = false;
        break;
    case TouchControlColorWheel:
        c.insert(QStringLiteral("type"), QStringLiteral("cwheel"));
        c.insert(QStringLiteral("colour"), remoteManagerRgb(control->colorValue()));
        sized = false;
        break;
    case -1:
        c.insert(QStringLiteral("type"), QStringLiteral("undefined"));
        sized = false;
        break;
    default:
        sized = false;
        break;
    }
    if (sized) {
        c.insert(QStringLiteral("gridWidth"), size.width());
        c.insert(QStringLiteral("gridHeight"), size.height());
    }
    return c;
}

QByteArray QZentrovaRemoteManager::buildShowJson(const QString &projectName, const QList<SRemoteFixture> &fixtures,
                                                 const QList<CTouchPage *> &pages)
{
    QJsonArray fixtureArray;
    for (const SRemoteFixture &fixture : fixtures) {
        QJsonObject patch;
        patch.insert(QStringLiteral("universe"), fixture.universe);
        patch.insert(QStringLiteral("channel"), fixture.channel);
        QJsonObject f;
        f.insert(QStringLiteral("label"), fixture.label);
        f.insert(QStringLiteral("patch"), patch);
        fixtureArray.append(f);
    }
    QJsonArray pageArray;
    for (const CTouchPage *page : pages) {
        if (!page)
            continue;
        QJsonArray controls;
        for (const CTouchControl *control : page->controls())
            controls.append(controlDescription(control));
        QJsonObject p;
        p.insert(QStringLiteral("label"), page->name());
        p.insert(QStringLiteral("uuid"), page->uuid());
        p.insert(QStringLiteral("controls"), controls);
        pageArray.append(p);
    }
    QJsonObject show;
    show.insert(QStringLiteral("projectName"),
                projectName.isEmpty() ? QCoreApplication::translate("QZentrovaRemoteManager", "Untitled") : projectName);
    show.insert(QStringLiteral("fixtures"), fixtureArray);
    show.insert(QStringLiteral("pages"), pageArray);
    return QJsonDocument(show).toJson(QJsonDocument::Indented);
}

void QZentrovaRemoteManager::buildShowJson()
{
    if (!m_protocol->isConnected())
        return;
    m_showJson = buildShowJson(m_nameSource ? m_nameSource() : QString(),
                               m_fixtureSource ? m_fixtureSource() : QList<SRemoteFixture>(),
                               m_pageSource ? m_pageSource() : QList<CTouchPage *>());
    emit showReady(m_showJson);
}

void QZentrovaRemoteManager::onRequestShow()
{
    buildShowJson();
}

void QZentrovaRemoteManager::onReinitRemoteControls()
{
    buildShowJson();
    emit showDescriptionChanged();
}

QJsonObject QZentrovaRemoteManager::controlState(const CTouchControl *control)
{
    QJsonObject state;
    state.insert(QStringLiteral("uuid"), control->uuid());
    switch (control->controlType()) {
    case TouchControlButton:
        state.insert(QStringLiteral("state"), control->value() > 0 ? QStringLiteral("on") : QStringLiteral("off"));
        break;
    case TouchControlFader:
    case TouchControlDial:
    case TouchControlIncrementalWheel:
        state.insert(QStringLiteral("value"), double(control->value()));
        break;
    case TouchControlXYGrid:
        state.insert(QStringLiteral("pan"), control->panTilt().x());
        state.insert(QStringLiteral("tilt"), control->panTilt().y());
        break;
    case TouchControlColorWheel:
        state.insert(QStringLiteral("colour"), remoteManagerRgb(control->colorValue()));
        break;
    default:
        break;
    }
    return state;
}

void QZentrovaRemoteManager::onUpdateRemoteControls()
{
    if (!m_protocol->isConnected())
        return;
    auto *control = qobject_cast<CTouchControl *>(sender());
    if (!control)
        return;
    QJsonObject document;
    document.insert(QStringLiteral("controls"), QJsonArray{controlState(control)});
    emit updateReady(QJsonDocument(document).toJson(QJsonDocument::Indented), control->uuid());
}

void QZentrovaRemoteManager::onUpdateAppControls(const QJsonObject &jsonObj)
{
    const QJsonArray controls = jsonObj.value(QStringLiteral("controls")).toArray();
    for (const QJsonValue &element : controls) {
        const QJsonObject change = element.toObject();
        auto *control =
            dynamic_cast<CTouchControl *>(QVexUuidManager::findByUuid(change.value(QStringLiteral("uuid")).toString()));
        if (!control)
            continue;
        const bool wasBlocked = control->blockSignals(true);
        float delta = 0.0f;
        bool applied = true;
        switch (control->controlType()) {
        case TouchControlButton:
            control->setBoolValue(change.value(QStringLiteral("state")).toString() == QLatin1String("on"));
            break;
        case TouchControlFader:
        case TouchControlDial:
            control->setValue(float(remoteManagerUnit(change.value(QStringLiteral("value")))));
            break;
        case TouchControlIncrementalWheel: {
            const float old = control->value();
            control->setValue(float(remoteManagerUnit(change.value(QStringLiteral("value")))));
            // The wheel wraps at 1: the short way round is the move.
            delta = control->value() - old;
            if (delta > 0.5f)
                delta -= 1.0f;
            else if (delta < -0.5f)
                delta += 1.0f;
            break;
        }
        case TouchControlXYGrid:
            control->setPanTilt(QPointF(remoteManagerUnit(change.value(QStringLiteral("pan"))),
                                        remoteManagerUnit(change.value(QStringLiteral("tilt")))));
            break;
        case TouchControlColorWheel:
            control->setColorValue(QColor::fromRgb(QRgb(0xff000000u | (quint32(change.value(QStringLiteral("colour")).toInt()) & 0xffffffu))));
            break;
        default:
            applied = false;
            break;
        }
        if (applied)
            control->sendTouchEvent(delta);
        control->blockSignals(wasBlocked);
        emit control->updateApp();
    }
}

QByteArray QZentrovaRemoteManager::controlImage(const CTouchControl *control)
{
    QString path = control->iconFilePath();
    if (control->presetIcon() && !path.isEmpty() && !remoteManagerInsideLibrary(path))
        path.clear();
    if (path.isEmpty()) {
        if (!control->iconColor().isValid())
            return QByteArray();
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(control->iconColor());
        return remoteManagerPng(image);
    }
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QByteArray();
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), control->controlColor().isValid() ? control->controlColor() : QColor(Qt::white));
        painter.end();
        return remoteManagerPng(image);
    }
    static const QStringList asTheyAre = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("ico")};
    if (!asTheyAre.contains(suffix))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void QZentrovaRemoteManager::onRequestImage(const QString imageId)
{
    const QList<CTouchPage *> pages = m_pageSource ? m_pageSource() : QList<CTouchPage *>();
    for (const CTouchPage *page : pages) {
        for (const CTouchControl *control : page->controls()) {
            if (control->imageId() != imageId)
                continue;
            const QByteArray image = controlImage(control);
            if (!image.isEmpty())
                emit imageReady(imageId, image);
            return;
        }
    }
}

#include "moc_QZentrovaRemoteManager.cpp"
