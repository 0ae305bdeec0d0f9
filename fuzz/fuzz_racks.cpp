// A rack file as the scene's rack import reads it (RACK elements of every
// effect kind, nested anywhere), into a scene of a live show holding the
// rig's patch. The racks are exported as the scene's export writes them and
// imported again.

#include "FuzzEffect.h"
#include "FuzzRig.h"

#include "CRack.h"
#include "CRackForSceneWithEffect.h"
#include "CSceneLive.h"
#include "CShowLive.h"

#include <QXmlStreamWriter>

#include <memory>

namespace {

QByteArray written(const QList<CRackForScene *> &racks)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("RACKS"));
    for (CRackForScene *rack : racks)
        rack->writeXml(writer);
    writer.writeEndElement();
    return xml;
}

QList<CRackForScene *> importInto(const QByteArray &bytes, CSceneLive &scene)
{
    const QString path = zenfuzz::writeScratchFile(QStringLiteral("racks.xml"), bytes);
    const QList<CRackForScene *> racks = scene.readRacksFile(path);
    for (CRackForScene *rack : racks)
        scene.insertRack(rack, -1);
    return racks;
}

CEffect *effectOf(CRackForScene *rack)
{
    const auto *withEffect = dynamic_cast<CRackForSceneWithEffect *>(rack);
    return withEffect ? withEffect->effect().data() : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::rigPatch();
    CSceneLive::setClock([] { return qint64(1000); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One show for the process: reading its patch for every input would
    // cost more than the racks.
    static std::unique_ptr<CShowLive> show = zenfuzz::rigShow<CShowLive>();
    QByteArray first;
    {
        CSceneLive scene;
        const QList<CRackForScene *> racks =
            importInto(QByteArray(reinterpret_cast<const char *>(data), int(size)), scene);
        if (racks.isEmpty())
            return 0;
        for (CRackForScene *rack : racks)
            if (CEffect *effect = effectOf(rack))
                zenfuzz::settleComputation(*effect);
        first = written(racks);
    }
    CSceneLive scene;
    const QList<CRackForScene *> back = importInto(first, scene);
    // The copies are only written again: their frames would cost as much as
    // the first's and show nothing more.
    for (CRackForScene *rack : back)
        if (CEffect *effect = effectOf(rack))
            effect->waitForCompute();
    zenfuzz::expectSameWrite("racks", first, written(back));
    return 0;
}
