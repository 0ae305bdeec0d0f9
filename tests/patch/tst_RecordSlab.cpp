// The slab the fixture-data records live in: slots on line boundaries, side
// by side in the order asked for, never handed out twice while in use.
#include "CDmxFixtureData.h"
#include "RecordSlab.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::uintptr_t address(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

class tst_RecordSlab : public QObject
{
    Q_OBJECT

private slots:
    void slotsLieOnLinesSideBySide_data();
    void slotsLieOnLinesSideBySide();
    void freedSlotsComeBackMostRecentFirst();
    void threadsNeverShareASlot();
    void recordsStartOnALine();
};

void tst_RecordSlab::slotsLieOnLinesSideBySide_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("perBlock");
    QTest::addColumn<int>("slotBytes");

    QTest::newRow("smaller than a free-list link") << 1 << 4 << 64;
    QTest::newRow("one line") << 64 << 4 << 64;
    QTest::newRow("a record") << 552 << 118 << 576;
    QTest::newRow("whole lines already") << 576 << 3 << 576;
    QTest::newRow("one byte past a line") << 577 << 3 << 640;
    QTest::newRow("one slot a block") << 100 << 1 << 128;
}

void tst_RecordSlab::slotsLieOnLinesSideBySide()
{
    QFETCH(int, asked);
    QFETCH(int, perBlock);
    QFETCH(int, slotBytes);

    RecordSlab slab{size_t(asked), size_t(perBlock)};
    QCOMPARE(int(slab.slotBytes()), slotBytes);

    // Two and a half blocks: the slots of one block follow each other, and
    // every slot is whole and apart from every other.
    const int count = perBlock * 5 / 2 + 1;
    std::vector<char *> taken;
    for (int i = 0; i < count; ++i) {
        auto *slot = static_cast<char *>(slab.allocate());
        QCOMPARE(address(slot) % RecordSlab::kLineBytes, std::uintptr_t(0));
        std::memset(slot, i & 0xff, size_t(slotBytes));
        taken.push_back(slot);
    }
    for (int i = 1; i < count; ++i) {
        if (i % perBlock != 0)
            QCOMPARE(address(taken[size_t(i)]) - address(taken[size_t(i - 1)]), std::uintptr_t(slotBytes));
    }
    for (int i = 0; i < count; ++i) {
        const char *slot = taken[size_t(i)];
        QVERIFY(std::all_of(slot, slot + slotBytes, [i](char c) { return c == char(i & 0xff); }));
    }
    std::vector<char *> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        QVERIFY(address(sorted[i]) - address(sorted[i - 1]) >= std::uintptr_t(slotBytes));
    for (char *slot : taken)
        slab.release(slot);
    slab.release(nullptr);
}

void tst_RecordSlab::freedSlotsComeBackMostRecentFirst()
{
    RecordSlab slab(200, 8);
    void *a = slab.allocate();
    void *b = slab.allocate();
    void *c = slab.allocate();
    slab.release(b);
    slab.release(c);
    QCOMPARE(slab.allocate(), c);
    QCOMPARE(slab.allocate(), b);
    void *d = slab.allocate();
    QVERIFY(d != a && d != b && d != c);
    // The block goes on where it left off rather than past a freed slot.
    QCOMPARE(address(d) - address(c), std::uintptr_t(slab.slotBytes()));
}

void tst_RecordSlab::threadsNeverShareASlot()
{
    // Each thread keeps a few taken marked with its own number while the
    // others allocate and release theirs: a slot handed out twice would
    // show another thread's mark.
    RecordSlab slab(576, 16);
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    constexpr int kHeld = 12;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&slab, &faults, t] {
            std::vector<int *> held;
            for (int round = 0; round < kRounds; ++round) {
                for (int k = 0; k < kHeld; ++k) {
                    auto *slot = static_cast<int *>(slab.allocate());
                    std::fill(slot, slot + 576 / sizeof(int), t);
                    held.push_back(slot);
                }
                for (int *slot : held) {
                    if (std::any_of(slot, slot + 576 / sizeof(int), [t](int v) { return v != t; }))
                        faults.fetch_add(1);
                    slab.release(slot);
                }
                held.clear();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(faults.load(), 0);
}

void tst_RecordSlab::recordsStartOnALine()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("records come from the sanitizer's own allocator in this build");
#else
    std::vector<std::unique_ptr<CDmxFixtureData>> records;
    for (int i = 0; i < 300; ++i) {
        records.push_back(std::make_unique<CDmxFixtureData>());
        QCOMPARE(address(records.back().get()) % RecordSlab::kLineBytes, std::uintptr_t(0));
    }
#endif
}

ZEN_TEST_MAIN(tst_RecordSlab)
#include "tst_RecordSlab.moc"
