#include <QtTest>

#include "CZentrovaTouchPage.h"
#include "QZentrovaRemoteManager.h"
#include "ZenTestMain.h"

#include <QSignalSpy>

class TestTouchModel : public QObject
{
    Q_OBJECT

    static STouchControlProperties sample()
    {
        STouchControlProperties p;
        p.name = QStringLiteral("Strobe");
        p.controlType = 3;
        p.gridSize = QSize(1, 4);
        p.position = QPoint(7, 2);
        p.color = QColor(0x11, 0x22, 0x33);
        p.flashMode = true;
        p.iconPath = QStringLiteral("bolt");
        p.presetIcon = true;
        p.imageId = QStringLiteral("img-3");
        return p;
    }

private slots:
    void defaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("label") << 0 << "Label" << QSize(2, 1);
        QTest::newRow("1: no name") << 1 << "" << QSize(2, 2);
        QTest::newRow("button") << 2 << "Button" << QSize(1, 1);
        QTest::newRow("fader") << 3 << "Fader" << QSize(1, 4);
        QTest::newRow("dial") << 4 << "Dial" << QSize(2, 2);
        QTest::newRow("wheel") << 5 << "Incremental Wheel" << QSize(2, 2);
        QTest::newRow("xy grid") << 6 << "XY Grid" << QSize(4, 4);
        QTest::newRow("colour wheel") << 7 << "Color Wheel" << QSize(4, 4);
        QTest::newRow("8") << 8 << "" << QSize(1, 1);
        QTest::newRow("22") << 22 << "" << QSize(1, 1);
        QTest::newRow("negative") << -1 << "" << QSize(1, 1);
    }

    void defaults()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        CZentrovaTouchControl control(kind, nullptr);
        QCOMPARE(control.name(), name);
        QCOMPARE(control.gridSize(), size);
        QCOMPARE(control.controlType(), kind);
        CZentrovaTouchControl captioned(kind, nullptr, QStringLiteral("Go"), 3, 2);
        QCOMPARE(captioned.name(), QStringLiteral("Go"));
        QCOMPARE(captioned.gridSize(), QSize(3, 2));
    }

    void propertiesWrittenWhole()
    {
        CZentrovaTouchControl control(2, nullptr);
        const STouchControlProperties p = sample();
        control.setProperties(p);
        QVERIFY(control.properties() == p);
        QCOMPARE(control.controlType(), 3);
        QCOMPARE(control.color(), QColor(0x11, 0x22, 0x33));
        QVERIFY(control.flashMode());
        QCOMPARE(control.iconPath(), QStringLiteral("bolt"));
        QVERIFY(control.presetIcon());
        STouchControlProperties other = p;
        other.imageId.clear();
        QVERIFY(other != p);
    }

    // A copy is a new object on the given page with every property, even
    // an emptied name or a label's own size.
    void cloneKeepsProperties()
    {
        CTouchPage page(QStringLiteral("P"));
        CTouchPage target(QStringLiteral("T"));
        auto *control = new CZentrovaTouchControl(0, &page);
        STouchControlProperties p = sample();
        p.controlType = 0;
        p.name.clear();
        control->setProperties(p);
        page.addControl(control);
        std::unique_ptr<CTouchControl> copy(control->clone(&target));
        QVERIFY(dynamic_cast<CZentrovaTouchControl *>(copy.get()));
        QVERIFY(copy->uuid() != control->uuid());
        QCOMPARE(copy->page(), &target);
        QVERIFY(copy->properties() == p);
    }

    void pageCopy()
    {
        CZentrovaTouchPage page(QStringLiteral("Stage"));
        auto *a = new CZentrovaTouchControl(2, &page, QStringLiteral("a"));
        auto *b = new CZentrovaTouchControl(3, &page, QStringLiteral("b"));
        page.addControl(a);
        page.addControl(b);
        CZentrovaTouchPage copy(page);
        QVERIFY(copy.uuid() != page.uuid());
        QCOMPARE(copy.name(), QStringLiteral("Stage"));
        QCOMPARE(copy.controls().size(), 2);
        for (int i = 0; i < 2; ++i) {
            CTouchControl *clone = copy.controls().at(i);
            QVERIFY(clone->page() == &copy);
            QVERIFY(clone->properties() == page.controls().at(i)->properties());
            QCOMPARE(page.indexOfControl(clone), -1);
            QCOMPARE(copy.indexOfControl(clone), i);
        }
        QCOMPARE(page.indexOfControl(b), 1);
    }

    void insertAndRemove()
    {
        CTouchPage page;
        auto *a = new CZentrovaTouchControl(2, &page, QStringLiteral("a"));
        auto *b = new CZentrovaTouchControl(2, &page, QStringLiteral("b"));
        auto *c = new CZentrovaTouchControl(2, &page, QStringLiteral("c"));
        page.addControl(a);
        page.addControl(c);
        page.insertControl(1, b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, b, c}));
        page.removeControl(b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c}));
        page.insertControl(9, b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c, b}));
    }

    void showDescription()
    {
        CZentrovaTouchPage page(QStringLiteral("Stage"));
        page.setUuid(QStringLiteral("7e57a9e0-0000-4000-8000-000000000001"));
        auto *go = new CZentrovaTouchControl(2, &page, QStringLiteral("Go"));
        go->setUuid(QStringLiteral("7e57a9e0-0000-4000-8000-000000000002"));
        go->setPosition(QPoint(3, 1));
        go->setColor(QColor(255, 0, 0));
        page.addControl(go);

        QZentrovaRemoteManager remote;
        QCOMPARE(QZentrovaRemoteManager::instance(), &remote);
        remote.setPageSource([&page] { return QList<CTouchPage *>{&page}; });
        QSignalSpy reloads(&remote, &QZentrovaRemoteManager::showDescriptionChanged);
        remote.onReinitRemoteControls();
        QCOMPARE(reloads.count(), 1);
        const QByteArray expected =
            "{\"pages\":[{\"controls\":[{\"color\":\"#ff0000\",\"flash\":false,\"height\":1,\"name\":\"Go\","
            "\"type\":2,\"uuid\":\"7e57a9e0-0000-4000-8000-000000000002\",\"width\":1,\"x\":3,\"y\":1}],"
            "\"name\":\"Stage\",\"uuid\":\"7e57a9e0-0000-4000-8000-000000000001\"}]}";
        QCOMPARE(remote.showJson(), expected);

        // Without a source there is nothing to describe.
        remote.setPageSource(nullptr);
        remote.onReinitRemoteControls();
        QCOMPARE(remote.showJson(), QByteArray("{\"pages\":[]}"));
    }
};

ZEN_TEST_MAIN(TestTouchModel)
#include "tst_TouchModel.moc"
