/*
 * Pins down a colour made of nine components, each with a stored value and a flag that says
 * whether it is set, plus a mode, a temperature, a hue and a saturation. The tests follow such a
 * colour through its constructors, its text and binary forms, copying and equality, conversion to
 * screen colours, and the merges and fades that combine two colours. Expected results are mostly
 * given in the text form, which shows stored values even where the flag is off. A copy normalises
 * what it copies, so tests of odd values build and change their colours in place.
 */
#include "QVexColor.h"
#include "ZenTestMain.h"

#include <QDataStream>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <cstring>

#include <limits>

namespace {

// Rows describe colours in a few words:
//   ""              an empty colour
//   "hs:H,S"        an empty colour after setHueSaturation(H, S)
//   "K:N"           fromTemperature(N)
//   "mode2:RECIPE"    RECIPE after setHueSaturation(-1, -1): only the mode changes
//   anything else   the text form, read with fromString
QVexColor make(const QString &recipe)
{
    // Built from a string so that a test can create the colour in place. A QVexColor in a table
    // cell would be a copy, and copying drops negative values as well as the stored values of
    // unset components.
    if (recipe.isEmpty())
        return QVexColor();
    if (recipe.startsWith(QLatin1String("hs:"))) {
        const QStringList hs = recipe.mid(3).split(QLatin1Char(','));
        QVexColor c;
        c.setHueSaturation(hs.at(0).toDouble(), hs.at(1).toDouble());
        return c;
    }
    if (recipe.startsWith(QLatin1String("mode2:"))) {
        // The rest of the recipe goes through make again, so the prefix works in front of any
        // other form, such as "mode2:" before the text of opaque red. Afterwards hue() and
        // saturation() read -1, which equality does not look at.
        QVexColor c = make(recipe.mid(6));
        c.setHueSaturation(-1.0, -1.0);
        return c;
    }
    if (recipe.startsWith(QLatin1String("K:")))
        return QVexColor::fromTemperature(recipe.mid(2).toUInt());
    return QVexColor::fromString(recipe);
}

// The text form has eighteen fields: nine values, then nine flags in the same order. The order is
// red, green, blue, warm white, cold white, white, amber, ultraviolet, intensity.
const QString kEmptyText = QStringLiteral("0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0");
// Red and intensity are 1. Green and blue are set as well, at 0, which is not the same as being
// unset.
const QString kOpaqueRed = QStringLiteral("1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");

QString argb(QRgb v)
{
    // Padded to eight digits with the alpha first, so that a zero alpha stays visible: 0x00FF0000
    // becomes "00FF0000".
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Declares the slots that QtTest runs. A slot ending in _data fills the table for the slot whose
// name it extends, and the others run once without a table.
class tst_QVexColor : public QObject
{
    Q_OBJECT

private slots:
    void emptyColour();
    void setComponentsIsAFreshColour_data();
    void setComponentsIsAFreshColour();

    void construction_data();
    void construction();
    void fromTemperature_data();
    void fromTemperature();

    void textForm_data();
    void textForm();
    void textFormIgnoresLocale();

    void binaryForm_data();
    void binaryForm();
    void binaryFormDropsHueSaturationTemperature();
    void binaryShortStreamGivesEmptyColour();

    void copyDropsNegativeAndUnsetValues();
    void copyKeepsExactlyTheSetValues_data();
    void copyKeepsExactlyTheSetValues();
    void equality_data();
    void equality();
    void hueNotCompared();

    void queriesAndChanges();
    void component255OfOddValues();
    void setHueSaturation_data();
    void setHueSaturation();

    void toQColor_data();
    void toQColor();
    void outOfRangeValuesClampOnScreen();
    void screenRgbIsTheQColorsChannels_data();
    void screenRgbIsTheQColorsChannels();
    void screenRgbIsTheQColorsChannelsAtEveryStep();
    void colorName_data();
    void colorName();
    void toGrey_data();
    void toGrey();

    void blend_data();
    void blend();
    void apply_data();
    void apply();
    void applyRelative_data();
    void applyRelative();
    void hueSaturationOther_data();
    void hueSaturationOther();
    void crossfadeTo_data();
    void crossfadeTo();
    void crossfadeInPlaceMatchesCopies_data();
    void crossfadeInPlaceMatchesCopies();

    void fixedColorLists_data();
    void fixedColorLists();
};

void tst_QVexColor::setComponentsIsAFreshColour_data()
{
    QTest::addColumn<QVexColor>("before");
    QTest::addColumn<QVector<float>>("values");
    const QVector<float> plain{0.5f, 0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0.75f, 0.0f, 1.0f};
    // Mixes values that must come out unset (-1, NaN, -3) with -0, which is not below zero and so
    // counts as set, and with 2, which lies above the normal range.
    const QVector<float> unset{-1.0f, 0.5f, std::nanf(""), 0.0f, -0.0f, 2.0f, 0.1f, -3.0f, 0.3f};
    QVexColor hs = QVexColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
    hs.setHueSaturation(0.3, 0.8);
    QTest::newRow("over an empty colour") << QVexColor() << plain;
    QTest::newRow("over a temperature") << QVexColor::fromTemperature(3200) << plain;
    QTest::newRow("over hue and saturation") << hs << plain;
    QTest::newRow("negative and NaN unset") << hs << unset;
}

void tst_QVexColor::setComponentsIsAFreshColour()
{
    QFETCH(QVexColor, before);
    QFETCH(QVector<float>, values);
    float array[QVexColor::ComponentCount];
    // The reference starts empty and gets the values one at a time, so it has no temperature or
    // hue of its own. If setComponents kept anything of the earlier colour, the two would differ.
    QVexColor expected;
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        array[i] = values.at(i);
        expected.setComponent(i, values.at(i));
    }
    QVexColor c = before;
    c.setComponents(array);
    QCOMPARE(c, expected);
    // Hue and saturation need checks of their own, because operator== ignores them.
    QCOMPARE(c.mode(), expected.mode());
    QCOMPARE(c.temperature(), expected.temperature());
    QCOMPARE(c.hue(), expected.hue());
    QCOMPARE(c.saturation(), expected.saturation());
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        QCOMPARE(c.isComponentSet(i), expected.isComponentSet(i));
        QCOMPARE(c.component(i), expected.component(i));
    }
}

void tst_QVexColor::emptyColour()
{
    const QVexColor c;
    QCOMPARE(c.toString(), kEmptyText);
    // Nothing is set, yet the alpha is FF: an unset intensity counts as full, so an empty colour
    // shows as opaque black and not as transparent.
    QCOMPARE(argb(c.toRgba(false)), QStringLiteral("FF000000"));
    QCOMPARE(c.hue(), 0.0);
    QCOMPARE(c.saturation(), 0.0);
    QCOMPARE(c.temperature(), 0u);
    QCOMPARE(c.mode(), 1);
    QVERIFY(!c.hasAnyComponent());
}

void tst_QVexColor::construction_data()
{
    QTest::addColumn<QVexColor>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");

    // An invalid QColor sets no flags at all, unlike black, which sets red, green and blue at 0.
    QTest::newRow("invalid QColor") << QVexColor::fromQColor(QColor()) << kEmptyText << 0.0 << 0.0;
    QTest::newRow("QColor red") << QVexColor::fromQColor(QColor(255, 0, 0)) << kOpaqueRed << 0.0
                                << 1.0;
    // Alpha becomes the intensity: 128 / 255 = 0.501961 in six digits. Blue lies at 240 degrees,
    // which is 2/3 of the circle.
    QTest::newRow("QColor half-transparent blue")
        << QVexColor::fromQColor(QColor(0, 0, 255, 128))
        << QStringLiteral("0/0/1/0/0/0/0/0/0.501961/1/1/1/0/0/0/0/0/1") << 2.0 / 3.0 << 1.0;
    QTest::newRow("QColor grey has no hue")
        << QVexColor::fromQColor(QColor(51, 51, 51))
        << QStringLiteral("0.2/0.2/0.2/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1") << -1.0 << 0.0;
    // Qt::transparent has alpha 0, but a colour made from a global colour gets intensity 1
    // regardless.
    QTest::newRow("global transparent is opaque")
        << QVexColor::fromGlobalColor(Qt::transparent)
        << QStringLiteral("0/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1") << 0.0 << 0.0;
    // QColor reports hue -1 for colours without one. fromGlobalColor raises that to 0, whereas
    // fromQColor keeps the -1, as the grey row above shows.
    QTest::newRow("global black hue clamped") << QVexColor::fromGlobalColor(Qt::black)
                                              << QStringLiteral("0/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1")
                                              << 0.0 << 0.0;
    QTest::newRow("global red") << QVexColor::fromGlobalColor(Qt::red) << kOpaqueRed << 0.0 << 1.0;
    // Blue is the largest at 0.6 and red the smallest at 0.2, a span of 0.4. The hue is 60 x (4 +
    // (0.2 - 0.4) / 0.4) = 210 degrees and the saturation is 0.4 / 0.6.
    QTest::newRow("rgbF") << QVexColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f)
                          << QStringLiteral("0.2/0.4/0.6/0/0/0/0/0/0.8/1/1/1/0/0/0/0/0/1")
                          << 210.0 / 360.0 << 2.0 / 3.0;
    QTest::newRow("rgbF grey") << QVexColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f)
                               << QStringLiteral("0.5/0.5/0.5/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1")
                               << -1.0 << 0.0;
    // A negative red is stored as 0 with its flag off, and the hue is then that of pure green.
    QTest::newRow("rgbF negative leaves unset")
        << QVexColor::fromRgbF(-1.0f, 1.0f, 0.0f, 1.0f)
        << QStringLiteral("0/1/0/0/0/0/0/0/1/0/1/1/0/0/0/0/0/1") << 1.0 / 3.0 << 1.0;
}

