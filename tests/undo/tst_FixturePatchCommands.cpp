#include "UndoTestRig.h"

#include "CChannel.h"
#include "CFixtureBeamSelections.h"
#include "FixturePatchCommands.h"
#include "QVexUuidManager.h"

#include <QAction>
#include <QGenericPluginFactory>
#include <QKeyEvent>
#include <QWidget>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>

namespace {

// "u.c" tokens, or "-" for the default (unpatched) address.
CDmxAddr parseAddress(const QString &token)
{
    if (token == QLatin1String("-"))
        return CDmxAddr::null();
    const QStringList parts = token.split(QLatin1Char('.'));
    return UndoTestRig::address(parts.at(1).toInt(), parts.at(0).toInt());
}

QStringList uuidsOf(const QList<CFixture *> &fixtures)
{
    QStringList list;
    for (const CFixture *fixture : fixtures)
        list << fixture->uuid();
    return list;
}

bool allRegistered(const QStringList &uuids, bool registered)
{
    for (const QString &uuid : uuids) {
        if ((QVexUuidManager::findByUuid(uuid) != nullptr) != registered)
            return false;
    }
    return true;
}

// Items written as "<fixture index>:<beam>#<number>", then "^<highest>".
QString describe(const CFixtureBeamSelections &selection)
{
    QStringList parts;
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        parts << QStringLiteral("%1:%2#%3").arg(item->beam->fixture()->index()).arg(item->beam->index()).arg(item->number);
    }
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" ^") + QString::number(selection.highest());
}

// The main window's undo shortcut as an object that a posted key reaches.
class UndoKeyReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo)) {
            ++taken;
            undoStack()->undo();
        }
        return true;
    }

    int taken = 0;
};

// A window whose Ctrl+Z undoes, as the main window's does, and that notes
// every other key it is given.
class UndoShortcutWindow : public QWidget
{
public:
    UndoShortcutWindow()
    {
        auto *undo = new QAction(this);
        undo->setShortcut(QKeySequence::Undo);
        connect(undo, &QAction::triggered, this, [this] {
            ++taken;
            undoStack()->undo();
        });
        addAction(undo);
    }

    int taken = 0;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Keys typed on a keyboard. Qt's evdev keyboard reads them from a pipe as
// from a device, so they come through the window system's queue like real
// keys (which a posted QKeyEvent does not).
class TypedKeys
{
public:
    TypedKeys()
    {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            return;
        m_keyboard.reset(QGenericPluginFactory::create(QStringLiteral("EvdevKeyboard"),
                                                       QStringLiteral("/dev/fd/%1").arg(m_pipe[0])));
    }

    ~TypedKeys()
    {
        m_keyboard.reset();
        for (int fd : m_pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool isValid() const { return m_keyboard != nullptr; }

    // Presses the keys in order and releases them in reverse.
    bool type(std::initializer_list<int> codes)
    {
        bool written = true;
        for (int code : codes)
            written = send(code, 1) && written;
        for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
            written = send(*it, 0) && written;
        return written;
    }

private:
    bool send(int code, int value)
    {
        input_event events[2] = {};
        events[0].type = EV_KEY;
        events[0].code = quint16(code);
        events[0].value = value;
        events[1].type = EV_SYN;
        events[1].code = SYN_REPORT;
        return ::write(m_pipe[1], events, sizeof events) == ssize_t(sizeof events);
    }

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QObject> m_keyboard;
};

} // namespace

class tst_FixturePatchCommands : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_rig.startCase(); }
    void cleanupTestCase() { m_rig.endCase(); }

    void addFromProfile_data();
    void addFromProfile();
    void oneChannelFixturesUpToChannel512();
    void undoneAddFreesItsFixtures();
    void copies_data();
    void copies();
    void deleteRestoresNamedSelections();
    void deletionInForceFreesFixtures();
    void moveAddresses_data();
    void moveAddresses();
    void keyWaitsForTheStack_data();
    void keyWaitsForTheStack();
    void typedKeyWaitsForTheAddition_data();
    void typedKeyWaitsForTheAddition();

private:
    UndoTestRig m_rig;
};

