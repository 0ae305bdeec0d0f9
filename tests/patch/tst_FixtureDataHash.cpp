// The fixture-data table against QHash: the same answers for every sequence
// of operations, plus what it promises beyond QHash (insertion order, erase
// while walking, look-ups by position).
#include "FixtureDataHash.h"
#include "ZenTestMain.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <new>


namespace {

// Keys and values are never dereferenced: addresses inside two arrays do.
// Fixture-sized strides keep the keys' low bits as a real heap's would.
constexpr int kKeys = 600;
// Aligned to 64 with a stride of 48, so the low four bits of each address made here are zero. The
// arrays only provide distinct addresses; nothing is stored in them.
alignas(64) char g_fixtures[kKeys * 48];
alignas(64) char g_records[kKeys * 48];

// A negative number gives the null key, which the random test uses as a real key. Other numbers
// must stay below kKeys, since nothing checks the range.
CFixture *fixture(int n)
{
    return n < 0 ? nullptr : reinterpret_cast<CFixture *>(g_fixtures + n * 48);
}

// The inverse of fixture() for non-null keys: fixture(3) lies 144 bytes in, and 144 / 48 gives 3.
// A null key has no number, so use this only on tables filled without one.
int numberOf(CFixture *key)
{
    return int(reinterpret_cast<char *>(key) - g_fixtures) / 48;
}

CDmxFixtureData *record(int n)
{
    return reinterpret_cast<CDmxFixtureData *>(g_records + n * 48);
}

using Reference = QHash<CFixture *, CDmxFixtureData *>;

// Walks with constant iterators, so it can be called between two readings of the stamp without
// moving it.
QList<CFixture *> walkedKeys(const FixtureDataHash &table)
{
    QList<CFixture *> keys;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        keys.append(it.key());
    return keys;
}

// Same size, same pairs, each key found by every look-up, and the walk
// visits each pair once.
void compare(const FixtureDataHash &table, const Reference &expected)
{
    // A failed check returns from this helper only. The test is then marked as failed, but its
    // caller carries on with the next statement.
    QCOMPARE(table.size(), expected.size());
    QCOMPARE(table.isEmpty(), expected.isEmpty());
    Reference walked;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // Checked before the insertion because QHash would silently overwrite the duplicate, and
        // the comparison below would then still succeed.
        QVERIFY2(!walked.contains(it.key()), "a key walked twice");
        walked.insert(it.key(), it.value());
    }
    // QHash equality ignores order, so this checks the pairs alone; order is checked through
    // walkedKeys().
    QCOMPARE(walked, expected);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY(table.contains(it.key()));
        QCOMPARE(table.value(it.key()), it.value());
        QVERIFY(table.constFind(it.key()) != table.cend());
        QCOMPARE(table.constFind(it.key()).value(), it.value());
    }
}

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Tables are local to each test, so no state passes between them. As the
// class has Q_OBJECT and lives in a source file, the moc output has to be included at the end.
class tst_FixtureDataHash : public QObject
{
    Q_OBJECT

private slots:
    void randomOperationsMatchQHash_data();
    void randomOperationsMatchQHash();
    void walksInInsertionOrder();
    void eraseWhileWalking_data();
    void eraseWhileWalking();
    void copiesAreIndependent();
    void lookUpNearAPosition();
    void clearedTableRefillsInPlace();
    void stampFollowsRecordChanges_data();
    void stampFollowsRecordChanges();
    void newTableInPlaceHasNewStamp();
    void arrangedLikeAModel_data();
    void arrangedLikeAModel();
};

void tst_FixtureDataHash::randomOperationsMatchQHash_data()
{
    // The values streamed into each row must follow the order and the types of these columns,
    // hence the unsigned seeds.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("removePercent");
    // Few keys make long runs of hits and removals of present keys; many
    // keys grow the index several times; heavy removal fills the array
    // with holes that insertions must close.
    QTest::newRow("few keys") << 11u << 20 << 30;
    QTest::newRow("many keys") << 12u << kKeys << 20;
    QTest::newRow("heavy removal") << 13u << 200 << 60;
    // The word "null" in this name is what switches the null key on in the test, so renaming the
    // row can quietly drop that case.
    QTest::newRow("with the null fixture") << 14u << 50 << 40;
}

