// One EFFECT element as an effect rack reads it: the catalogue makes the
// effect its ID names and the effect reads its parameters (every parameter
// type: integers, floats, colours, points, curves, text, files). What was
// read is saved, read into a new effect of the same ID and saved again.

#include "FuzzEffect.h"
#include "FuzzSupport.h"

#include "CEffect.h"
#include "EffectCatalogue.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>


namespace {

QSharedPointer<CEffect> readEffect(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("EFFECT")) {
            const int id = reader.attributes().value(QLatin1String("ID")).toInt();
            const QSharedPointer<CEffect> effect = effectCatalogue().createEffect(id);
            if (effect && effect->load(reader))
                return effect;
            return {};
        }
    }
    return {};
}

QByteArray written(const CEffect &effect)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    effect.save(writer);
    return xml;
}

// ZEN_FUZZ_SEEDS=<folder> writes every catalogue effect as it is saved when
// new, the seeds of this harness's corpus.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    for (const EffectCatalogueEntry &entry : effectCatalogue().entries()) {
        const QSharedPointer<CEffect> effect = effectCatalogue().createEffect(qint32(entry.effectId));
        if (!effect)
            continue;
        QFile file(folder + QStringLiteral("/seed-effect_%1.xml").arg(entry.effectId));
        if (file.open(QIODevice::WriteOnly))
            file.write(written(*effect));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    const QString seeds = QString::fromLocal8Bit(qgetenv("ZEN_FUZZ_SEEDS"));
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSharedPointer<CEffect> effect = readEffect(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!effect)
        return 0;
    zenfuzz::settleComputation(*effect);
    const QByteArray first = written(*effect);
    effect.reset();
    const QSharedPointer<CEffect> back = readEffect(first);
    if (!back)
        zenfuzz::fail("saved effect not read back", first);
    // The copy is only written again: its frames would cost as much as the
    // first's and show nothing more.
    back->waitForCompute();
    zenfuzz::expectSameWrite("effect", first, written(*back));
    return 0;
}