void tst_FixturePatchCommands::addFromProfile_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("taken"); // 16-channel fixtures patched beforehand
    QTest::addColumn<QStringList>("expected");

    // 500 + 15 passes 512: the block starts a universe further, then steps
    // by 16.
    QTest::newRow("wraps to the next universe") << "1.500" << 3 << QStringList()
                                                << QStringList{"2.1", "2.17", "2.33"};
    QTest::newRow("back to back") << "1.1" << 2 << QStringList() << QStringList{"1.1", "1.17"};
    QTest::newRow("ends exactly at 512") << "1.481" << 2 << QStringList() << QStringList{"1.481", "1.497"};
    // Every turn meets the same occupied block.
    QTest::newRow("occupied start") << "1.1" << 3 << QStringList{"1.10"} << QStringList();
    QTest::newRow("second block occupied") << "1.1" << 3 << QStringList{"1.17"} << QStringList{"1.1"};
    QTest::newRow("default address leaves them unpatched") << "-" << 3 << QStringList{"1.1"}
                                                           << QStringList{"-", "-", "-"};
    QTest::newRow("past the last universe") << "100.500" << 2 << QStringList() << QStringList();
    QTest::newRow("last block of the last universe") << "100.497" << 2 << QStringList() << QStringList{"100.497"};
}

void tst_FixturePatchCommands::addFromProfile()
{
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, expected);

    for (const QString &token : taken) {
        const CDmxAddr a = parseAddress(token);
        m_rig.patch(UndoTestRig::Bar16, a.address, a.universe, 99);
    }
    const int before = m_rig.show()->GetFixtureCount();

    auto *command = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Bar16), parseAddress(start), 7, count);
    QCOMPARE(command->text(), QStringLiteral("Add bar16"));
    QCOMPARE(UndoTestRig::where(command->fixtures()), expected);
    QVERIFY(command->ownsFixtures());
    for (int i = 0; i < command->fixtures().size(); ++i) {
        const CFixture *fixture = command->fixtures().at(i);
        QCOMPARE(fixture->index(), 7 + i);
        QCOMPARE(int(fixture->colorIndex()), (7 + i) % 8);
        QCOMPARE(fixture->name(), QStringLiteral("bar16"));
    }

    pushUndoCommand(command);
    QVERIFY(!command->ownsFixtures());
    QCOMPARE(m_rig.show()->GetFixtureCount(), before + expected.size());
    for (CFixture *fixture : command->fixtures()) {
        QVERIFY(m_rig.show()->GetFixtures().contains(fixture));
        QVERIFY(m_rig.show()->fixtureData().contains(fixture));
    }

    undoStack()->undo();
    QVERIFY(command->ownsFixtures());
    QCOMPARE(m_rig.show()->GetFixtureCount(), before);
    for (CFixture *fixture : command->fixtures())
        QVERIFY(!m_rig.show()->fixtureData().contains(fixture));

    // Redo brings back the same objects at the same places.
    const QList<CFixture *> made = command->fixtures();
    undoStack()->redo();
    QCOMPARE(command->fixtures(), made);
    QCOMPARE(UndoTestRig::where(command->fixtures()), expected);
    QCOMPARE(m_rig.show()->GetFixtureCount(), before + expected.size());
}

// A one-channel fixture may stand on channel 512 itself, added or copied;
// the next one goes to channel 1 of the next universe.
void tst_FixturePatchCommands::oneChannelFixturesUpToChannel512()
{
    auto *added = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Dimmer), UndoTestRig::address(511, 1), 1, 3);
    QCOMPARE(UndoTestRig::where(added->fixtures()), (QStringList{"1.511", "1.512", "2.1"}));
    pushUndoCommand(added);
    QCOMPARE(m_rig.show()->GetFixtureCount(), 3);

    CDmxFixture *source = m_rig.patch(UndoTestRig::Dimmer, 1, 3, 9);
    auto *copied = new AddDmxFixtureCommand({source}, UndoTestRig::address(511, 3), 10, 3);
    QCOMPARE(UndoTestRig::where(copied->fixtures()), (QStringList{"3.511", "3.512", "4.1"}));
    pushUndoCommand(copied);
    QCOMPARE(m_rig.show()->GetFixtureCount(), 7);
}