void tst_QVexColor::construction()
{
    QFETCH(QVexColor, colour);
    QFETCH(QString, text);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QCOMPARE(colour.toString(), text);
    // QColor keeps hue in hundredths of a degree and saturation in 16 bits.
    QVERIFY2(qAbs(colour.hue() - hue) < 1e-4, qPrintable(QString::number(colour.hue())));
    QVERIFY2(qAbs(colour.saturation() - saturation) < 1e-4,
             qPrintable(QString::number(colour.saturation())));
    QCOMPARE(colour.mode(), 1);
    QCOMPARE(colour.temperature(), 0u);
}

void tst_QVexColor::fromTemperature_data()
{
    QTest::addColumn<quint32>("kelvin");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    // 1900 K and 1999 K share the green 131 while 2000 K gives 136, so the formula works on whole
    // hundreds of kelvin. 6600 K and 6699 K share a hundred as well but differ, because the choice
    // of branch looks at the kelvin value itself. Results are cut to whole bytes and clamped to
    // 0..255.
    QTest::newRow("0 K") << 0u << 255 << 0 << 0;
    QTest::newRow("1000 K") << 1000u << 255 << 67 << 0;
    QTest::newRow("1900 K no blue") << 1900u << 255 << 131 << 0;
    QTest::newRow("1999 K blue below 0") << 1999u << 255 << 131 << 0;
    QTest::newRow("2000 K first blue") << 2000u << 255 << 136 << 13;
    QTest::newRow("6500 K") << 6500u << 255 << 254 << 250;
    QTest::newRow("6600 K green clamped") << 6600u << 255 << 255 << 252;
    QTest::newRow("6699 K second branch, red clamped") << 6699u << 255 << 251 << 255;
    QTest::newRow("6700 K") << 6700u << 254 << 248 << 255;
    QTest::newRow("10000 K") << 10000u << 201 << 218 << 255;
    QTest::newRow("40000 K") << 40000u << 151 << 185 << 255;
}

void tst_QVexColor::fromTemperature()
{
    QFETCH(quint32, kelvin);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    const QColor rgb = QVexColor::temperatureToRgb(kelvin);
    QCOMPARE(rgb.red(), red);
    QCOMPARE(rgb.green(), green);
    QCOMPARE(rgb.blue(), blue);
    QCOMPARE(rgb.alpha(), 255);

    const QVexColor c = QVexColor::fromTemperature(kelvin);
    QCOMPARE(c.temperature(), kelvin);
    // The components are the 8-bit results divided by 255, not the unrounded formula, so the
    // colour matches temperatureToRgb exactly on screen.
    QCOMPARE(c.component(QVexColor::Red), float(red) / 255.0f);
    QCOMPARE(c.component(QVexColor::Green), float(green) / 255.0f);
    QCOMPARE(c.component(QVexColor::Blue), float(blue) / 255.0f);
    QVERIFY(c.isComponentSet(QVexColor::Blue));
    // Only red, green and blue are set. With the intensity unset the alpha still reads 255, which
    // the comparison of the full rgba below relies on.
    QVERIFY(!c.isComponentSet(QVexColor::Intensity));
    QCOMPARE(c.hue(), rgb.hsvHueF());
    QCOMPARE(c.saturation(), rgb.hsvSaturationF());
    QCOMPARE(c.toQColor().rgba(), rgb.rgba());
}

