/*
 * Plays a level curve through user points over one duration, easing each segment in its own way.
 * An evaluation finds the segment holding the current time, decodes level and easing from the
 * packed y values and blends the two levels. It works straight from the point list under the lock,
 * with no table prepared beforehand.
 */
#include "CCustomCurveEffect.h"

#include "CEffectParameter.h"

#include <QEasingCurve>
#include <QWriteLocker>

#include <cmath>

namespace {

// Shared and only read, so the engine thread never builds an easing curve.
const QEasingCurve &easingFor(int transition)
{
    static const QEasingCurve curves[] = {
        QEasingCurve(QEasingCurve::Linear), QEasingCurve(QEasingCurve::InCubic),
        QEasingCurve(QEasingCurve::OutCubic), QEasingCurve(QEasingCurve::InOutCubic),
        QEasingCurve(QEasingCurve::OutInCubic)};
    // The index is not checked here; the caller passes 0 to 4 only.
    return curves[transition];
}

} // namespace

CCustomCurveEffect::CCustomCurveEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
    m_pointsParam = new CEffectParameter;
    auto *phasing = new CEffectParameter;
    dropFormulaParameters(phasing);
    m_pointsParam->initPointList({QPointF(0.0, 0.5), QPointF(1.0, 0.5)}, 2, 255,
                                 QStringLiteral("Number of points"), this, 1);
    phasing->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Phasing"), this, 2);
}

// The level is the fraction of y, so 20.25 reads as 0.25. A full level leaves no fraction: 21 is
// transition 2 at level 1, while 20 is the same transition at level 0. The bound keeps the
// conversion to int within range.
float CCustomCurveEffect::levelOf(double y)
{
    const float yf = float(y);
    const float whole = std::trunc(yf);
    const float level = yf - whole;
    if (level == 0.0f && std::fabs(whole) < 2147483520.0f && int(whole) % 10 != 0)
        return 1.0f;
    return level;
}

// Gives 2 for both 20.25 and 21, and -1 for a y too large for an int, which the caller ignores.
int CCustomCurveEffect::transitionOf(double y)
{
    const float whole = std::trunc(float(y));
    return std::fabs(whole) < 2147483520.0f ? int(whole) / 10 : -1;
}

QList<QPointF> CCustomCurveEffect::points() const
{
    return m_pointsParam->points();
}

EffectValue CCustomCurveEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const quint32 d = quint32(qMax(durationTicks(), 1));
    const double t = double(float(tick % d) / float(d));
    const QList<QPointF> &user = m_pointsParam->points();
    if (user.isEmpty())
        return levelValue(0.0f);

    // The user's points framed by a copy of the first level in front and of
    // the last level behind, walked in place.
    const int size = user.size() + 2;
    const QPointF front(0.0, double(levelOf(user.first().y())));
    const QPointF back(0.0, double(levelOf(user.last().y())));
    // The frame points hold plain levels without a transition, so the stretch behind the last user
    // point reads as transition 0, between equal levels.
    auto at = [&](int i) -> const QPointF & {
        if (i == 0)
            return front;
        return i == size - 1 ? back : user.at(i - 1);
    };

    int easing = 0;
    for (int i = 0; i < size - 1; ++i) {
        const QPointF &p0 = at(i);
        const QPointF &p1 = at(i + 1);
        // An unknown transition, such as 5 from y = 50, keeps the easing of the segment before.
        // Segments passed over must therefore be decoded too.
        const int transition = transitionOf(p1.y());
        if (transition >= 0 && transition <= 4)
            easing = transition;
        // The half-open test skips segments of no width, so the division below cannot be by zero.
        // From (0, 0.2) to (0.5, 10.6), t = 0.25 is progress 0.5; InCubic makes it 0.125 and the
        // level 0.25.
        if (t >= p0.x() && p1.x() > t) {
            const double l0 = double(levelOf(p0.y()));
            const double l1 = double(levelOf(p1.y()));
            const double e = easingFor(easing).valueForProgress((t - p0.x()) / (p1.x() - p0.x()));
            return levelValue(float(l0 + (l1 - l0) * e));
        }
    }
    return levelValue(levelOf(back.y()));
}

#include "moc_CCustomCurveEffect.cpp"
