#pragma once

#include "CTriggerTouchControl.h"
#include "QVexUuidManager.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

class CTouchPage;
class QXmlStreamReader;
class QXmlStreamWriter;

// Control kinds as the project file numbers them ("TYPE").
enum eTouchControlType {
    TouchControlLabel = 0,
    TouchControlImage = 1,
    TouchControlButton = 2,
    TouchControlFader = 3,
    TouchControlDial = 4,
    TouchControlIncrementalWheel = 5,
    TouchControlXYGrid = 6,
    TouchControlColorWheel = 7
};

// Touch pages are a grid of this many cells.
constexpr int TouchGridColumns = 40;
constexpr int TouchGridRows = 20;

// Everything of a control as one value. The touch commands keep one from
// before and one from after a change and write them back whole.
struct STouchControlProperties
{
    QString name;
    QSize gridSize{1, 1};
    QPoint gridPos;
    int type = TouchControlButton;
    QColor controlColor;
    bool flashMode = false;
    QString iconPath;
    QString imageId;
    // iconPath is relative to the profile library's parent folder.
    bool presetIcon = false;
    // Drawn as the control's image by colour presets; never saved.
    QColor iconColor;
    // Run-time state: never saved, back to the defaults after loading.
    float value = 0.0f;
    QPointF panTilt;
    QColor colorValue = Qt::white;

    bool operator==(const STouchControlProperties &other) const;
    bool operator!=(const STouchControlProperties &other) const { return !(*this == other); }
};

// One control on a touch page. It does nothing by itself: touch mappings
// name it by UUID and act on its value, and their feedback writes values back.
class CTouchControl : public QObject, public QVexUuidManager
{
    Q_OBJECT
public:
    // An empty caption takes the kind's caption; a size takes effect only
    // when both parts are non-zero.
    explicit CTouchControl(int kind = TouchControlButton, CTouchPage *page = nullptr,
                           const QString &caption = QString(), int gridWidth = 0, int gridHeight = 0);
    // The source's record under a UUID of its own, unselected and on no page.
    explicit CTouchControl(const CTouchControl &source);
    CTouchControl &operator=(const CTouchControl &) = delete;
    ~CTouchControl() override = default;

    static CTouchControl *create(int kind, CTouchPage *page);
    static QString defaultCaption(int kind);
    static QSize defaultGridSize(int kind);
    // A fresh id under which the remote app caches a control's image.
    static QString newImageId();

    // A copy (see the copy constructor) whose page is the given one.
    virtual CTouchControl *clone(CTouchPage *page) const;

    // The caller opens and closes the TOUCHCONTROL element.
    virtual bool writeXml(QXmlStreamWriter &writer) const;
    // Reads the attributes of the current TOUCHCONTROL element; the reader
    // stays where it is.
    virtual bool readXml(QXmlStreamReader &reader);
    virtual QString iconFilePath() const;
    virtual void sendTouchEvent(float delta);
    virtual STouchControlProperties properties() const;

    int controlType() const { return m_p.type; }
    void setProperties(const STouchControlProperties &properties);

    CTouchPage *page() const { return m_page; }
    void setPage(CTouchPage *page) { m_page = page; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    const QString &name() const { return m_p.name; }
    void setName(const QString &name);
    const QSize &gridSize() const { return m_p.gridSize; }
    void setGridSize(const QSize &size) { m_p.gridSize = size; }
    const QPoint &gridPos() const { return m_p.gridPos; }
    void setGridPos(const QPoint &pos) { m_p.gridPos = pos; }
    const QColor &controlColor() const { return m_p.controlColor; }
    void setControlColor(const QColor &color) { m_p.controlColor = color; }
    bool flashMode() const { return m_p.flashMode; }
    void setFlashMode(bool on) { m_p.flashMode = on; }
    const QString &iconPath() const { return m_p.iconPath; }
    bool presetIcon() const { return m_p.presetIcon; }
    // A new path draws a new image id; the same path changes nothing, the
    // preset flag included.
    void setIconPath(const QString &path, bool preset);
    const QColor &iconColor() const { return m_p.iconColor; }
    void setIconColor(const QColor &color);
    const QString &imageId() const { return m_p.imageId; }

    // The value and the pan/tilt point are always finite: the remote app
    // reads them as JSON numbers, which have no NaN or infinity. A value
    // that is not a number is refused and the control keeps the one it had.
    float value() const { return m_p.value; }
    void setValue(float value);
    void setBoolValue(bool on);
    const QPointF &panTilt() const { return m_p.panTilt; }
    void setPanTilt(const QPointF &point);
    const QColor &colorValue() const { return m_p.colorValue; }
    void setColorValue(const QColor &color);

signals:
    // The remote app must hear about this control.
    void updateRemote();
    // The controller's own widget of this control must show the new value.
    void updateApp();

private:
    void connectRemote();

    STouchControlProperties m_p;
    CTouchPage *m_page = nullptr;
    bool m_selected = false;
};

// The controller's touch control: preset icons live beside the profile
// library, and touch events go to the mapping manager.
class CZentrovaTouchControl : public CTouchControl, public CTriggerTouchControl
{
    Q_OBJECT
public:
    explicit CZentrovaTouchControl(int kind = TouchControlButton, CTouchPage *page = nullptr,
                                   const QString &caption = QString(), int gridWidth = 0, int gridHeight = 0);
    explicit CZentrovaTouchControl(const CZentrovaTouchControl &source) : CTouchControl(source) {}

