/*
 * Checks that numbers are written to XML attributes as printf's "%g" would give them in the C
 * locale, even while the process runs in a locale with a decimal comma. The table tests confirm
 * their expected text with printf, write the attribute in the C locale, switch to German and write
 * it again. The locale belongs to the whole process, so cleanup puts the C locale back before the
 * next test or data row. Further tests compare the formatter with Python and cover integer limits,
 * text escaping and the two kinds of output target.
 */
#include <QtTest>

#include "VexXmlWriters.h"
#include "ZenTestMain.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <clocale>
#include <cstdio>
#include <limits>

namespace {

// The callback may write only attributes. With no content the writer closes the element in place,
// which gives the form <E .../> that the expected texts rely on.
QByteArray elementWith(const std::function<void(QXmlStreamWriter &)> &attributes)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("E"));
    attributes(w);
    w.writeEndElement();
    return out;
}

// The decimal sign comes from the process locale. That makes this both the reference in the C
// locale and the probe that shows whether a German locale is really active.
QByteArray printfG(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return QByteArray(text);
}

// Switches the process to a German locale (decimal comma), generating one
// into the build folder when the system has none installed.
bool useGermanLocale()
{
    // Qt's default locale and the C library's are separate settings, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name))
            return printfG(0.5) == "0,5";
    }
    const QString dir = QStringLiteral(ZEN_TEST_BUILD "/locale");
    // A locale generated by an earlier run is found here and used again.
    if (!QFileInfo::exists(dir + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC"))) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty())
            return false;
        QDir().mkpath(dir);
        QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                      QStringLiteral("UTF-8"), dir + QStringLiteral("/de_DE.UTF-8")});
    }
    // The C library looks in LOCPATH for locale data, so it has to be set before the setlocale
    // call that should find the new folder. Whether the generation worked is judged by that call
    // and a printed "0,5", not by the exit code of localedef.
    qputenv("LOCPATH", QFile::encodeName(dir));
    return std::setlocale(LC_ALL, "de_DE.UTF-8") && printfG(0.5) == "0,5";
}

// The element written in the C locale and again in a decimal-comma locale.
void checkInBothLocales(const std::function<void(QXmlStreamWriter &)> &attributes, const QByteArray &text)
{
    const QByteArray expected = "<E V=\"" + text + "\"/>";
    // Checked before the switch, so the C locale result still counts on a system where the German
    // half is skipped.
    QCOMPARE(elementWith(attributes), expected);
    if (!useGermanLocale())
        QSKIP("no German locale could be set up");
    QCOMPARE(elementWith(attributes), expected);
}

void useCLocale()
{
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

} // namespace