void tst_QVexColor::textForm_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");

    QTest::newRow("opaque red") << kOpaqueRed << kOpaqueRed;
    // Fields above 1 are taken as bytes and divided by 255, so 255 gives 1 and 128 gives 0.501961,
    // while a field of 1 stays 1.
    QTest::newRow("255 reads as 1") << QStringLiteral("255/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1")
                                    << kOpaqueRed;
    QTest::newRow("128 divided by 255")
        << QStringLiteral("128/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1")
        << QStringLiteral("0.501961/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1");
    // A float cannot hold 0.7 exactly. Writing six significant digits hides that, so the text
    // comes back as it was typed.
    QTest::newRow("0.7 written short") << QStringLiteral("0.7/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                       << QStringLiteral("0.7/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    QTest::newRow("six significant digits")
        << QStringLiteral("0.123456789/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("0.123457/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    QTest::newRow("tiny value in exponent form")
        << QStringLiteral("0.00001/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("1e-05/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    QTest::newRow("every emitter")
        << QStringLiteral("0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1")
        << QStringLiteral("0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1");
    QTest::newRow("unset values kept") << QStringLiteral("0.5/0/0/0/0/0/0.25/0/0/0/0/0/0/0/0/0/0/0")
                                       << QStringLiteral("0.5/0/0/0/0/0/0.25/0/0/0/0/0/0/0/0/0/0/0");
    // Reading text does not apply the rule of setComponent that a negative value unsets the
    // component: here the value and its flag both stay. Only a copy or the binary form drops them.
    QTest::newRow("negative kept as parsed")
        << QStringLiteral("-0.25/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("-0.25/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    // A word, a decimal comma, nan and inf all read as 0, but the flags are separate fields, so
    // these components stay set.
    QTest::newRow("unreadable reads 0") << QStringLiteral("abc/0,5/nan/inf/0/0/0/0/0/1/1/1/1/0/0/0/0/0")
                                        << QStringLiteral("0/0/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0");
    // Flags are read as numbers and compared with zero: 2, 0.5, -1 and 1e-3 switch a component on,
    // while 0.0, a letter and an empty field leave it off. They are written back as plain 0 or 1.
    QTest::newRow("any non-zero flag sets")
        << QStringLiteral("0/0/0/0/0/0/0/0/0/2/0.5/-1/0/0.0/x//1e-3/0")
        << QStringLiteral("0/0/0/0/0/0/0/0/0/1/1/1/0/0/0/0/1/0");
    // 1e300 is still too large for a float after the division by 255, so it becomes 0 and not
    // infinity.
    QTest::newRow("beyond the float range reads 0")
        << QStringLiteral("1e300/-1e300/0.5/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
        << QStringLiteral("0/0/0.5/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0");
    QTest::newRow("empty fields kept") << QStringLiteral("/////////////////") << kEmptyText;
    // One field too few rejects the whole text. The fields that are there are not used, so the
    // result is never a partly filled colour.
    QTest::newRow("17 fields leave it empty") << QStringLiteral("1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1")
                                              << kEmptyText;
    QTest::newRow("blank") << QString() << kEmptyText;
    QTest::newRow("fields after the 18th ignored")
        << QStringLiteral("1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1/1/junk") << kOpaqueRed;
}

void tst_QVexColor::textForm()
{
    QFETCH(QString, input);
    QFETCH(QString, written);
    const QVexColor c = QVexColor::fromString(input);
    QCOMPARE(c.toString(), written);
    QCOMPARE(c.mode(), 1);
    // Several rows are plain black, for which QColor gives hue -1. Text must come in with a hue of
    // 0 or more.
    QVERIFY(c.hue() >= 0.0);
    // What was written must read back to the same text, so repeated saving and loading does not
    // drift: 0.123456789 becomes 0.123457 once and then stays.
    QCOMPARE(QVexColor::fromString(written).toString(), written);
}

void tst_QVexColor::textFormIgnoresLocale()
{
    const QLocale before;
    // German writes a decimal comma. If the text form followed the default locale, 0.5 would be
    // written as "0,5", and a field like that reads as 0.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString written = QVexColor::fromRgbF(0.5f, 0.25f, 1.0f, 0.75f).toString();
    const QVexColor read = QVexColor::fromString(QStringLiteral("0.5/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0"));
    // Restored before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the German locale in place for the tests that follow.
    QLocale::setDefault(before);
    QCOMPARE(written, QStringLiteral("0.5/0.25/1/0/0/0/0/0/0.75/1/1/1/0/0/0/0/0/1"));
    QCOMPARE(read.component(QVexColor::Red), 0.5f);
}

void tst_QVexColor::binaryForm_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    // The binary form is nine big-endian 16-bit floats in component order and nothing else: 18
    // bytes without flags, mode or temperature. An unset component is written as -1, which is
    // bc00, and 1 is 3c00.
    QTest::newRow("empty writes -1 nine times")
        << QString() << QByteArray("bc00bc00bc00bc00bc00bc00bc00bc00bc00") << kEmptyText;
    QTest::newRow("opaque red") << kOpaqueRed
                                << QByteArray("3c0000000000bc00bc00bc00bc00bc003c00") << kOpaqueRed;
    // 0.7 and 0.1 are no halves: each is stored as the next half up, so that
    // a value cut to a byte later never loses a step.
    QTest::newRow("mantissa rounded up")
        << QStringLiteral("0.7/0.5/0.25/0/0/0/0/0/0.1/1/1/1/0/0/0/0/0/1")
        << QByteArray("399a38003400bc00bc00bc00bc00bc002e67")
        << QStringLiteral("0.700195/0.5/0.25/0/0/0/0/0/0.100037/1/1/1/0/0/0/0/0/1");
    QTest::newRow("extra emitters")
        << QStringLiteral("0/0/0/0/0/0.75/1/0.5/0/0/0/0/0/0/1/1/1/0")
        << QByteArray("bc00bc00bc00bc00bc003a003c003800bc00")
        << QStringLiteral("0/0/0/0/0/0.75/1/0.5/0/0/0/0/0/0/1/1/1/0");
    // The stored values 0.5 and 0.3 are lost here, since the sign is the only place left to record
    // that a component is unset.
    QTest::newRow("unset with stored value writes -1")
        << QStringLiteral("0.5/0/0/0/0/0/0/0/0.3/0/0/0/0/0/0/0/0/0")
        << QByteArray("bc00bc00bc00bc00bc00bc00bc00bc00bc00") << kEmptyText;
    // A set value below zero is written as it is (b400 is -0.25), but a reader takes anything
    // negative as unset, so the flag does not survive the trip.
    QTest::newRow("negative set value reads unset")
        << QStringLiteral("-0.25/1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QByteArray("b4003c00bc00bc00bc00bc00bc00bc00bc00")
        << QStringLiteral("0/1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0");
    // Zero and unset stay apart: 0000 against bc00.
    QTest::newRow("zero is set") << QStringLiteral("0/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                 << QByteArray("0000bc00bc00bc00bc00bc00bc00bc00bc00")
                                 << QStringLiteral("0/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
}

void tst_QVexColor::binaryForm()
{
    QFETCH(QString, colour);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);

    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << make(colour);
    }
    QCOMPARE(data.toHex(), bytes);

    // The target starts as a full colour in the hue and saturation mode, so anything that reading
    // fails to overwrite shows up in the text or the mode.
    QVexColor read = QVexColor::fromString(kOpaqueRed);
    read.setHueSaturation(0.5, 0.5);
    QDataStream in(data);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Reading must consume exactly the 18 bytes. In a larger stream one byte too many or too few
    // would shift whatever follows the colour.
    QVERIFY(in.atEnd());
    QCOMPARE(read.toString(), readBack);
    QCOMPARE(read.mode(), 1);

    // An independent reader of big-endian halves must see the same numbers.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without a python3 on the machine the test ends here and still passes, since the checks above
    // are already complete.
    if (python.isEmpty())
        return;
    QProcess proc;
    proc.start(python,
               {QStringLiteral("-c"),
                QStringLiteral("import struct,sys;"
                               "print(' '.join(repr(v) for v in struct.unpack('>9e', "
                               "bytes.fromhex(sys.argv[1]))))"),
                QString::fromLatin1(bytes)});
    QVERIFY(proc.waitForFinished(30000));
    const QList<QByteArray> values = proc.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(values.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // An unset component is expected as -1. For a set negative value the bytes hold -0.25
        // while the colour read back is unset, so when both sides are below zero the numbers are
        // not compared.
        const double expected = read.isComponentSet(i) ? read.component(i) : -1.0;
        if (values.at(i).toDouble() >= 0.0 || expected >= 0.0)
            QCOMPARE(values.at(i).toDouble(), expected);
    }
}

void tst_QVexColor::binaryFormDropsHueSaturationTemperature()
{
    QVexColor written = QVexColor::fromTemperature(3200);
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << written;
    }
    // Nine components of two bytes each: there is no room for the temperature, so it must read
    // back as 0.
    QCOMPARE(data.size(), 18);
    QVexColor read;
    QDataStream in(data);
    in >> read;
    QCOMPARE(read.temperature(), 0u);
    QCOMPARE(read.hue(), 0.0);
    QCOMPARE(read.saturation(), 0.0);
    QVERIFY(read.isComponentSet(QVexColor::Red));
    QVERIFY(!read.isComponentSet(QVexColor::Intensity));
    // Between 0.5 and 1 neighbouring halves lie 1/2048 apart, and closer together below that.
    // Rounding up by less than one step therefore stays well within 1/1024.
    for (int i = 0; i < 3; ++i)
        QVERIFY(qAbs(read.component(i) - written.component(i)) < 1.0f / 1024.0f);
}

void tst_QVexColor::binaryShortStreamGivesEmptyColour()
{
    // Five values where nine are needed. The stream reports the shortage, and the target, which
    // was opaque red, must end up empty and not hold a mix of new and old components.
    const QByteArray data = QByteArray::fromHex("3c003c003c003c003c00");
    QVexColor read = QVexColor::fromString(kOpaqueRed);
    QDataStream in(data);
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QVERIFY(!read.hasAnyComponent());
}

void tst_QVexColor::copyDropsNegativeAndUnsetValues()
{
    // Red is set but negative, green holds 0.5 without being set, and blue and intensity are
    // ordinary. A copy may keep only the last two.
    QVexColor original = QVexColor::fromString(
        QStringLiteral("-0.25/0.5/0.75/0/0/0/0/0/1/1/0/1/0/0/0/0/0/1"));
    original.setHueSaturation(-1.0, -1.0); // mode 2, nothing else changes
    QCOMPARE(original.component(QVexColor::Green), 0.5f);

    const QVexColor copy(original);
    QVexColor assigned;
    assigned = original;
    QVexColor fromCopy;
    fromCopy.fromVexColor(original);

    // The copy constructor, the assignment and fromVexColor must all normalise alike. Mode, hue
    // and saturation pass through unchanged.
    for (const QVexColor *c : {&copy, static_cast<const QVexColor *>(&assigned), static_cast<const QVexColor *>(&fromCopy)}) {
        QCOMPARE(c->toString(), QStringLiteral("0/0/0.75/0/0/0/0/0/1/0/0/1/0/0/0/0/0/1"));
        QCOMPARE(c->mode(), 2);
        QCOMPARE(c->hue(), -1.0);
        QCOMPARE(c->saturation(), -1.0);
    }
    // A copy need not equal its source: equality compares stored values and flags, and both red
    // and green lost something here. The warm colour below has nothing to drop, so its copy is
    // equal.
    QVERIFY(copy != original);

    const QVexColor warm = QVexColor::fromTemperature(2700);
    const QVexColor warmCopy = warm;
    QCOMPARE(warmCopy.temperature(), 2700u);
    QVERIFY(warmCopy == warm);

    QVexColor self = QVexColor::fromString(kOpaqueRed);
    QVexColor &alias = self;
    // Assigning a colour to itself must not wipe it before it is read.
    self = alias;
    QCOMPARE(self.toString(), kOpaqueRed);
}

// Every component of a copy, in either half of the emitters and the
// intensity: set and not negative keeps its bits (-0 too), anything else
// arrives unset at +0. Also copied onto itself, as the beam writes do.
void tst_QVexColor::copyKeepsExactlyTheSetValues_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("nanAt"); // a component made NaN in place, or -1
    QTest::addColumn<int>("negativeZeroAt"); // a set component made -0, or -1

    QTest::newRow("every component set") << "0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1" << -1 << -1;
    QTest::newRow("negative in each half and the intensity")
        << "0.1/-0.2/0.3/0.4/-0.5/0.6/0.7/-0.8/-0.9/1/1/1/1/1/1/1/1/1" << -1 << -1;
    QTest::newRow("stored values unset") << "0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/0/1/0/1/0/1/0/1/0" << -1 << -1;
    QTest::newRow("not a number past blue") << "0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1"
                                            << int(QVexColor::Amber) << -1;
    QTest::newRow("not a number in the intensity") << "0.1/0.2/0.3/0/0/0/0/0/0.9/1/1/1/0/0/0/0/0/1"
                                                   << int(QVexColor::Intensity) << -1;
    QTest::newRow("negative zero past blue") << "0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1" << -1
                                             << int(QVexColor::UltraViolet);
    QTest::newRow("negative zero first") << "0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1" << -1
                                         << int(QVexColor::Red);
}

void tst_QVexColor::copyKeepsExactlyTheSetValues()
{
    QFETCH(QString, colour);
    QFETCH(int, nanAt);
    QFETCH(int, negativeZeroAt);
    // Changed in place: a copy would drop the NaN.
    const auto spoil = [&](QVexColor &c) {
        if (nanAt >= 0) {
            // setComponent would turn a NaN into an unset component, so the NaN comes from a fade
            // with a NaN position. The target has a single component set, and a fade leaves the
            // rest alone.
            QVexColor only;
            only.setComponent(nanAt, 1.0f);
            c.crossfadeTo(only, std::numeric_limits<float>::quiet_NaN());
        }
        if (negativeZeroAt >= 0)
            c.setComponent(negativeZeroAt, -0.0f);
    };
    QVexColor original = make(colour);
    spoil(original);
    if (nanAt >= 0)
        QVERIFY(std::isnan(original.component(nanAt)));
    if (negativeZeroAt >= 0)
        QVERIFY(original.isComponentSet(negativeZeroAt) && std::signbit(original.component(negativeZeroAt)));

    const QVexColor copy(original);
    QVexColor self = make(colour);
    spoil(self);
    // Source and destination are the same object, so a component must be read before it is
    // cleared. The result has to match the ordinary copy.
    self.fromVexColor(self);
    for (int k = 0; k < QVexColor::ComponentCount; ++k) {
        const float v = original.component(k);
        // The comparison is false for NaN and true for -0, which gives exactly the rule a copy
        // must follow.
        const bool keep = original.isComponentSet(k) && v >= 0.0f;
        const float want = keep ? v : 0.0f;
        for (const QVexColor *c : {&copy, static_cast<const QVexColor *>(&self)}) {
            QCOMPARE(c->isComponentSet(k), keep);
            if (k == QVexColor::Intensity && !keep)
                continue; // an unset intensity reads 1
            const float got = c->component(k);
            // Compared by bytes because -0 == 0 holds for floats, so a lost sign bit would go
            // unnoticed with an ordinary comparison.
            QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0,
                     qPrintable(QStringLiteral("component %1: %2, want %3").arg(k).arg(double(got)).arg(double(want))));
        }
    }
}

void tst_QVexColor::equality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    // Recipes rather than colours: a table cell is a copy, and copies drop the
    // stored values of unset components that equality still compares.
    QTest::newRow("same text") << kOpaqueRed << kOpaqueRed << true;
    // Both temperatures fall into the same hundred and give the same red, green and blue, so only
    // the stored kelvin value tells them apart.
    QTest::newRow("same rgb, other temperature") << "K:6501" << "K:6550" << false;
    QTest::newRow("same temperature") << "K:6501" << "K:6501" << true;
    QTest::newRow("other mode") << kOpaqueRed << "mode2:" + kOpaqueRed << false;
    QTest::newRow("flag differs") << "0/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0" << kEmptyText << false;
    // Neither colour has a component set and both look black, but the hidden 0.5 still makes them
    // unequal.
    QTest::newRow("stored unset value differs") << "0.5/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0"
                                                << kEmptyText << false;
    QTest::newRow("value differs") << "1/0/0/0/0/0/0/0/0.5/1/1/1/0/0/0/0/0/1" << kOpaqueRed << false;
}