void tst_FixtureDataHash::randomOperationsMatchQHash()
{
    QFETCH(quint32, seed);
    QFETCH(int, keys);
    QFETCH(int, removePercent);
    // A fixed seed per row repeats the same sequence on each run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    const bool withNull = QByteArray(QTest::currentDataTag()).contains("null");
    FixtureDataHash table;
    Reference expected;
    for (int step = 0; step < 6000; ++step) {
        // With the null key, bounded(50) gives 0 to 49 and the shift makes it -1 to 48, where -1
        // becomes the null fixture.
        const int n = int(random.bounded(keys)) - (withNull ? 1 : 0);
        CFixture *key = fixture(n);
        // One draw from 0 to 99 picks the operation by bands. With removePercent 30: 0-14 remove,
        // 15-29 take, 30-39 operator[], 40-44 find and write, 45-99 insert. At 60 only 75-99
        // insert, so removals outnumber insertions.
        const int op = int(random.bounded(100));
        if (op < removePercent / 2) {
            // The comparison also performs the operation: QCOMPARE evaluates each argument once,
            // so both tables change in step and their return values are checked.
            QCOMPARE(table.remove(key), expected.remove(key));
        } else if (op < removePercent) {
            QCOMPARE(table.take(key), expected.take(key));
        } else if (op < removePercent + 10) {
            // operator[] adds a null record for a missing key.
            QCOMPARE(table[key], expected[key]);
        } else if (op < removePercent + 15) {
            // Checks that both tables agree on whether the key is present, then writes a new
            // record through the iterator rather than by insert.
            const auto it = table.find(key);
            const auto there = expected.find(key);
            QCOMPARE(it == table.end(), there == expected.end());
            if (it != table.end())
                *it = record(int(random.bounded(kKeys)));
            // Takes the value just written instead of drawing again, which would give the two
            // tables different records. The check above ensures that the iterator is not at the
            // end here.
            if (there != expected.end())
                *there = it.value();
        } else {
            CDmxFixtureData *value = record(int(random.bounded(kKeys)));
            const auto it = table.insert(key, value);
            QCOMPARE(it.key(), key);
            QCOMPARE(it.value(), value);
            expected.insert(key, value);
        }
        // True at steps 499, 999 and so on up to 5999, so the full comparison runs twelve times
        // within the loop.
        if (step % 500 == 499)
            compare(table, expected);
    }
    compare(table, expected);
    // Squeezing may change the storage but not the contents, so the same comparison must hold
    // again.
    table.squeeze();
    compare(table, expected);
}

void tst_FixtureDataHash::walksInInsertionOrder()
{
    FixtureDataHash table;
    QList<CFixture *> order;
    // Neither sorted nor in address order, so a walk that followed the keys' values would not
    // match by chance.
    for (int n : {7, 3, 250, 0, 99, 12, 400, 5}) {
        table.insert(fixture(n), record(n));
        order.append(fixture(n));
    }
    // Replacing a value keeps the key's place.
    table.insert(fixture(3), record(1));
    QCOMPARE(walkedKeys(table), order);
    QCOMPARE(table.keys(), order);

    // One removal from the middle and one from the very front, leaving 3, 0, 99, 12, 400, 5.
    table.remove(fixture(250));
    table.remove(fixture(7));
    order.removeAll(fixture(250));
    order.removeAll(fixture(7));
    QCOMPARE(walkedKeys(table), order);

    // Enough insertions to close the holes and grow: the survivors keep
    // their order, the new keys follow.
    for (int n = 500; n < 560; ++n) {
        table.insert(fixture(n), record(n));
        order.append(fixture(n));
    }
    QCOMPARE(walkedKeys(table), order);
    // The replaced record must survive the growth too, not just the key's place.
    QCOMPARE(table.value(fixture(3)), record(1));
    QCOMPARE(table.values().size(), order.size());
}