class TestVexXmlWriters : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row as well. Without it the next row's printfG would print a decimal
    // comma and fail against its table text.
    void cleanup() { useCLocale(); }

    void floatText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0.1") << 0.1f << QByteArray("0.1");
        QTest::newRow("12") << 12.0f << QByteArray("12");
        // "%g" keeps six significant digits, drops trailing zeros and changes to exponent form
        // when the decimal exponent is below -4 or at least 6. So 1000000 becomes 1e+06, while
        // 123456 further down stays plain.
        QTest::newRow("1e+06") << 1000000.0f << QByteArray("1e+06");
        // 0.699999988079071 once widened; six digits round it back.
        QTest::newRow("0.7f") << 0.7f << QByteArray("0.7");
        QTest::newRow("1234567") << 1234567.0f << QByteArray("1.23457e+06");
        QTest::newRow("0.5") << 0.5f << QByteArray("0.5");
        QTest::newRow("1") << 1.0f << QByteArray("1");
        QTest::newRow("third") << 1.0f / 3.0f << QByteArray("0.333333");
        QTest::newRow("negative") << -0.25f << QByteArray("-0.25");
        QTest::newRow("zero") << 0.0f << QByteArray("0");
        // The lower border: exponent -4 is still written plainly, and -5 in the next row is not.
        QTest::newRow("0.0001") << 0.0001f << QByteArray("0.0001");
        QTest::newRow("1e-05") << 0.00001f << QByteArray("1e-05");
        QTest::newRow("123456") << 123456.0f << QByteArray("123456");
        // The form is chosen after rounding. Six digits turn 999999.5 into 1000000, whose exponent
        // is 6.
        QTest::newRow("999999.5 rounds up") << 999999.5f << QByteArray("1e+06");
        QTest::newRow("large") << 3.0e38f << QByteArray("3e+38");
    }
    void floatText()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, text);
        // Tests the table itself, so a wrong expected text is not mistaken for a fault in the
        // writer.
        QCOMPARE(printfG(double(value)), text);
        checkInBothLocales([&](QXmlStreamWriter &w) { writeFloatAttribute(w, QStringLiteral("V"), value); }, text);
    }

    void doubleText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
        QTest::newRow("1234567") << 1234567.0 << QByteArray("1.23457e+06");
        QTest::newRow("2.5e-07") << 2.5e-7 << QByteArray("2.5e-07");
        QTest::newRow("1e+100") << 1e100 << QByteArray("1e+100");
        QTest::newRow("seven digits") << 0.1234567 << QByteArray("0.123457");
        QTest::newRow("minus 120.5") << -120.5 << QByteArray("-120.5");
    }
    void doubleText()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(printfG(value), text);
        checkInBothLocales([&](QXmlStreamWriter &w) { writeDoubleAttribute(w, QStringLiteral("V"), value); }, text);
    }

    // Python's "%g" is an implementation of its own: agreeing with it over a
    // spread of awkward values checks the digits, rounding and exponent form.
    void agreesWithAnIndependentFormatter()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 not found");
        // Several values are exact ties at the sixth digit, where the even digit wins: 1234565
        // gives 1.23456e+06 and 9999995 gives 1e+07. The list also holds negative zero and the
        // smallest and largest positive doubles.
        QVector<double> values = {0.0, -0.0, 1.0, 0.5, 0.05, 0.00012345678, 99999.95, 999999.4, 9999995.0,
                                  1e-300, 5e-324, std::numeric_limits<double>::max(), 2.0 / 3.0, -1.5e-10,
                                  123456.5, 1234565.0, 4.35, 0.1 + 0.2};
        for (float f : {0.1f, 0.7f, 0.3f, 1.1f, 16777217.0f, 1e-7f, 65535.0f / 255.0f, 127.0f / 255.0f})
            values.append(double(f));
        // Dividing by three gives long binary fractions, and the power of two runs from -40 to 20,
        // so both the plain and the exponent form occur.
        for (int i = 1; i < 200; ++i)
            values.append(std::ldexp(double(i * 7919 % 1000003), (i % 61) - 40) / 3.0);

        QByteArray input;
        for (double v : values) {
            char text[64];
            // Seventeen significant digits identify a double exactly, so Python formats the very
            // same value.
            std::snprintf(text, sizeof text, "%.17g\n", v); // still the C locale here
            input += text;
        }
        QProcess p;
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import sys\nfor t in sys.stdin.read().split(): print('%g' % float(t))")});
        QVERIFY(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        // The output ends in a line break, so the split leaves an extra empty piece at the end.
        // Hence at least as many lines, not exactly as many.
        QVERIFY(lines.size() >= values.size());
        useGermanLocale(); // where it can be had, a decimal-comma locale must change nothing
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(formatGeneral(values[i]), lines[i]);
    }

    void integerText()
    {
        const QByteArray out = elementWith([](QXmlStreamWriter &w) {
            // The two ends of the ranges: the largest unsigned value would come out as -1 if it
            // passed through a signed int.
            writeIntAttribute(w, QStringLiteral("MIN"), std::numeric_limits<int>::min());
            writeIntAttribute(w, QStringLiteral("ZERO"), 0);
            writeUIntAttribute(w, QStringLiteral("MAX"), std::numeric_limits<unsigned>::max());
        });
        QCOMPARE(out, QByteArray("<E MIN=\"-2147483648\" ZERO=\"0\" MAX=\"4294967295\"/>"));
    }

    void wrapperWritesTextAttributes()
    {
        const QByteArray expected("<E NAME=\"a&lt;b &amp; &quot;c&quot;\" V=\"0.5\"/>");
        auto write = [](QVexXmlStreamWriter &w) {
            w.writeStartElement(QStringLiteral("E"));
            w.writeTextAttribute(QStringLiteral("NAME"), QStringLiteral("a<b & \"c\""));
            writeFloatAttribute(w, QStringLiteral("V"), 0.5f);
            w.writeEndElement();
        };

        // The same calls go to a byte array and to an open device, and both must give the same
        // text with the markup characters escaped.
        QByteArray array;
        QVexXmlStreamWriter onArray(&array);
        write(onArray);
        QCOMPARE(array, expected);

        QBuffer device;
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVexXmlStreamWriter onDevice(&device);
        write(onDevice);
        QCOMPARE(device.data(), expected);
    }
};

ZEN_TEST_GUILESS_MAIN(TestVexXmlWriters)
#include "tst_VexXmlWriters.moc"
