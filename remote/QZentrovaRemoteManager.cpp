/*
 * Turns touch pages, fixtures and controls into the JSON and image data a remote app loads, and
 * applies the app's changes to the controls. Requests arrive as signals of the protocol manager;
 * answers leave as showReady, imageReady and updateReady, which the constructor forwards to that
 * manager's signals of the same names. The page, name and fixture sources have to be set before a
 * request finds anything, since an unset source counts as empty. The show is described whole each
 * time, while a changed control goes out alone; incoming changes come as an array. Controls are
 * matched by uuid, pictures by image id.
 */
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

#include <algorithm>
#include <cmath>
#include <vector>

const QString QZentrovaRemoteManager::kRemoteEnabledKey = QStringLiteral("remoteEnabled");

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
    // Dropping the alpha byte keeps the number positive: orange (255, 128, 0) is 0xffff8000 as a
    // QRgb and goes out as 0xff8000, which is 16744448.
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
    // cleanPath folds ".." away before the comparison, so a path that starts in the library but
    // climbs out no longer has its prefix.
    const QString library = QDir::cleanPath(QFileInfo(profileLibraryPath()).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash makes the prefix end at a folder boundary: with a library at /data/lib,
    // /data/library2/a is outside.
    return file.startsWith(library + QLatin1Char('/'));
}

} // namespace

QZentrovaRemoteManager::QZentrovaRemoteManager(QtVexRemoteProtocolManager *protocol)
    : m_protocol(protocol ? protocol : QtVexRemoteProtocolManager::instance())
{
    const QVariant name = QGlobalIni().value(QStringLiteral("remoteName"));
    // Only a missing key falls back to the host name; a name stored as empty stays empty.
    m_config.name = name.isValid() ? name.toString() : QHostInfo::localHostName();
    // What apps have always read there: the lowest protocol we answer.
    m_config.value = quint16(RemoteWire::LowestProtocol);

    using Protocol = QtVexRemoteProtocolManager;
    // These three carry the apps' requests in. The protocol manager emits them from drainRequests,
    // which gathers what the network thread has posted.
    connect(m_protocol, &Protocol::requestShow, this, &QZentrovaRemoteManager::onRequestShow);
    connect(m_protocol, &Protocol::requestImage, this, &QZentrovaRemoteManager::onRequestImage);
    connect(m_protocol, &Protocol::updateControls, this, &QZentrovaRemoteManager::onUpdateAppControls);
    // Signal to signal: the protocol manager passes each answer on to the object in its TCP
    // thread.
    connect(this, &QZentrovaRemoteManager::imageReady, m_protocol, &Protocol::imageReady);
    connect(this, &QZentrovaRemoteManager::showReady, m_protocol, &Protocol::showReady);
    connect(this, &QZentrovaRemoteManager::updateReady, m_protocol, &Protocol::updateReady);
}

// The protocol manager is stopped but not deleted, as it may be the process-wide one. Stopping one
// that was never started does no harm, because stop() checks its threads for null.
QZentrovaRemoteManager::~QZentrovaRemoteManager()
{
    // Its threads must not outlive the application object.
    m_protocol->stop();
}

bool QZentrovaRemoteManager::enabledInSettings()
{
    const QGlobalIni ini;
    // Whoever named the controller for the app meant to use it.
    return ini.value(kRemoteEnabledKey, ini.contains(QStringLiteral("remoteName"))).toBool();
}

void QZentrovaRemoteManager::setServerEnabled(bool on)
{
    // start() begins by stopping whatever runs, so a repeated "on" without this check would cut
    // off the connected apps.
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        m_protocol->start(m_config);
    else
        m_protocol->stop();
}

QZentrovaRemoteManager *QZentrovaRemoteManager::instance()
{
    // Null also when the existing manager is of another class; the warning comes from the base
    // class and only when there is none.
    return qobject_cast<QZentrovaRemoteManager *>(QApplicationRemoteManager::instance());
}

