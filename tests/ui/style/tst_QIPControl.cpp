/*
 * Drives a four-field IPv4 entry widget with simulated keys and compares the texts, focus, cursor
 * and selection that result. The tests build a fresh IpRig, which holds the window and the control
 * and reads their state back. Key tests must show the rig and focus a field before sending keys,
 * since the keys go to whatever widget has the application's focus. The address tests set texts or
 * the address directly and leave the window hidden.
 */
#include "QIPControl.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct IpRig
{
    QWidget window;
    // Owned by `window` as its Qt child, so it is not deleted here. `window` is declared first
    // because the control needs it as parent.
    QIPControl *ip;

    IpRig()
        : ip(new QIPControl(&window))
    {
        window.resize(220, 40);
    }

    // The window has to be active, not just visible, or no field would hold the application's
    // focus. Returns false on timeout, so callers wrap it in QVERIFY.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QStringList texts() const
    {
        QStringList result;
        for (int i = 0; i < QIPControl::fieldCount; ++i)
            result << ip->field(i)->text();
        return result;
    }

    // Index of the field with the focus, or -1 when none has it, as while the window is still
    // being activated; QTRY_COMPARE can therefore poll it.
    int focused() const
    {
        for (int i = 0; i < QIPControl::fieldCount; ++i) {
            if (ip->field(i)->hasFocus())
                return i;
        }
        return -1;
    }

    // Typed into whichever field has the focus, as the keyboard does.
    void type(const QString &keys)
    {
        // The focus widget is looked up again for each character, so a key typed after a jump
        // lands in the new field. toLatin1() limits the keys to Latin-1 characters.
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

} // namespace

class tst_QIPControl : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can only record the signal's QLineEdit * argument, read back in
    // zeroOverSelectionJumps(), if the type is known to the meta-type system.
    void initTestCase() { qRegisterMetaType<QLineEdit *>(); }

    void layout()
    {
        IpRig rig;
        QVERIFY(rig.show());
        QCOMPARE(rig.ip->findChildren<QLineEdit *>().size(), 4);
        QCOMPARE(rig.ip->findChildren<QLabel *>().size(), 3);
        for (int i = 0; i < QIPControl::fieldCount; ++i) {
            QCOMPARE(rig.ip->field(i)->width(), 30);
            QCOMPARE(rig.ip->field(i)->alignment(), Qt::AlignCenter);
        }
        QVERIFY(rig.ip->field(0)->x() < rig.ip->field(1)->x());
    }

    void typing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("focus");

        const QStringList empty{"", "", "", ""};
        QTest::newRow("0 in an empty field jumps on") << 0 << empty << "0" << QStringList{"0", "", "", ""} << 1;
        QTest::newRow("0 in the fourth field stays") << 3 << empty << "0" << QStringList{"", "", "", "0"} << 3;
        // The text is the same before and after, so only the focus shows that the key was handled.
        QTest::newRow("0 on a 0 jumps on") << 1 << QStringList{"", "0", "", ""} << "0" << QStringList{"", "0", "", ""} << 2;
        QTest::newRow("0 after another digit is typed") << 0 << empty << "10" << QStringList{"10", "", "", ""} << 0;
        // 3 and 30 are within 255, but a third digit would make 300, so that key is dropped and
        // the focus stays.
        QTest::newRow("300 refused after 30") << 0 << empty << "300" << QStringList{"30", "", "", ""} << 0;
        QTest::newRow("256 cannot be completed") << 0 << empty << "256" << QStringList{"25", "", "", ""} << 0;
        QTest::newRow("255 can") << 0 << empty << "255" << QStringList{"255", "", "", ""} << 0;
        // Each point moves one field on: 0 to 1, 1 to 2, 2 to 3, and none of them ends up in a
        // text.
        QTest::newRow("points move on") << 0 << empty << "192.168.1." << QStringList{"192", "168", "1", ""} << 3;
        QTest::newRow("a comma moves on") << 0 << empty << "10,0" << QStringList{"10", "0", "", ""} << 2;
        QTest::newRow("a point in the last field is refused")
            << 3 << empty << "7." << QStringList{"", "", "", "7"} << 3;
        QTest::newRow("letters are refused") << 0 << empty << "a1b" << QStringList{"1", "", "", ""} << 0;
    }

    void typing()
    {
        QFETCH(int, start);
        QFETCH(QStringList, before);
        QFETCH(QString, keys);
        QFETCH(QStringList, after);
        QFETCH(int, focus);

        IpRig rig;
        for (int i = 0; i < QIPControl::fieldCount; ++i)
            rig.ip->field(i)->setText(before.at(i));
        QVERIFY(rig.show());
        rig.ip->field(start)->setFocus();
        // Focus must have arrived before typing, or the first keys would go elsewhere.
        QTRY_COMPARE(rig.focused(), start);
        rig.type(keys);
        QCOMPARE(rig.texts(), after);
        QCOMPARE(rig.focused(), focus);
    }

    // Field 1 holds 20, wholly selected, so the typed 0 replaces it and counts as a 0 in an empty
    // field: the focus moves to field 2 with its 30 selected.
    void zeroOverSelectionJumps()
    {
        IpRig rig;
        rig.ip->setAddress(QHostAddress(QStringLiteral("10.20.30.40")));
        QVERIFY(rig.show());
        rig.ip->field(1)->setFocus();
        rig.ip->field(1)->selectAll();
        // Created after setAddress(), so it counts just the change made by the key.
        QSignalSpy changed(rig.ip, &QIPControl::signalTextChanged);
        rig.type(QStringLiteral("0"));
        QCOMPARE(rig.texts(), (QStringList{"10", "0", "30", "40"}));
        QCOMPARE(rig.focused(), 2);
        QCOMPARE(rig.ip->field(2)->selectedText(), QStringLiteral("30"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QLineEdit *>(), rig.ip->field(1));
    }

    void navigation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focus");
        // Where the cursor is in the field that has the focus afterwards,
        // and what of it is selected.
        QTest::addColumn<int>("cursorAfter");
        QTest::addColumn<QString>("selected");

        // Fields hold 192, 168, 1 and nothing.
        QTest::newRow("left at the start") << 1 << 0 << int(Qt::Key_Left) << 0 << 3 << "";
        // Field 1 holds 168; from position 2 the cursor only steps back to 1 and the focus stays.
        QTest::newRow("left inside") << 1 << 2 << int(Qt::Key_Left) << 1 << 1 << "";
        QTest::newRow("left in the first field") << 0 << 0 << int(Qt::Key_Left) << 0 << 0 << "";
        // Going right enters the next field with its text selected, so the cursor stands at 1,
        // behind the selected "1". Going left selects nothing and puts the cursor at the end, 3
        // for "192".
        QTest::newRow("right at the end") << 1 << 3 << int(Qt::Key_Right) << 2 << 1 << "1";
        QTest::newRow("right inside") << 1 << 1 << int(Qt::Key_Right) << 1 << 2 << "";
        // The fourth field has no successor, so the key changes nothing.
        QTest::newRow("right in an empty field") << 3 << 0 << int(Qt::Key_Right) << 3 << 0 << "";
        QTest::newRow("backspace at the start") << 2 << 0 << int(Qt::Key_Backspace) << 1 << 3 << "";
        QTest::newRow("backspace in an empty field") << 3 << 0 << int(Qt::Key_Backspace) << 2 << 1 << "";
        QTest::newRow("backspace inside deletes") << 1 << 2 << int(Qt::Key_Backspace) << 1 << 1 << "";
    }

    void navigation()
    {
        QFETCH(int, start);
        QFETCH(int, cursor);
        QFETCH(int, key);
        QFETCH(int, focus);
        QFETCH(int, cursorAfter);
        QFETCH(QString, selected);

        IpRig rig;
        rig.ip->setAddress(QHostAddress(QStringLiteral("192.168.1.0")));
        // An address cannot express an empty field: the last 0 is shown as "0" and must be cleared
        // by hand.
        rig.ip->field(3)->clear();
        QVERIFY(rig.show());
        rig.ip->field(start)->setFocus();
        QTRY_COMPARE(rig.focused(), start);
        rig.ip->field(start)->setCursorPosition(cursor);
        // Kept from before the key press, to work out below what Backspace should leave.
        const QString text = rig.ip->field(start)->text();
        rig.press(Qt::Key(key));
        QCOMPARE(rig.focused(), focus);
        QCOMPARE(rig.ip->field(focus)->cursorPosition(), cursorAfter);
        QCOMPARE(rig.ip->field(focus)->selectedText(), selected);
        // Applies where Backspace deletes instead of leaving the field: 168 with the cursor at 2
        // becomes "1" + "8", that is 18.
        if (key == Qt::Key_Backspace && focus == start)
            QCOMPARE(rig.ip->field(start)->text(), text.left(cursor - 1) + text.mid(cursor));
    }

    void address_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty last field counts 0") << QStringList{"192", "168", "1", ""} << "192.168.1.0";
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "0.0.0.0";
        QTest::newRow("highest") << QStringList{"255", "255", "255", "255"} << "255.255.255.255";
        QTest::newRow("mask") << QStringList{"255", "255", "240", "0"} << "255.255.240.0";
    }

    void address()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, address);
        IpRig rig;
        for (int i = 0; i < QIPControl::fieldCount; ++i)
            rig.ip->field(i)->setText(fields.at(i));
        QCOMPARE(rig.ip->address(), QHostAddress(address));
    }

    void setAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("IPv4") << "10.0.7.255" << QStringList{"10", "0", "7", "255"};
        // Neither an IPv6 address nor a null one has four parts to show, so the fields read 0
        // instead of staying empty.
        QTest::newRow("IPv6 shows zeros") << "fe80::1" << QStringList{"0", "0", "0", "0"};
        QTest::newRow("no address") << "" << QStringList{"0", "0", "0", "0"};
    }

    void setAddress()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, fields);
        IpRig rig;
        rig.ip->setAddress(QHostAddress(address));
        QCOMPARE(rig.texts(), fields);
    }
};

ZEN_TEST_MAIN(tst_QIPControl)
#include "tst_QIPControl.moc"