    static CZentrovaTouchControl *create(int kind, CTouchPage *page);

    CTouchControl *clone(CTouchPage *page) const override;
    QString iconFilePath() const override;
    void sendTouchEvent(float delta) override;

    // What the trigger code reads and drives.
    QString controlUuid() const override { return uuid(); }
    QString controlName() const override { return name(); }
    QString pageName() const override;
    int controlType() const override { return CTouchControl::controlType(); }
    float value() const override { return CTouchControl::value(); }
    QColor color() const override { return colorValue(); }
    QPointF position() const override { return panTilt(); }
    void setValue(float value) override { CTouchControl::setValue(value); }
    void setState(bool on) override { setBoolValue(on); }
    void setColor(const QColor &color) override { setColorValue(color); }
    void setPosition(const QPointF &point) override { setPanTilt(point); }
    void setFlashMode(bool on) override { CTouchControl::setFlashMode(on); }
    void notifyApp() override { emit updateApp(); }
    void refreshWidget() override { emit updateApp(); }
};

// A named page of touch controls. It owns its controls. Pages are not in the
// UUID registry: nothing refers to a page by its UUID but the remote app.
class CTouchPage
{
public:
    explicit CTouchPage(const QString &name = QString());
    // A new UUID, the same name and a copy of every control.
    CTouchPage(const CTouchPage &other);
    CTouchPage &operator=(const CTouchPage &) = delete;
    virtual ~CTouchPage();

    virtual bool writeXml(QXmlStreamWriter &writer) const;
    // The reader stands on the TOUCHPAGE start element; it is left on the
    // matching end element.
    virtual bool readXml(QXmlStreamReader &reader);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }

    const QList<CTouchControl *> &controls() const { return m_controls; }
    // The page takes the control.
    bool addControl(CTouchControl *control);
    // An index outside the list appends.
    void insertControl(int index, CTouchControl *control);
    // The first occurrence; the control is not freed.
    void removeControl(CTouchControl *control);
    // -1 is the last entry; other indexes out of range are ignored. The
    // replaced or removed control is not freed.
    void replaceControlAt(int index, CTouchControl *control);
    void removeControlAt(int index);
    // By UUID; -1 when absent.
    int indexOfControl(const CTouchControl *control) const;

    // Inside the grid and clear of every control of the page.
    bool fitsAt(const QPoint &topLeft, const QSize &size) const;
    // Whether controls[i] may take newProperties[i] for every i at once.
    // Controls already on the page (areNew false) are tested at their new
    // places and never against their own old ones.
    bool canApply(const QList<CTouchControl *> &controls, const QList<STouchControlProperties> &newProperties,
                  bool areNew) const;
    // The leftmost column first, top to bottom; false and no move when the
    // page is full.
    bool placeControl(CTouchControl *control) const;

protected:
    virtual CTouchControl *createControl(int kind);

private:
    QString m_name;
    QString m_uuid;
    QList<CTouchControl *> m_controls;
};

// The controller's touch page: loaded controls are the controller's.
class CZentrovaTouchPage : public CTouchPage
{
public:
    explicit CZentrovaTouchPage(const QString &name = QString()) : CTouchPage(name) {}
    CZentrovaTouchPage(const CZentrovaTouchPage &other) = default;

protected:
    CTouchControl *createControl(int kind) override;
};