void tst_FixturePatchCommands::undoneAddFreesItsFixtures()
{
    auto *kept = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Dimmer), UndoTestRig::address(1, 1), 1, 2);
    pushUndoCommand(kept);
    const QStringList keptIds = uuidsOf(kept->fixtures());
    auto *undone = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Dimmer), UndoTestRig::address(10, 1), 3, 2);
    pushUndoCommand(undone);
    const QStringList undoneIds = uuidsOf(undone->fixtures());
    QVERIFY(allRegistered(undoneIds, true));

    undoStack()->undo();
    // A new push drops the undone command, which still owns its fixtures.
    pushUndoCommand(new DeleteDmxFixtureCommand({}));
    QVERIFY(allRegistered(undoneIds, false));
    QVERIFY(allRegistered(keptIds, true));
    QCOMPARE(m_rig.show()->GetFixtureCount(), 2);

    // A done add leaves its fixtures with the show when it goes.
    undoStack()->clear();
    QVERIFY(allRegistered(keptIds, true));
}

void tst_FixturePatchCommands::copies_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("taken"); // one-channel fixtures patched beforehand
    QTest::addColumn<QStringList>("expected"); // source letter and copy number, then the address

    QTest::newRow("default address: each source's copies together")
        << "-" << QStringList() << QStringList{"A1 -", "A2 -", "B1 -", "B2 -"};
    QTest::newRow("patched: one copy of each source per pass")
        << "1.100" << QStringList() << QStringList{"A1 1.100", "B1 1.116", "A2 1.132", "B2 1.148"};
    // Every block holding channel 110 is refused; 111 is the first free one.
    QTest::newRow("scans past a taken channel")
        << "1.100" << QStringList{"1.110"} << QStringList{"A1 1.111", "B1 1.127", "A2 1.143", "B2 1.159"};
    // After A1 at 490 the next start would be 506, and 16 + 490 + 16 passes
    // 512: the copies go on in universe 2.
    QTest::newRow("next universe")
        << "1.490" << QStringList() << QStringList{"A1 1.490", "B1 2.1", "A2 2.17", "B2 2.33"};
    // After A1 at 481 the next block, 497..512, ends on the last channel:
    // it is taken, and only the copy after it goes on in universe 2.
    QTest::newRow("a block ending on 512")
        << "1.481" << QStringList() << QStringList{"A1 1.481", "B1 1.497", "A2 2.1", "B2 2.17"};
    // Every block from 490 to 496 holds channel 496: the scan goes on to the
    // last block of the universe.
    QTest::newRow("scan to the block ending on 512")
        << "1.490" << QStringList{"1.496"} << QStringList{"A1 1.497", "B1 2.1", "A2 2.17", "B2 2.33"};
    // No free block from 498 on: no copy in the first pass for either source,
    // and the second pass finds none either.
    QTest::newRow("no room left in the universe") << "1.498" << QStringList() << QStringList();
}

void tst_FixturePatchCommands::copies()
{
    QFETCH(QString, start);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, expected);

    for (const QString &token : taken) {
        const CDmxAddr a = parseAddress(token);
        m_rig.patch(UndoTestRig::Dimmer, a.address, a.universe, 99);
    }
    CDmxFixture *a = m_rig.patch(UndoTestRig::Bar16, 1, 3, 1);
    CDmxFixture *b = m_rig.patch(UndoTestRig::Bar16, 17, 3, 2);
    a->setName(QStringLiteral("Front"));
    b->setName(QStringLiteral("Back"));
    a->setPosition(QPoint(100, 50));
    b->setPosition(QPoint(-40, 7));
    a->setControlPoints({QPointF(1.5, 2), QPointF(3, 4)});
    // Flags that no profile default gives: alternating per channel, the two
    // sources differing.
    for (int c = 0; c < 16; ++c) {
        a->channelAt(c)->setFade(c % 2 == 0);
        a->channelAt(c)->setDimmer(c % 3 == 0);
        b->channelAt(c)->setFade(c % 2 == 1);
        b->channelAt(c)->setDimmer(c % 3 != 0);
    }
    const QMap<QChar, CDmxFixture *> sources{{QLatin1Char('A'), a}, {QLatin1Char('B'), b}};

    auto *command = new AddDmxFixtureCommand({a, b}, parseAddress(start), 20, 2);
    QCOMPARE(command->text(), QStringLiteral("Add Fixture(s)"));
    QCOMPARE(command->fixtures().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList parts = expected.at(i).split(QLatin1Char(' '));
        const CFixture *copy = command->fixtures().at(i);
        const CDmxFixture *source = sources.value(parts.at(0).at(0));
        QCOMPARE(UndoTestRig::where(copy), parts.at(1));
        QCOMPARE(copy->index(), 20 + i);
        QCOMPARE(copy->profile(), source->profile());
        QCOMPARE(copy->name(), source->name());
        QCOMPARE(copy->position(), source->position() + QPoint(20, 20));
        QCOMPARE(copy->controlPoints(), source->controlPoints());
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(copy->channelAt(c)->isFade(), source->channelAt(c)->isFade());
            QCOMPARE(copy->channelAt(c)->isDimmer(), source->channelAt(c)->isDimmer());
        }
    }
    const int before = m_rig.show()->GetFixtureCount();
    pushUndoCommand(command);
    QCOMPARE(m_rig.show()->GetFixtureCount(), before + expected.size());
    undoStack()->undo();
    QCOMPARE(m_rig.show()->GetFixtureCount(), before);
}

