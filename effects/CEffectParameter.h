/*
 * Keeps one setting in a single class that has separate fields for every kind of value, with
 * m_type telling which of them is meant. An init method gives a parameter its type, limits, owner
 * and id, the setters change it afterwards, and the getters read the stored fields directly.
 * Because the getters take no lock and a notified change holds the owner's lock only for reading,
 * a reader on another thread must take that lock for writing to keep the change out. A copy made
 * with the copy constructor can be edited without disturbing the effect.
 */
#pragma once

#include "QVexColor.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>

class CEffect;
class QXmlStreamReader;
class QXmlStreamWriter;

// One typed setting of an effect. A parameter that belongs to an effect tells
// it about every notified change: the effect's running computation is stopped
// first, the value changes while the effect's lock is held for reading, and
// the effect recomputes. Detached copies (no owner) change silently.
class CEffectParameter
{
public:
    // The type is stored and passed as a plain int, so a number outside this list can reach m_type
    // and code that switches on type() needs a branch for it.
    enum Type {
        TypeInt = 0,
        TypeFloat = 1,
        TypeBool = 2,
        TypeText = 3,
        TypeColorList = 4,
        TypePointList = 5,
        TypeCombo = 6,
        TypePictureCombo = 7,
        TypeFile = 8,
        TypeFont = 9,
        TypeDirection = 10
    };

    static constexpr int MaxListCount = 65535;

    CEffectParameter();
    // The copy carries the values but belongs to nobody.
    CEffectParameter(const CEffectParameter &other);
    // A plain assignment would also overwrite the owner and the id, so it does not compile; an
    // existing parameter takes over values through the named copy methods instead.
    CEffectParameter &operator=(const CEffectParameter &) = delete;
    ~CEffectParameter();

    void copyFrom(const CEffectParameter &other);

    void initInt(int defaultValue, int min, int max, const QString &name, CEffect *owner, int id);
    // Takes the default last, while the overload above takes it first. The position of the name
    // picks the overload, so moving the name without reordering the numbers still compiles and
    // swaps default and limits.
    void initInt(const QString &name, int min, int max, int defaultValue, CEffect *owner, int id);
    void initFloat(float defaultValue, float min, float max, const QString &name, CEffect *owner, int id);
    void initBool(bool value, const QString &name, CEffect *owner, int id);
    void initText(const QString &text, const QString &name, CEffect *owner, int id);
    void initDirection(int value, const QString &name, CEffect *owner, int id);
    void initColorList(const QList<QVexColor> &colors, int minCount, int maxCount,
                       const QString &name, CEffect *owner, int id);
    void initPointList(const QList<QPointF> &points, int minCount, int maxCount,
                       const QString &name, CEffect *owner, int id);
    void initChoice(const QStringList &labels, const QString &name, CEffect *owner, int id);
    void initChoice7(const QList<QPixmap> &pictures, const QString &name, CEffect *owner, int id);

    // Since notify defaults to true, setting several parameters of one effect in turn makes it
    // recompute after each of them.
    void setInt(int v, bool notify = true);
    void setFloat(float v, bool notify = true);
    void setBool(bool v, bool notify = true);
    void setText(const QString &s, bool notify = true);
    void setFont(const QString &s, bool notify = true);
    void setColors(const QList<QVexColor> &list, bool notify = true);
    void setPoints(const QList<QPointF> &list, bool notify = true);
    void setPointAt(int i, const QPointF &point, bool notify = true);
    void setIndex(int i, bool notify = true);
    void setChoiceValue(const QStringList &labels, int min, int max, int index, bool notify = true);
    void setPictureChoiceValue(const QList<QPixmap> &pictures, int min, int max, int index,
                               bool notify = true);
    void setChoices(const QStringList &labels, bool notify = true);
    // Has no notify flag, unlike the value setters above, so a caller cannot ask for a silent
    // change here.
    void setDirection(int v);
    void assignValues(const CEffectParameter &values);
    void setPointCount(int n, bool notify = true);

    // The setters with a body here are bare stores: they take no lock, stop no computation and do
    // not tell the owner.
    void setName(const QString &name) { m_name = name; }
    // Changes the tag alone. The value fields and limits stay as they were, so the fields of the
    // new type must already hold something sensible.
    void setType(int type) { m_type = type; }
    void setVisible(bool visible) { m_visible = visible; }
    // The current value is not checked against the new limit: with a value of 5, setIntMin(10)
    // leaves intValue() at 5.
    void setIntMin(int v) { m_intMin = v; }
    void setIntMax(int v);
    void setFloatMin(float v) { m_floatMin = v; }
    void setFloatMax(float v);
    void setColorMinCount(int v) { m_colorMinCount = v; }
    void setColorMaxCount(int v) { m_colorMaxCount = v; }
    void setPointMinCount(int v) { m_pointMinCount = v; }
    void setPointMaxCount(int v) { m_pointMaxCount = v; }

