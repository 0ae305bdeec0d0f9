/*
 * Keeps the controls of touch pages on a fixed grid, saves and loads them as XML, and decides
 * where a control may stand. Each control holds its state in one properties record; the setters
 * for name, value, pan/tilt and colour value drop unchanged input and emit updateRemote, which is
 * connected to the remote manager at construction. Touches go the other way, through
 * sendTouchEvent to the mapping manager. A page builds loaded controls through the virtual
 * createControl and copies them through clone, so both keep the controller's subclass. Placement
 * checks report a result but do not stop a control being added or moved.
 */
#include "CZentrovaTouchPage.h"

#include "ProfileLibrary.h"
#include "QApplicationRemoteManager.h"
#include "QtVexMappingManager.h"

#include <QCoreApplication>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

bool finitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

// Compares run-time state as well as saved fields, so two records that differ only in value,
// panTilt or colorValue are unequal.
bool STouchControlProperties::operator==(const STouchControlProperties &other) const
{
    return name == other.name && gridSize == other.gridSize && gridPos == other.gridPos && type == other.type
        && controlColor == other.controlColor && flashMode == other.flashMode && iconPath == other.iconPath
        && imageId == other.imageId && presetIcon == other.presetIcon && iconColor == other.iconColor
        && value == other.value && panTilt == other.panTilt && colorValue == other.colorValue;
}

// Writes the record directly rather than through the setters, so nothing is emitted while the
// control is being built. One non-positive dimension discards both: 3 by 0 gives the kind's
// default size, not a width of 3.
CTouchControl::CTouchControl(int kind, CTouchPage *page, const QString &caption, int gridWidth, int gridHeight)
    : m_page(page)
{
    m_p.type = kind;
    m_p.name = caption.isEmpty() ? defaultCaption(kind) : caption;
    m_p.gridSize = gridWidth > 0 && gridHeight > 0 ? QSize(gridWidth, gridHeight) : defaultGridSize(kind);
    connectRemote();
}

// Only the record is taken over, with the run-time value and the image id in it, so source and
// copy name the same image until one icon changes. The signal connection does not come with the
// record and is made anew.
CTouchControl::CTouchControl(const CTouchControl &source)
    : QObject()
    , QVexUuidManager()
    , m_p(source.properties())
{
    connectRemote();
}

// The manager is looked up once, at construction: a control built while there is none stays
// unconnected, and its updateRemote does not reach a manager made later.
void CTouchControl::connectRemote()
{
    if (QApplicationRemoteManager *remote = QApplicationRemoteManager::instance())
        connect(this, &CTouchControl::updateRemote, remote, &QApplicationRemoteManager::onUpdateRemoteControls);
}

CTouchControl *CTouchControl::create(int kind, CTouchPage *page)
{
    return new CTouchControl(kind, page);
}

// Static, so the translation context is spelled out. An image, like an unknown kind number from a
// file, has no caption and gets an empty string.
QString CTouchControl::defaultCaption(int kind)
{
    switch (kind) {
    case TouchControlLabel: return QCoreApplication::translate("CTouchControl", "Label");
    case TouchControlButton: return QCoreApplication::translate("CTouchControl", "Button");
    case TouchControlFader: return QCoreApplication::translate("CTouchControl", "Fader");
    case TouchControlDial: return QCoreApplication::translate("CTouchControl", "Dial");
    case TouchControlIncrementalWheel: return QCoreApplication::translate("CTouchControl", "Incremental Wheel");
    case TouchControlXYGrid: return QCoreApplication::translate("CTouchControl", "XY Grid");
    case TouchControlColorWheel: return QCoreApplication::translate("CTouchControl", "Color Wheel");
    default: return QString();
    }
}

// Every result is at least 1 by 1, unknown kinds included; readXml relies on this when a file
// gives no usable size.
QSize CTouchControl::defaultGridSize(int kind)
{
    switch (kind) {
    case TouchControlLabel: return QSize(2, 1);
    case TouchControlImage:
    case TouchControlDial:
    case TouchControlIncrementalWheel: return QSize(2, 2);
    case TouchControlFader: return QSize(1, 4);
    case TouchControlXYGrid:
    case TouchControlColorWheel: return QSize(4, 4);
    default: return QSize(1, 1);
    }
}

// The first 26 characters of the 36-character UUID text: 22 hex digits and four dashes.
QString CTouchControl::newImageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(26);
}

// The copy knows its page but is not in the page's list; the caller still has to add it.
// Subclasses must override this, or their copies come out as plain CTouchControl objects.
CTouchControl *CTouchControl::clone(CTouchPage *page) const
{
    auto *copy = new CTouchControl(*this);
    copy->setPage(page);
    return copy;
}

