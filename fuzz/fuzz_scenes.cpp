// Live scenes as a project holds them: SCENE elements (every rack kind,
// steps, effects with every parameter type, mappings, time triggers) and
// BANK elements with their scenes, read into a live show holding the rig's
// patch, written back and read again.

#include "FuzzRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

struct Read
{
    QList<CSceneLive *> scenes; // the show owns them
    QList<CSceneBank *> banks;  // the show owns them
};

Read readDocument(const QByteArray &xml, CShowLive &show)
{
    Read read;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("SCENE")) {
            auto *scene = new CSceneLive;
            scene->readXml(reader);
            show.InsertScene(scene, -1);
            read.scenes.append(scene);
        } else if (reader.name() == QLatin1String("BANK")) {
            auto *bank = new CSceneBank;
            bank->readXml(reader);
            show.insertBank(bank, -1);
            read.banks.append(bank);
        }
    }
    return read;
}

QByteArray written(const Read &read)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("DOCUMENT"));
    writer.writeStartElement(QStringLiteral("SCENES"));
    for (CSceneLive *scene : read.scenes)
        scene->writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("BANKS"));
    for (CSceneBank *bank : read.banks)
        bank->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    return xml;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::rigPatch();
    CSceneLive::setClock([] { return qint64(1000); });
    return 0;
}

// Takes back everything a read put into the show.
void clear(CShowLive &show)
{
    while (CSceneBank *bank = show.bankAt(0)) {
        show.removeBank(bank);
        delete bank;
    }
    while (show.GetNumberofScene(false) > 0) {
        CScene *scene = show.GetScene(0);
        show.DeleteScene(scene);
        delete scene;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One show for the process: reading its patch for every input would
    // cost more than the scenes.
    static std::unique_ptr<CShowLive> show = zenfuzz::rigShow<CShowLive>();
    const Read read = readDocument(QByteArray(reinterpret_cast<const char *>(data), int(size)), *show);
    if (read.scenes.isEmpty() && read.banks.isEmpty()) {
        clear(*show);
        return 0;
    }
    const QByteArray first = written(read);
    clear(*show);
    const Read back = readDocument(first, *show);
    const QByteArray second = written(back);
    clear(*show);
    zenfuzz::expectSameWrite("scenes", first, second);
    return 0;
}