void tst_FixtureDataHash::eraseWhileWalking_data()
{
    // The numbers name fixtures and are also positions in the walk, because the test inserts 0 to
    // size - 1 in order.
    QTest::addColumn<QVector<int>>("erased");
    QTest::addColumn<int>("size");
    QTest::newRow("none") << QVector<int>{} << 10;
    QTest::newRow("first") << QVector<int>{0} << 10;
    QTest::newRow("last") << QVector<int>{9} << 10;
    QTest::newRow("every other") << QVector<int>{0, 2, 4, 6, 8} << 10;
    // Erases six of ten, so all ten are visited and 3, 4, 5, 6 remain in that order.
    QTest::newRow("runs at both ends") << QVector<int>{0, 1, 2, 7, 8, 9} << 10;
    QTest::newRow("all") << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 10;
    QTest::newRow("single") << QVector<int>{0} << 1;
}

void tst_FixtureDataHash::eraseWhileWalking()
{
    QFETCH(QVector<int>, erased);
    QFETCH(int, size);
    FixtureDataHash table;
    for (int n = 0; n < size; ++n)
        table.insert(fixture(n), record(n));

    QList<CFixture *> visited;
    QList<CFixture *> kept;
    // The header has no increment because erase() already returns the next entry; advancing again
    // would skip one. The end is asked for afresh each round, as erasing may change it.
    for (auto it = table.begin(); it != table.end();) {
        const int n = numberOf(it.key());
        visited.append(it.key());
        if (erased.contains(n)) {
            it = table.erase(it);
        } else {
            kept.append(it.key());
            ++it;
        }
    }
    // Erasing must not make the walk skip or repeat an entry, so the visits equal the original
    // size whatever was erased.
    QCOMPARE(visited.size(), size);
    QCOMPARE(table.size(), size - erased.size());
    QCOMPARE(walkedKeys(table), kept);
    for (int n : qAsConst(erased))
        QVERIFY(!table.contains(fixture(n)));
    for (CFixture *key : qAsConst(kept))
        QVERIFY(table.contains(key));

    // The table stays usable: erased keys come back at the end.
    for (int n : qAsConst(erased)) {
        // For the row "first", the walk becomes 1 to 9 followed by 0.
        table.insert(fixture(n), record(n));
        kept.append(fixture(n));
    }
    QCOMPARE(walkedKeys(table), kept);
}

void tst_FixtureDataHash::copiesAreIndependent()
{
    FixtureDataHash table{{fixture(1), record(1)}, {fixture(2), record(2)}, {fixture(3), record(3)}};
    // Removing the middle entry first means that the copies below are made from a table that has
    // already had a removal.
    table.remove(fixture(2));

    FixtureDataHash copy(table);
    QVERIFY(copy == table);
    QCOMPARE(walkedKeys(copy), walkedKeys(table));
    // One new key and one replaced record in the copy: the original must show neither.
    copy.insert(fixture(4), record(4));
    copy[fixture(1)] = record(9);
    QVERIFY(copy != table);
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.value(fixture(1)), record(1));
    QVERIFY(!table.contains(fixture(4)));

    FixtureDataHash assigned;
    // Gives the target an entry of its own, to show that assignment replaces the contents rather
    // than merging them.
    assigned.insert(fixture(8), record(8));
    assigned = copy;
    QVERIFY(assigned == copy);
    QVERIFY(!assigned.contains(fixture(8)));

    FixtureDataHash moved(std::move(assigned));
    QVERIFY(moved == copy);
    // The moved-from table is required to be empty, which is more than C++ asks of moved-from
    // objects in general.
    QVERIFY(assigned.isEmpty());

    // Equality pairs keys, not positions.
    FixtureDataHash reversed{{fixture(3), record(3)}, {fixture(1), record(1)}};
    QVERIFY(reversed == table);
}

