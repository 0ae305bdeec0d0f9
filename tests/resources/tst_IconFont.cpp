#include <QtTest>

#include "CBounceEffect.h"
#include "ZenTestMain.h"

#include <QFontDatabase>
#include <QRawFont>

class TestIconFont : public QObject
{
    Q_OBJECT

private slots:
    void pictogramsPresent();
    void bounceDrawsPictogram();
};

void TestIconFont::pictogramsPresent()
{
    QFile file(QStringLiteral(":/fonts/icons"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    QVERIFY(id >= 0);
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());

    const QRawFont raw(data, 100);
    QVERIFY(raw.isValid());
    for (uint code = 0xE900; code <= 0xE91C; ++code)
        QVERIFY2(raw.supportsCharacter(code), qPrintable(QString::number(code, 16)));
    QVERIFY(!raw.supportsCharacter(0xE91D));
    QVERIFY(!raw.supportsCharacter(0xE8FF));
}

void TestIconFont::bounceDrawsPictogram()
{
    EffectCatalogueEntry entry;
    entry.name = QStringLiteral("Bounce");
    entry.effectId = 21;
    entry.effectType = 3;
    CBounceEffect e(entry);
    QCOMPARE(e.shapes().size(), 30);
    // U+E903 is the square: at pixel size 100 it fills its 100 x 100 cell,
    // where the circle would leave the corners empty.
    const QPainterPath &square = e.shapes().at(4);
    const QRectF box = square.boundingRect();
    QVERIFY2(qAbs(box.width() - 100) <= 1 && qAbs(box.height() - 100) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(square.contains(box.topLeft() + QPointF(2, 2)));
    QVERIFY(square.contains(box.bottomRight() - QPointF(2, 2)));
    // U+E90F is the ring: its centre is a hole.
    const QPainterPath &ring = e.shapes().at(16);
    QVERIFY(!ring.contains(ring.boundingRect().center()));
    QVERIFY(ring.contains(ring.boundingRect().center() + QPointF(0, 41)));
    for (int i = 1; i < e.shapes().size(); ++i)
        QVERIFY2(e.shapes().at(i) != e.shapes().at(0), qPrintable(QString::number(i)));
}

ZEN_TEST_MAIN(TestIconFont)
#include "tst_IconFont.moc"