void tst_FixturePatchCommands::deleteRestoresNamedSelections()
{
    CDmxFixture *x = m_rig.patch(UndoTestRig::TwoBeam, 1, 1, 1);
    CDmxFixture *y = m_rig.patch(UndoTestRig::TwoBeam, 20, 1, 2);
    auto *first = new CFixtureBeamSelectionsShow(QStringLiteral("first"));
    first->addBeam(y->beamAt(0), 2);
    first->addBeam(x->beamAt(1), 5);
    first->addBeam(x->beamAt(0), 9);
    first->addBeam(y->beamAt(1), 4);
    auto *second = new CFixtureBeamSelectionsShow(QStringLiteral("second"));
    second->addBeam(x->beamAt(1), 3);
    second->addBeam(y->beamAt(0), 1);
    m_rig.show()->insertBeamSelection(first, -1);
    m_rig.show()->insertBeamSelection(second, -1);
    const QString firstBefore = QStringLiteral("2:0#2 1:1#5 1:0#9 2:1#4 ^9");
    const QString secondBefore = QStringLiteral("1:1#3 2:0#1 ^3");
    QCOMPARE(describe(*first), firstBefore);
    QCOMPARE(describe(*second), secondBefore);

    auto *command = new DeleteDmxFixtureCommand({x});
    QCOMPARE(command->text(), QStringLiteral("Delete Fixture(s)"));
    pushUndoCommand(command);
    QVERIFY(command->isDeleted());
    QVERIFY(!m_rig.show()->GetFixtures().contains(x));
    QVERIFY(!m_rig.show()->fixtureData().contains(x));
    QCOMPARE(describe(*first), QStringLiteral("2:0#2 2:1#4 ^9"));
    QCOMPARE(describe(*second), QStringLiteral("2:0#1 ^3"));

    undoStack()->undo();
    QVERIFY(!command->isDeleted());
    QVERIFY(m_rig.show()->GetFixtures().contains(x));
    QVERIFY(m_rig.show()->fixtureData().contains(x));
    QCOMPARE(describe(*first), firstBefore);
    QCOMPARE(describe(*second), secondBefore);

    undoStack()->redo();
    undoStack()->undo();
    QCOMPARE(describe(*first), firstBefore);
    QCOMPARE(describe(*second), secondBefore);
}

void tst_FixturePatchCommands::deletionInForceFreesFixtures()
{
    CDmxFixture *x = m_rig.patch(UndoTestRig::TwoBeam, 1, 1, 1);
    CDmxFixture *y = m_rig.patch(UndoTestRig::Dimmer, 30, 1, 2);
    auto *named = new CFixtureBeamSelectionsShow(QStringLiteral("named"));
    named->addBeam(x->beamAt(0));
    m_rig.show()->insertBeamSelection(named, -1);
    const QStringList ids = uuidsOf({x, y});

    pushUndoCommand(new DeleteDmxFixtureCommand({x, y}));
    undoStack()->clear();
    QVERIFY(allRegistered(ids, false));
    QCOMPARE(m_rig.show()->GetFixtureCount(), 0);
    QCOMPARE(named->count(), 0);

    // Undone, the fixtures are the show's again and outlive the command.
    CDmxFixture *z = m_rig.patch(UndoTestRig::Dimmer, 40, 1, 3);
    pushUndoCommand(new DeleteDmxFixtureCommand({z}));
    undoStack()->undo();
    undoStack()->clear();
    QVERIFY(QVexUuidManager::findByUuid(z->uuid()) == z);
    QCOMPARE(m_rig.show()->GetFixtureCount(), 1);
}

