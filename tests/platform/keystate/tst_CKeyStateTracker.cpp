/*
 * Sends key and application events and checks which keys CKeyStateTracker reports as down
 * afterwards. QCoreApplication::sendEvent delivers at once, so each check can follow its event
 * without running an event loop. The tracker belongs to the application and outlives a case, so
 * init makes sure it is installed before the first key, and cleanup sends a deactivation that
 * empties it for the next case.
 */
#include <QtTest>

#include "CKeyStateTracker.h"
#include "ZenTestMain.h"

#include <QWidget>

class TestCKeyStateTracker : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each case, yet adds no second tracker: repeated calls return the same
        // object, as oneTrackerPerApplication checks.
        QVERIFY(CKeyStateTracker::install());
        m_widget = new QWidget;
    }

    void cleanup()
    {
        delete m_widget;
        m_widget = nullptr;
        // Nothing stays held for the next case.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivate);
    }

    void oneTrackerPerApplication()
    {
        QCOMPARE(CKeyStateTracker::install(), CKeyStateTracker::install());
        QCOMPARE(CKeyStateTracker::install()->parent(), qApp);
    }

    // Each step: p press, r release, P auto-repeated press, R auto-repeated
    // release, of the key F unless a G follows.
    void pressesAndReleases_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("fDown");
        QTest::addColumn<bool>("gDown");

        QTest::newRow("nothing") << "" << false << false;
        QTest::newRow("press") << "p" << true << false;
        QTest::newRow("press, release") << "p r" << false << false;
        // Auto-repeat delivers release and press pairs while the key is physically held, so an R
        // must leave F down; only a plain r clears it.
        QTest::newRow("repeats while held") << "p R P R P" << true << false;
        QTest::newRow("a repeat alone is no press") << "P" << false << false;
        QTest::newRow("two keys") << "p pG" << true << true;
        QTest::newRow("one of two released") << "p pG rG" << true << false;
        QTest::newRow("release of a key never pressed") << "r" << false << false;
    }

    void pressesAndReleases()
    {
        QFETCH(QString, steps);
        QFETCH(bool, fDown);
        QFETCH(bool, gDown);

        // Skipping empty parts turns "" into no tokens at all, so token.at(0) below has a
        // character to read.
        const QStringList tokens = steps.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &token : tokens) {
            // For "pG" the ending selects Key_G and the lower-case p makes a first press; a bare
            // "R" becomes an auto-repeated release of F.
            const int key = token.endsWith(QLatin1Char('G')) ? Qt::Key_G : Qt::Key_F;
            const QChar kind = token.at(0);
            const bool press = kind.toLower() == QLatin1Char('p');
            const bool repeat = kind.isUpper();
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                            QString(QChar(key).toLower()), repeat);
            QCoreApplication::sendEvent(m_widget, &event);
        }
        QCOMPARE(CKeyStateTracker::isKeyDown(Qt::Key_F), fDown);
        QCOMPARE(CKeyStateTracker::isKeyDown(Qt::Key_G), gDown);
    }

    void typedKeysOfAWidget()
    {
        QTest::keyPress(m_widget, Qt::Key_F);
        QVERIFY(CKeyStateTracker::isKeyDown(Qt::Key_F));
        QTest::keyRelease(m_widget, Qt::Key_F);
        QVERIFY(!CKeyStateTracker::isKeyDown(Qt::Key_F));
    }

    // The release of a key held while another program took the focus never
    // reaches this one.
    void losingTheFocusReleasesEverything_data()
    {
        QTest::addColumn<bool>("stateChange");
        QTest::newRow("deactivation") << false;
        QTest::newRow("state change") << true;
    }

    void losingTheFocusReleasesEverything()
    {
        QFETCH(bool, stateChange);
        QTest::keyPress(m_widget, Qt::Key_F);
        QTest::keyPress(m_widget, Qt::Key_G);
        if (stateChange) {
            QApplicationStateChangeEvent event(Qt::ApplicationInactive);
            QCoreApplication::sendEvent(qApp, &event);
        } else {
            QEvent event(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &event);
        }
        QVERIFY(!CKeyStateTracker::isKeyDown(Qt::Key_F));
        QVERIFY(!CKeyStateTracker::isKeyDown(Qt::Key_G));
    }

    void anActiveStateKeepsTheKeys()
    {
        QTest::keyPress(m_widget, Qt::Key_F);
        // Same event type as in the losing-focus case, with only the state differing, so a tracker
        // that cleared on the type alone would fail here.
        QApplicationStateChangeEvent event(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &event);
        QVERIFY(CKeyStateTracker::isKeyDown(Qt::Key_F));
    }

private:
    QWidget *m_widget = nullptr;
};

ZEN_TEST_MAIN(TestCKeyStateTracker)
#include "tst_CKeyStateTracker.moc"
