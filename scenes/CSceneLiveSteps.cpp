// Sampling a live scene into the steps file that the stand-alone export
// reads: one record per step of a steps scene, one per tick of any other.
#include "CSceneLive.h"

#include "CChannel.h"
#include "CDmxBufferSet.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneKeyTimeComputer.h"
#include "CStep.h"
#include "QTimerLocker.h"
#include "WholeSave.h"
#include "CrashThreadStack.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent>

#include <vector>

namespace {

QString g_stepsFolder;

// Frames computed side by side before they are written in frame order;
// bounds the memory a long scene of many universes needs.
constexpr int kBatchFrames = 64;

struct SRecord
{
    qint32 fade = 0;
    qint32 wait = 0;
    const CStep *step = nullptr;
};

bool isWellFormedUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{?[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}?$"));
    if (!pattern.match(text).hasMatch())
        return false;
    return text.startsWith(QLatin1Char('{')) == text.endsWith(QLatin1Char('}'));
}

void renderPatched(const FixtureDataHash &table, CDmxBufferSet &buffers)
{
    for (const CDmxFixtureData *record : table) {
        if (record && record->fixture() && record->fixture()->isPatched())
            record->render(buffers);
    }
}

// A steps scene's records: each step, cut into pieces no longer than a
// device record may be; the fade goes with the pieces it covers.
QVector<SRecord> stepRecords(const CRackForSceneWithSteps &rack)
{
    QVector<SRecord> records;
    for (const CStep *step : rack.steps()) {
        const int fade = qMax(0, step->fadeTime().ticks());
        const int total = qMax(1, step->duration().ticks());
        for (int from = 0; from < total; from += CSceneKeyTimeComputer::maxChunkTicks) {
            const int to = qMin(total, from + CSceneKeyTimeComputer::maxChunkTicks);
            const int fadePart = qMax(0, qMin(to, fade) - from);
            records.append(SRecord{fadePart, (to - from) - fadePart, step});
        }
    }
    return records;
}

} // namespace

void CSceneLive::setStepsFolder(const QString &folder)
{
    g_stepsFolder = folder;
}

QString CSceneLive::stepsFolder()
{
    return g_stepsFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                   : g_stepsFolder;
}

QString CSceneLive::stepsFilePath() const
{
    const QString id = uuid();
    if (!isWellFormedUuid(id))
        return QString();
    return stepsFolder() + QLatin1Char('/') + id + QStringLiteral(".emp");
}

void CSceneLive::rebuildChannelList()
{
    m_channels.clear();
    for (auto it = m_outputFixtureDatas.cbegin(); it != m_outputFixtureDatas.cend(); ++it) {
        CFixture *fixture = it.key();
        if (!fixture || !fixture->addr() || *fixture->addr() == CDmxAddr::null() || fixture->beamCount() == 0)
            continue;
        for (const CFixtureBeam *beam : fixture->beams()) {
            if (!beam->profileBeam())
                continue;
            for (const CFPXChannel *channel : beam->profileBeam()->channels()) {
                const int i = channel->index();
                if (i >= 0 && i < fixture->channelCount())
                    m_channels.append(fixture->channelAt(i));
            }
        }
    }
}

void CSceneLive::computeSteps()
{
    writeStepsFile();
}

bool CSceneLive::writeStepsFile()
{
    const QString label = QStringLiteral("CSceneLive::computeSteps ") + m_name + QLatin1Char(' ');
    qDebug().noquote() << "   >> " << label;
    QElapsedTimer timer;
    timer.start();
    auto finish = [&](bool ok) {
        qDebug().noquote() << " << " << label << " took " << timer.elapsed() << "milliseconds";
        return ok;
    };

    // The engine plays, stops and renders the scene on its own thread, and
    // the stand-alone export calls this from the pool's: what is read of the
    // scene itself is read under the engine lock, and the sampling runs on a
    // copy taken there.
    {
        QTimerLocker engine("CSceneLive::writeStepsFile ");
        rebuildChannelList();
    }

    const QString path = stepsFilePath();
    if (path.isEmpty()) {
        qWarning().noquote() << label << "has no well-formed uuid to name its steps file after:" << uuid();
        return finish(false);
    }
    if (!m_stepsFile || m_stepsFile->fileName() != path) {
        setStepsFile(new QFile(path));
        qDebug().noquote() << path;
    }
    // What an earlier export left must never be read as this scene's steps.
    if (QFile::exists(path) && !QFile::remove(path)) {
        qWarning().noquote() << path << "Impossible d'ouvrir le fichier";
        return finish(false);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << path << "Impossible d'ouvrir le fichier";
        return finish(false);
    }
    QDataStream out(&file);

    const int universes = qMax(0, CFixtureAddr::universeCount());
    CRackForSceneWithSteps *steps = nullptr;
    QVector<SRecord> records;
    int frames = 0;
    // Sampling a stopped copy leaves what this scene sends while it plays
    // untouched; the export runs beside the engine.
    std::unique_ptr<CSceneLive> sample;
    {
        QTimerLocker engine("CSceneLive::writeStepsFile ");
        steps = !m_racks.isEmpty() && m_racks.first()->type() == CRackForScene::KindSteps
                    ? dynamic_cast<CRackForSceneWithSteps *>(m_racks.first())
                    : nullptr;
        if (steps) {
            records = stepRecords(*steps);
            frames = records.size();
        } else {
            frames = CSceneKeyTimeComputer(*this).frameCount();
            sample.reset(new CSceneLive(*this));
        }
    }
    out << quint32(frames);
    QMutex sampling;

    std::vector<CDmxBufferSet> batch;
    QVector<int> indexes;
    for (int first = 0; first < frames && out.status() == QDataStream::Ok; first += kBatchFrames) {
        const int n = qMin(kBatchFrames, frames - first);
        batch.assign(size_t(n), CDmxBufferSet(universes));
        indexes.resize(n);
        for (int i = 0; i < n; ++i)
            indexes[i] = i;
        QtConcurrent::blockingMap(indexes, [&](int i) {
            CrashThreadStack::prepare();
            const int frame = first + i;
            if (steps) {
                renderPatched(records.at(frame).step->fixtureDatas(), batch[size_t(i)]);
                return;
            }
            FixtureDataHash data;
            {
                QMutexLocker locker(&sampling);
                data = copyFixtureDataHash(sample->renderAt(VEXTime::fromEngineTicks(frame)));
            }
            renderPatched(data, batch[size_t(i)]);
            freeFixtureDataHash(data);
        });
        for (int i = 0; i < n; ++i) {
            const int frame = first + i;
            const qint32 fade = steps ? records.at(frame).fade : 1;
            const qint32 wait = steps ? records.at(frame).wait : 0;
            out << qint32(frame) << fade << wait;
            batch[size_t(i)].writeValuesToStream(out);
        }
    }
    if (out.status() != QDataStream::Ok || !commitWholeSave(file)) {
        qWarning().noquote() << path << "could not be written:" << file.errorString();
        return finish(false);
    }
    return finish(true);
}
