/*
 * Checks what trigger settings default to, how they are written to and read from a SETTINGS
 * element, and what copying and assigning carry over. The rows of a _data slot feed the test slot
 * of the same name. makeSettings turns a row's kind into an object, read and write pass it through
 * Qt's XML stream classes, and messageText flattens a MIDI message into a string that is easy to
 * compare. Each test builds its own objects, so none depends on another having run first.
 */
#include <QtTest>

#include "CTriggerSettings.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// The caller owns the result. Any kind not named here, "port" included, gives a
// CTriggerSettingsPort, so a misspelt kind in a row is not reported here.
CTriggerSettings *makeSettings(const QString &kind)
{
    if (kind == QLatin1String("keyboard"))
        return new CTriggerSettingsKeyboard;
    if (kind == QLatin1String("midi"))
        return new CTriggerSettingsMIDI;
    if (kind == QLatin1String("touch"))
        return new CTriggerSettingsTouch;
    if (kind == QLatin1String("osc"))
        return new CTriggerSettingsOSC;
    if (kind == QLatin1String("dmx"))
        return new CTriggerSettingsDMX;
    return new CTriggerSettingsPort;
}

// Reads the one SETTINGS element of the text.
std::unique_ptr<CTriggerSettings> read(const QString &kind, const QString &xml)
{
    std::unique_ptr<CTriggerSettings> s(makeSettings(kind));
    QXmlStreamReader reader(xml);
    // load is handed a reader already standing on the start tag. The atEnd test also stops the
    // loop on malformed XML or text without a SETTINGS element.
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("SETTINGS")))
        reader.readNext();
    // On failure the unique_ptr frees the half-read object and the caller gets null, which the
    // tests check before they use the result.
    if (!s->load(reader))
        return nullptr;
    return s;
}

QString write(CTriggerSettings &s)
{
    QString out;
    QXmlStreamWriter writer(&out);
    s.save(writer);
    return out;
}

// "144:0:60:0:Pads" becomes "144 0 60 0 [Pads]". The brackets make an empty name visible, and the
// name is filled in last so that a percent sign in it is not taken for a placeholder.
QString messageText(const CMidiMessage &m)
{
    return QStringLiteral("%1 %2 %3 %4 [%5]")
        .arg(m.status())
        .arg(m.channel())
        .arg(m.data1())
        .arg(m.data2())
        .arg(m.name);
}

} // namespace

class TestTriggerSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        CTriggerSettingsKeyboard k;
        QCOMPARE(k.sMode, 0);
        QCOMPARE(k.cMode, 0);
        QCOMPARE(k.tMode, 0);
        // QCOMPARE compares floats with a relative tolerance, which shrinks to nothing at zero:
        // this check is exact, the ones on 1 and 0.001 are not.
        QCOMPARE(k.minValue, 0.0f);
        QCOMPARE(k.maxValue, 1.0f);
        QCOMPARE(k.increment, 0.001f);
        QVERIFY(!k.loop && !k.invert && !k.flash);
        QVERIFY(k.useX && !k.useY);
        CTriggerSettingsMIDI m;
        QCOMPARE(m.deviceOut, QStringLiteral("All"));
        QVERIFY(m.feedbackMessages.isEmpty());
    }

    // Attribute order and number forms are what other readers of the file
    // see; the expected texts are written out by hand.
    void save_data()
    {
        QTest::addColumn<QString>("kind");
        // Cells must have exactly the column's type, hence the f suffix on the numbers in the
        // rows; a plain 0.25 would be a double.
        QTest::addColumn<float>("minValue");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<float>("increment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain numbers unchanged")
            << "dmx" << 0.25f << 0.75f << 0.01f
            << R"(<SETTINGS SMODE="1" CMODE="2" TMODE="3" MIN="0.25" MAX="0.75" INC="0.01" LOOP="1" FLASH="0" INV="1"/>)";
        QTest::newRow("six significant digits")
            << "osc" << 0.1234567f << 1.0f << 0.001f
            << R"(<SETTINGS SMODE="1" CMODE="2" TMODE="3" MIN="0.123457" MAX="1" INC="0.001" LOOP="1" FLASH="0" INV="1"/>)";
        QTest::newRow("keyboard adds XY")
            << "keyboard" << 0.0f << 1.0f << 0.001f
            << R"(<SETTINGS SMODE="1" CMODE="2" TMODE="3" MIN="0" MAX="1" INC="0.001" LOOP="1" FLASH="0" INV="1" XY="0"/>)";
        // 0x90 is 144 and 0xB0 is 176. The first message goes to OUT without a number, the second
        // to OUT1, and an empty name still leaves its trailing colon.
        QTest::newRow("midi adds precision, device and OUTs")
            << "midi" << 0.0f << 127.5f << 1e-7f
            << R"(<SETTINGS SMODE="1" CMODE="2" TMODE="3" MIN="0" MAX="127.5" INC="1e-07" LOOP="1" FLASH="0" INV="1" PRECISION="1" DEVICEOUT="Pads #2" OUT="144:1:60:0:Pads" OUT1="176:15:7:127:"/>)";
    }
    void save()
    {
        QFETCH(QString, kind);
        std::unique_ptr<CTriggerSettings> s(makeSettings(kind));
        // Three different numbers, so that modes written under each other's attribute show in the
        // text. flash keeps its default, which is why each row expects FLASH="0".
        s->sMode = 1;
        s->cMode = 2;
        s->tMode = 3;
        QFETCH(float, minValue);
        QFETCH(float, maxValue);
        QFETCH(float, increment);
        s->minValue = minValue;
        s->maxValue = maxValue;
        s->increment = increment;
        s->loop = true;
        s->invert = true;
        // The cast gives null for the other kinds, so only the midi row gets these fields.
        if (auto *midi = dynamic_cast<CTriggerSettingsMIDI *>(s.get())) {
            midi->precision14Bit = true;
            midi->deviceOut = QStringLiteral("Pads #2");
            midi->feedbackMessages.append(CMidiMessage(CMidiMessageData(0x90, 1, 60, 0), QStringLiteral("Pads")));
            midi->feedbackMessages.append(CMidiMessage(CMidiMessageData(0xB0, 15, 7, 127), QString()));
        }
        QTEST(write(*s), "expected");
    }

    void loadKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("flash");
        // Fetched for keyboard rows only; in the others the cell just fills the column.
        QTest::addColumn<bool>("useY");
        QTest::addColumn<float>("maxValue");
        QTest::newRow("keyboard XY=1 is the vertical axis")
            << "keyboard" << R"(<SETTINGS SMODE="2" CMODE="3" MAX="1" XY="1"/>)" << false << true << 1.0f;
        QTest::newRow("keyboard without XY is horizontal")
            << "keyboard" << R"(<SETTINGS MAX="0.5"/>)" << false << false << 0.5f;
        QTest::newRow("touch FLASH=0 reads true")
            << "touch" << R"(<SETTINGS FLASH="0" MAX="1"/>)" << true << false << 1.0f;
        QTest::newRow("dmx FLASH=1") << "dmx" << R"(<SETTINGS FLASH="1" MAX="1"/>)" << true << false << 1.0f;
        // A missing MAX is expected to read as 0, whereas defaults() expects 1 from a fresh
        // keyboard object.
        QTest::newRow("no MAX reads 0") << "port" << R"(<SETTINGS SMODE="0"/>)" << false << false << 0.0f;
    }
    void loadKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, xml);
        auto s = read(kind, xml);
        QVERIFY(s);
        QTEST(s->flash, "flash");
        QTEST(s->maxValue, "maxValue");
        if (auto *k = dynamic_cast<CTriggerSettingsKeyboard *>(s.get())) {
            QFETCH(bool, useY);
            QCOMPARE(k->useY, useY);
            QCOMPARE(k->useX, !useY);
            // Writing the object back shows that the axis survives, and that a missing XY comes
            // out as an explicit "0".
            QVERIFY(write(*k).contains(useY ? QLatin1String("XY=\"1\"") : QLatin1String("XY=\"0\"")));
        }
    }

    void loadMidi_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("deviceOut");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no DEVICEOUT reads All")
            << R"(<SETTINGS OUT="144:0:60:0:Pads"/>)" << "All" << QStringList{"144 0 60 0 [Pads]"};
        // The numbering must have no gap: reading ends at the first absent attribute, so OUT2 is
        // never reached.
        QTest::newRow("OUT and OUT2 without OUT1: only OUT")
            << R"(<SETTINGS DEVICEOUT="No" OUT="144:0:60:0:Pads" OUT2="144:0:60:2:Pads"/>)" << "No"
            << QStringList{"144 0 60 0 [Pads]"};
        // Here OUT1 exists but is too short. It is skipped without ending the search, unlike an
        // absent one.
        QTest::newRow("OUT1 of two fields adds nothing, OUT2 still read")
            << R"(<SETTINGS DEVICEOUT="Pads" OUT="144:0:60:0:Pads" OUT1="144:0" OUT2="144:0:60:2:Pads"/>)" << "Pads"
            << QStringList{"144 0 60 0 [Pads]", "144 0 60 2 [Pads]"};
        QTest::newRow("four fields: no device name")
            << R"(<SETTINGS OUT="176:3:7:64"/>)" << "All" << QStringList{"176 3 7 64 []"};
        // Only the first four colons separate fields; everything after the fourth is the name.
        QTest::newRow("ALSA name keeps its colons")
            << R"(<SETTINGS DEVICEOUT="Midi Through:Midi Through Port-0 14:0" OUT="144:0:60:0:Midi Through:Midi Through Port-0 14:0"/>)"
            << "Midi Through:Midi Through Port-0 14:0" << QStringList{"144 0 60 0 [Midi Through:Midi Through Port-0 14:0]"};
        // An empty attribute differs from an absent one, which reads as "All".
        QTest::newRow("empty DEVICEOUT stays empty") << R"(<SETTINGS DEVICEOUT=""/>)" << "" << QStringList{};
    }
    void loadMidi()
    {
        QFETCH(QString, xml);
        auto s = read(QStringLiteral("midi"), xml);
        QVERIFY(s);
        auto *midi = dynamic_cast<CTriggerSettingsMIDI *>(s.get());
        QVERIFY(midi);
        QTEST(midi->deviceOut, "deviceOut");
        QStringList messages;
        for (const CMidiMessage &m : qAsConst(midi->feedbackMessages))
            messages << messageText(m);
        // Compares the whole list, so the number and order of messages count too.
        QTEST(messages, "messages");
    }

    void roundTripMidi()
    {
        // The comparison is on text, so attributes must stand in the order save writes them and
        // numbers in its form, such as 0.001.
        const QString xml = R"(<SETTINGS SMODE="0" CMODE="0" TMODE="0" MIN="0" MAX="1" INC="0.001" LOOP="0" FLASH="1" INV="0" PRECISION="0" DEVICEOUT="TiMidity:TiMidity port 0 128:0" OUT="144:0:60:0:TiMidity:TiMidity port 0 128:0" OUT1="144:0:60:1:TiMidity:TiMidity port 0 128:0"/>)";
        auto s = read(QStringLiteral("midi"), xml);
        QVERIFY(s);
        QCOMPARE(write(*s), xml);
    }

    // The copy constructor takes over everything, while assign takes the modes, range, increment
    // and switches but leaves the current value and what belongs to the derived class.
    void copyAndAssign()
    {
        CTriggerSettingsMIDI source;
        source.sMode = 1;
        source.cMode = 3;
        source.tMode = 2;
        source.minValue = 0.1f;
        source.maxValue = 0.9f;
        source.increment = 0.05f;
        source.loop = true;
        source.invert = true;
        source.flash = true;
        source.currentValue = 0.4f;
        source.deviceOut = QStringLiteral("No");
        source.precision14Bit = true;
        source.feedbackMessages.append(CMidiMessage(CMidiMessageData(0x90, 0, 1, 2), QStringLiteral("A")));

        const CTriggerSettingsMIDI copy(source);
        QCOMPARE(copy.currentValue, 0.4f);
        QCOMPARE(copy.deviceOut, QStringLiteral("No"));
        QVERIFY(copy.precision14Bit);
        QCOMPARE(copy.feedbackMessages.size(), 1);
        // Comparing the written texts covers the remaining saved fields at once. currentValue is
        // not part of the text, so it is checked separately above.
        QCOMPARE(write(const_cast<CTriggerSettingsMIDI &>(copy)), write(source));

        CTriggerSettingsMIDI target;
        // The target starts with values unlike the source's, two messages against one for
        // instance, so anything assign wrongly carried over would show.
        target.currentValue = -255.0f;
        target.deviceOut = QStringLiteral("Pads");
        target.feedbackMessages.append(CMidiMessage(CMidiMessageData(0xB0, 0, 7, 0), QStringLiteral("Pads")));
        target.feedbackMessages.append(CMidiMessage(CMidiMessageData(0xB0, 0, 7, 1), QStringLiteral("Pads")));
        target.assign(source);
        QCOMPARE(target.sMode, 1);
        QCOMPARE(target.cMode, 3);
        QCOMPARE(target.tMode, 2);
        QCOMPARE(target.minValue, 0.1f);
        QCOMPARE(target.maxValue, 0.9f);
        QCOMPARE(target.increment, 0.05f);
        QVERIFY(target.loop && target.invert && target.flash);
        QCOMPARE(target.currentValue, -255.0f);
        QCOMPARE(target.deviceOut, QStringLiteral("Pads"));
        QVERIFY(!target.precision14Bit);
        QCOMPARE(target.feedbackMessages.size(), 2);

        // The same rule for the keyboard: the axis is not assigned, so the target keeps the
        // horizontal default.
        CTriggerSettingsKeyboard vertical;
        vertical.useX = false;
        vertical.useY = true;
        CTriggerSettingsKeyboard horizontal;
        horizontal.assign(vertical);
        QVERIFY(horizontal.useX && !horizontal.useY);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
ZEN_TEST_GUILESS_MAIN(TestTriggerSettings)
#include "tst_TriggerSettings.moc"
