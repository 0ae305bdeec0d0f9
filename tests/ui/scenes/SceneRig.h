#pragma once

// Small fixture profiles written by the tests, and the offscreen program
// object the feature board's items run on.

#include "../main/MainWindowRig.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "QVexApplication.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace scenes {

struct PresetSpec
{
    int type;
    QString name;
    int start = 0;
    int end = 255;
    int def = 0;
    bool isDefault = false;
    QString icon;
};

struct ChannelSpec
{
    int type;
    QString name;
    QList<PresetSpec> presets;
    // 1 coarse, 2 fine half of a 16-bit pair with the partner's index.
    int pair = 0;
    int partner = 0;
    // The beam that holds the channel; -1 for all of them.
    int beam = -1;
};

inline QByteArray profileXml(const QString &name, const QList<ChannelSpec> &channels, int beams = 1)
{
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\"5c0e1a52-0000-4000-8000-"
        + QByteArray::number(qHash(name)).rightJustified(12, '0').right(12) + "\" FPXNAME=\"_user/" + name.toUtf8()
        + ".fpx2\"><FPXPROPERTIES FPXFIXTTYPE=\"1\">";
    const auto beamList = [](const QList<int> &indexes) {
        QByteArray list = "<FPXBEAMS FPXNBBEAM=\"" + QByteArray::number(indexes.size()) + "\">";
        for (int i : indexes)
            list += "<FPXBEAM FPXBEAMINDEX=\"" + QByteArray::number(i) + "\" FPXBEAMPOSX=\"" + QByteArray::number(i * 50)
                + "\" FPXBEAMPOSY=\"0\"/>";
        return list + "</FPXBEAMS>";
    };
    QList<int> all;
    for (int b = 0; b < beams; ++b)
        all.append(b);
    // The profile's beams sit in its properties.
    if (beams > 1)
        xml += beamList(all);
    xml += "</FPXPROPERTIES><FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"" + QByteArray::number(channels.size())
        + "\">";
    for (const ChannelSpec &c : channels) {
        xml += "<FPXCHANNEL FPXCHANNELTYPE=\"" + QByteArray::number(c.type) + "\" FPXCHANNELNAME=\""
            + c.name.toHtmlEscaped().toLatin1() + "\" FPXCHANNELMSB=\"" + QByteArray(c.pair == 1 ? "1" : "0")
            + "\" FPXCHANNELLSB=\"" + QByteArray(c.pair == 2 ? "1" : "0") + "\" FPXCHANNEL16BITSINDEX=\""
            + QByteArray::number(c.pair ? c.partner : 0) + "\" FPXCHANNEL2PRESETS=\"0\">";
        if (beams > 1)
            xml += beamList(c.beam >= 0 ? QList<int>{c.beam} : all);
        xml += "<FPXPRESETS FPXNBPRESET=\"" + QByteArray::number(c.presets.size()) + "\">";
        for (const PresetSpec &p : c.presets) {
            xml += "<FPXPRESET FPXPRESETTYPE=\"" + QByteArray::number(p.type) + "\" FPXPRESETNAME=\""
                + p.name.toUtf8() + "\" FPXPRESETICON=\"" + p.icon.toUtf8() + "\" FPXPRESETDMXSTART=\""
                + QByteArray::number(p.start) + "\" FPXPRESETDMXEND=\"" + QByteArray::number(p.end)
                + "\" FPXPRESETDMXDEFAULT=\"" + QByteArray::number(p.def) + "\" FPXPRESETDEFAULTPRESET=\""
                + QByteArray(p.isDefault ? "1" : "0")
                + "\" FPXPRESETSHOWDIMMER=\"0\" FPXPRESETID=\"\" FPXPRESETCOLOR=\"16777215\" FPXPRESETPARAMMIN=\"0\" "
                  "FPXPRESETPARAMMAX=\"100\"/>";
        }
        xml += "</FPXPRESETS></FPXCHANNEL>";
    }
    xml += "</FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
    return xml;
}

// The profile written into the folder as name.fpx2; its path, empty when
// the file could not be written.
inline QString writeProfile(const QTemporaryDir &dir, const QString &name, const QList<ChannelSpec> &channels)
{
    const QByteArray xml = profileXml(name, channels);
    QFile file(dir.filePath(name + QStringLiteral(".fpx2")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QString();
    return file.fileName();
}

// Presets of the given types appended to the channel as a set of its own,
// each over the whole range: a file cannot carry the types the library
// generates.
inline void addPresets(CFPXChannel *channel, const QList<int> &types)
{
    QList<CFPXPreset *> set;
    for (int type : types) {
        auto *preset = new CFPXPreset;
        preset->setType(type);
        preset->setName(QStringLiteral("Type %1").arg(type));
        preset->setDmxStart(0);
        preset->setDmxEnd(255);
        preset->setChannel(channel);
        preset->setId(channel->presetCount() + set.size());
        set.append(preset);
    }
    channel->addPresetSet(set);
}

inline std::unique_ptr<CFPXFixture> loadProfile(const QString &path)
{
    auto profile = std::make_unique<CFPXFixture>(path, false);
    if (!profile->isLoaded())
        return nullptr;
    profile->setCurrentMode(0);
    return profile;
}

inline void setUpProfiles()
{
    setBeamImageSize(36);
    if (!QtVexCore::instance()->coreBuilder())
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
}

// Picks the entry of the next pop-up menu whose text starts with the given
// one, as soon as the menu shows; an empty text closes the menu. The
// entries' texts go to the list when one is given. The poll stops with the
// answer; a caller that expects no menu deletes it.
inline QTimer *answerNextMenu(QObject *context, const QString &text, QStringList *entries = nullptr,
                           QList<bool> *enabled = nullptr)
{
    auto *poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, text, entries, enabled] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (entries)
                entries->append(action->text());
            if (enabled)
                enabled->append(action->isEnabled());
            if (!chosen && !text.isEmpty() && !action->isSeparator() && action->text().startsWith(text))
                chosen = action;
        }
        if (chosen && chosen->isEnabled())
            menu->setActiveAction(chosen);
        if (chosen && chosen->isEnabled())
            chosen->trigger();
        menu->close();
    });
    poll->start();
    return poll;
}

} // namespace scenes

// Offscreen, on the program's application object (the colour item keeps
// the favourites there).
#define SCENES_TEST_MAIN(TestObject)                                                               \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QVexApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
