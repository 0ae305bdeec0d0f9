/*
 * Checks the timeline manager's lookup tables, its single-instance bookkeeping, its block factory
 * and its link to the editor widget. One style object is made before the first test and deleted
 * after the last. Managers built in between take colours and sizes from it, so a test that changes
 * its ratio has to put it back. Apart from that style and the single instance, the tests work on
 * objects of their own.
 */
#include "ZenTestMain.h"

#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "QVexStyle.h"
#include "QZentrova5Style.h"
#include "QtTimeLineBlockMedia.h"
#include "QtTimeLineBlockScene.h"
#include "QtTimeLineManagerLive.h"

#include <QFontMetricsF>
#include "QtTimeLineWidget.h"

#include <QtTest>

#include <memory>

class TestTimeLineManagerLive : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        // At ratio 1.0 the size tables hold their unscaled values, which lets the tests compare
        // against plain literals.
        m_style->setRatio(1.0f);
    }

    void cleanupTestCase()
    {
        delete m_style;
        m_style = nullptr;
    }

    void tables()
    {
        QtTimeLineManagerLive manager;
        QCOMPARE(manager.metricCount(), 51);
        QCOMPARE(manager.colorCount(), 63);
        QCOMPARE(manager.pixmapCount(), 21);

        QCOMPARE(manager.metric(1), 85.0);
        QCOMPARE(manager.metric(7), 42.0);
        QCOMPARE(manager.metric(25), 0.0);
        QCOMPARE(manager.metric(49), manager.metric(21));
        QCOMPARE(manager.metric(50), 1.0);
        // The expected width is measured with the manager's own font, since a literal would hold
        // for one font only.
        QCOMPARE(manager.metric(29), 5.0 + QFontMetricsF(manager.font()).horizontalAdvance(QStringLiteral("00h00m00s00")));

        QCOMPARE(manager.color(0), m_style->color(1));
        QCOMPARE(manager.color(4), m_style->color(64).darker(150));
        QCOMPARE(manager.color(15), QColor(Qt::white));
        QCOMPARE(manager.color(26).alpha(), 0);
        QCOMPARE(manager.color(53), QColor(0, 255, 0, 100));
        QCOMPARE(manager.color(62), m_style->color(6));

        for (int i = 0; i < 21; ++i) {
            // Slots 12 to 15 must hold null pixmaps; the comparison also fails if one of the other
            // 17 is null.
            const bool empty = i >= 12 && i <= 15;
            QVERIFY2(manager.pixmap(i).isNull() == empty, qPrintable(QString::number(i)));
        }
        QCOMPARE(manager.pixmap(0).width(), 14);
        QCOMPARE(manager.pixmap(17).width(), 20);

        QList<int> ids;
        for (const auto &entry : manager.icons()) {
            ids << entry.first;
            QVERIFY2(!entry.second.isNull(), qPrintable(QString::number(entry.first)));
        }
        QCOMPARE(ids, (QList<int>{0, 5, 6, 7, 8}));
    }

    // Scaled sizes follow the interface ratio.
    void ratio()
    {
        m_style->setRatio(1.5f);
        QtTimeLineManagerLive manager;
        // Restored before the checks, so the 1.5 values below show that the manager took its sizes
        // while it was built: 85 * 1.5 = 127.5 rounds to 128, and the 20 px pixmap becomes 30.
        m_style->setRatio(1.0f);
        QCOMPARE(manager.metric(1), 128.0);
        QCOMPARE(manager.metric(0), 2.0);
        QCOMPARE(manager.pixmap(17).width(), 30);
    }

    void singleton()
    {
        QCOMPARE(QtTimeLineManager::instance(), nullptr);
        // Construction alone registers the instance, without createInstance().
        auto *live = new QtTimeLineManagerLive;
        QCOMPARE(QtTimeLineManager::instance(), live);
        QtTimeLineManager::destroyInstance();
        QCOMPARE(QtTimeLineManager::instance(), nullptr);
        // With no instance left, a further call must do nothing.
        QtTimeLineManager::destroyInstance();

        QtTimeLineManager::createInstance();
        QVERIFY(QtTimeLineManager::instance());
        QVERIFY(!dynamic_cast<QtTimeLineManagerLive *>(QtTimeLineManager::instance()));
        QtTimeLineManager::destroyInstance();
        QCOMPARE(QtTimeLineManager::instance(), nullptr);
    }

    void factoriesAndWidget()
    {
        // Locals die in reverse order, so the views go before the model blocks they were made for,
        // and the manager goes last.
        QtTimeLineManagerLive manager;
        // A block dragged in from outside has no model yet; the kind of a
        // model block picks its view.
        std::unique_ptr<QtTimeLineBlock> dragged(manager.createBlock(nullptr, nullptr));
        QVERIFY(dynamic_cast<QtTimeLineBlockLive *>(dragged.get()));
        QVERIFY(!dynamic_cast<QtTimeLineBlockScene *>(dragged.get()));
        QVERIFY(!dynamic_cast<QtTimeLineBlockMedia *>(dragged.get()));
        CSuperSceneTLBlockScene sceneBlock(nullptr, nullptr);
        std::unique_ptr<QtTimeLineBlock> sceneView(manager.createBlock(&sceneBlock, nullptr));
        QVERIFY(dynamic_cast<QtTimeLineBlockScene *>(sceneView.get()));
        CSuperSceneTLBlockMedia mediaBlock(nullptr);
        std::unique_ptr<QtTimeLineBlock> mediaView(manager.createBlock(&mediaBlock, nullptr));
        QVERIFY(dynamic_cast<QtTimeLineBlockMedia *>(mediaView.get()));
        QCOMPARE(manager.cloneBlock(nullptr), nullptr);
        // Only the timeline editor's widget is kept.
        QWidget other;
        manager.setWidget(&other);
        QCOMPARE(manager.widget(), nullptr);
        manager.updateWidget(true);
        // The editor's widget is refreshed, fully or not as asked.
        struct CountingWidget : QtTimeLineWidget
        {
            QList<bool> refreshes;
            void updateView(bool full) override { refreshes << full; }
        } editor;
        manager.setWidget(&editor);
        QCOMPARE(manager.widget(), static_cast<QWidget *>(&editor));
        manager.updateWidget(true);
        manager.updateWidget(false);
        QCOMPARE(editor.refreshes, (QList<bool>{true, false}));
        manager.setWidget(nullptr);
        // With no widget there is nothing to clamp to, so even a point far outside comes back
        // unchanged.
        QCOMPARE(manager.clampToWidget(QPoint(-500, 9000)), QPoint(-500, 9000));
        QCOMPARE(manager.translate(QStringLiteral("Timelines")), QStringLiteral("Timelines"));
    }
};

ZEN_TEST_MAIN(TestTimeLineManagerLive)
#include "tst_TimeLineManagerLive.moc"
