// Banks: unique names among the show's banks, membership, and the BANK
// element read from a hand-made file and written back.
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "QTimerLocker.h"

#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

// Banks list scenes and the show owns them. A CShowLive therefore has to exist before a bank is
// read: readXml() is not given a show, yet the scenes it creates end up in that one.
class tst_CSceneBank : public QObject
{
    Q_OBJECT

    static CSceneBank *readBank(const QByteArray &xml)
    {
        // Moves forward to the BANK element, so the text may have other elements or a declaration
        // in front of it. The caller owns the returned bank and gets null when readXml() refuses.
        QXmlStreamReader reader(xml);
        while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("BANK")))
            reader.readNext();
        auto *bank = new CSceneBank;
        if (!bank->readXml(reader)) {
            delete bank;
            return nullptr;
        }
        return bank;
    }

private slots:
    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no clash") << QStringList{"A"} << "B" << "B";
        QTest::newRow("no clash keeps its number") << QStringList{"A"} << "B(7)" << "B(7)";
        QTest::newRow("first clash") << QStringList{"Bank"} << "Bank" << "Bank(1)";
        QTest::newRow("clash, then clash again") << QStringList{"Bank", "Bank(1)"} << "Bank" << "Bank(2)";
        // A number at the end is split off and counted up from where it stands: A(3) is taken, so
        // A(4) is tried next.
        QTest::newRow("number counted up") << QStringList{"A", "A(3)"} << "A(3)" << "A(4)";
        // Without a number the count starts at 1, whatever higher numbers exist, so gaps are
        // filled.
        QTest::newRow("plain name next to a number") << QStringList{"A", "A(3)"} << "A" << "A(1)";
        // The 5 is counted up to 6, but nothing stands in front of the bracket, so the whole text
        // stays as the base name.
        QTest::newRow("only a number") << QStringList{"(5)"} << "(5)" << "(5)(6)";
        // The bracket is still cut off, and its content counts as 0, so the next number is 1.
        QTest::newRow("not a number reads 0") << QStringList{"X(ab)"} << "X(ab)" << "X(1)";
        // Only a bracket at the very end counts as a number, so the whole text is the base name
        // and gets a fresh (1).
        QTest::newRow("bracket not at the end") << QStringList{"X(2)y"} << "X(2)y" << "X(2)y(1)";
    }
    void uniqueName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        CShowLive show;
        for (const QString &name : existing) {
            auto *bank = new CSceneBank;
            bank->setUniqueName(name);
            show.insertBank(bank);
        }
        // The bank joins the show before it is named, so its own entry is among those searched and
        // has to be passed over when the name is set a second time.
        auto *bank = new CSceneBank;
        show.insertBank(bank);
        bank->setUniqueName(requested);
        QCOMPARE(bank->name(), expected);
        // Its own name is no clash.
        bank->setUniqueName(expected);
        QCOMPARE(bank->name(), expected);
    }

    void membership()
    {
        CSceneBank bank;
        CSceneLive a, b, c;
        bank.addScene(&a);
        bank.addScene(&b);
        // The order is now c, a, b.
        bank.insertScene(0, &c);
        // A scene is listed once. Adding a again changes nothing, and neither does inserting b at
        // index 2, where it already is.
        bank.addScene(&a);
        bank.insertScene(2, &b);
        QCOMPARE(bank.count(), 3);
        QCOMPARE(bank.indexOf(&c), 0);
        QCOMPARE(bank.indexOf(&a), 1);
        QCOMPARE(a.indexInBank(), 1);
        QCOMPARE(b.bank(), &bank);
        bank.removeScene(&a);
        QCOMPARE(bank.indexOf(&a), -1);
        // An index past the end gives null; after the removal two scenes are left.
        QCOMPARE(bank.sceneAt(5), nullptr);
    }

    void readFromFile()
    {
        CShowLive show;
        std::unique_ptr<CSceneBank> bank(readBank(SceneTestRig::readData(QStringLiteral("playback/bank.xml"))));
        QVERIFY(bank);
        QCOMPARE(bank->uuid(), QStringLiteral("b4a4b000-0000-4000-8000-000000000001"));
        QCOMPARE(bank->name(), QStringLiteral("Verses"));
        QCOMPARE(bank->color(), QColor(Qt::red));
        QVERIFY(bank->isCollapsed());
        QVERIFY(!bank->isPaused());
        QVERIFY(bank->isHidden());
        QCOMPARE(bank->count(), 3);
        QStringList names;
        for (CScene *s : qAsConst(*bank)) {
            names << s->name();
            QCOMPARE(static_cast<CSceneLive *>(s)->bank(), bank.get());
            // The show owns what the bank lists.
            QCOMPARE(s->show(), static_cast<CShowWithScene *>(&show));
        }
        QCOMPARE(names, (QStringList{"First", "Second", "Third"}));
        QCOMPARE(bank->sceneAt(0)->color(), QColor(Qt::green));
        // The last two scenes come out in the bank's red, while the first has a green of its own.
        QCOMPARE(bank->sceneAt(1)->color(), QColor(Qt::red));
        QCOMPARE(bank->sceneAt(2)->color(), QColor(Qt::red));
        QCOMPARE(show.GetNumberofScene(false), 3);
    }

    // A bank read while the engine is held (a project being opened) lets no
    // event through: a timer or socket served there would act on a show
    // half read, and the output waits as long as the read does.
    void readingServesEventsOnlyWhenTheEngineIsFree_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("engine held") << true;
        QTest::newRow("engine free") << false;
    }
    void readingServesEventsOnlyWhenTheEngineIsFree()
    {
        QFETCH(bool, held);
        CShowLive show;
        bool served = false;
        // A queued call runs only when events are processed, so `served` tells whether reading the
        // bank did that.
        QMetaObject::invokeMethod(qApp, [&served] { served = true; }, Qt::QueuedConnection);
        std::unique_ptr<CSceneBank> bank;
        {
            // The lock lives until the end of the block and so covers the whole read. With the
            // engine free the pointer stays null and nothing is held.
            std::unique_ptr<QTimerLocker> lock(held ? new QTimerLocker("bank read") : nullptr);
            bank.reset(readBank(SceneTestRig::readData(QStringLiteral("playback/bank.xml"))));
            QCOMPARE(served, !held);
        }
        QVERIFY(bank);
        // The lock is gone by now. In the held case the call must arrive here, which shows that it
        // was put off and not lost.
        QCoreApplication::processEvents();
        QVERIFY(served);
    }

    void unparsableColourLeavesScenesWithout()
    {
        CShowLive show;
        QByteArray xml = SceneTestRig::readData(QStringLiteral("playback/bank.xml"));
        // Replaces every occurrence of the red in the text. The bank then has no valid colour to
        // pass on, and the second scene must end up without one too, not black.
        xml.replace("#ffff0000", "no colour");
        std::unique_ptr<CSceneBank> bank(readBank(xml));
        QVERIFY(bank);
        QVERIFY(!bank->color().isValid());
        QVERIFY(!bank->sceneAt(1)->color().isValid());
    }

    // A bank and its scenes without colours keep none through saving and
    // reopening, in a coloured bank too; a scene element that names no
    // colour at all still takes the bank's.
    void noColourStaysNoColour()
    {
        QByteArray xml;
        {
            // The inner block destroys this show and bank before the text is read back into a new
            // show.
            CShowLive show;
            CSceneBank bank;
            for (const char *name : {"plain", "blue"}) {
                auto *s = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
                s->setName(QString::fromLatin1(name));
                bank.addScene(s);
            }
            bank.sceneAt(1)->setColor(Qt::blue);
            QXmlStreamWriter writer(&xml);
            QVERIFY(bank.writeXml(writer));
        }
        // #ff000000 is the text an invalid QColor gives when written out by name. Found here, it
        // would turn "no colour" into black on reopening.
        QVERIFY2(!xml.contains("#ff000000"), xml.constData());
        {
            CShowLive show;
            std::unique_ptr<CSceneBank> bank(readBank(xml));
            QVERIFY(bank);
            QVERIFY(!bank->color().isValid());
            QVERIFY(!bank->sceneAt(0)->color().isValid());
            QCOMPARE(bank->sceneAt(1)->color(), QColor(Qt::blue));
        }
        // The bank's own COLOR comes before its scenes'.
        const QByteArray none(" COLOR=\"\"");
        // Only the first match is changed, so the bank becomes red while the plain scene keeps its
        // empty COLOR.
        xml.replace(xml.indexOf(none), none.size(), " COLOR=\"#ffff0000\"");
        CShowLive show;
        {
            std::unique_ptr<CSceneBank> red(readBank(xml));
            QVERIFY(red);
            QCOMPARE(red->color(), QColor(Qt::red));
            // An empty COLOR means that the scene has none, so the bank's red must not fill in.
            QVERIFY(!red->sceneAt(0)->color().isValid());
            QCOMPARE(red->sceneAt(1)->color(), QColor(Qt::blue));
        }
        // Every empty COLOR left is removed, so the plain scene no longer names a colour and takes
        // the bank's red. The blue scene keeps its own.
        xml.replace(none, "");
        std::unique_ptr<CSceneBank> older(readBank(xml));
        QVERIFY(older);
        QCOMPARE(older->sceneAt(0)->color(), QColor(Qt::red));
        QCOMPARE(older->sceneAt(1)->color(), QColor(Qt::blue));
    }

    void writeAndReadBack()
    {
        QByteArray xml;
        {
            CShowLive show;
            CSceneBank bank;
            // The uuid is fixed so that the written element can be compared as text.
            bank.setUuid(QStringLiteral("b4a4b000-0000-4000-8000-000000000002"));
            bank.setUniqueName(QStringLiteral("Live"));
            bank.setColor(QColor(0x11, 0x22, 0x33));
            bank.setCollapsed(true);
            bank.setPaused(true);
            for (const char *name : {"x", "y", "z"}) {
                auto *s = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
                s->setName(QString::fromLatin1(name));
                s->setColor(Qt::blue);
                bank.addScene(s);
            }
            QXmlStreamWriter writer(&xml);
            QVERIFY(bank.writeXml(writer));
        }
        // Fixes the order of the attributes and the colour form with alpha first. HIDDEN was never
        // set and is written as 0. Only the start is compared, because the scenes follow.
        QVERIFY2(xml.startsWith("<BANK VEXUID=\"b4a4b000-0000-4000-8000-000000000002\" NAME=\"Live\" "
                                "COLOR=\"#ff112233\" COLLAPSED=\"1\" PAUSED=\"1\" HIDDEN=\"0\" NBSCENE=\"3\">"),
                 xml.left(200).constData());
        // The bank is read into a new show, so its scenes and their order come from the text
        // alone.
        CShowLive show;
        std::unique_ptr<CSceneBank> bank(readBank(xml));
        QVERIFY(bank);
        QVERIFY(bank->isPaused());
        QCOMPARE(bank->count(), 3);
        QCOMPARE(bank->sceneAt(0)->name(), QStringLiteral("x"));
        QCOMPARE(bank->sceneAt(2)->name(), QStringLiteral("z"));
        QCOMPARE(static_cast<CSceneLive *>(bank->sceneAt(1))->bank(), bank.get());
    }
};

ZEN_TEST_MAIN(tst_CSceneBank)
#include "tst_CSceneBank.moc"
