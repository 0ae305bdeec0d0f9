#pragma once

// Fixtures for the plan's tests, made from profiles built in code: a profile
// is a list of beam places in units of one beam size. Their beams keep the
// picture a test gives them, so that what the plan draws is known.

#include "CDmxFixture.h"
#include "CFixtureBeam.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "QView2DItemFixture.h"
#include "QView2DWidget.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <utility>

class PictureBeam : public CDmxFixtureBeam
{
public:
    using CDmxFixtureBeam::CDmxFixtureBeam;

    void setPicture(const QImage &picture) { m_beamImage = picture; }
    void setPlainColor(const QColor &colour) { m_look->color = colour; }
    // The picture stays as the test set it.
    void renderImage() override {}
};

class PictureBeamBuilder : public QtVexCoreBuilder
{
public:
    CDmxFixtureBeam *createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex) override
    {
        return new PictureBeam(fixture, profileBeam, beamIndex);
    }
};

class PlanTestRig
{
public:
    PlanTestRig() { QtVexCore::instance()->setCoreBuilder(new PictureBeamBuilder); }

    ~PlanTestRig()
    {
        qDeleteAll(fixtures);
        qDeleteAll(profiles);
    }

    // A fixture numbered `number` whose beams stand at the given places.
    CDmxFixture *fixture(const QList<QPointF> &beamPlaces, int size = 30, int shape = CFixture::Square,
                         int number = 1, const QPoint &position = QPoint())
    {
        auto *profile = new CFPXFixture;
        for (const QPointF &place : beamPlaces) {
            auto *beam = new CFPXBeam(profile);
            beam->setPosition(float(place.x()), float(place.y()));
            profile->addBeam(beam, place);
        }
        profiles.append(profile);
        auto *f = new CDmxFixture(profile);
        SFixtureProperties properties = f->properties();
        properties.size = size;
        properties.shape = shape;
        properties.position = position;
        f->setProperties(properties);
        f->setIndex(number);
        f->setName(QStringLiteral("Par"));
        fixtures.append(f);
        return f;
    }

    CDmxFixture *single(int number = 1, const QPoint &position = QPoint(), int size = 30)
    {
        return fixture({QPointF(0, 0)}, size, CFixture::Square, number, position);
    }

    static PictureBeam *pictureBeam(CFixture *f, int i) { return static_cast<PictureBeam *>(f->beamAt(i)); }

    static QImage picture(const QColor &colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    QList<CFPXFixture *> profiles;
    QList<CDmxFixture *> fixtures;
};

inline QView2DItemFixtureV5 *placeFixture(QView2DWidget &canvas, CFixture *fixture, const QPoint &at = QPoint())
{
    auto *item = new QView2DItemFixtureV5(fixture, &canvas);
    item->setPos(at);
    canvas.addFixtureItem(item);
    return item;
}

// The canvas alone, without the window background behind it.
inline QImage renderWidget(QWidget &widget, const QColor &background = Qt::black)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// One picture of the canvas drawn from its plain beam entries, then the same
// drawn by its items alone, to be compared.
template<typename Render>
std::pair<QImage, QImage> plainAndItemsDrawn(Render render)
{
    const QImage plain = render();
    QView2DWidget::setPlainBeamsEnabled(false);
    const QImage items = render();
    QView2DWidget::setPlainBeamsEnabled(true);
    return {plain, items};
}

// How far apart two pictures of one size are: the largest difference of any
// channel of any pixel, and where it lies.
inline QString pixelDifference(const QImage &a, const QImage &b, int &worst)
{
    worst = 0;
    QPoint at;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                               qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            if (d > worst) {
                worst = d;
                at = QPoint(x, y);
            }
        }
    }
    return QStringLiteral("%1 levels apart at %2, %3").arg(worst).arg(at.x()).arg(at.y());
}