// Only attributes are written, so this must run right after the element is opened, before any
// child or text. The image id is left out, since loading an icon path draws a new one.
bool CTouchControl::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_p.name);
    writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_p.type));
    writer.writeAttribute(QStringLiteral("GRIDWIDTH"), QString::number(m_p.gridSize.width()));
    writer.writeAttribute(QStringLiteral("GRIDHEIGHT"), QString::number(m_p.gridSize.height()));
    writer.writeAttribute(QStringLiteral("GRIDPOSX"), QString::number(m_p.gridPos.x()));
    writer.writeAttribute(QStringLiteral("GRIDPOSY"), QString::number(m_p.gridPos.y()));
    // An unset colour is left out so that it loads as unset again. The #RRGGBB form carries no
    // alpha, so a translucent colour comes back opaque.
    if (m_p.controlColor.isValid())
        writer.writeAttribute(QStringLiteral("CONTROLCOLOR"), m_p.controlColor.name(QColor::HexRgb));
    writer.writeAttribute(QStringLiteral("ICONPATH"), m_p.iconPath);
    writer.writeAttribute(QStringLiteral("PRESETICON"), m_p.presetIcon ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_p.type == TouchControlButton)
        writer.writeAttribute(QStringLiteral("FLASHMODE"), m_p.flashMode ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

// Missing numbers read as 0, so a control without TYPE becomes a label and one without a position
// goes to cell 0,0. The type has to be read before the flash mode, which is taken for buttons
// only.
bool CTouchControl::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    setUuid(a.value(QLatin1String("VEXUID")).toString());
    setName(a.value(QLatin1String("NAME")).toString());
    m_p.type = a.value(QLatin1String("TYPE")).toInt();
    // The program always writes both; a control of no size could be neither
    // seen nor selected, so a missing one keeps the size it was built with.
    const QSize size(a.value(QLatin1String("GRIDWIDTH")).toInt(), a.value(QLatin1String("GRIDHEIGHT")).toInt());
    if (size.width() > 0 && size.height() > 0)
        m_p.gridSize = size;
    m_p.gridPos = QPoint(a.value(QLatin1String("GRIDPOSX")).toInt(), a.value(QLatin1String("GRIDPOSY")).toInt());
    if (a.hasAttribute(QLatin1String("CONTROLCOLOR")))
        m_p.controlColor = QColor(a.value(QLatin1String("CONTROLCOLOR")).toString());
    // A newly built control has an empty path, so an empty ICONPATH changes nothing here: no image
    // id is drawn and the preset flag stays false whatever PRESETICON says.
    setIconPath(a.value(QLatin1String("ICONPATH")).toString(), a.value(QLatin1String("PRESETICON")).toInt() != 0);
    if (m_p.type == TouchControlButton)
        m_p.flashMode = a.value(QLatin1String("FLASHMODE")).toInt() != 0;
    return true;
}

QString CTouchControl::iconFilePath() const
{
    return m_p.iconPath;
}

void CTouchControl::sendTouchEvent(float) {}

STouchControlProperties CTouchControl::properties() const
{
    return m_p;
}

// Replaces the record whole but keeps the old value or pan/tilt point where the new one is not
// finite. The UUID, page and selection are outside the record and stay. No signal is emitted, so
// the caller has to tell the remote app and the widget.
void CTouchControl::setProperties(const STouchControlProperties &properties)
{
    const float value = m_p.value;
    const QPointF panTilt = m_p.panTilt;
    m_p = properties;
    if (!std::isfinite(m_p.value))
        m_p.value = value;
    if (!finitePoint(m_p.panTilt))
        m_p.panTilt = panTilt;
}

void CTouchControl::setName(const QString &name)
{
    if (m_p.name == name)
        return;
    m_p.name = name;
    emit updateRemote();
}

void CTouchControl::setIconPath(const QString &path, bool preset)
{
    if (m_p.iconPath == path)
        return;
    m_p.iconPath = path;
    m_p.imageId = newImageId();
    m_p.presetIcon = preset;
}

// The colour is part of the drawn image, so it needs a new image id just as a new path does;
// otherwise the id would still stand for the old picture.
void CTouchControl::setIconColor(const QColor &color)
{
    if (m_p.iconColor == color)
        return;
    m_p.iconColor = color;
    m_p.imageId = newImageId();
}

// Finite values are stored as they come, without clamping. Writing the current value again emits
// nothing, so repeated feedback causes no remote traffic.
void CTouchControl::setValue(float value)
{
    if (!std::isfinite(value) || m_p.value == value)
        return;
    m_p.value = value;
    emit updateRemote();
}