    bool assign(const CEffectParameter &other);

    void addFileFilter(const QString &name, const QString &patterns);
    QString fileFilter() const;

    bool load(QXmlStreamReader &reader);
    bool save(QXmlStreamWriter &writer) const;

    CEffect *owner() const { return m_owner; }
    int type() const { return m_type; }
    const QString &name() const { return m_name; }
    bool isVisible() const { return m_visible; }
    int intValue() const { return m_intValue; }
    int intDefault() const { return m_intDefault; }
    int intMin() const { return m_intMin; }
    int intMax() const { return m_intMax; }
    float floatValue() const { return m_floatValue; }
    float floatDefault() const { return m_floatDefault; }
    float floatMin() const { return m_floatMin; }
    float floatMax() const { return m_floatMax; }
    // Returns a reference to the live list, which a later setter changes under the caller. Copy
    // the list to keep a snapshot; QList shares its data, so the copy is cheap.
    const QList<QVexColor> &colors() const { return m_colors; }
    int colorMinCount() const { return m_colorMinCount; }
    int colorMaxCount() const { return m_colorMaxCount; }
    const QList<QPointF> &points() const { return m_points; }
    int pointMinCount() const { return m_pointMinCount; }
    int pointMaxCount() const { return m_pointMaxCount; }
    const QStringList &choices() const { return m_choices; }
    int choiceMinCount() const { return m_choiceMinCount; }
    int choiceMaxCount() const { return m_choiceMaxCount; }
    int choiceIndex() const { return m_choiceIndex; }
    const QList<QPixmap> &pictures() const { return m_pictures; }
    int pictureMinCount() const { return m_pictureMinCount; }
    int pictureMaxCount() const { return m_pictureMaxCount; }
    // May lie outside pictures(), so check it before using it as a subscript, as
    // CExplosionEffect::shapeIndex() does.
    int pictureIndex() const { return m_pictureIndex; }
    bool boolValue() const { return m_boolValue; }
    const QString &text() const { return m_text; }
    int direction() const { return m_direction; }
    const QMap<QString, QString> &fileFilters() const { return m_fileFilters; }
    const QString &font() const { return m_font; }
    int id() const { return m_id; }
    int selectedIndex() const;

private:
    void initCommon(const QString &name, int type, CEffect *owner, int id);
    void registerWithOwner();
    void copyValueFields(const CEffectParameter &other);
    // Takes the modification as a callable, so that setters of different value types can share one
    // sequence around it.
    template<typename Change>
    void change(bool notify, Change &&apply);
    template<typename T>
    static bool applyListRule(QList<T> &list, const QList<T> &incoming, int minCount, int maxCount);
    void readListChildren(QXmlStreamReader &reader);

    CEffect *m_owner = nullptr;
    // Starts at 0, which equals TypeInt, so a parameter that was never initialised reads as an
    // integer one.
    int m_type = 0;
    QString m_name;
    bool m_visible = true;
    int m_intValue = 0;
    int m_intDefault = 0;
    int m_intMin = 0;
    int m_intMax = 0;
    float m_floatValue = 0.0f;
    float m_floatDefault = 0.0f;
    float m_floatMin = 0.0f;
    float m_floatMax = 0.0f;
    QList<QVexColor> m_colors;
    int m_colorMinCount = 0;
    // List limits start at the widest range, 0 to 65535, until an init method or a setter narrows
    // them; CEffectPosition, for example, asks for 2 to 255 points.
    int m_colorMaxCount = MaxListCount;
    QList<QPointF> m_points;
    int m_pointMinCount = 0;
    int m_pointMaxCount = MaxListCount;
    QStringList m_choices;
    int m_choiceMinCount = 0;
    int m_choiceMaxCount = MaxListCount;
    int m_choiceIndex = 0;
    QList<QPixmap> m_pictures;
    int m_pictureMinCount = 0;
    int m_pictureMaxCount = MaxListCount;
    int m_pictureIndex = 0;
    bool m_boolValue = false;
    QString m_text;
    int m_direction = 0;
    QMap<QString, QString> m_fileFilters;
    QString m_font;
    int m_id = 0;
};