void tst_FixtureDataHash::lookUpNearAPosition()
{
    FixtureDataHash source;
    FixtureDataHash target;
    for (int n = 0; n < 40; ++n) {
        // The target misses the eight multiples of five, so it starts with 32 of the 40 keys, each
        // with a record offset by 100 to tell its own entries from those filled in below.
        source.insert(fixture(n), record(n));
        if (n % 5 != 0)
            target.insert(fixture(n), record(n + 100));
    }
    // Walking a table of the same keys in another order with one cursor:
    // every key is found or added, never twice.
    int cursor = 0;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        // A reference into the table, used only until the next call, since adding a key may move
        // the entries.
        CDmxFixtureData *&slot = target.slotNear(it.key(), cursor);
        const int n = numberOf(it.key());
        // For n = 6 the slot holds record(106); for n = 5 it was just added and is null until the
        // source's record is stored in it.
        QCOMPARE(slot, n % 5 != 0 ? record(n + 100) : nullptr);
        if (!slot)
            slot = it.value();
    }
    QCOMPARE(target.size(), 40);
    for (int n = 0; n < 40; ++n)
        QCOMPARE(target.value(fixture(n)), n % 5 != 0 ? record(n + 100) : record(n));

    // The cursor is only a hint: fixture 3 sits at position 2, far from 17, and must still be
    // found, while a key that was never inserted gives null.
    int reading = 17;
    QCOMPARE(target.valueNear(fixture(3), reading), record(103));
    QCOMPARE(target.valueNear(fixture(200), reading), nullptr);
    // A cursor past the end is a plain look-up.
    reading = 1000;
    QCOMPARE(target.valueNear(fixture(0), reading), record(0));
}

void tst_FixtureDataHash::clearedTableRefillsInPlace()
{
    FixtureDataHash table;
    for (int n = 0; n < 100; ++n)
        table.insert(fixture(n), record(n));
    // Taken when the table is full, to show below that clearing keeps the storage and that a
    // hundred new entries fit without growth.
    const int capacity = table.capacity();
    table.clear();
    QVERIFY(table.isEmpty());
    QVERIFY(!table.contains(fixture(5)));
    QVERIFY(table.cbegin() == table.cend());
    for (int n = 100; n > 0; --n)
        table.insert(fixture(n), record(n));
    QCOMPARE(table.capacity(), capacity);
    QCOMPARE(table.size(), 100);
    QCOMPARE(table.value(fixture(100)), record(100));
    // The refill runs from 100 down to 1, so the first key walked is 100; any order left from
    // before the clear would show here.
    QCOMPARE(walkedKeys(table).first(), fixture(100));
}

// What a reader that keeps record pointers relies on: whatever may change
// which record a fixture maps to moves the stamp; reading never does.
void tst_FixtureDataHash::stampFollowsRecordChanges_data()
{
    // The number is both the index in the list of names and the case in the test's switch, so the
    // two must be changed together.
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("moves");
    const char *names[] = {
        "insert a new fixture",
        "insert over a held record",
        "insert the same record again",
        "remove a held fixture",
        "take a held fixture",
        "erase through an iterator",
        "clear",
        "writable slot of a held fixture",
        "slot near, added",
        "copy assigned",
        "move assigned",
        "swapped",
        "reserve past the capacity",
        "squeeze",
        "mutable walk",
        "mutable find",
        "value and contains",
        "constant walk and find",
        "keys, values and equality",
        "slot near, held",
        "value near",
        "remove a missing fixture",
        "reserve within the capacity",
    };
    // Index of the first operation that only reads: rows 0 to 15 must move the stamp, rows 16 to
    // 22 must not. A new operation that changes records has to go before this point, and this
    // number must grow with it.
    const int reading = 16;
    for (int op = 0; op < int(sizeof names / sizeof *names); ++op)
        QTest::newRow(names[op]) << op << (op < reading);
}

