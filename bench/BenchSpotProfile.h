/*
 * Builds a fixture profile as one XML document in memory. profileDocument() works from the inside
 * out: presetXml() makes single presets, presetsXml() wraps them with their count, channelXml()
 * puts that block into a channel, and the joined channels go into the document template. The two
 * halves of a 16-bit pair refer to each other by their place in the channel list, so the order of
 * that list is part of the data. spread() stands apart and gives repeatable values.
 */
#pragma once

// The moving-head profile the engine benchmarks patch by the thousand: 25
// channels covering 16-bit pan, tilt and dimmer, colour mixing, shutter with
// strobe, iris, zoom, frost and plain controls.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace benchspot {

// Written into the document as the channel count instead of the list's own size, so the two must
// change together.
constexpr int kChannels = 25;

// A partner is the list position of the other half of a 16-bit pair, -1 for none: msbPartner marks
// this channel as the coarse half, lsbPartner as the fine half.
inline QString channelXml(int type, const QString &name, const QString &presets, int msbPartner = -1,
                          int lsbPartner = -1)
{
    QString pair = QStringLiteral(" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\"");
    if (msbPartner >= 0)
        pair = QStringLiteral(" FPXCHANNELMSB=\"1\" FPXCHANNELLSB=\"0\" FPXCHANNEL16BITSINDEX=\"%1\"").arg(msbPartner);
    else if (lsbPartner >= 0)
        pair = QStringLiteral(" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"%1\"").arg(lsbPartner);
    // Name and pair go in through one arg() call, which does not search the inserted text for
    // further markers.
    QString xml = QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" FPXCHANNELNAME=\"%2\" FPXCHANNELTYPEINDEX=\"0\" "
                                 "FPXCHANNELICON=\"\"%3 FPXCHANNEL2PRESETS=\"0\">")
                      .arg(type)
                      .arg(name, pair);
    // A fine channel gets no presets element, even when presets are passed; any other channel
    // without presets gets an empty one with count 0.
    if (lsbPartner < 0)
        xml += presets.isEmpty() ? QStringLiteral("<FPXPRESETS FPXNBPRESET=\"0\"/>") : presets;
    return xml + QStringLiteral("</FPXCHANNEL>");
}

// extra must begin with a space, since it lands right behind the closing quote of the last fixed
// attribute.
inline QString presetXml(int type, const QString &name, int start, int end, int def, bool isDefault,
                  const QString &extra = QString())
{
    // Each arg() fills the lowest marker left in the whole string, so the calls must keep this
    // order and name must hold no marker itself.
    return QStringLiteral("<FPXPRESET FPXPRESETTYPE=\"%1\" FPXPRESETNAME=\"%2\" FPXPRESETICON=\"\" "
                          "FPXPRESETDMXSTART=\"%3\" FPXPRESETDMXEND=\"%4\" FPXPRESETDMXDEFAULT=\"%5\" "
                          "FPXPRESETSHOWDIMMER=\"1\" FPXPRESETID=\"\" FPXPRESETDEFAULTPRESET=\"%6\"%7/>")
        .arg(type)
        .arg(name)
        .arg(start)
        .arg(end)
        .arg(def)
        .arg(isDefault ? 1 : 0)
        .arg(extra);
}

inline QString presetsXml(const QStringList &presets)
{
    return QStringLiteral("<FPXPRESETS FPXNBPRESET=\"%1\">").arg(presets.size()) + presets.join(QString())
        + QStringLiteral("</FPXPRESETS>");
}

