/*
 * Moves, ages and paints the particles of an effect. The system keeps heap copies of the particles
 * added to it; its update steps each one, which first records its old state in its trail, and
 * drops those that are finished. Painting writes remaining life into the green channel, so fading
 * needs no separate alpha. The shape list supplies outlines a particle may carry as its path; an
 * empty path paints a rectangle.
 */
#include "ParticleSystem.h"

#include "CEffectColor.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <cmath>

// --------------------------------------------------------------- particle

void Particle::update()
{
    if (hasTrail && trailLength > 1) {
        // Makes room for the new copy, so the trail never exceeds trailLength entries.
        while (trail.size() >= trailLength)
            trail.removeLast();
        // The copy is taken without the trail itself.
        QVector<Particle> kept;
        kept.swap(trail);
        Particle copy = *this;
        trail.swap(kept);
        copy.hasTrail = false;
        copy.trailLength = 1;
        copy.gravity = 0.0;
        copy.colour.setGreenF(1.0);
        trail.prepend(copy);
    }

    if (angle != 0.0f) {
        // Integer division: a centreWidth of 101 gives 50.
        const double cx = centreWidth / 2;
        const double cy = centreHeight / 2;
        // The angle is an absolute heading in degrees, not a turn: the particle is put on that ray
        // from the centre, speed further out than before. With centre (50, 50), angle 90 and speed
        // 2, a particle at the centre goes to (50, 52).
        const float d = std::hypot(float(x - cx), float(y - cy));
        const float theta = angle * 0.017453292f;
        x = cx + double(std::cos(theta) * (d + speed));
        y = cy + double(std::sin(theta) * (d + speed));
        // The new place already lies on the heading; turning it about the
        // centre by the heading once more would send a spinning particle
        // off at twice its heading. The spin turns the heading for the next
        // step.
        if (hasTrail && spin != 0.0f)
            angle += spin;
    } else {
        x += double(speed) * vx;
        y += double(speed) * vy;
    }
    // Added after the move, so it first shows in the next step; the angle branch ignores vy.
    vy += gravity / 50.0;

    // With life 1 and trailLength 4 the copies get 1, 0.75, 0.5 and 0.25, newest first.
    const float step = trailLength != 0 ? life / float(trailLength) : 0.0f;
    for (int i = 0; i < trail.size(); ++i)
        trail[i].life = life - step * float(i);
    life -= decay;
}

bool Particle::isOwnOutside() const
{
    return x < 0.0 || y < 0.0 || x > maxX || y > maxY;
}

bool Particle::isOutside() const
{
    if (!isOwnOutside())
        return false;
    // A particle that has left the grid stays until its trail has left too.
    for (const Particle &copy : trail)
        if (!copy.isOwnOutside())
            return false;
    return true;
}

void Particle::paint(QPainter &painter) const
{
    for (const Particle &copy : trail)
        copy.paintSelf(painter);
    paintSelf(painter);
}

void Particle::paintSelf(QPainter &painter) const
{
    // Written this way round so that a NaN life is skipped as well.
    if (!(life > 0.0f))
        return;
    QColor c = colour;
    c.setGreenF(qBound(0.0, double(life), 1.0));
    if (path.isEmpty()) {
        painter.fillRect(int(x), int(y), width, height, c);
        return;
    }
    painter.save();
    painter.translate(x, y);
    // Width 30 scales by 0.2, so a shape 100 units wide covers 20 pixels.
    painter.scale(width / 150.0, height / 150.0);
    painter.setBrush(QBrush(c));
    painter.drawPath(path);
    painter.restore();
}

// --------------------------------------------------------- particle system

ParticleSystem::ParticleSystem(CEffectColor *owner)
    : m_owner(owner)
{
}

ParticleSystem::~ParticleSystem()
{
    clear();
}

void ParticleSystem::add(const Particle &particle)
{
    auto *p = new Particle(particle);
    // The bounds are read once here; a later change of grid does not reach particles already
    // added.
    p->maxX = m_owner ? qint32(m_owner->gridWidth()) : 0;
    p->maxY = m_owner ? qint32(m_owner->gridHeight()) : 0;
    m_particles.append(p);
}

void ParticleSystem::update()
{
    int i = 0;
    while (i < m_particles.size()) {
        Particle *p = m_particles.at(i);
        p->update();
        if (p->isOutside() || p->life <= 0.0f) {
            delete p;
            // The next particle moves into slot i, so i stays.
            m_particles.remove(i);
        } else {
            ++i;
        }
    }
}

void ParticleSystem::paint(QPainter &painter) const
{
    for (const Particle *p : m_particles)
        p->paint(painter);
}

void ParticleSystem::clear()
{
    qDeleteAll(m_particles);
    m_particles.clear();
}

const QList<QPainterPath> &ParticleSystem::shapeList()
{
    // Built on first use and then kept, so the font resource must be available by then, or the
    // circles remain.
    static const QList<QPainterPath> shapes = [] {
        QList<QPainterPath> list;
        QPainterPath circle;
        circle.addEllipse(0, 0, 100, 100);
        list << circle;
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/icons"));
        const QStringList families =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        const QString family = families.isEmpty() ? QString() : families.first();
        QFont font(family, 100);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(100);
        for (uint code = 0xE900; code <= 0xE91C; ++code) {
            QPainterPath glyph;
            if (!family.isEmpty())
                glyph.addText(0, 100, font, QString(QChar(code)));
            // Without the icon font a pictogram falls back to the circle:
            // an empty path would paint a plain rectangle instead.
            list << (glyph.isEmpty() ? circle : glyph);
        }
        return list;
    }();
    return shapes;
}

QList<QPixmap> ParticleSystem::shapePictures()
{
    QList<QPixmap> pictures;
    for (const QPainterPath &shape : shapeList()) {
        QPixmap pm(100, 100);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.fillPath(shape, QBrush(Qt::black));
        p.end();
        pictures << pm;
    }
    return pictures;
}