void tst_FixtureDataHash::stampFollowsRecordChanges()
{
    QFETCH(int, operation);
    QFETCH(bool, moves);
    FixtureDataHash table;
    for (int n = 0; n < 10; ++n)
        table.insert(fixture(n), record(n));
    FixtureDataHash other{{fixture(20), record(20)}};
    // Read after filling, so that only the operation under test can account for a difference.
    const quint64 before = table.stamp();
    int cursor = 3;
    switch (operation) {
    case 0: table.insert(fixture(11), record(11)); break;
    case 1: table.insert(fixture(4), record(40)); break;
    // Storing the very same record still counts as a change; the stamp need not tell whether the
    // pointer differs.
    case 2: table.insert(fixture(4), record(4)); break;
    case 3: QCOMPARE(table.remove(fixture(4)), 1); break;
    case 4: QCOMPARE(table.take(fixture(4)), record(4)); break;
    case 5: table.erase(table.constFind(fixture(4))); break;
    case 6: table.clear(); break;
    case 7: table[fixture(4)] = record(40); break;
    // Fixture 12 is not in the table, so this call adds it, unlike case 19, where the fixture is
    // held and the stamp must stay.
    case 8: table.slotNear(fixture(12), cursor) = record(12); break;
    case 9: table = other; break;
    case 10: table = std::move(other); break;
    case 11: table.swap(other); break;
    // One more than the present capacity forces growth whatever that capacity is; case 22 asks for
    // fewer than the ten entries held.
    case 12: table.reserve(table.capacity() + 1); break;
    case 13: table.squeeze(); break;
    case 14: *table.begin() = record(40); break;
    case 15: table.find(fixture(4)).value() = record(40); break;
    case 16: QVERIFY(table.value(fixture(4)) == record(4) && table.contains(fixture(5))); break;
    case 17: QCOMPARE(walkedKeys(table).size(), 10); QVERIFY(table.constFind(fixture(2)) != table.cend()); break;
    case 18: QCOMPARE(table.keys().size(), table.values().size()); QVERIFY(table == table); break;
    case 19: QCOMPARE(table.slotNear(fixture(3), cursor), record(3)); break;
    case 20: QCOMPARE(table.valueNear(fixture(7), cursor), record(7)); break;
    case 21: QCOMPARE(table.remove(fixture(30)), 0); break;
    case 22: table.reserve(2); break;
    default: QFAIL("no such operation");
    }
    QCOMPARE(table.stamp() != before, moves);
    // Stamps are never shared: a copy or the table it swapped with differs.
    QVERIFY(table.stamp() != other.stamp());
}

// A table made where a freed one lay, holding the same pointers, must not
// pass for the old one.
void tst_FixtureDataHash::newTableInPlaceHasNewStamp()
{
    // Raw storage of the right size and alignment, so that both tables are certain to have the
    // same address.
    alignas(FixtureDataHash) unsigned char place[sizeof(FixtureDataHash)];
    auto *first = new (place) FixtureDataHash{{fixture(1), record(1)}};
    // Copied out while the first table is alive, because it cannot be read after the destructor
    // has run.
    const quint64 stamp = first->stamp();
    first->~FixtureDataHash();
    auto *second = new (place) FixtureDataHash{{fixture(1), record(1)}};
    QVERIFY(second->stamp() != stamp);
    second->~FixtureDataHash();
}