inline QByteArray profileDocument()
{
    const QString params = QStringLiteral(" FPXPRESETPARAMMIN=\"0\" FPXPRESETPARAMMAX=\"100\"");
    const QString strobe = QStringLiteral(
        " FPXPRESETPARAMMIN=\"1\" FPXPRESETPARAMMAX=\"200\" FPXPRESETLEVELMIN=\"0\" FPXPRESETLEVELMAX=\"255\""
        " FPXPRESETEFFECTTYPE=\"0\" FPXPRESETRANDOM=\"0\" FPXPRESETPRIORITY=\"0\"");
    QStringList channels;
    // Pan at 0 names 1 and its fine half at 1 names 0; tilt uses 2 and 3, the dimmer 4 and 5. A
    // channel inserted ahead of them shifts these numbers. The shutter's presets cover 0 to 255
    // without a gap: 0-9, 10-19, 20-255.
    channels << channelXml(1, QStringLiteral("Pan"), QString(), 1) << channelXml(1, QStringLiteral("Pan fine"), QString(), -1, 0)
             << channelXml(2, QStringLiteral("Tilt"), QString(), 3) << channelXml(2, QStringLiteral("Tilt fine"), QString(), -1, 2)
             << channelXml(7, QStringLiteral("Dimmer"),
                           presetsXml({presetXml(4, QStringLiteral("Dimmer"), 0, 255, 255, true, params)}), 5)
             << channelXml(7, QStringLiteral("Dimmer fine"), QString(), -1, 4)
             << channelXml(25, QStringLiteral("Red"), QString()) << channelXml(26, QStringLiteral("Green"), QString())
             << channelXml(27, QStringLiteral("Blue"), QString()) << channelXml(31, QStringLiteral("White"), QString())
             << channelXml(45, QStringLiteral("Amber"), QString()) << channelXml(46, QStringLiteral("UV"), QString())
             << channelXml(15, QStringLiteral("Shutter"),
                           presetsXml({presetXml(20, QStringLiteral("Closed"), 0, 9, 0, false),
                                       presetXml(19, QStringLiteral("Open"), 10, 19, 15, true),
                                       presetXml(21, QStringLiteral("Strobe"), 20, 255, 128, false, strobe)}))
             << channelXml(13, QStringLiteral("Iris"),
                           presetsXml({presetXml(12, QStringLiteral("Iris"), 0, 255, 255, true, params)}))
             << channelXml(16, QStringLiteral("Zoom"),
                           presetsXml({presetXml(15, QStringLiteral("Zoom"), 0, 255, 0, true, params)}))
             << channelXml(17, QStringLiteral("Frost"),
                           presetsXml({presetXml(26, QStringLiteral("Frost"), 0, 127, 0, true, params),
                                       presetXml(26, QStringLiteral("Soft"), 128, 255, 128, false, params)}));
    // Sixteen channels stand in the list by now; these nine bring it to 25.
    for (int type : {18, 20, 21, 22, 23, 24, 32, 33, 34})
        channels << channelXml(type, QStringLiteral("Control %1").arg(type), QString());

    const QString doc = QStringLiteral(
        "<HVXFILE><FPXLIBRARY FPXFIXUID=\"8c0a4e21-3b7d-4f6a-9e52-1d0c6b7a9f10\" FPXNAME=\"_user/BenchSpot.fpx2\">"
        "<FPXPROPERTIES FPXFIXTFAMILY=\"0\" FPXFIXTTYPE=\"0\" FPXSIZEX=\"300\" FPXSIZEY=\"400\" FPXSIZEZ=\"250\" "
        "FPXWEIGHT=\"18\" FPXBEAMOPENING=\"16\" FPXBEAMOPENING2=\"60\" FPXAMPLIPAN=\"540\" FPXAMPLITILT=\"270\" "
        "FPXTIMEPAN=\"2500\" FPXTIMETILT=\"1800\" FPXPANCENTER=\"127\" FPXTILTCENTER=\"127\" FPXLAMPPOWER=\"250\" "
        "FPXLAMPLUX=\"9000\" FPXLAMPLIFE=\"3000\" FPXLAMPTEMP=\"7000\" FPXLAMPTYPE=\"LED\" FPXLAMPREF=\"\" "
        "FPXBEAMTYPE=\"0\" FPXICON=\"\" FPX3DOBJECTFILE=\"Heads\\Head.x1\" FPX3DOBJECTFILE2=\"\" FPXCOLOR=\"16777215\" "
        "FPXRDMMANUFACTURERNAME=\"\" FPXRDMMANUFACTURERID=\"0\" FPXRDMFIXTURENAME=\"\" FPXRDMFIXTUREID=\"0\" "
        "FPXTYPEDRAW=\"0\" FPXINVPAN=\"0\" FPXINVTILT=\"0\" FPXCREATOR=\"Bench\"/>"
        "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"%1\">%2</FPXMODE></FPXMODES>"
        "</FPXLIBRARY></HVXFILE>");
    return doc.arg(kChannels).arg(channels.join(QString())).toUtf8();
}

// A value that differs from fixture to fixture and scene to scene, in 0..1.
inline float spread(int fixture, int scene, int salt)
{
    // 97 is prime, so 97 fixtures in a row get different values before they repeat. Fixture 3,
    // scene 2, salt 1: 326 % 97 = 35, and 35 / 96 is about 0.365.
    return float((fixture * 37 + scene * 101 + salt * 13) % 97) / 96.0f;
}

} // namespace benchspot
