#pragma once

#include "QVexUuidManager.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QSize>
#include <QString>

class CFixtureBeam;
class QXmlStreamReader;
class QXmlStreamWriter;

// A pixel-mapping area on the 2D plan: where a mapping effect lays its
// picture. Its placement is the top-left corner of its bounding box (after
// rotation), its size before rotation and its rotation in degrees. The size
// stays invalid until the plan places the area for the first time. A mapping
// rack owns its area; the area does not own the beams it lists.
class CMappingItem : public QVexUuidManager
{
public:
    enum MappingType { Rectangle = 0, Circle = 1, Custom = 2 };

    CMappingItem();
    CMappingItem(const QPainterPath &outline, int type);
    // A new object on the plan: fresh UUID, everything else the same.
    CMappingItem(const CMappingItem &other);
    CMappingItem &operator=(const CMappingItem &) = delete;
    ~CMappingItem() override;

    QPoint pos() const { return m_pos; }
    void setPos(const QPoint &pos) { m_pos = pos; }
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }
    float angle() const { return m_angle; }
    void setAngle(float angle) { m_angle = angle; }

    int type() const { return m_type; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // The UUID of another registered object the area refers to, kept as
    // read so that no file loses it; empty when none.
    const QString &areaUuid() const { return m_areaUuid; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    const QPainterPath &outline() const { return m_outline; }
    void setOutline(const QPainterPath &outline) { m_outline = outline; }
    QList<CFixtureBeam *> &beams() { return m_beams; }
    const QList<CFixtureBeam *> &beams() const { return m_beams; }

    // The outline stretched to the size, turned by the angle, with its
    // bounding box at the position. Empty while the area has no size.
    QPainterPath areaPath() const;

    // Reads the attributes of the MAPPING element the reader stands on
    // without moving it. Never fails: what is missing takes its default.
    bool load(QXmlStreamReader *reader);
    // Writes one complete MAPPING element.
    bool save(QXmlStreamWriter *writer) const;

    static QString typeName(int type);

private:
    void rebuildOutline(const QString &points);

    bool m_selected = false;
    QPainterPath m_outline;
    QList<CFixtureBeam *> m_beams;
    int m_type = Rectangle;
    QPoint m_pos;
    QSize m_size{-1, -1};
    float m_angle = 0.0f;
    QString m_name;
    bool m_locked = false;
    QString m_areaUuid;
};