void tst_FixtureDataHash::arrangedLikeAModel_data()
{
    // The two "removed" columns list fixtures that are inserted and then removed, to leave holes.
    // The last two hold the walk after arranging and whether arrangeLike() must report a change.
    QTest::addColumn<QList<int>>("model");
    QTest::addColumn<QList<int>>("modelRemoved");
    QTest::addColumn<QList<int>>("table");
    QTest::addColumn<QList<int>>("tableRemoved");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("moved");
    const QList<int> five{1, 2, 3, 4, 5};
    // The table lacks 1 and 3, which the model has; they must not be added, and nothing has to
    // move.
    QTest::newRow("already in the model's order") << five << QList<int>{} << QList<int>{2, 4, 5} << QList<int>{}
                                                  << QList<int>{2, 4, 5} << false;
    QTest::newRow("in order around holes") << five << QList<int>{} << QList<int>{1, 2, 3, 4} << QList<int>{2}
                                           << QList<int>{1, 3, 4} << false;
    QTest::newRow("reversed") << five << QList<int>{} << QList<int>{5, 4, 3, 2, 1} << QList<int>{} << five << true;
    // The shared fixtures take the model's order, 10, 30, 40; then 7 and 9 follow in their old
    // order. The model's 20 is not in the table and is passed over.
    QTest::newRow("fixtures the model lacks go last, as they came")
        << QList<int>{10, 20, 30, 40} << QList<int>{} << QList<int>{40, 7, 10, 9, 30} << QList<int>{}
        << QList<int>{10, 30, 40, 7, 9} << true;
    // Without 1 the table walks 3, 2, 5, which becomes 2, 3, 5.
    QTest::newRow("holes in the table") << five << QList<int>{} << QList<int>{3, 1, 2, 5} << QList<int>{1}
                                        << QList<int>{2, 3, 5} << true;
    // A fixture removed from the model counts as one it lacks, so 2 goes last, after 1, 3, 4.
    QTest::newRow("holes in the model") << five << QList<int>{2} << QList<int>{4, 3, 2, 1} << QList<int>{}
                                        << QList<int>{1, 3, 4, 2} << true;
    QTest::newRow("empty") << five << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{} << false;
}

// The records themselves never change; only the walk does, and the stamp
// with it, so that what was worked out from positions is worked out again.
void tst_FixtureDataHash::arrangedLikeAModel()
{
    QFETCH(QList<int>, model);
    QFETCH(QList<int>, modelRemoved);
    QFETCH(QList<int>, table);
    QFETCH(QList<int>, tableRemoved);
    QFETCH(QList<int>, expected);
    QFETCH(bool, moved);

    FixtureDataHash order;
    for (int n : model)
        order.insert(fixture(n), record(n));
    for (int n : modelRemoved)
        order.remove(fixture(n));
    FixtureDataHash arranged;
    Reference reference;
    for (int n : table) {
        // Offset by 100 from the model's records, so a record taken over from the model would fail
        // the comparison with the reference.
        arranged.insert(fixture(n), record(n + 100));
        reference.insert(fixture(n), record(n + 100));
    }
    for (int n : tableRemoved) {
        arranged.remove(fixture(n));
        reference.remove(fixture(n));
    }

    // Read after the insertions and removals, which move the stamp themselves.
    const quint64 stamp = arranged.stamp();
    // This call does the arranging, so it must come before the checks of stamp and walk.
    QCOMPARE(arranged.arrangeLike(order), moved);
    QCOMPARE(arranged.stamp() != stamp, moved);
    QList<CFixture *> walk;
    for (int n : expected)
        walk.append(fixture(n));
    QCOMPARE(walkedKeys(arranged), walk);
    // The walk above proves the order; this proves that each key still leads to its own record
    // after the entries moved.
    compare(arranged, reference);

    // Still a table to fill: a new key goes last and every key is found.
    arranged.insert(fixture(555), record(555));
    // No row uses 555, so it is a new key in each of them, even in the one that starts empty.
    reference.insert(fixture(555), record(555));
    walk.append(fixture(555));
    QCOMPARE(walkedKeys(arranged), walk);
    compare(arranged, reference);
}

ZEN_TEST_MAIN(tst_FixtureDataHash)
#include "tst_FixtureDataHash.moc"