namespace {

// The description is rebuilt after every touch or patch command, thousands
// of controls deep: it is written straight as text, in the JSON writer's
// indented layout and key order, instead of through JSON objects.
QByteArray remoteJsonText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    // Works on UTF-8 bytes: those of a non-ASCII character match no case and are copied as they
    // are.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                char escaped[8];
                qsnprintf(escaped, sizeof escaped, "\\u%04x", uint(uchar(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Control values only, which the controls keep finite.
QByteArray remoteJsonNumber(double number)
{
    // Whole values are written without a fraction, 1.0 as 1. Below 2^53 the conversion to qint64
    // is exact.
    if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0)
        return QByteArray::number(qint64(number));
    // The shortest text that reads back as the same double. A value that was a float shows its
    // widening: 0.1f gives 0.10000000149011612.
    return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

// The value is finished JSON text, quotes included, and is copied unchanged. The key is neither
// escaped nor owned, so it should be a string literal.
struct RemoteJsonField
{
    const char *key;
    QByteArray value;
};

// Writes one object of already formatted values, keys in order, at the
// given depth; the caller writes what comes before and after it.
void remoteJsonObject(QByteArray &out, std::vector<RemoteJsonField> &fields, int depth)
{
    // Sorting here lets callers add fields in whatever order suits them; it reorders the caller's
    // vector.
    std::sort(fields.begin(), fields.end(),
              [](const RemoteJsonField &a, const RemoteJsonField &b) { return qstrcmp(a.key, b.key) < 0; });
    // Members sit one level deeper than the braces: at depth 4 they are indented by 20 spaces and
    // the closing brace by 16. The opening brace gets no indent, since it may follow a key.
    const QByteArray indent((depth + 1) * 4, ' ');
    out += "{\n";
    for (size_t i = 0; i < fields.size(); ++i) {
        out += indent;
        out += '"';
        out += fields[i].key;
        out += "\": ";
        out += fields[i].value;
        out += i + 1 < fields.size() ? ",\n" : "\n";
    }
    out += QByteArray(depth * 4, ' ');
    out += '}';
}

// A control of a page; pages sit at depth 2, their controls at depth 4.
void remoteControlDescription(QByteArray &out, const CTouchControl *control)
{
    std::vector<RemoteJsonField> f;
    // A button with both a colour and an image has the most fields, eleven, so the vector does not
    // grow.
    f.reserve(12);
    f.push_back({"uuid", remoteJsonText(control->uuid())});
    f.push_back({"gridPosX", QByteArray::number(control->gridPos().x())});
    f.push_back({"gridPosY", QByteArray::number(control->gridPos().y())});
    f.push_back({"label", remoteJsonText(control->name())});
    // Colour and image are optional: the key is left out when the control has none, rather than
    // sent empty.
    if (control->controlColor().isValid())
        f.push_back({"accentColour", QByteArray::number(remoteManagerRgb(control->controlColor()))});
    if (!control->imageId().isEmpty())
        f.push_back({"image", remoteJsonText(control->imageId())});
    const QSize size = control->gridSize();
    bool sized = true;
    switch (control->controlType()) {
    case TouchControlLabel:
    case TouchControlImage:
        f.push_back({"type", QByteArrayLiteral("\"static\"")});
        break;
    case TouchControlButton:
        f.push_back({"type", QByteArrayLiteral("\"button\"")});
        f.push_back({"mode", control->flashMode() ? QByteArrayLiteral("\"momentary\"") : QByteArrayLiteral("\"toggle\"")});
        f.push_back({"state", control->value() > 0 ? QByteArrayLiteral("\"on\"") : QByteArrayLiteral("\"off\"")});
        break;
    case TouchControlFader:
        // Only a fader wider than high is horizontal: 4 by 1 gives "hslider", while a square 2 by
        // 2 gives "vslider".
        f.push_back({"type", size.height() < size.width() ? QByteArrayLiteral("\"hslider\"") : QByteArrayLiteral("\"vslider\"")});
        f.push_back({"value", remoteJsonNumber(double(control->value()))});
        break;
    case TouchControlDial:
        f.push_back({"type", QByteArrayLiteral("\"rdial\"")});
        f.push_back({"value", remoteJsonNumber(double(control->value()))});
        break;
    // The wheel's description has no value; its position goes out only through controlState().
    case TouchControlIncrementalWheel:
        f.push_back({"type", QByteArrayLiteral("\"iwheel\"")});
        break;
    case TouchControlXYGrid:
        f.push_back({"type", QByteArrayLiteral("\"ptgrid\"")});
        f.push_back({"pan", remoteJsonNumber(control->panTilt().x())});
        f.push_back({"tilt", remoteJsonNumber(control->panTilt().y())});
        sized = false;
        break;
    case TouchControlColorWheel:
        f.push_back({"type", QByteArrayLiteral("\"cwheel\"")});
        f.push_back({"colour", QByteArray::number(remoteManagerRgb(control->colorValue()))});
        sized = false;
        break;
    case -1:
        f.push_back({"type", QByteArrayLiteral("\"undefined\"")});
        sized = false;
        break;
    // Other kinds get no "type" key at all, but keep their uuid, position and label.
    default:
        sized = false;
        break;
    }
    if (sized) {
        f.push_back({"gridWidth", QByteArray::number(size.width())});
        f.push_back({"gridHeight", QByteArray::number(size.height())});
    }
    remoteJsonObject(out, f, 4);
}

} // namespace

QByteArray QZentrovaRemoteManager::buildShowJson(const QString &projectName, const QList<SRemoteFixture> &fixtures,
                                                 const QList<CTouchPage *> &pages)
{
    // One buffer, written in key order: "fixtures", "pages", "projectName".
    int controlCount = 0;
    // Counted only to size the buffer. The byte figures below are estimates; if they fall short,
    // the buffer grows.
    for (const CTouchPage *page : pages)
        controlCount += page ? page->controls().size() : 0;
    QByteArray out;
    out.reserve(256 + fixtures.size() * 160 + pages.size() * 160 + controlCount * 360);
    out += "{\n    \"fixtures\": [\n";
    for (int i = 0; i < fixtures.size(); ++i) {
        const SRemoteFixture &fixture = fixtures.at(i);
        // The patch is formatted first, as a nested object at depth 3, and then used as a ready
        // value of the fixture at depth 2. Its closing brace thus lines up with the fixture's
        // keys.
        std::vector<RemoteJsonField> patchFields{{"universe", QByteArray::number(fixture.universe)},
                                                 {"channel", QByteArray::number(fixture.channel)}};
        QByteArray patch;
        remoteJsonObject(patch, patchFields, 3);
        std::vector<RemoteJsonField> f{{"label", remoteJsonText(fixture.label)}, {"patch", patch}};
        out += "        ";
        remoteJsonObject(out, f, 2);
        out += i + 1 < fixtures.size() ? ",\n" : "\n";
    }
    out += "    ],\n    \"pages\": [\n";
    bool firstPage = true;
    for (const CTouchPage *page : pages) {
        if (!page)
            continue;
        // The comma comes before a page instead of after it: null pages are skipped, so while
        // writing one it is not known whether another follows.
        out += firstPage ? "        {\n" : ",\n        {\n";
        firstPage = false;
        out += "            \"controls\": [\n";
        const QList<CTouchControl *> &controls = page->controls();
        for (int i = 0; i < controls.size(); ++i) {
            out += "                ";
            remoteControlDescription(out, controls.at(i));
            out += i + 1 < controls.size() ? ",\n" : "\n";
        }
        out += "            ],\n            \"label\": ";
        out += remoteJsonText(page->name());
        out += ",\n            \"uuid\": ";
        out += remoteJsonText(page->uuid());
        out += "\n        }";
    }
    // Ends the line of the last page. With no page written, the bracket opened above already ended
    // its line.
    if (!firstPage)
        out += '\n';
    const QString name =
        projectName.isEmpty() ? QCoreApplication::translate("QZentrovaRemoteManager", "Untitled") : projectName;
    out += "    ],\n    \"projectName\": ";
    out += remoteJsonText(name);
    out += "\n}\n";
    return out;
}

void QZentrovaRemoteManager::buildShowJson()
{
    // With no app connected the work is saved, and showJson() keeps the text of the previous
    // build. An app that connects later gets a fresh one by asking for the show.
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

// The signal goes out even when no app is connected and nothing was rebuilt.
void QZentrovaRemoteManager::onReinitRemoteControls()
{
    buildShowJson();
    emit showDescriptionChanged();
}

// Keys and spellings match those in the show description, so an app can apply a state to the
// control it loaded. Kinds without a state give the uuid alone.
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
    // The control is known only as the sender of the signal, so this works as a connected slot; a
    // direct call finds no sender and does nothing.
    auto *control = qobject_cast<CTouchControl *>(sender());
    if (!control)
        return;
    QJsonObject document;
    document.insert(QStringLiteral("controls"), QJsonArray{controlState(control)});
    // The uuid is the key of the outgoing queue: a newer state replaces one of the same control
    // still waiting there, so a dragged fader does not pile up updates.
    emit updateReady(QJsonDocument(document).toJson(QJsonDocument::Indented), control->uuid());
}

void QZentrovaRemoteManager::onUpdateAppControls(const QJsonObject &jsonObj)
{
    const QJsonArray controls = jsonObj.value(QStringLiteral("controls")).toArray();
    for (const QJsonValue &element : controls) {
        const QJsonObject change = element.toObject();
        // The uuid comes from the app and may be unknown or belong to an object that is not a
        // control. Both give null, and only that element is skipped.
        auto *control =
            dynamic_cast<CTouchControl *>(QVexUuidManager::findByUuid(change.value(QStringLiteral("uuid")).toString()));
        if (!control)
            continue;
        // While blocked, signals raised by the setters cannot run back into
        // onUpdateRemoteControls() and send the app its own change. The earlier state is kept so
        // that a control already blocked stays so.
        const bool wasBlocked = control->blockSignals(true);
        float delta = 0.0f;
        bool applied = true;
        switch (control->controlType()) {
        case TouchControlButton:
            // Whatever is not exactly "on", a missing state included, switches the button off.
            control->setBoolValue(change.value(QStringLiteral("state")).toString() == QLatin1String("on"));
            break;
        case TouchControlFader:
        case TouchControlDial:
            control->setValue(float(remoteManagerUnit(change.value(QStringLiteral("value")))));
            break;
        case TouchControlIncrementalWheel: {
            // Must be read before setValue(), or the move could not be measured.
            const float old = control->value();
            control->setValue(float(remoteManagerUnit(change.value(QStringLiteral("value")))));
            // The wheel wraps at 1: the short way round is the move.
            delta = control->value() - old;
            // From 0.9 to 0.1 the difference is -0.8, which becomes a move of +0.2; from 0.1 to
            // 0.9 it is 0.8 and becomes -0.2. A difference of exactly half a turn is left as it
            // is.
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
            // The mask drops whatever the app put above the 24 colour bits, and the alpha is set
            // to opaque. A missing or non-numeric colour counts as 0, black.
            control->setColorValue(QColor::fromRgb(QRgb(0xff000000u | (quint32(change.value(QStringLiteral("colour")).toInt()) & 0xffffffu))));
            break;
        default:
            applied = false;
            break;
        }
        // Only the incremental wheel sets a delta; the other kinds pass 0. The event is sent even
        // if the value did not change.
        if (applied)
            control->sendTouchEvent(delta);
        control->blockSignals(wasBlocked);
        // Has to follow the line that lifts the block, or the signal would be lost. It is also
        // emitted for kinds that took no change.
        emit control->updateApp();
    }
}

QByteArray QZentrovaRemoteManager::controlImage(const CTouchControl *control)
{
    QString path = control->iconFilePath();
    // Only preset icons are held to the library. A rejected one is treated as if there were no
    // file, so the icon colour below can still stand in.
    if (control->presetIcon() && !path.isEmpty() && !remoteManagerInsideLibrary(path))
        path.clear();
    if (path.isEmpty()) {
        if (!control->iconColor().isValid())
            return QByteArray();
        // A plain colour is sent as a picture of a single pixel.
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(control->iconColor());
        return remoteManagerPng(image);
    }
    const QString suffix = QFileInfo(path).suffix();
    // A file without a suffix is read as SVG and drawn at 100 by 100 pixels.
    if (suffix.isEmpty()) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QByteArray();
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the recolouring below depends on the alpha of
        // whatever the icon leaves unpainted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // SourceIn keeps the fill only where the icon has painted, scaled by its alpha. The icon
        // becomes a silhouette in the control's colour, or in white if it has none, with its soft
        // edges intact.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), control->controlColor().isValid() ? control->controlColor() : QColor(Qt::white));
        // The painter has to let go of the image before it is encoded.
        painter.end();
        return remoteManagerPng(image);
    }
    // Files of these kinds are sent byte for byte, neither decoded nor scaled. The suffix is
    // compared with case, and one not listed gives an empty result.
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
            // Controls may share an image id; the first one in page order supplies the picture.
            if (control->imageId() != imageId)
                continue;
            const QByteArray image = controlImage(control);
            // With nothing to send, the request stays unanswered. The search ends here all the
            // same, without trying later controls that have the same id.
            if (!image.isEmpty())
                emit imageReady(imageId, image);
            return;
        }
    }
}

#include "moc_QZentrovaRemoteManager.cpp"