void tst_FixturePatchCommands::moveAddresses_data()
{
    QTest::addColumn<QStringList>("fixtures"); // one-channel fixtures that move
    QTest::addColumn<QStringList>("others"); // one-channel fixtures that stay
    QTest::addColumn<int>("channelOffset");
    QTest::addColumn<int>("universeOffset");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("moved");

    // 505 + 10 = 515, which is channel 3 of the next universe.
    QTest::newRow("across the universe end") << QStringList{"1.505", "1.1"} << QStringList() << 10 << 0 << true
                                             << QStringList{"2.3", "1.11"};
    QTest::newRow("universe offset") << QStringList{"1.7", "2.500"} << QStringList() << 0 << 2 << true
                                     << QStringList{"3.7", "4.500"};
    // Channel 2 of universe 1 minus 9 lies before channel 1: that fixture stays.
    QTest::newRow("back across the universe start") << QStringList{"2.3", "1.2"} << QStringList() << -9 << 0 << true
                                                    << QStringList{"1.506", "1.2"};
    // 505 + 10 lands in universe 101, past the last: the fixture stays, and
    // the other one of the command still moves.
    QTest::newRow("past the last universe") << QStringList{"100.505", "1.1"} << QStringList() << 10 << 0 << true
                                            << QStringList{"100.505", "1.11"};
    QTest::newRow("universe offset past the last") << QStringList{"99.1"} << QStringList() << 0 << 2 << true
                                                   << QStringList{"99.1"};
    // Without force the taken channel 2 sends the fixture on to 3; undo must
    // bring it back to 1, not scan from 3 - 1 = 2 onward again.
    QTest::newRow("scan without force") << QStringList{"1.1"} << QStringList{"1.2"} << 1 << 0 << false
                                        << QStringList{"1.3"};
    QTest::newRow("forced onto a taken channel") << QStringList{"1.1"} << QStringList{"1.2"} << 1 << 0 << true
                                                 << QStringList{"1.2"};
    // The second fixture moves onto the first one's old channel: undo must
    // put the first one back there all the same, the second one being on it
    // until it goes back in its turn.
    QTest::newRow("undo onto a channel the move filled") << QStringList{"1.2", "1.1"} << QStringList() << 1 << 0
                                                         << false << QStringList{"1.3", "1.2"};
}

void tst_FixturePatchCommands::moveAddresses()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QStringList, others);
    QFETCH(int, channelOffset);
    QFETCH(int, universeOffset);
    QFETCH(bool, force);
    QFETCH(QStringList, moved);

    QList<CFixture *> moving;
    for (const QString &token : fixtures) {
        const CDmxAddr a = parseAddress(token);
        moving << m_rig.patch(UndoTestRig::Dimmer, a.address, a.universe, moving.size() + 1);
    }
    for (const QString &token : others) {
        const CDmxAddr a = parseAddress(token);
        m_rig.patch(UndoTestRig::Dimmer, a.address, a.universe, 50);
    }

    auto *command = new ChangeDmxFixtureAddressCommand(moving, channelOffset, universeOffset, force);
    QCOMPARE(command->text(), QStringLiteral("Change Fixture(s) Address"));
    pushUndoCommand(command);
    QCOMPARE(UndoTestRig::where(moving), moved);
    undoStack()->undo();
    QCOMPARE(UndoTestRig::where(moving), fixtures);
    undoStack()->redo();
    QCOMPARE(UndoTestRig::where(moving), moved);
    undoStack()->undo();
    QCOMPARE(UndoTestRig::where(moving), fixtures);
}

// --- events while the stack works ------------------------------------------------