void CTouchControl::setBoolValue(bool on)
{
    setValue(on ? 1.0f : 0.0f);
}

// QPointF compares approximately, so a move within its tolerance counts as no change and is
// dropped. One non-finite coordinate refuses the whole point.
void CTouchControl::setPanTilt(const QPointF &point)
{
    if (!finitePoint(point) || m_p.panTilt == point)
        return;
    m_p.panTilt = point;
    emit updateRemote();
}

void CTouchControl::setColorValue(const QColor &color)
{
    if (m_p.colorValue == color)
        return;
    m_p.colorValue = color;
    emit updateRemote();
}

CZentrovaTouchControl::CZentrovaTouchControl(int kind, CTouchPage *page, const QString &caption, int gridWidth,
                                             int gridHeight)
    : CTouchControl(kind, page, caption, gridWidth, gridHeight)
{
}

CZentrovaTouchControl *CZentrovaTouchControl::create(int kind, CTouchPage *page)
{
    return new CZentrovaTouchControl(kind, page);
}

// Overridden so that a copied page keeps controls that forward touches and resolve preset icons;
// the base version would build plain ones.
CTouchControl *CZentrovaTouchControl::clone(CTouchPage *page) const
{
    auto *copy = new CZentrovaTouchControl(*this);
    copy->setPage(page);
    return copy;
}

// The two parts are joined as they are, with no separator put between them.
QString CZentrovaTouchControl::iconFilePath() const
{
    if (presetIcon())
        return profileLibraryParentPath() + iconPath();
    return iconPath();
}

// Without a mapping manager the touch is dropped.
void CZentrovaTouchControl::sendTouchEvent(float delta)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->processTouch(this, double(delta));
}

QString CZentrovaTouchControl::pageName() const
{
    return page() ? page()->name() : QString();
}

CTouchPage::CTouchPage(const QString &name)
    : m_name(name)
    , m_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// The clones only store the pointer to this page, which is still under construction, and do not
// call into it.
CTouchPage::CTouchPage(const CTouchPage &other)
    : m_name(other.m_name)
    , m_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    for (const CTouchControl *control : other.m_controls)
        m_controls.append(control->clone(this));
}

// Deletes every listed control, so a control may be listed only once and on one page. One taken
// off the list beforehand belongs to whoever removed it.
CTouchPage::~CTouchPage()
{
    qDeleteAll(m_controls);
    m_controls.clear();
}

bool CTouchPage::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("TOUCHPAGE"));
    writer.writeAttribute(QStringLiteral("VEXUID"), m_uuid);
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    // The count shares its name with the child elements. It is informative only: readXml goes by
    // the elements and does not look at it.
    writer.writeAttribute(QStringLiteral("TOUCHCONTROL"), QString::number(m_controls.size()));
    for (const CTouchControl *control : m_controls) {
        writer.writeStartElement(QStringLiteral("TOUCHCONTROL"));
        control->writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return true;
}

// Replaces the UUID and name but appends the controls to those already present, so it is meant for
// an empty page. The result is true even if the stream breaks off; the reader's own error state
// tells the difference.
bool CTouchPage::readXml(QXmlStreamReader &reader)
{
    m_uuid = reader.attributes().value(QLatin1String("VEXUID")).toString();
    m_name = reader.attributes().value(QLatin1String("NAME")).toString();
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("TOUCHPAGE"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("TOUCHCONTROL"))
            continue;
        // The type is needed before the control reads itself, because the constructor picks the
        // default size from it. The control's readXml does not advance the reader, so the loop
        // simply carries on to the next token.
        CTouchControl *control = createControl(reader.attributes().value(QLatin1String("TYPE")).toInt());
        control->readXml(reader);
        addControl(control);
    }
    return true;
}

CTouchControl *CTouchPage::createControl(int kind)
{
    return CTouchControl::create(kind, this);
}

bool CTouchPage::addControl(CTouchControl *control)
{
    insertControl(-1, control);
    return control != nullptr;
}

// Does not set the control's page pointer; whoever makes the control passes the page or calls
// setPage. An index equal to the list size is valid and also puts the control last.
void CTouchPage::insertControl(int index, CTouchControl *control)
{
    if (!control)
        return;
    if (index < 0 || index > m_controls.size())
        m_controls.append(control);
    else
        m_controls.insert(index, control);
}

void CTouchPage::removeControl(CTouchControl *control)
{
    m_controls.removeOne(control);
}