void tst_QVexColor::equality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    const QVexColor ca = make(a);
    const QVexColor cb = make(b);
    // Checked in both directions, and against operator!=, so that the three answers cannot
    // contradict each other.
    QCOMPARE(ca == cb, equal);
    QCOMPARE(cb == ca, equal);
    QCOMPARE(ca != cb, !equal);
    QVERIFY(ca == ca);
}

void tst_QVexColor::hueNotCompared()
{
    const QVexColor fromQColor = QVexColor::fromQColor(QColor(Qt::black));
    const QVexColor fromGlobal = QVexColor::fromGlobalColor(Qt::black);
    // The same black made in two ways differs in hue only, -1 against 0, and must still count as
    // equal.
    QCOMPARE(fromQColor.hue(), -1.0);
    QCOMPARE(fromGlobal.hue(), 0.0);
    QVERIFY(fromQColor == fromGlobal);
}

void tst_QVexColor::queriesAndChanges()
{
    QVexColor c = QVexColor::fromString(QStringLiteral("0.7/0/0.5/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0"));
    QCOMPARE(c.component(QVexColor::Blue), 0.5f); // stored though unset
    // The intensity is the exception among unset components: it reads 1 whatever is stored, while
    // blue above returns its stored 0.5.
    QCOMPARE(c.component(QVexColor::Intensity), 1.0f);
    QCOMPARE(c.component255(QVexColor::Intensity), 255);
    // Cut, not rounded: 0.7 x 255 = 178.5 gives 178, and 0.5 x 255 = 127.5 gives 127.
    QCOMPARE(c.component255(QVexColor::Red), 178);
    QCOMPARE(c.component255(QVexColor::Blue), 127);
    QVERIFY(c.hasAnyComponent());
    QVERIFY(!c.hasExtraEmitter());
    // An index outside 0..8 is harmless: it reads as unset with value 0, and setting it is
    // ignored.
    QVERIFY(!c.isComponentSet(-1));
    QVERIFY(!c.isComponentSet(9));
    QCOMPARE(c.component(9), 0.0f);
    QCOMPARE(c.component255(-1), 0);

    c.setComponent(QVexColor::Intensity, 0.0f);
    // Once set, an intensity of 0 really is 0 and no longer reads as full.
    QCOMPARE(c.component(QVexColor::Intensity), 0.0f);
    QVERIFY(!c.hasExtraEmitter());
    // The flag decides and not the brightness: ultraviolet set at 0 counts as an extra emitter.
    // The intensity does not, although it was set just before.
    c.setComponent(QVexColor::UltraViolet, 0.0f);
    QVERIFY(c.hasExtraEmitter());

    c.setHueSaturation(0.5, 0.5);
    QCOMPARE(c.mode(), 2);
    // Any call of setComponent with a valid index takes the colour out of the hue and saturation
    // mode, here even though the value only unsets red. The stored value goes to 0 with it.
    c.setComponent(QVexColor::Red, -0.5f);
    QCOMPARE(c.mode(), 1);
    QVERIFY(!c.isComponentSet(QVexColor::Red));
    QCOMPARE(c.component(QVexColor::Red), 0.0f);
    c.setComponent(QVexColor::Green, std::numeric_limits<float>::quiet_NaN());
    QVERIFY(!c.isComponentSet(QVexColor::Green));
    c.setComponent(42, 1.0f); // ignored

    QVexColor unset = QVexColor::fromString(kOpaqueRed);
    // Clears the flags but leaves the stored values, so red and intensity still show as 1 in the
    // text. Hue and saturation become -1.
    unset.unsetAll();
    QCOMPARE(unset.toString(), QStringLiteral("1/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/0"));
    QCOMPARE(unset.hue(), -1.0);
    QCOMPARE(unset.saturation(), -1.0);
    QVERIFY(!unset.hasAnyComponent());

    unset.setHueSaturation(0.3, 0.3);
    // The opposite of unsetAll: the flags all go on, with the emitters at 0 and the intensity at
    // 1. Mode, hue and saturation return to their starting values.
    unset.setAllEmittersOff();
    QCOMPARE(unset.toString(), QStringLiteral("0/0/0/0/0/0/0/0/1/1/1/1/1/1/1/1/1/1"));
    QCOMPARE(unset.mode(), 1);
    QCOMPARE(unset.hue(), 0.0);
    QCOMPARE(unset.saturation(), 0.0);
}

