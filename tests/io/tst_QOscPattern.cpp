// Address patterns compiled into anchored expressions, and slot methods.
#include "QOscMessage.h"
#include "QOscMethod.h"
#include "ZenTestMain.h"

#include <QtTest>

// Checks how an OSC address pattern becomes an anchored regular expression, and how a message
// reaches a slot by name. Two table-driven tests take the same translation from both sides, one by
// matching addresses and one by comparing the expression text. The remaining tests reuse one
// message across bad and good patterns, and count deliveries in a list that the receiving slot
// fills.
class TestQOscPattern : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    // Must stay out of the private slots, which QtTest runs as tests, yet remain a slot so that it
    // can be found by name at run time.
    void onMessage(const QOscMessage &m) { calls << m.address(); }

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("matches");

        QTest::newRow("plain") << "/mixer/fader1" << "/mixer/fader1" << true;
        QTest::newRow("plain, longer") << "/mixer/fader1" << "/mixer/fader10" << false;
        QTest::newRow("plain, prefix") << "/mixer/fader1" << "/x/mixer/fader1" << false;
        QTest::newRow("* empty") << "/a/*" << "/a/" << true;
        QTest::newRow("* word") << "/a/*" << "/a/xyz" << true;
        QTest::newRow("* stops at slash") << "/a/*" << "/a/x/y" << false;
        QTest::newRow("? one") << "/a/?" << "/a/b" << true;
        // A question mark becomes a plain dot, so it accepts a slash, while a star becomes [^/]*
        // and stops at one.
        QTest::newRow("? slash") << "/a/?" << "/a//" << true;
        QTest::newRow("? two") << "/a/?" << "/a/bc" << false;
        QTest::newRow("class in") << "/ch[1-3]" << "/ch2" << true;
        QTest::newRow("class out") << "/ch[1-3]" << "/ch4" << false;
        QTest::newRow("negated in") << "/ch[!1-3]" << "/ch4" << true;
        QTest::newRow("negated out") << "/ch[!1-3]" << "/ch2" << false;
        QTest::newRow("list foo") << "/{foo,bar}/x" << "/foo/x" << true;
        QTest::newRow("list bar") << "/{foo,bar}/x" << "/bar/x" << true;
        QTest::newRow("list baz") << "/{foo,bar}/x" << "/baz/x" << false;
        QTest::newRow("list literal") << "/{a.b,c}" << "/aXb" << false;
        // The list runs from the first opening brace to the last closing one, so its middle
        // alternative is the text "b}/{c".
        QTest::newRow("two lists") << "/{a,b}/{c,d}" << "/b}/{c" << true; // one greedy list, as written
        QTest::newRow("dot") << "/a.b" << "/a.b" << true;
        QTest::newRow("dot literal") << "/a.b" << "/aXb" << false;
        QTest::newRow("parens literal") << "/a(b)" << "/a(b)" << true;
        QTest::newRow("list with dot") << "/{1.0,2.5}" << "/2.5" << true;
        // Inside braces a star loses its special meaning: "/a*" matches as text and "/ab" does
        // not.
        QTest::newRow("list with star") << "/{a*,b}" << "/a*" << true;
        QTest::newRow("list with star, literal") << "/{a*,b}" << "/ab" << false;
        QTest::newRow("list and star") << "/{a,b}/*" << "/b/zz" << true;
    }

    void matching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, address);
        QFETCH(bool, matches);
        const QOscMessage m(pattern);
        QCOMPARE(m.address(), pattern);
        QCOMPARE(m.match(address), matches);
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expression");
        QTest::newRow("plain") << "/mixer/fader1" << "^/mixer/fader1$";
        QTest::newRow("star and dot") << "/a.*" << "^/a\\.[^/]*$";
        QTest::newRow("negated, any") << "/[!a]?" << "^/[^a].$";
        QTest::newRow("list") << "/{a.b,c}" << "^/(a\\.b|c)$";
    }

    void expressions()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expression);
        QCOMPARE(QOscMessage(pattern).addressExpression().pattern(), expression);
    }

    void invalidPatternEmptiesAddress()
    {
        // The unclosed class makes the expression invalid, which clears the address, and then not
        // even the identical text matches.
        QOscMessage m(QStringLiteral("/a["));
        m << QOscValue(1);
        QCOMPARE(m.address(), QString());
        QVERIFY(!m.isValid());
        QVERIFY(!m.addressExpression().isValid());
        QVERIFY(!m.match("/a["));

        // A message is not spoiled for good by a bad pattern: setting a usable one makes the same
        // object valid again.
        m.setAddress("/ok");
        QVERIFY(m.isValid());
        m.setAddress("/b(");
        QVERIFY(m.isValid()); // a parenthesis is literal
        m.setAddress("/b{");
        QVERIFY(m.isValid());
    }

    void slotMethod()
    {
        QOscSlotMethod method("/a", this, "onMessage");
        QCOMPARE(method.address(), QStringLiteral("/a"));
        // The method's address is "/a" but the message carries "/a/[xy]" and still arrives: call()
        // invokes the slot without comparing the two.
        method.call(QOscMessage("/a/[xy]") + QOscValue(1));
        QCOMPARE(calls, QStringList{"/a/[xy]"});

        QOscSlotMethod missing("/a", this, "noSuchSlot");
        // The expected warning has to be registered before the call that emits it; the test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("noSuchSlot"));
        missing.call(QOscMessage("/a") + QOscValue(1));
        QCOMPARE(calls.size(), 1);
    }
};

ZEN_TEST_GUILESS_MAIN(TestQOscPattern)
#include "tst_QOscPattern.moc"