void tst_FixturePatchCommands::keyWaitsForTheStack_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("indexAfter"); // of the stack, once the operation is done
    QTest::addColumn<int>("indexAfterKey"); // and once the key has undone one more

    QTest::newRow("push") << "push" << 2 << 1;
    QTest::newRow("undo") << "undo" << 1 << 0;
    QTest::newRow("redo") << "redo" << 2 << 1;
}

// A Ctrl+Z queued before the stack pushes, undoes or redoes an addition is
// taken after it, never inside it: inside, it would move the stack under the
// running command (and a push would then drop the command it undid).
void tst_FixturePatchCommands::keyWaitsForTheStack()
{
    QFETCH(QString, operation);
    QFETCH(int, indexAfter);
    QFETCH(int, indexAfterKey);

    auto *earlier = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Dimmer), UndoTestRig::address(1, 1), 1, 1);
    pushUndoCommand(earlier);
    auto *command = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Bar16), UndoTestRig::address(1, 2), 2, 2);
    if (operation != QLatin1String("push")) {
        pushUndoCommand(command);
        if (operation == QLatin1String("redo"))
            undoStack()->undo();
    }

    UndoKeyReceiver shortcut;
    QCoreApplication::postEvent(&shortcut, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier));
    if (operation == QLatin1String("push"))
        pushUndoCommand(command);
    else if (operation == QLatin1String("undo"))
        undoStack()->undo();
    else
        undoStack()->redo();
    QCOMPARE(shortcut.taken, 0);
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(undoStack()->index(), indexAfter);
    QCOMPARE(command->ownsFixtures(), operation == QLatin1String("undo"));

    QCoreApplication::sendPostedEvents(&shortcut);
    QCOMPARE(shortcut.taken, 1);
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(undoStack()->index(), indexAfterKey);
    QCOMPARE(m_rig.show()->GetFixtureCount(), indexAfterKey == 0 ? 0 : 1);
}

void tst_FixturePatchCommands::typedKeyWaitsForTheAddition_data()
{
    QTest::addColumn<bool>("copies");

    QTest::newRow("from a profile") << false;
    QTest::newRow("copies past taken addresses") << true;
}

// Making many fixtures keeps the window painted, but a key typed meanwhile
// waits: the command is not on the stack yet, and Ctrl+Z would undo what
// stands before it (in the setup screen, the group the fixtures are made
// for). Once the addition is pushed, the key is taken and undoes it.
void tst_FixturePatchCommands::typedKeyWaitsForTheAddition()
{
    QFETCH(bool, copies);

    TypedKeys keyboard;
    if (!keyboard.isValid())
        QSKIP("Qt's evdev keyboard plugin is not installed");
    UndoShortcutWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *earlier = new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Dimmer), UndoTestRig::address(1, 10), 1, 1);
    pushUndoCommand(earlier);
    CDmxFixture *source = m_rig.patch(UndoTestRig::Bar16, 1, 1, 2);

    QVERIFY(keyboard.type({KEY_LEFTCTRL, KEY_Z}));
    // From a profile, events are processed after each of the 8 fixtures; the
    // copy scans channels 1 to 17 and processes them after each refusal.
    auto *command = copies ? new AddDmxFixtureCommand({source}, UndoTestRig::address(1, 1), 3, 1)
                           : new AddDmxFixtureCommand(m_rig.profile(UndoTestRig::Bar16), CDmxAddr::null(), 3, 8);
    QCOMPARE(window.taken, 0);
    QCOMPARE(command->fixtures().size(), copies ? 1 : 8);
    pushUndoCommand(command);
    QCOMPARE(window.taken, 0);
    QCOMPARE(undoStack()->index(), 2);

    // A plain key typed after it shows when the keyboard queue has been
    // taken; the Ctrl+Z before it has been taken by then.
    QVERIFY(keyboard.type({KEY_A}));
    QTRY_VERIFY_WITH_TIMEOUT(window.keys.contains(Qt::Key_A), 10000);
    QCOMPARE(window.taken, 1);
    QCOMPARE(undoStack()->index(), 1);
    QVERIFY(command->ownsFixtures());
    QVERIFY(!earlier->ownsFixtures());
}

UNDO_TEST_MAIN(tst_FixturePatchCommands)
#include "tst_FixturePatchCommands.moc"