void CTouchPage::replaceControlAt(int index, CTouchControl *control)
{
    // On an empty list -1 stays -1 and the range check below turns the call into a no-op.
    if (index == -1)
        index = m_controls.size() - 1;
    if (index >= 0 && index < m_controls.size())
        m_controls[index] = control;
}

void CTouchPage::removeControlAt(int index)
{
    if (index == -1)
        index = m_controls.size() - 1;
    if (index >= 0 && index < m_controls.size())
        m_controls.removeAt(index);
}

// Another object with the same UUID is a match too; pointers are not compared.
int CTouchPage::indexOfControl(const CTouchControl *control) const
{
    if (!control)
        return -1;
    const QString id = control->uuid();
    for (int i = 0; i < m_controls.size(); ++i) {
        if (m_controls.at(i)->uuid() == id)
            return i;
    }
    return -1;
}

namespace {
// Positions and sizes come from files and may be anything: the far edges are
// worked out in 64 bits, never through QRect.
struct TouchPageArea
{
    // The order of declaration matters: right and bottom are initialised from left and top. Widths
    // are added in 64 bits, so a position of 2147483647 with width 2 gives 2147483649 instead of
    // overflowing. Negative sizes count as 0.
    qint64 left, top, right, bottom; // right and bottom exclusive

    TouchPageArea(const QPoint &pos, const QSize &size)
        : left(pos.x()), top(pos.y()), right(left + qMax(0, size.width())), bottom(top + qMax(0, size.height()))
    {
    }
    bool insideGrid() const
    {
        // Exclusive edges may equal the grid size: a control 2 wide at column 38 ends at 40 and
        // fits, at column 39 it ends at 41 and does not.
        return left >= 0 && top >= 0 && right <= TouchGridColumns && bottom <= TouchGridRows;
    }
    bool intersects(const TouchPageArea &o) const
    {
        // An empty area meets nothing. Neighbours that share an edge do not meet either: columns 0
        // to 2 and 2 to 4 fail on 2 < 2.
        return left < right && top < bottom && o.left < o.right && o.top < o.bottom && left < o.right
            && o.left < right && top < o.bottom && o.top < bottom;
    }
};
} // namespace

// A control already on the page blocks its own cells here, so moves are tested with canApply
// instead.
bool CTouchPage::fitsAt(const QPoint &topLeft, const QSize &size) const
{
    const TouchPageArea area(topLeft, size);
    if (!area.insideGrid())
        return false;
    for (const CTouchControl *control : m_controls) {
        if (TouchPageArea(control->gridPos(), control->gridSize()).intersects(area))
            return false;
    }
    return true;
}

bool CTouchPage::canApply(const QList<CTouchControl *> &controls, const QList<STouchControlProperties> &newProperties,
                          bool areNew) const
{
    QList<TouchPageArea> working;
    for (const CTouchControl *control : m_controls)
        working.append(TouchPageArea(control->gridPos(), control->gridSize()));
    const int count = qMin(controls.size(), newProperties.size());
    // All moved controls take their new places in the working list before any is tested, so two
    // can trade cells. With A at 0,0 and B at 1,0 swapping, A's new area is tested against B at
    // 0,0, not at 1,0.
    if (!areNew) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < m_controls.size(); ++j) {
                if (m_controls.at(j)->uuid() == controls.at(i)->uuid())
                    working[j] = TouchPageArea(newProperties.at(i).gridPos, newProperties.at(i).gridSize);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const TouchPageArea area(newProperties.at(i).gridPos, newProperties.at(i).gridSize);
        if (!area.insideGrid())
            return false;
        for (int j = 0; j < m_controls.size(); ++j) {
            if (!areNew && m_controls.at(j)->uuid() == controls.at(i)->uuid())
                continue;
            if (working.at(j).intersects(area))
                return false;
        }
    }
    return true;
}

// Changes only the control's position and does not add it to the page. A control wider or taller
// than the grid never enters the loops and gets false.
bool CTouchPage::placeControl(CTouchControl *control) const
{
    if (!control)
        return false;
    const QSize size = control->gridSize();
    for (int x = 0; x + size.width() <= TouchGridColumns; ++x) {
        for (int y = 0; y + size.height() <= TouchGridRows; ++y) {
            if (fitsAt(QPoint(x, y), size)) {
                control->setGridPos(QPoint(x, y));
                return true;
            }
        }
    }
    return false;
}

// Called from the base class's readXml, this is what makes loaded controls send their touches to
// the mappings.
CTouchControl *CZentrovaTouchPage::createControl(int kind)
{
    return CZentrovaTouchControl::create(kind, this);
}