// int(value x 255), also for values a relative merge left outside 0..1, and
// a defined number for a value that a fade made NaN or a hand-edited file
// made huge.
void tst_QVexColor::component255OfOddValues()
{
    QVexColor c = make("0.9/0.1/0.5/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0");
    // The merge adds the distance of the other value from 0.5: 0.9 + 0.4 = 1.3 and 0.1 - 0.4 =
    // -0.3. The cut is towards zero, so -76.5 gives -76.
    c.applyRelative(make("0.9/0.1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0"));
    QCOMPARE(c.component255(QVexColor::Red), 331);   // 1.3 x 255 = 331.5
    QCOMPARE(c.component255(QVexColor::Green), -76); // -0.3 x 255 = -76.5
    QCOMPARE(c.component255(QVexColor::Blue), 127);

    QVexColor faded = make(kOpaqueRed);
    faded.crossfadeTo(make("0/1/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0/1"),
                      std::numeric_limits<float>::quiet_NaN());
    // Converting a NaN to int is undefined in C++, so it has to be caught first. Here it must give
    // 0.
    QCOMPARE(faded.component255(QVexColor::Red), 0);
    QCOMPARE(faded.component255(QVexColor::Green), 0);

    // Above 1 the field is divided by 255, and about 1.2e38 still fits a float. Times 255 it is
    // far beyond an int, so the result must stop at the largest one.
    const QVexColor huge = make("3e40/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    QCOMPARE(huge.component255(QVexColor::Red), std::numeric_limits<int>::max());
}

void tst_QVexColor::setHueSaturation_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<QString>("rgb");
    QTest::addColumn<bool>("rgbSet");

    // Hue and saturation are turned into red, green and blue at full brightness. Saturation 0.5
    // leaves the other two channels at half, 127.5, which shows as 7F.
    QTest::newRow("red") << QString() << 0.0 << 1.0 << QStringLiteral("FFFF0000") << true;
    QTest::newRow("blue") << QString() << 2.0 / 3.0 << 1.0 << QStringLiteral("FF0000FF") << true;
    QTest::newRow("pale red") << QString() << 0.0 << 0.5 << QStringLiteral("FFFF7F7F") << true;
    QTest::newRow("no saturation is white") << QString() << 0.25 << 0.0
                                            << QStringLiteral("FFFFFFFF") << true;
    // A hue or saturation of -1 stands for "not given": the number is stored and the mode changes,
    // but red, green and blue stay as they were.
    QTest::newRow("hue -1 leaves rgb") << QStringLiteral("0/1/0/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
                                       << -1.0 << 0.5 << QStringLiteral("FF00FF00") << true;
    QTest::newRow("saturation -1 leaves rgb") << QString() << 0.5 << -1.0
                                              << QStringLiteral("FF000000") << false;
}

void tst_QVexColor::setHueSaturation()
{
    QFETCH(QString, before);
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(QString, rgb);
    QFETCH(bool, rgbSet);

    QVexColor c = make(before);
    c.setHueSaturation(h, s);
    QCOMPARE(c.mode(), 2);
    QCOMPARE(c.hue(), h);
    QCOMPARE(c.saturation(), s);
    QCOMPARE(argb(c.toRgba(false)), rgb);
    QCOMPARE(c.isComponentSet(QVexColor::Red), rgbSet);
    // The intensity is left unset, so a colour chosen by hue can be merged without dimming what
    // lies under it.
    QVERIFY(!c.isComponentSet(QVexColor::Intensity));
}

void tst_QVexColor::toQColor_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("premultiplied");
    QTest::addColumn<QString>("rgba");

    QTest::newRow("empty is opaque black") << QString() << false << QStringLiteral("FF000000");
    QTest::newRow("red") << kOpaqueRed << false << QStringLiteral("FFFF0000");
    QTest::newRow("unset stored red ignored")
        << QStringLiteral("1/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0") << false
        << QStringLiteral("FF000000");
    // An extra emitter is shown through a fixed screen colour of its own, FFBE00 for amber, which
    // is scaled by the value and added to the primaries.
    QTest::newRow("amber") << QStringLiteral("0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0") << false
                           << QStringLiteral("FFFFBE00");
    // The red of both adds up to 2 and is capped at 1, so the sum looks the same as amber alone.
    QTest::newRow("amber and red capped")
        << QStringLiteral("1/0/0/0/0/0/1/0/0/1/0/0/0/0/0/1/0/0") << false
        << QStringLiteral("FFFFBE00");
    QTest::newRow("warm white") << QStringLiteral("0/0/0/1/0/0/0/0/0/0/0/0/1/0/0/0/0/0") << false
                                << QStringLiteral("FFFEFFB2");
    QTest::newRow("cold white") << QStringLiteral("0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0/0/0") << false
                                << QStringLiteral("FFDFFBFD");
    QTest::newRow("white") << QStringLiteral("0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0/0") << false
                           << QStringLiteral("FFFFFFFF");
    QTest::newRow("ultraviolet") << QStringLiteral("0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0") << false
                                 << QStringLiteral("FF550CAA");
    // Channel by channel the reference colours DFFBFD and 550CAA add up to more than FF, so all
    // three are capped.
    QTest::newRow("cold white and uv saturate")
        << QStringLiteral("0/0/0/0/1/0/0/1/0/0/0/0/0/1/0/0/1/0") << false
        << QStringLiteral("FFFFFFFF");
    QTest::newRow("intensity is alpha") << QStringLiteral("1/0/0/0/0/0/0/0/0.5/1/1/1/0/0/0/0/0/1")
                                        << false << QStringLiteral("80FF0000");
    QTest::newRow("intensity 0") << QStringLiteral("1/0/0/0/0/0/0/0/0/1/1/1/0/0/0/0/0/1") << false
                                 << QStringLiteral("00FF0000");
    // Premultiplied puts the intensity into the channels and leaves the alpha full, where the
    // plain form above carries it as alpha 80.
    QTest::newRow("premultiplied half")
        << QStringLiteral("1/0/0/0/0/0/0/0/0.5/1/1/1/0/0/0/0/0/1") << true
        << QStringLiteral("FF800000");
    // Amber is mixed in first and the sum is dimmed afterwards: half of BE (190) is 5F (95).
    QTest::newRow("premultiplied after emitters")
        << QStringLiteral("0/0/0/0/0/0/1/0/0.5/0/0/0/0/0/0/1/0/1") << true
        << QStringLiteral("FF805F00");
    // Here the raw stored intensity counts, even if it is unset. A stored 0 gives black, although
    // component() would report 1 for the same colour.
    QTest::newRow("premultiplied unset intensity is black")
        << QStringLiteral("1/1/1/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0") << true
        << QStringLiteral("FF000000");
    QTest::newRow("premultiplied uses the stored unset intensity")
        << QStringLiteral("1/1/1/0/0/0/0/0/1/1/1/1/0/0/0/0/0/0") << true
        << QStringLiteral("FFFFFFFF");
}

void tst_QVexColor::toQColor()
{
    QFETCH(QString, colour);
    QFETCH(bool, premultiplied);
    QFETCH(QString, rgba);
    const QVexColor c = make(colour);
    const QColor q = c.toQColor(premultiplied);
    QVERIFY(q.isValid());
    QCOMPARE(argb(q.rgba()), rgba);
    // toRgba must give the same bytes as going through a QColor, for both settings of the flag.
    QCOMPARE(argb(c.toRgba(premultiplied)), rgba);
}

void tst_QVexColor::outOfRangeValuesClampOnScreen()
{
    // Relative merges leave values outside 0..1 until the next copy.
    QVexColor c = make("0.9/0.1/0/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0");
    c.applyRelative(make("0.9/0.1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0"));
    QCOMPARE(c.toString(), QStringLiteral("1.3/-0.3/0/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0"));
    QVERIFY(c.toQColor().isValid());
    // The channels are clamped on the way to the screen, 1.3 to FF and -0.3 to 00, while the
    // stored values stay outside the range, as the text above shows.
    QCOMPARE(argb(c.toRgba(false)), QStringLiteral("FFFF0000"));
}

void tst_QVexColor::screenRgbIsTheQColorsChannels_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("nanAt"); // a component made NaN in place, or -1
    QTest::addColumn<int>("ignoredEmitters");

    // The mask has one bit per component index: warm white is bit 3 and amber bit 6. 0xF8 further
    // down covers bits 3 to 7, all the extra emitters.
    const int warmAndAmber = (1 << QVexColor::WarmWhite) | (1 << QVexColor::Amber);
    QTest::newRow("primaries only") << "0.2/0.4/0.6/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1" << -1 << 0;
    QTest::newRow("nothing set") << kEmptyText << -1 << 0;
    QTest::newRow("primaries below 0 and -0") << "-0.5/-0/0.3/0.5/0/0/0/0/1/1/1/1/1/0/0/0/0/1" << -1 << 0;
    QTest::newRow("every emitter at 0") << "0.2/0.4/0.6/0/0/0/0/0/1/1/1/1/1/1/1/1/1/1" << -1 << 0;
    // 300 is read as 300 / 255, about 1.18. The emitters add nothing at 0, yet being set they
    // still bring the cap into play.
    QTest::newRow("emitters at 0 over more than full")
        << "300/0.4/0.7/0/0/0/0/0/1/1/1/1/1/1/1/1/1/1" << -1 << 0;
    QTest::newRow("emitters lit and at 0") << "0.1/0.2/0.3/0.5/0/0.25/0/0.7/1/1/1/1/1/1/1/1/1/1" << -1 << 0;
    QTest::newRow("emitters past full") << "0.9/0.2/0.3/0.5/0/0.25/0.8/0.7/1/1/1/1/1/1/1/1/1/1" << -1 << 0;
    QTest::newRow("lit emitters left out") << "0.1/0.2/0.3/0.5/0/0.25/0.4/0.7/1/1/1/1/1/1/1/1/1/1" << -1
                                           << warmAndAmber;
    QTest::newRow("every emitter left out") << "0.1/0.2/0.3/0.5/0/0.25/0.4/0.7/1/1/1/1/1/1/1/1/1/1" << -1
                                            << 0xF8;
    QTest::newRow("not a number under emitters at 0") << "0/0.2/0.3/0/0/0/0/0/1/0/1/1/1/1/1/1/1/1" << int(QVexColor::Red)
                                                      << 0;
    QTest::newRow("not a number under a lit emitter") << "0/0.2/0.3/0/0/0/0.5/0/1/0/1/1/0/0/0/1/0/1" << int(QVexColor::Red)
                                                      << 0;
    QTest::newRow("not a number alone") << "0/0.2/0.3/0/0/0/0/0/1/0/1/1/0/0/0/0/0/1" << int(QVexColor::Red) << 0;
    // An emitter that is not a number is added, capping every channel at
    // full, unless a channel took it or another emitter is at 0.
    QTest::newRow("not a number in a lit emitter") << "0.1/0.2/0.3/0.5/0/0.25/0.4/0.7/1/1/1/1/1/0/1/1/1/1"
                                                   << int(QVexColor::Amber) << 0;
    QTest::newRow("not a number in the last emitter") << "0.1/0.2/0.3/0/0/0/0/0.7/1/1/1/1/0/0/0/0/1/1"
                                                      << int(QVexColor::UltraViolet) << 0;
    QTest::newRow("not a number in an emitter left out") << "0.1/0.2/0.3/0.5/0/0/0/0/1/1/1/1/1/0/0/0/0/1"
                                                         << int(QVexColor::WarmWhite)
                                                         << (1 << QVexColor::WarmWhite);
    QTest::newRow("not a number beside an emitter at 0") << "0.1/0.2/0.3/0.5/0.3/0/0/0/1/1/1/1/1/1/1/0/0/1"
                                                         << int(QVexColor::ColdWhite) << 0;
}

