// The audio-file player's analysis of a song-length file: five minutes of
// stereo FLAC at 44.1 kHz (a 1 kHz click on every beat at 128 BPM over a
// quiet 220 Hz tone), decoded whole into floats, cut into peaks, and its
// tempo estimated. Target: under 2 s on one core. The file is made with
// ffmpeg in a temporary folder.
#include "AudioFileObject.h"
#include "CAudioFileOutput.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

QString songFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("song.flac"));
        QProcess ffmpeg;
        ffmpeg.setStandardInputFile(QProcess::nullDevice());
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=0.1*sin(2*PI*220*t)+if(lt(mod(t\\,60/128)\\,0.01)\\,0.8*sin(2*PI*1000*t)\\,0):"
                      "s=44100:d=300",
                      "-ac", "2", file});
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            return QString();
        return file;
    }();
    return path;
}

void BM_AudioFileDecode(benchmark::State &state)
{
    const QString file = songFile();
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;
    for (auto _ : state) {
        if (!AudioFileObject::decodeSamples(file, samples, rate, channels))
            state.SkipWithError("the file does not decode");
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["samples"] = double(samples.size());
}

// analyse(waveform, tempo) of an object that analysed nothing at load.
void BM_AudioFileAnalysis(benchmark::State &state)
{
    const QString file = songFile();
    CAudioFileClockOutput output(nullptr);
    AudioFileObject object(&output, file, false, false);
    const bool tempo = state.range(0) != 0;
    for (auto _ : state)
        object.analyse(true, tempo);
    state.counters["peaks"] = double(object.peaks().size());
    if (tempo)
        state.counters["bpm"] = object.bpm();
}

BENCHMARK(BM_AudioFileDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AudioFileAnalysis)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AudioFileAnalysis)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
