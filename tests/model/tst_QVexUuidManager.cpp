/*
 * Checks the process-wide registry that maps identity texts to living objects: drawing a fresh
 * text, exact lookup, adopting a stored text, takeover, copying and removal, first on one thread
 * and then on four. The tests create Items, pass their texts to findByUuid() and compare the
 * pointer that comes back. Redraws after a collision are counted through debug output, so a
 * message handler gathers that output in a global list, which init() empties before each test.
 */
#include <QtTest>

#include "QVexUuidManager.h"
#include "ZenTestMain.h"

#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

class Item : public QVexUuidManager
{
};

// Filled by collectDebug() for as long as it is installed, so a count covers just the output since
// the last init().
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

// Debug texts are kept and not passed on; every other type goes to the handler that was active
// before, so warnings still reach the test log.
void collectDebug(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg)
        g_debugLines.append(text);
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Matches on the wording of the message, so changing that wording in the registry makes the counts
// here drop to zero.
int uuidCollisionLines()
{
    return int(std::count_if(g_debugLines.cbegin(), g_debugLines.cend(),
                             [](const QString &l) { return l.contains(QLatin1String("UUID already exists")); }));
}

} // namespace

// QtTest runs the test slots in the order they are declared, which is what lets the empty-registry
// test see a registry without entries.
class TestQVexUuidManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(collectDebug); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
    void init() { g_debugLines.clear(); }
    // Runs after a failed check too, so a source that captures a test's locals by reference does
    // not stay installed for the next test.
    void cleanup() { QVexUuidManager::setUuidSourceForTesting(nullptr); }

    // Runs first, before this program has created any object.
    void emptyRegistryFindsNothing()
    {
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("00000000-0000-4000-8000-000000000000")),
                 static_cast<QVexUuidManager *>(nullptr));
        QCOMPARE(QVexUuidManager::findByUuid(QString()), static_cast<QVexUuidManager *>(nullptr));
    }

    void freshUuidsAreVersionFourWithoutBracesAndNeverRepeat()
    {
        // The 4 opening the third group is the version and 8, 9, a or b opening the fourth is the
        // variant. The anchors rule out braces, and capitals do not match.
        const QRegularExpression form(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        // Keeps all 2000 objects alive until the end, so the lookups below run against the full
        // registry and a later object that displaced an earlier one would be noticed.
        std::vector<std::unique_ptr<Item>> items;
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            items.push_back(std::make_unique<Item>());
            const QString text = items.back()->uuid();
            QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
            QVERIFY(!seen.contains(text));
            seen.insert(text);
        }
        for (const auto &item : items)
            QCOMPARE(QVexUuidManager::findByUuid(item->uuid()), item.get());
        // Distinct texts alone could also come from redraws; zero collision lines shows that no
        // draw had to be repeated.
        QCOMPARE(uuidCollisionLines(), 0);
    }

    // Texts are compared exactly: other spellings of a living UUID miss.
    void lookupIsExact()
    {
        Item living;
        const QString text = living.uuid();
        QCOMPARE(QVexUuidManager::findByUuid(text), &living);
        // In order: a null string, a well-formed text nobody carries, the living text in braces,
        // in capitals, and without the last of its 36 characters.
        const QStringList misses = {QString(), QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000"),
                                    QLatin1Char('{') + text + QLatin1Char('}'), text.toUpper(),
                                    text.left(35)};
        for (const QString &miss : misses)
            QCOMPARE(QVexUuidManager::findByUuid(miss), static_cast<QVexUuidManager *>(nullptr));
    }

    void destroyedObjectIsForgotten()
    {
        auto item = std::make_unique<Item>();
        // The text has to be copied out first, because the object that holds it is gone by the
        // second lookup.
        const QString text = item->uuid();
        QCOMPARE(QVexUuidManager::findByUuid(text), item.get());
        item.reset();
        QCOMPARE(QVexUuidManager::findByUuid(text), static_cast<QVexUuidManager *>(nullptr));
    }

    void collisionDrawsAgainAndSaysSo()
    {
        Item existing;
        const QUuid taken = QUuid::fromString(existing.uuid());
        const QUuid fresh = QUuid::fromString(QStringLiteral("12345678-9abc-4def-8123-456789abcdef"));
        int draws = 0;
        // Installed after the first object exists, so that one draws normally. The counter is 0
        // and 1 for the first two draws, which return the taken value, and 2 for the third, which
        // returns the fresh one: three draws, two collision lines.
        QVexUuidManager::setUuidSourceForTesting([&] { return draws++ < 2 ? taken : fresh; });
        Item late;
        QCOMPARE(draws, 3);
        QCOMPARE(late.uuid(), QStringLiteral("12345678-9abc-4def-8123-456789abcdef"));
        QCOMPARE(uuidCollisionLines(), 2);
        // A collision must not overwrite the entry of the object that already holds the text.
        QCOMPARE(QVexUuidManager::findByUuid(existing.uuid()), &existing);
        QCOMPARE(QVexUuidManager::findByUuid(late.uuid()), &late);
    }

    void emptyTextLeavesEverythingAsItWas()
    {
        Item item;
        const QString text = item.uuid();
        // A null and an empty string are both ignored: neither the object's text nor its entry
        // changes.
        item.setUuid(QString());
        item.setUuid(QStringLiteral(""));
        QCOMPARE(item.uuid(), text);
        QCOMPARE(QVexUuidManager::findByUuid(text), &item);
    }

    // Loaders adopt the stored text verbatim, whatever its form.
    void storedTextIsAdopted()
    {
        Item item;
        const QString fresh = item.uuid();
        // Has braces, capitals and no 4 at the start of its third group, so any normalising or
        // checking on the way in would show in the comparison.
        const QString stored = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
        item.setUuid(stored);
        QCOMPARE(item.uuid(), stored);
        QCOMPARE(QVexUuidManager::findByUuid(stored), &item);
        // Adopting a text also drops the entry for the previous one, or the object would answer to
        // two texts.
        QCOMPARE(QVexUuidManager::findByUuid(fresh), static_cast<QVexUuidManager *>(nullptr));
        // Setting the text it already has must not cost the object its entry, as inserting first
        // and then removing the old text would.
        item.setUuid(stored);
        QCOMPARE(QVexUuidManager::findByUuid(stored), &item);
    }

    // A loaded object takes over a text that a living object still carries.
    // The registry answers the newcomer; the old object's later removal or
    // renaming must not take the newcomer's entry with it.
    void takeOverSurvivesTheFormerHolder()
    {
        auto a = std::make_unique<Item>();
        auto b = std::make_unique<Item>();
        const QString shared = b->uuid();
        a->setUuid(shared);
        QCOMPARE(QVexUuidManager::findByUuid(shared), a.get());
        QCOMPARE(b->uuid(), shared);

        // The entry for the shared text points to the other object by now, so the destructor may
        // remove an entry only if it points to the object being destroyed.
        b.reset();
        QCOMPARE(QVexUuidManager::findByUuid(shared), a.get());

        a.reset();
        QCOMPARE(QVexUuidManager::findByUuid(shared), static_cast<QVexUuidManager *>(nullptr));
    }

    void formerHolderMovingOnKeepsTheTakeOver()
    {
        Item a;
        Item b;
        const QString shared = b.uuid();
        a.setUuid(shared);
        // Renaming follows the same rule as destruction: the old text's entry stays, since it
        // belongs to the other object, while the new text gets an entry of its own.
        b.setUuid(QStringLiteral("b-moved-on"));
        QCOMPARE(QVexUuidManager::findByUuid(shared), &a);
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("b-moved-on")), &b);

        // The newcomer moving on releases the shared text: it pointed to it.
        a.setUuid(QStringLiteral("a-moved-on"));
        QCOMPARE(QVexUuidManager::findByUuid(shared), static_cast<QVexUuidManager *>(nullptr));
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("a-moved-on")), &a);
    }

    void copyGetsAnIdentityOfItsOwn()
    {
        Item original;
        original.setUuid(QStringLiteral("original"));
        // Copying the text along would make the copy take over the original's entry, so the copy
        // constructor has to leave it behind and register a new one.
        auto copy = std::make_unique<Item>(original);
        QVERIFY(copy->uuid() != original.uuid());
        QCOMPARE(QVexUuidManager::findByUuid(copy->uuid()), copy.get());

        Item target;
        const QString targetText = target.uuid();
        // Assignment keeps the target's own text and entry; identity is not part of the assigned
        // value.
        target = original;
        QCOMPARE(target.uuid(), targetText);
        QCOMPARE(QVexUuidManager::findByUuid(targetText), &target);

        copy.reset();
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("original")), &original);
    }

    // The engine's pool threads resolve while the GUI thread creates and
    // destroys; every thread here does all three on its own objects and
    // looks up the others' texts at the same time.
    void concurrentUseKeepsEveryEntryRight()
    {
        constexpr int threadCount = 4;
        constexpr int rounds = 200;
        constexpr int perRound = 8;
        // Workers count failures instead of using QVERIFY, which would merely return from the
        // lambda. The main thread checks the total after joining them.
        std::atomic<int> failures{0};
        QVector<QString> published(threadCount * perRound);
        QMutex publishedMutex;
        QVector<QStringList> allTexts(threadCount);

        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                QStringList texts;
                for (int r = 0; r < rounds; ++r) {
                    std::vector<std::unique_ptr<Item>> mine;
                    for (int i = 0; i < perRound; ++i) {
                        mine.push_back(std::make_unique<Item>());
                        // Odd rounds rename the object, as in "t2-r5-i3", and even rounds keep the
                        // drawn text. Thread, round and index make the names unique, so no
                        // takeover between threads can disturb the expected results.
                        if (r % 2)
                            mine.back()->setUuid(QStringLiteral("t%1-r%2-i%3").arg(t).arg(r).arg(i));
                        texts.append(mine.back()->uuid());
                        QMutexLocker l(&publishedMutex);
                        // Each thread writes its own eight slots, but the others copy the whole
                        // vector, so the write needs the lock.
                        published[t * perRound + i] = mine.back()->uuid();
                    }
                    for (const auto &item : mine) {
                        if (QVexUuidManager::findByUuid(item->uuid()) != item.get())
                            ++failures;
                    }
                    QStringList others;
                    {
                        QMutexLocker l(&publishedMutex);
                        // Copied under the lock and searched after releasing it; otherwise the
                        // mutex would serialise the very lookups that are meant to overlap.
                        others = QStringList(published.toList());
                    }
                    // The result is dropped because another thread may already have destroyed the
                    // object, so the pointer must not be followed.
                    for (const QString &text : qAsConst(others))
                        QVexUuidManager::findByUuid(text); // must not crash or tear
                    for (auto &item : mine) {
                        const QString text = item->uuid();
                        item.reset();
                        if (QVexUuidManager::findByUuid(text) != nullptr)
                            ++failures;
                    }
                }
                QMutexLocker l(&publishedMutex);
                allTexts[t] = texts;
            }));
        }
        for (auto &th : threads)
            th->start();
        // Joining comes before reading the counter and the collected texts, so every worker's
        // objects are gone by then.
        for (auto &th : threads)
            QVERIFY(th->wait(60000));

        QCOMPARE(failures.load(), 0);
        for (const QStringList &texts : qAsConst(allTexts)) {
            // 200 rounds of 8 objects give 1600 texts per thread, and none of them may still have
            // an entry.
            QCOMPARE(texts.size(), rounds * perRound);
            for (const QString &text : texts)
                QCOMPARE(QVexUuidManager::findByUuid(text), static_cast<QVexUuidManager *>(nullptr));
        }
    }
};

ZEN_TEST_GUILESS_MAIN(TestQVexUuidManager)
#include "tst_QVexUuidManager.moc"