void tst_QVexColor::screenRgbIsTheQColorsChannels()
{
    QFETCH(QString, colour);
    QFETCH(int, nanAt);
    QFETCH(int, ignoredEmitters);
    // Built in place: a copy would drop the NaN.
    QVexColor c = make(colour);
    if (nanAt >= 0) {
        QVexColor only;
        only.setComponent(nanAt, 1.0f);
        c.crossfadeTo(only, std::numeric_limits<float>::quiet_NaN());
        QVERIFY(std::isnan(c.component(nanAt)));
    }
    float rgb[3];
    // Called before the loop below, so the mask alone must leave the emitters out. The loop then
    // unsets the same emitters on the colour itself, and the QColor made from that has to agree.
    c.toScreenRgbF(rgb, ignoredEmitters);
    for (int k = QVexColor::WarmWhite; k < QVexColor::Intensity; ++k) {
        if (ignoredEmitters & (1 << k))
            c.setComponent(k, -1.0f);
    }
    const QColor q = c.toQColor(false);
    const float expected[3] = {float(q.redF()), float(q.greenF()), float(q.blueF())};
    for (int i = 0; i < 3; ++i) {
        // Bit for bit: the engine writes these into DMX channels.
        QVERIFY2(rgb[i] == expected[i],
                 qPrintable(QStringLiteral("channel %1: %2, QColor %3").arg(i).arg(double(rgb[i]), 0, 'g', 9)
                                .arg(double(expected[i]), 0, 'g', 9)));
    }
}

void tst_QVexColor::screenRgbIsTheQColorsChannelsAtEveryStep()
{
    // Every one of QColor's 16-bit steps, each value just below, on and just
    // above it, the three channels apart: a conversion that is off by one
    // rounding at a single step moves a DMX byte.
    for (int step = 0; step <= 0xFFFF; ++step) {
        const float exact = float(step) / 65535.0f;
        // At step 0 the lower neighbour is just below zero and comes out unset, and at the last
        // step the upper one is just above 1, so both ends of the range are crossed as well.
        const float values[3] = {std::nextafter(exact, -1.0f), exact, std::nextafter(exact, 2.0f)};
        QVexColor c;
        c.setComponent(QVexColor::Red, values[0]);
        c.setComponent(QVexColor::Green, values[1]);
        c.setComponent(QVexColor::Blue, values[2]);
        // An amber at 0 caps the mix at full, on every other step.
        c.setComponent(QVexColor::Amber, step % 2 ? 0.0f : -1.0f);
        float rgb[3];
        c.toScreenRgbF(rgb);
        const QColor q = c.toQColor(false);
        const float expected[3] = {float(q.redF()), float(q.greenF()), float(q.blueF())};
        for (int i = 0; i < 3; ++i) {
            if (rgb[i] != expected[i])
                QFAIL(qPrintable(QStringLiteral("step %1 channel %2: %3, QColor %4")
                                     .arg(step)
                                     .arg(i)
                                     .arg(double(rgb[i]), 0, 'g', 9)
                                     .arg(double(expected[i]), 0, 'g', 9)));
        }
    }
}

