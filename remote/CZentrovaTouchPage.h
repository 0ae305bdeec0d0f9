#pragma once

#include "QVexUuidManager.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class CTouchPage;

// Everything of a control that the property panel edits, as the control
// stores it. The touch commands keep one from before and one from after a
// change and write them back whole.
struct STouchControlProperties
{
    QString name;
    int controlType = 2;
    QSize gridSize{1, 1};
    QPoint position;
    QColor color;
    bool flashMode = false;
    QString iconPath;
    bool presetIcon = false;
    QString imageId;

    bool operator==(const STouchControlProperties &other) const;
    bool operator!=(const STouchControlProperties &other) const { return !(*this == other); }
};

// One control on a touch page, as little of it as the project needs until
// the touch subsystem gives controls their values and widgets. Its UUID
// names it in touch trigger events.
class CTouchControl : public QVexUuidManager
{
public:
    explicit CTouchControl(int kind = 2, CTouchPage *page = nullptr);
    ~CTouchControl() override = default;

    int controlType() const { return m_kind; }
    CTouchPage *page() const { return m_page; }
    void setPage(CTouchPage *page) { m_page = page; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QPoint &position() const { return m_position; }
    void setPosition(const QPoint &position) { m_position = position; }
    const QSize &gridSize() const { return m_gridSize; }
    void setGridSize(const QSize &size) { m_gridSize = size; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    bool flashMode() const { return m_flashMode; }
    void setFlashMode(bool on) { m_flashMode = on; }
    const QString &iconPath() const { return m_iconPath; }
    bool presetIcon() const { return m_presetIcon; }
    // A preset icon names one of the program's own pictures, not a file.
    void setIconPath(const QString &path, bool preset);
    const QString &imageId() const { return m_imageId; }
    void setImageId(const QString &id) { m_imageId = id; }

    // A copy of the record; the page and the identity are not part of it.
    virtual STouchControlProperties properties() const;
    // Writes the record whole, the kind included.
    virtual void setProperties(const STouchControlProperties &properties);

    // A copy with its own identity, on the given page.
    virtual CTouchControl *clone(CTouchPage *page) const;

private:
    int m_kind;
    CTouchPage *m_page;
    QString m_name;
    QPoint m_position;
    QSize m_gridSize{1, 1};
    QColor m_color;
    bool m_flashMode = false;
    QString m_iconPath;
    bool m_presetIcon = false;
    QString m_imageId;
};

// The controller's touch control: an empty caption takes the kind's name and
// an empty size the kind's size.
class CZentrovaTouchControl : public CTouchControl
{
public:
    CZentrovaTouchControl(int kind, CTouchPage *page, const QString &caption = QString(), int width = 0, int height = 0);

    static QString defaultName(int kind);
    static QSize defaultSize(int kind);

    CTouchControl *clone(CTouchPage *page) const override;
};

// A named page of touch controls; the page owns its controls.
class CTouchPage : public QVexUuidManager
{
public:
    explicit CTouchPage(const QString &name = QString());
    // A new page of the same name with a copy of every control.
    CTouchPage(const CTouchPage &other);
    CTouchPage &operator=(const CTouchPage &) = delete;
    ~CTouchPage() override;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    const QList<CTouchControl *> &controls() const { return m_controls; }
    // The page takes the control.
    void addControl(CTouchControl *control);
    // An index outside the list appends.
    void insertControl(int index, CTouchControl *control);
    // The first occurrence; the control is not freed.
    void removeControl(CTouchControl *control);
    // By UUID; -1 when absent.
    int indexOfControl(const CTouchControl *control) const;

private:
    QString m_name;
    QList<CTouchControl *> m_controls;
};

// The controller's touch page.
class CZentrovaTouchPage : public CTouchPage
{
public:
    explicit CZentrovaTouchPage(const QString &name = QString()) : CTouchPage(name) {}
    CZentrovaTouchPage(const CZentrovaTouchPage &other) = default;
};
