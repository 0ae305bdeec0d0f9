#include <QtTest>

#include "CEffectParameter.h"
#include "CExplosionEffect.h"
#include "CStarfieldEffect.h"
#include "ParticleSystem.h"
#include "ZenTestMain.h"

// The particle effects draw the icon font's pictograms; this folder's
// tests carry the font.
class TestParticleShapes : public QObject
{
    Q_OBJECT
private slots:
    void shapesArePictograms();
    void chosenShapeIsDrawn();
};

namespace {

EffectCatalogueEntry entry(int id)
{
    EffectCatalogueEntry e;
    e.name = QStringLiteral("Particles");
    e.effectId = id;
    e.effectType = 3;
    return e;
}

} // namespace

void TestParticleShapes::shapesArePictograms()
{
    const QList<QPainterPath> &shapes = ParticleSystem::shapeList();
    QCOMPARE(shapes.size(), 30);
    QCOMPARE(shapes.at(0).boundingRect(), QRectF(0, 0, 100, 100));
    for (int i = 1; i < shapes.size(); ++i)
        QVERIFY2(shapes.at(i) != shapes.at(0), qPrintable(QString::number(i)));
    // U+E903, the square, fills its corners; U+E90F, the ring, is hollow.
    const QPainterPath &square = shapes.at(4);
    const QRectF box = square.boundingRect();
    QVERIFY(square.contains(box.topLeft() + QPointF(2, 2)));
    const QPainterPath &ring = shapes.at(16);
    QVERIFY(!ring.contains(ring.boundingRect().center()));

    CExplosionEffect explosion(entry(27));
    CStarfieldEffect stars(entry(34));
    QCOMPARE(explosion.shapes(), shapes);
    QCOMPARE(stars.shapes(), shapes);
    QCOMPARE(explosion.shapeParameter()->pictures().size(), 30);
}

void TestParticleShapes::chosenShapeIsDrawn()
{
    CExplosionEffect e(entry(27));
    e.shapeParameter()->setIndex(4);
    QCOMPARE(e.shapeIndex(), 4);
    e.setDuration(40 * 40);
    QElapsedTimer t;
    t.start();
    while (!e.isReady() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QVERIFY(e.isReady());
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    QCOMPARE(e.particleSystem().particles().size(), before + 10);
    QCOMPARE(e.particleSystem().particles().last()->path, ParticleSystem::shapeList().at(4));
}

ZEN_TEST_MAIN(TestParticleShapes)
#include "tst_ParticleShapes.moc"