void tst_QVexColor::colorName_data()
{
    QTest::addColumn<QVexColor>("colour");
    QTest::addColumn<QString>("name");

    QTest::newRow("white") << QVexColor::fromGlobalColor(Qt::white) << "white";
    QTest::newRow("red") << QVexColor::fromRgbF(1, 0, 0, 1) << "red";
    // The name depends on an exact match of the 8-bit screen colour: green 127 is orange, while
    // 128, one step further, has no name.
    QTest::newRow("orange") << QVexColor::fromRgbF(1, 127 / 255.0f, 0, 1) << "orange";
    QTest::newRow("yellow") << QVexColor::fromGlobalColor(Qt::yellow) << "yellow";
    QTest::newRow("green") << QVexColor::fromRgbF(0, 1, 0, 1) << "green";
    QTest::newRow("cyan") << QVexColor::fromGlobalColor(Qt::cyan) << "cyan";
    QTest::newRow("blue") << QVexColor::fromGlobalColor(Qt::blue) << "blue";
    QTest::newRow("purple") << QVexColor::fromRgbF(139 / 255.0f, 0, 1, 1) << "purple";
    QTest::newRow("pink") << QVexColor::fromGlobalColor(Qt::magenta) << "pink";
    QTest::newRow("white from emitter") << make("0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0/0") << "white";
    QTest::newRow("intensity unset counts opaque") << make("1/0/0/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
                                                   << "red";
    // The alpha takes part in the match. Half intensity leaves red without a name, whereas an
    // unset intensity counts as full.
    QTest::newRow("dimmed red has no name") << QVexColor::fromRgbF(1, 0, 0, 0.5f) << "";
    QTest::newRow("almost orange") << QVexColor::fromRgbF(1, 128 / 255.0f, 0, 1) << "";
    QTest::newRow("black") << QVexColor::fromGlobalColor(Qt::black) << "";
    QTest::newRow("empty") << QVexColor() << "";
}

void tst_QVexColor::colorName()
{
    QFETCH(QVexColor, colour);
    QFETCH(QString, name);
    QCOMPARE(colour.colorName(), name);
}

void tst_QVexColor::toGrey_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("grey");

    // The grey is Qt's weighted mean (11 x red + 16 x green + 5 x blue) / 32 in whole bytes. 2805
    // / 32 is cut to 87, and 87 / 255 = 0.341176. It goes to the white emitter too, with the
    // intensity at 1.
    QTest::newRow("red: 11 * 255 / 32 = 87") << kOpaqueRed
        << QStringLiteral("0.341176/0.341176/0.341176/0/0/0.341176/0/0/1/1/1/1/0/0/1/0/0/1");
    QTest::newRow("white") << QStringLiteral("1/1/1/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
                           << QStringLiteral("1/1/1/0/0/1/0/0/1/1/1/1/0/0/1/0/0/1");
    // Amber counts as FFBE00: (11 x 255 + 16 x 190) / 32 = 5845 / 32, cut to 182, and 182 / 255 =
    // 0.713726.
    QTest::newRow("amber through its reference colour: 182")
        << QStringLiteral("0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0")
        << QStringLiteral("0.713726/0.713726/0.713726/0/0/0.713726/0/0/1/1/1/1/0/0/1/0/0/1");
    QTest::newRow("intensity ignored") << QStringLiteral("1/0/0/0/0/0/0/0/0.2/1/1/1/0/0/0/0/0/1")
        << QStringLiteral("0.341176/0.341176/0.341176/0/0/0.341176/0/0/1/1/1/1/0/0/1/0/0/1");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("0/0/0/0/0/0/0/0/1/1/1/1/0/0/1/0/0/1");
}

void tst_QVexColor::toGrey()
{
    QFETCH(QString, colour);
    QFETCH(QString, grey);
    QVexColor source = make(colour);
    source.setHueSaturation(-1.0, -1.0); // mode 2 must not leak into the grey
    const QVexColor g = source.toGrey();
    QCOMPARE(g.toString(), grey);
    // A grey has no hue, so -1 is expected here, and the temperature of the source is not carried
    // over.
    QCOMPARE(g.hue(), -1.0);
    QCOMPARE(g.saturation(), 0.0);
    QCOMPARE(g.mode(), 1);
    QCOMPARE(g.temperature(), 0u);
}

void tst_QVexColor::blend_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("result");

    // An unset intensity in the other colour counts as 1, so red is replaced outright. Green and
    // blue, which the other leaves unset, stay as they are, and the result gets a set intensity of
    // 1.
    QTest::newRow("other without intensity replaces")
        << QStringLiteral("0.2/0.4/0.6/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
        << QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("1/0.4/0.6/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
    // The base is weighted by its own intensity and by what the other leaves over: 0.8 x 0.5 x (1
    // - 0.5) = 0.2. The other adds 0.4 x 0.5 = 0.2, which makes 0.4, and the intensities add up to
    // 1.
    QTest::newRow("half over half")
        << QStringLiteral("0.8/0/0/0/0/0/0/0/0.5/1/0/0/0/0/0/0/0/1")
        << QStringLiteral("0.4/0/0/0/0/0/0/0/0.5/1/0/0/0/0/0/0/0/1")
        << QStringLiteral("0.4/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1");
    QTest::newRow("intensities add")
        << QStringLiteral("0/0/0/0/0/0/0/0/0.3/0/1/0/0/0/0/0/0/1")
        << QStringLiteral("0/1/0/0/0/0/0/0/0.4/0/1/0/0/0/0/0/0/1")
        << QStringLiteral("0/0.4/0/0/0/0/0/0/0.7/0/1/0/0/0/0/0/0/1");
    // The base's 0.8 is not set and adds nothing, so only 0.5 x 0.5 = 0.25 is left.
    QTest::newRow("unset stored value counts 0")
        << QStringLiteral("0.8/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0")
        << QStringLiteral("0.5/0/0/0/0/0/0/0/0.5/1/0/0/0/0/0/0/0/1")
        << QStringLiteral("0.25/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1");
    QTest::newRow("emitter added, others untouched")
        << QStringLiteral("0.5/0.5/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/1/0/0")
        << QStringLiteral("0.5/0.5/0/0/0/0/1/0/1/1/1/0/0/0/0/1/0/1");
    // The base has full intensity, so 0.5 x 1 x 0.5 + 0.25 x 0.5 = 0.375. The intensities would
    // add up to 1.5 and are capped at 1.
    QTest::newRow("every emitter of both")
        << QStringLiteral("0.5/0.5/0.5/0.5/0.5/0.5/0.5/0.5/1/1/1/1/1/1/1/1/1/1")
        << QStringLiteral("0.25/0.25/0.25/0.25/0.25/0.25/0.25/0.25/0.5/1/1/1/1/1/1/1/1/1")
        << QStringLiteral("0.375/0.375/0.375/0.375/0.375/0.375/0.375/0.375/1/1/1/1/1/1/1/1/1/1");
    QTest::newRow("other sets the last four only")
        << QStringLiteral("0.5/0.5/0.5/0.5/0.5/0.5/0.5/0.5/0/1/1/1/1/0/1/0/1/0")
        << QStringLiteral("0/0/0/0/1/0.5/1/0.75/0/0/0/0/0/1/1/1/1/0")
        << QStringLiteral("0.5/0.5/0.5/0.5/1/0.5/1/0.75/1/1/1/1/1/1/1/1/1/1");
}

void tst_QVexColor::blend()
{
    QFETCH(QString, base);
    QFETCH(QString, other);
    QFETCH(QString, result);
    QVexColor c = make(base);
    c.blend(make(other));
    QCOMPARE(c.toString(), result);
}

void tst_QVexColor::apply_data()
{
    QTest::addColumn<QVexColor>("base");
    QTest::addColumn<QVexColor>("other");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("mode");

    // With no component set in the base, the other is copied and not blended, so its negative red
    // is dropped by the copy rule and its missing intensity stays unset.
    QTest::newRow("empty takes a copy")
        << QVexColor() << make("-0.5/0.5/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0/0.5/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0") << 1;
    // The base comes from hue and saturation and is in mode 2. An empty colour in mode 1 switches
    // it back to 1 without touching its components.
    QTest::newRow("empty other changes only the mode")
        << make("hs:0.5,1") << QVexColor() << QStringLiteral("0/1/1/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
        << 1;
    QTest::newRow("other with components blends")
        << make("0.2/0.4/0.6/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0")
        << make("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("1/0.4/0.6/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1") << 1;
}

void tst_QVexColor::apply()
{
    QFETCH(QVexColor, base);
    QFETCH(QVexColor, other);
    QFETCH(QString, result);
    QFETCH(int, mode);
    base.apply(other);
    QCOMPARE(base.toString(), result);
    QCOMPARE(base.mode(), mode);
}

void tst_QVexColor::applyRelative_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("result");

    // 0.5 is the neutral middle: the result is the base plus the other value less 0.5. In the next
    // row 0.6 + 0.7 - 0.5 = 0.8 and 0.6 + 0.2 - 0.5 = 0.3.
    QTest::newRow("half is neutral")
        << QStringLiteral("0.6/0.2/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0.5/0.5/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0.6/0.2/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0");
    QTest::newRow("up and down")
        << QStringLiteral("0.6/0.6/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0.7/0.2/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0.8/0.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0");
    // The unset intensity starts from its stored 0, not from the 1 that component() reports: 0 +
    // 0.5 - 0.5 = 0, and it is set afterwards.
    QTest::newRow("unset base counts its stored value, no clamping")
        << QStringLiteral("0/0.9/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0")
        << QStringLiteral("0.3/0.9/0/0/0/0/0/0/0.5/1/1/0/0/0/0/0/0/1")
        << QStringLiteral("-0.2/1.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/1");
    QTest::newRow("unset in other untouched")
        << QStringLiteral("0.6/0.6/0/0/0/0/0.1/0/0/1/1/0/0/0/0/1/0/0")
        << QStringLiteral("0/0/0/0/0/0/0.7/0/0/0/0/0/0/0/0/1/0/0")
        << QStringLiteral("0.6/0.6/0/0/0/0/0.3/0/0/1/1/0/0/0/0/1/0/0");
    // Covers the four combinations of flags. Blue, set only in the base, stays at 0.3. Green, set
    // only in the other, becomes 0.2 + 0.25 = 0.45. Warm white, set in neither, keeps its stored
    // 0.4 and stays unset.
    QTest::newRow("every component, set and unset in both")
        << QStringLiteral("0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/0/1/0/1/0/1/0/1")
        << QStringLiteral("0.75/0.75/0.25/0.25/0.5/1/0/0.6/0.25/1/1/0/0/1/1/0/1/1")
        << QStringLiteral("0.35/0.45/0.3/0.4/0.5/1.1/0.7/0.9/0.65/1/1/1/0/1/1/1/1/1");
    QTest::newRow("only the last four and the intensity")
        << QStringLiteral("0.6/0.6/0.6/0.6/0.6/0.6/0.6/0.6/0.6/1/1/1/1/1/1/1/1/1")
        << QStringLiteral("0.9/0.9/0.9/0.9/0.7/0.7/0.7/0.7/0.2/0/0/0/0/1/1/1/1/1")
        << QStringLiteral("0.6/0.6/0.6/0.6/0.8/0.8/0.8/0.8/0.3/1/1/1/1/1/1/1/1/1");
}

void tst_QVexColor::applyRelative()
{
    QFETCH(QString, base);
    QFETCH(QString, other);
    QFETCH(QString, result);
    QVexColor c = make(base);
    c.setHueSaturation(-1.0, -1.0);
    c.applyRelative(make(other));
    QCOMPARE(c.toString(), result);
    // The base was put into mode 2 above, and merging components must bring it back to mode 1.
    QCOMPARE(c.mode(), 1);
}

void tst_QVexColor::hueSaturationOther_data()
{
    QTest::addColumn<QVexColor>("base");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<QString>("rgba");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");

    // -1 in the other means "not given", so the base's own number is used: opaque red has hue 0
    // and saturation 1, and with saturation 0.5 it becomes FF7F7F.
    QTest::newRow("keeps own hue, takes saturation") << make(kOpaqueRed) << -1.0 << 0.5
                                                     << QStringLiteral("FFFF7F7F") << 0.0 << 0.5;
    QTest::newRow("takes hue, keeps own saturation")
        << make(kOpaqueRed) << 0.5 << -1.0 << QStringLiteral("FF00FFFF") << 0.5 << 1.0;
    // Neither side has a hue, so the saturation has nothing to act on and the result is white. The
    // hue stays -1 and 0.7 is still stored for a later change.
    QTest::newRow("grey keeps no hue: white")
        << make("0.5/0.5/0.5/0/0/0/0/0/0/1/1/1/0/0/0/0/0/0") << -1.0 << 0.7
        << QStringLiteral("FFFFFFFF") << -1.0 << 0.7;
    // The base holds saturation 0.25 but no red, green or blue. Worked out from those channels,
    // its saturation would be lost. Used as stored it gives (1 - 0.25) x 255 = 191, which is BF.
    QTest::newRow("hue/saturation base is not recomputed")
        << make("hs:-1,0.25") << 2.0 / 3.0 << -1.0 << QStringLiteral("FFBFBFFF") << 2.0 / 3.0
        << 0.25;
    QVexColor dimmed = make("1/0/0/0/0/0/0/0/0.5/1/1/1/0/0/0/0/0/1");
    QTest::newRow("intensity stays") << dimmed << 1.0 / 3.0 << 1.0 << QStringLiteral("8000FF00")
                                     << 1.0 / 3.0 << 1.0;
}

void tst_QVexColor::hueSaturationOther()
{
    QFETCH(QVexColor, base);
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(QString, rgba);
    QFETCH(double, hue);
    QFETCH(double, saturation);

    QVexColor other;
    other.setHueSaturation(h, s);
    // When the other colour is in the hue and saturation mode, both merges must do the same. Each
    // round starts from a fresh copy of the base, because the merge changes it.
    for (bool relative : {false, true}) {
        QVexColor c = base;
        if (relative)
            c.applyRelative(other);
        else
            c.apply(other);
        QCOMPARE(argb(c.toRgba(false)), rgba);
        QVERIFY(qAbs(c.hue() - hue) < 1e-4);
        QVERIFY(qAbs(c.saturation() - saturation) < 1e-4);
        QCOMPARE(c.mode(), 2);
    }
}

void tst_QVexColor::crossfadeTo_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("other");
    QTest::addColumn<float>("x");
    QTest::addColumn<QString>("result");

    // There is no starting value to fade from, so the component jumps to the target at once,
    // whatever x is.
    QTest::newRow("unset base starts at the target")
        << QString() << QStringLiteral("0.6/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1") << 0.25f
        << QStringLiteral("0.6/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1");
    // Linear from base to target: 0.2 + (1 - 0.2) x 0.5 = 0.6 for red, and green falls from 1 to
    // 0.5.
    QTest::newRow("halfway") << QStringLiteral("0.2/1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
                             << QStringLiteral("1/0/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0") << 0.5f
                             << QStringLiteral("0.6/0.5/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0");
    QTest::newRow("x 0 keeps the base") << QStringLiteral("0.2/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                        << QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                        << 0.0f
                                        << QStringLiteral("0.2/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    QTest::newRow("x 1 reaches the target")
        << QStringLiteral("0.2/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
        << QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0") << 1.0f
        << QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0");
    // Red and green are unset in the target and are not faded out. Amber and the intensity are
    // unset in the base and arrive at their full target values although x is only 0.5.
    QTest::newRow("components the target leaves unset stay")
        << QStringLiteral("0.2/0.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
        << QStringLiteral("0/0/0/0/0/0/0.8/0/0.5/0/0/0/0/0/0/1/0/1") << 0.5f
        << QStringLiteral("0.2/0.3/0/0/0/0/0.8/0/0.5/1/1/0/0/0/0/1/0/1");
}

void tst_QVexColor::crossfadeTo()
{
    QFETCH(QString, base);
    QFETCH(QString, other);
    QFETCH(float, x);
    QFETCH(QString, result);
    QVexColor c = make(base);
    c.setHueSaturation(-1.0, -1.0);
    c.crossfadeTo(make(other), x);
    QCOMPARE(c.toString(), result);
    QCOMPARE(c.mode(), 1);
}

void tst_QVexColor::crossfadeInPlaceMatchesCopies_data()
{
    QTest::addColumn<QString>("base");
    // A NaN red put into the base in place, as a fade by NaN leaves it.
    QTest::addColumn<bool>("nanRed");
    QTest::addColumn<QString>("other");
    QTest::addColumn<float>("x");
    // False means that the fade starts from an empty colour and the base is discarded, so its
    // temperature and hue go too.
    QTest::addColumn<bool>("fromOwn");

    const QString target = QStringLiteral("1/0.4/0/0/0/0.7/0/0/0.5/1/1/0/0/0/1/0/0/1");
    QTest::newRow("halfway from its own") << QStringLiteral("0.2/1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0") << false
                                          << target << 0.5f << true;
    QTest::newRow("halfway from none") << QStringLiteral("0.2/1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0") << false
                                       << target << 0.5f << false;
    QTest::newRow("temperature and hue kept from its own") << QStringLiteral("K:3200") << false << target << 0.3f
                                                           << true;
    QTest::newRow("temperature and hue dropped from none") << QStringLiteral("K:3200") << false << target << 0.3f
                                                           << false;
    QTest::newRow("hue mode becomes components") << QStringLiteral("mode2:0.2/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                                 << false << target << 0.25f << true;
    QTest::newRow("unset base starts at the target") << QString() << false << target << 0.25f << true;
    QTest::newRow("components the target leaves unset stay")
        << QStringLiteral("0.2/0.3/0/0/0/0/0.6/0.1/0/1/1/0/0/0/0/1/1/0") << false << target << 0.75f << true;
    QTest::newRow("negative own component counts as unset")
        << QStringLiteral("-0.5/0.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0") << false << target << 0.5f << true;
    QTest::newRow("NaN own component counts as unset") << QStringLiteral("0/0.3/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0")
                                                       << true << target << 0.5f << true;
    // x may exceed 1: 0.8 + (0.2 - 0.8) x 2 = -0.4. A plain fade would keep that as a set value,
    // but the copy back makes it unset, and the in-place version must do the same.
    QTest::newRow("overshoot below zero unsets") << QStringLiteral("0.8/0.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0")
                                                 << false << QStringLiteral("0.2/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0")
                                                 << 2.0f << true;
    QTest::newRow("fade by NaN") << QStringLiteral("0.8/0.3/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0") << false << target
                                 << std::numeric_limits<float>::quiet_NaN() << true;
    // The emitters go four at a time: -0 must keep its sign bit in either
    // half, and a target component below 0 must unset in either half.
    QTest::newRow("-0 of its own kept in both halves") << QStringLiteral("-0/0.3/0/0/0/-0/0/0/0/1/1/0/0/0/1/0/0/0")
                                                       << false
                                                       << QStringLiteral("0/0/0.5/0/0/0/0/0.5/0/0/0/1/0/0/0/0/1/0")
                                                       << 0.5f << true;
    // Red goes to 0.1 + (-0.25 - 0.1) x 0.75 = -0.1625 and white likewise, one in each group of
    // four. Amber has no value in the base and simply takes 0.5.
    QTest::newRow("target below 0 in both halves")
        << QStringLiteral("0.1/0.3/0/0/0/0.1/0/0/0/1/1/0/0/0/1/0/0/0") << false
        << QStringLiteral("-0.25/0/0/0/0/-0.25/0.5/0/0/1/0/0/0/0/1/1/0/0") << 0.75f << true;
    QTest::newRow("every component of both") << QStringLiteral("0.1/0.2/0.3/0.4/0.5/0.6/0.7/0.8/0.9/1/1/1/1/1/1/1/1/1")
                                             << false
                                             << QStringLiteral("0.9/0.8/0.7/0.6/0.5/0.4/0.3/0.2/0.1/1/1/1/1/1/1/1/1/1")
                                             << 0.6f << true;
}

// The crossfade of a steps scene fades each beam's colour in place; it must
// leave what a copy, the fade and a copy back leave, bit for bit.
void tst_QVexColor::crossfadeInPlaceMatchesCopies()
{
    QFETCH(QString, base);
    QFETCH(bool, nanRed);
    QFETCH(QString, other);
    QFETCH(float, x);
    QFETCH(bool, fromOwn);
    // Built in place: a copy would drop negative and NaN components.
    QVexColor got = make(base);
    QVexColor want = make(base);
    if (nanRed) {
        const QVexColor red = make(QStringLiteral("1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0"));
        // Puts the NaN into both colours in the same way, before the two routes part.
        got.crossfadeTo(red, std::numeric_limits<float>::quiet_NaN());
        want.crossfadeTo(red, std::numeric_limits<float>::quiet_NaN());
    }
    const QVexColor to = make(other);
    got.crossfadeInPlace(to, x, fromOwn);
    // The long route that serves as the reference: a copy of the base, or an empty colour, then
    // the fade, then a copy back. Negative and NaN values are dropped both before and after the
    // fade.
    QVexColor faded;
    if (fromOwn)
        faded = want;
    faded.crossfadeTo(to, x);
    want.fromVexColor(faded);

    QCOMPARE(got.mode(), want.mode());
    QCOMPARE(got.temperature(), want.temperature());
    const double hues[2] = {got.hue(), want.hue()};
    const double saturations[2] = {got.saturation(), want.saturation()};
    // Bytes are compared so that even a different sign of zero or a last-bit difference counts as
    // a mismatch.
    QVERIFY(std::memcmp(&hues[0], &hues[1], sizeof(double)) == 0);
    QVERIFY(std::memcmp(&saturations[0], &saturations[1], sizeof(double)) == 0);
    for (int k = 0; k < QVexColor::ComponentCount; ++k) {
        QCOMPARE(got.isComponentSet(k), want.isComponentSet(k));
        const float values[2] = {got.component(k), want.component(k)};
        QVERIFY2(std::memcmp(&values[0], &values[1], sizeof(float)) == 0,
                 qPrintable(QStringLiteral("component %1: %2, want %3").arg(k).arg(double(values[0])).arg(double(values[1]))));
    }
}

void tst_QVexColor::fixedColorLists_data()
{
    QTest::addColumn<QList<QVexColor>>("colors");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("intensitySet");
    QTest::addColumn<bool>("saturated"); // every entry but a last white at saturation 1
    QTest::addColumn<quint32>("firstKelvin"); // 0: not made from temperatures

    QTest::newRow("basic") << basicColorList() << 9 << true << true << 0u;
    QTest::newRow("pastel") << pastelColorList() << 7 << true << false << 0u;
    // The whites run 7000, 6000 and so on down to 2000 K and then 1500 K, which makes seven.
    QTest::newRow("temperature") << temperatureColorList() << 7 << false << false << 7000u;
}

// The colour dialog tells a swatch's kind by what these colours carry: an
// intensity for the basic and pastel ones, a temperature (and no intensity)
// for the whites.
void tst_QVexColor::fixedColorLists()
{
    QFETCH(QList<QVexColor>, colors);
    QFETCH(int, count);
    QFETCH(bool, intensitySet);
    QFETCH(bool, saturated);
    QFETCH(quint32, firstKelvin);

    QCOMPARE(colors.size(), count);
    QSet<QRgb> seen;
    for (int i = 0; i < colors.size(); ++i) {
        const QVexColor &c = colors.at(i);
        QVERIFY2(c.isComponentSet(QVexColor::Red) && c.isComponentSet(QVexColor::Green)
                     && c.isComponentSet(QVexColor::Blue),
                 qPrintable(QString::number(i)));
        QVERIFY(!c.hasExtraEmitter());
        QCOMPARE(c.isComponentSet(QVexColor::Intensity), intensitySet);
        // Also true for the whites, whose intensity is unset, since that shows as opaque.
        QCOMPARE(c.toQColor().alpha(), 255);
        // Collects the colours as they look on screen. Two entries that differ only in their
        // stored values would fall together here and fail the count at the end.
        seen.insert(c.toQColor().rgb());
        if (saturated)
            QCOMPARE(c.toQColor().hsvSaturationF(), i == count - 1 ? 0.0 : 1.0);
        if (firstKelvin == 0) {
            QCOMPARE(c.temperature(), 0u);
        } else {
            // From cold to warm: 1000 K apart, the last half of that.
            const quint32 kelvin = i == count - 1 ? colors.at(i - 1).temperature() - 500 : firstKelvin - 1000 * i;
            QCOMPARE(c.temperature(), kelvin);
            // Warmer must also look warmer: the blue has to fall strictly from one entry to the
            // next, which still holds at the end, where 2000 K has a blue of 13 and 1500 K has
            // none.
            if (i > 0)
                QVERIFY(c.component(QVexColor::Blue) < colors.at(i - 1).component(QVexColor::Blue));
        }
    }
    QCOMPARE(seen.size(), count);
}

ZEN_TEST_GUILESS_MAIN(tst_QVexColor)
#include "tst_QVexColor.moc"
