// Scene conversion: a live scene's rendered steps file becomes the device's
// scene, one task per scene of a zone.
#include "QtVexStandAloneShowWriter.h"

#include "CChannel.h"
#include "CDevice.h"
#include "CFixtureAddr.h"
#include "CSceneLive.h"
#include "RVK_StandAloneShow.h"

#include <QDataStream>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kTickMs = 40;
constexpr int kUniverseBytes = 512;
// Index, fade, wait and the universe count: the least a record holds.
constexpr qint64 kSmallestRecord = 13;
constexpr int kConversionThreads = 8;

int standAloneMs(qint32 ticks)
{
    // A corrupt file may hold any count; the device keeps at most a day.
    const qint64 ms = qint64(qMax<qint32>(0, ticks)) * kTickMs;
    return int(qMin<qint64>(ms, 24LL * 3600 * 1000));
}

} // namespace

void QtVexStandAloneShowWriter::setConversion(const SConversion &conversion)
{
    m_conversion = conversion;
    m_stepMap.clear();
    const QVector<int> &table = m_conversion.indexTable;
    for (const CChannel *channel : qAsConst(m_conversion.channels)) {
        const int absolute = projectAbsoluteChannel(channel);
        if (absolute < 0)
            continue;
        if (m_conversion.patchMode) {
            const int f = absolute < table.size() ? table.at(absolute) : -1;
            if (f >= 0)
                m_stepMap.append(qMakePair(absolute, f));
            continue;
        }
        // The device plays its own outputs: the value goes to every device
        // channel that carries the project channel.
        for (const CDmxAddr &address : deviceAddressesOfChannel(m_conversion.device, absolute)) {
            const int key = deviceAbsoluteChannel(address);
            const int f = key < table.size() ? table.at(key) : -1;
            if (f >= 0)
                m_stepMap.append(qMakePair(absolute, f));
        }
    }
}

void QtVexStandAloneShowWriter::fillStep(RVK_NsaStep *step, const QByteArray &record, int universes) const
{
    const int held = universes * kUniverseBytes;
    for (const QPair<int, int> &entry : m_stepMap)
        step->setValue(entry.second, entry.first < held ? quint8(record.at(entry.first)) : 0);
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::convertScene(CSceneLive *scene, int position)
{
    const SConversion &job = m_conversion;
    if (!scene || !job.show || position < 0 || size_t(position) >= job.results.size())
        return ShowError;
    const int maxScenes = job.capabilities ? job.capabilities->maxScenes() : 0;
    if (!scene->isEnabled() && m_converted.load() > maxScenes)
        return TooManyScenes;

    auto converted = std::make_unique<RVK_NsaScene>(job.show, job.zone);
    const CLiveSettings &live = scene->liveSettings();
    converted->setLoopCount(live.loopMode() == 0 ? 0 : int(live.loopCount() + 1.0f));
    converted->setStopAtEnd(live.loopMode() == 1 ? scene->releaseSettings().autoReleaseAtEnd : false);
    converted->setJumpedScene(false);
    converted->setName(RVK_WString(scene->name().toStdWString()));

    QFile *file = scene->stepsFile();
    if (!file || !file->open(QIODevice::ReadOnly))
        return ShowError;
    QDataStream in(file);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 count = 0;
    in >> count;
    // A count the file cannot hold is a damaged file, not a reason to
    // reserve millions of steps.
    if (in.status() != QDataStream::Ok || qint64(count) * kSmallestRecord > file->size() - file->pos()
        || !converted->setStepCount(int(count))) {
        file->close();
        return ShowError;
    }
    QByteArray record;
    for (quint32 i = 0; i < count; ++i) {
        qint32 index = 0;
        qint32 fade = 0;
        qint32 wait = 0;
        quint8 universes = 0;
        in >> index >> fade >> wait >> universes;
        record.resize(int(universes) * kUniverseBytes);
        if (in.status() != QDataStream::Ok || in.readRawData(record.data(), record.size()) != record.size()) {
            file->close();
            return ShowError;
        }
        if (index < 0 || quint32(index) >= count)
            continue;
        auto *step = new RVK_NsaStep(job.show);
        step->setFadeTime(standAloneMs(fade));
        step->setWaitTime(standAloneMs(wait));
        fillStep(step, record, universes);
        converted->setStep(index, step);
    }
    file->close();
    converted->setFadeTransition(true);
    const int fadeIn = qMax(0, scene->fadeInTime().msecs());
    converted->setFadeInTime(fadeIn);

    for (int i = converted->getStepsCount() - 1; i >= 0; --i) {
        const RVK_NsaStep *step = converted->getStep(i);
        if (!step || step->getFadeTick() + step->getWaitTick() == 0)
            delete converted->removeStep(i);
    }
    if (converted->getStepsCount() == 0) {
        auto *hold = new RVK_NsaStep(job.show);
        hold->setWaitTime(kTickMs);
        converted->addStep(hold);
    }
    RVK_NsaStep *first = converted->getStep(0);
    if (job.capabilities && !job.capabilities->hasSceneFadeIn() && first->getWaitTime() + fadeIn != 0) {
        first->setFadeTime(fadeIn);
        converted->setFadeInSameAsFirstFadeStep();
    }

    m_conversion.results[size_t(position)] = converted.release();
    m_converted.fetch_add(1);
    return NoError;
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::convertZoneScenes(const QList<CSceneLive *> &scenes)
{
    const int count = scenes.size();
    m_conversion.results.assign(size_t(count), nullptr);
    std::vector<eStandAloneError> outcomes(size_t(count), NoError);

    // A scene the zone lists twice is converted once, at its first place:
    // two tasks would read its one steps file at the same time. Its later
    // places stay empty and are not placed.
    std::vector<int> tasks;
    {
        QSet<CSceneLive *> seen;
        for (int k = 0; k < count; ++k) {
            if (!seen.contains(scenes.at(k))) {
                seen.insert(scenes.at(k));
                tasks.push_back(k);
            }
        }
    }
    const int taskCount = int(tasks.size());

    // Threads of the writer's own: a task takes the next scene until none is
    // left; the caller looks every 100 ms whether all are done. Whatever a
    // conversion throws (memory running out among others) is its task's
    // result 6, never the end of the program.
    std::atomic<int> next {0};
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    int done = 0;
    auto work = [&] {
        for (int t = next.fetch_add(1); t < taskCount; t = next.fetch_add(1)) {
            const int k = tasks[size_t(t)];
            eStandAloneError outcome = LibraryError;
            try {
                outcome = convertScene(scenes.at(k), k);
            } catch (...) {
                outcome = LibraryError;
            }
            std::lock_guard<std::mutex> lock(doneMutex);
            outcomes[size_t(k)] = outcome;
            ++done;
            doneSignal.notify_all();
        }
    };
    const int workers = qMin(taskCount, kConversionThreads);
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (...) {
            // No thread to be had: the ones started, or this one, do the rest.
            break;
        }
    }
    if (threads.empty())
        work();
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        while (done < taskCount)
            doneSignal.wait_for(lock, std::chrono::milliseconds(100));
    }
    for (std::thread &thread : threads)
        thread.join();

    for (int k = 0; k < count; ++k) {
        if (outcomes[size_t(k)] == NoError)
            continue;
        for (RVK_NsaScene *&made : m_conversion.results) {
            delete made;
            made = nullptr;
        }
        return outcomes[size_t(k)];
    }
    return NoError;
}
