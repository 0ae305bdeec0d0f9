#include "CZentrovaTouchPage.h"

#include <QCoreApplication>

CTouchControl::CTouchControl(int kind, CTouchPage *page)
    : m_kind(kind)
    , m_page(page)
{
}

bool STouchControlProperties::operator==(const STouchControlProperties &other) const
{
    return name == other.name && controlType == other.controlType && gridSize == other.gridSize
        && position == other.position && color == other.color && flashMode == other.flashMode
        && iconPath == other.iconPath && presetIcon == other.presetIcon && imageId == other.imageId;
}

void CTouchControl::setIconPath(const QString &path, bool preset)
{
    m_iconPath = path;
    m_presetIcon = preset;
}

STouchControlProperties CTouchControl::properties() const
{
    STouchControlProperties p;
    p.name = m_name;
    p.controlType = m_kind;
    p.gridSize = m_gridSize;
    p.position = m_position;
    p.color = m_color;
    p.flashMode = m_flashMode;
    p.iconPath = m_iconPath;
    p.presetIcon = m_presetIcon;
    p.imageId = m_imageId;
    return p;
}

void CTouchControl::setProperties(const STouchControlProperties &properties)
{
    m_name = properties.name;
    m_kind = properties.controlType;
    m_gridSize = properties.gridSize;
    m_position = properties.position;
    m_color = properties.color;
    m_flashMode = properties.flashMode;
    m_iconPath = properties.iconPath;
    m_presetIcon = properties.presetIcon;
    m_imageId = properties.imageId;
}

CTouchControl *CTouchControl::clone(CTouchPage *page) const
{
    auto *copy = new CTouchControl(m_kind, page);
    copy->setProperties(properties());
    return copy;
}

CZentrovaTouchControl::CZentrovaTouchControl(int kind, CTouchPage *page, const QString &caption, int width, int height)
    : CTouchControl(kind, page)
{
    setName(caption.isEmpty() ? defaultName(kind) : caption);
    setGridSize(width > 0 && height > 0 ? QSize(width, height) : defaultSize(kind));
}

QString CZentrovaTouchControl::defaultName(int kind)
{
    switch (kind) {
    case 0: return QCoreApplication::translate("CZentrovaTouchControl", "Label");
    case 2: return QCoreApplication::translate("CZentrovaTouchControl", "Button");
    case 3: return QCoreApplication::translate("CZentrovaTouchControl", "Fader");
    case 4: return QCoreApplication::translate("CZentrovaTouchControl", "Dial");
    case 5: return QCoreApplication::translate("CZentrovaTouchControl", "Incremental Wheel");
    case 6: return QCoreApplication::translate("CZentrovaTouchControl", "XY Grid");
    case 7: return QCoreApplication::translate("CZentrovaTouchControl", "Color Wheel");
    default: return QString();
    }
}

QSize CZentrovaTouchControl::defaultSize(int kind)
{
    switch (kind) {
    case 0: return QSize(2, 1);
    case 2: return QSize(1, 1);
    case 3: return QSize(1, 4);
    case 6:
    case 7: return QSize(4, 4);
    default: return kind < 0 || kind > 7 ? QSize(1, 1) : QSize(2, 2);
    }
}

CTouchControl *CZentrovaTouchControl::clone(CTouchPage *page) const
{
    auto *copy = new CZentrovaTouchControl(controlType(), page);
    // The record, not the constructor, so that an emptied name or size stays
    // as it is instead of taking the kind's default again.
    copy->setProperties(properties());
    return copy;
}

CTouchPage::CTouchPage(const QString &name)
    : m_name(name)
{
}

CTouchPage::CTouchPage(const CTouchPage &other)
    : QVexUuidManager(other)
    , m_name(other.m_name)
{
    for (const CTouchControl *control : other.m_controls)
        m_controls.append(control->clone(this));
}

CTouchPage::~CTouchPage()
{
    qDeleteAll(m_controls);
    m_controls.clear();
}

void CTouchPage::addControl(CTouchControl *control)
{
    insertControl(-1, control);
}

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
