// The tempo estimator on click tracks that ffmpeg writes for the test
// (ClickTrack.h), fed whole, in the audio manager's blocks as the tempo
// manager estimates them, and in odd pieces; checked against the beats
// aubio's own command-line tool finds.
#include "CTempoEstimator.h"

#include "ClickTrack.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
// The tempo manager asks for an estimate every 200 blocks, then resets.
constexpr int kManagerBlocks = 200;

} // namespace

class tst_CTempoEstimator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString clip(int bpm, const char *suffix) const
    {
        return m_dir.filePath(QStringLiteral("click%1.%2").arg(bpm).arg(QLatin1String(suffix)));
    }
    QVector<float> samples(int bpm) const { return readClickTrack(clip(bpm, "f32")); }

    static void bpmRows()
    {
        QTest::addColumn<int>("bpm");
        for (const int bpm : {90, 120, 128, 174})
            QTest::addRow("%d BPM", bpm) << bpm;
    }

    static double estimateWhole(const QVector<float> &s, double min = 0, double max = 0,
                                int step = CTempoEstimator::kStretchStep)
    {
        CTempoEstimator estimator(kRate, step);
        if (min > 0)
            estimator.setBPMRange(min, max);
        estimator.process(s.constData(), s.size());
        return estimator.estimateTempo();
    }

    // Every 200 blocks of 1024, as the tempo manager estimates, then reset.
    static QList<double> estimateStretches(const QVector<float> &s)
    {
        CTempoEstimator estimator(kRate);
        estimator.setBPMRange(60, 500);
        QList<double> estimates;
        int blocks = 0;
        for (int at = 0; at + kBlock <= s.size(); at += kBlock) {
            estimator.process(s.constData() + at, kBlock);
            if (++blocks < kManagerBlocks)
                continue;
            blocks = 0;
            estimates << estimator.estimateTempo();
            estimator.reset();
        }
        return estimates;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *tool : {"ffmpeg", "aubio"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh installs it)").arg(tool)));
        }
        for (const int bpm : {90, 120, 128, 174, 200}) {
            // A WAV for aubio, raw floats for us.
            const QString error = writeClickTrack(bpm, {"-ac", "1", "-c:a", "pcm_f32le", clip(bpm, "wav"), "-ac", "1",
                                                        "-f", "f32le", clip(bpm, "f32")});
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(samples(bpm).size(), 20 * kRate);
        }
    }

    // Both steps: the tempo manager's stretches and the audio-file
    // player's whole files.
    void clickTracks_data()
    {
        QTest::addColumn<int>("bpm");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("step");
        for (const int step : {int(CTempoEstimator::kStretchStep), int(CTempoEstimator::kWholeFileStep)}) {
            // The tempo manager's range.
            for (const int bpm : {90, 120, 128, 174})
                QTest::addRow("%d BPM, step %d", bpm, step) << bpm << 60.0 << 500.0 << double(bpm) << step;
            // The range is left unset by the audio-file player.
            // aubio's tracker keeps to every other beat most of the time here;
            // the beats it does give one beat apart set the period.
            QTest::addRow("200 BPM, step %d", step) << 200 << 60.0 << 500.0 << 200.0 << step;
            QTest::addRow("128 BPM, range unset, step %d", step) << 128 << 0.0 << 0.0 << 128.0 << step;
            QTest::addRow("90 BPM folded up into 100..200, step %d", step) << 90 << 100.0 << 200.0 << 180.0 << step;
            QTest::addRow("174 BPM folded down into 55..100, step %d", step) << 174 << 55.0 << 100.0 << 87.0 << step;
        }
    }
    void clickTracks()
    {
        QFETCH(int, bpm);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, expected);
        QFETCH(int, step);
        const double tempo = estimateWhole(samples(bpm), min, max, step);
        QVERIFY2(std::fabs(tempo - expected) <= 1.0, qPrintable(QString::number(tempo)));
    }

    // Every 200 blocks of 1024, as the tempo manager estimates: each
    // stretch of 4.6 s gives the tempo on its own, wherever the beats fall
    // in it. The track can start after some silence, as a capture that was
    // running before the music does; the stretches that hold the start see
    // only the beats after the tracker has caught on.
    void tempoManagerStretches_data()
    {
        QTest::addColumn<int>("bpm");
        QTest::addColumn<int>("lead");
        for (const int bpm : {90, 120, 128, 174})
            QTest::addRow("%d BPM", bpm) << bpm << 0;
        for (const int lead : {27049, 29106, 41895})
            QTest::addRow("128 BPM after %d samples of silence", lead) << 128 << lead;
    }
    void tempoManagerStretches()
    {
        QFETCH(int, bpm);
        QFETCH(int, lead);
        const QList<double> estimates = estimateStretches(QVector<float>(lead, 0.0f) + samples(bpm));
        QCOMPARE(estimates.size(), 4);
        for (const double tempo : qAsConst(estimates))
            QVERIFY2(std::fabs(tempo - bpm) <= 1.0, qPrintable(QString::number(tempo)));
    }

    // A kick on every beat and a hi-hat on every off-beat, made by sox: the
    // tracker follows kick and hat alike at twice the tempo for a while, but
    // the tempo is the kick's, the beat a listener taps. Whole, and in the
    // tempo manager's stretches (those whose beats the tracker has caught).
    void fourOnTheFloor_data()
    {
        QTest::addColumn<int>("bpm");
        for (const int bpm : {100, 128, 140})
            QTest::addRow("%d BPM", bpm) << bpm;
    }
    void fourOnTheFloor()
    {
        QFETCH(int, bpm);
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            QFAIL("sox is missing (scripts/install-deps.sh installs it)");
        const double beat = 60.0 / bpm;
        const int repeats = int(20.0 / beat) - 1;
        const QString kick = m_dir.filePath(QStringLiteral("kick%1.wav").arg(bpm));
        const QString hat = m_dir.filePath(QStringLiteral("hat%1.wav").arg(bpm));
        const QString mixed = m_dir.filePath(QStringLiteral("four%1.f32").arg(bpm));
        const QStringList format{"-r", QString::number(kRate), "-c", "1", "-b", "32", "-e", "floating-point"};
        const auto number = [](double v) { return QString::number(v, 'f', 6); };
        const QList<QStringList> runs{
            // A falling sine of 120 ms, then the rest of the beat.
            QStringList{"-n"} + format + QStringList{kick, "synth", "0.12", "sine", "150:45", "fade", "q", "0", "0.12",
                                                     "0.1", "pad", "0", number(beat - 0.12), "repeat",
                                                     QString::number(repeats)},
            // 40 ms of high noise, half a beat late.
            QStringList{"-n"} + format + QStringList{hat, "synth", "0.04", "whitenoise", "highpass", "7000", "fade",
                                                     "q", "0", "0.04", "0.035", "vol", "0.4", "pad",
                                                     number(beat / 2), number(beat / 2 - 0.04), "repeat",
                                                     QString::number(repeats)},
            QStringList{"-m", kick, hat, "-t", "f32", mixed},
        };
        for (const QStringList &args : runs) {
            QProcess sox;
            sox.setStandardInputFile(QProcess::nullDevice());
            sox.start(QStringLiteral("sox"), args);
            QVERIFY(sox.waitForFinished(30000));
            QVERIFY2(sox.exitCode() == 0, sox.readAllStandardError().constData());
        }
        const QVector<float> s = readClickTrack(mixed);
        QVERIFY(s.size() > 19 * kRate);

        const double whole = estimateWhole(s, 60, 500);
        QVERIFY2(std::fabs(whole - bpm) <= 1.0, qPrintable(QString::number(whole)));

        const QList<double> estimates = estimateStretches(s);
        QStringList shown;
        for (const double tempo : estimates)
            shown << QString::number(tempo);
        for (const double tempo : estimates)
            QVERIFY2(tempo == 0.0 || std::fabs(tempo - bpm) <= 1.0, qPrintable(shown.join(QStringLiteral(", "))));
        // Only the first stretch may hold too few beats.
        QVERIFY2(estimates.count(0.0) <= 1, qPrintable(shown.join(QStringLiteral(", "))));
    }

    // However the samples are cut, the tracker sees the same steps.
    void pieces_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("1000, as the audio-file player feeds") << 1000;
        QTest::newRow("one block") << kBlock;
        QTest::newRow("37") << 37;
        QTest::newRow("1") << 1;
    }
    void pieces()
    {
        QFETCH(int, piece);
        const QVector<float> s = samples(128);
        CTempoEstimator estimator(kRate);
        for (int at = 0; at < s.size(); at += piece)
            estimator.process(s.constData() + at, std::min(piece, s.size() - at));
        QCOMPARE(estimator.estimateTempo(), estimateWhole(s));
    }

    void noTempo_data()
    {
        QTest::addColumn<QVector<float>>("fed");
        QTest::newRow("nothing fed") << QVector<float>();
        QTest::newRow("20 s of silence") << QVector<float>(20 * kRate, 0.0f);
        QTest::newRow("two beats") << samples(120).mid(0, kRate);
    }
    void noTempo()
    {
        QFETCH(QVector<float>, fed);
        CTempoEstimator estimator(kRate);
        estimator.setBPMRange(60, 500);
        estimator.process(fed.constData(), fed.size());
        QCOMPARE(estimator.estimateTempo(), 0.0);
    }

    void resetForgetsTheBeats()
    {
        const QVector<float> s = samples(128);
        CTempoEstimator estimator(kRate);
        estimator.process(s.constData(), s.size());
        QVERIFY(estimator.estimateTempo() > 0.0);
        estimator.reset();
        QCOMPARE(estimator.estimateTempo(), 0.0);
        // Fed again after the reset: the same answer as a new estimator.
        estimator.process(s.constData(), s.size());
        QCOMPARE(estimator.estimateTempo(), estimateWhole(s));
    }

    // aubio's command-line tool on the same WAV: the beats it prints span
    // as many beat periods as ours, the period being the mean of the gaps
    // near the shortest recurring one. (Its "tempo" command averages
    // 60 / gap over the beats it prints, which leave out those on silence,
    // and reads 85 to 113 BPM on these tracks.)
    void aubioCrossCheck_data() { bpmRows(); }
    void aubioCrossCheck()
    {
        QFETCH(int, bpm);
        QProcess tool;
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.start(QStringLiteral("aubio"), {"beat", "-B", "1024", "-H", "256", clip(bpm, "wav")});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
        QList<double> beats;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            beats << line.trimmed().toDouble();
        QVERIFY2(beats.size() >= 8, qPrintable(out));
        QVector<double> gaps;
        for (int i = 1; i < beats.size(); ++i)
            gaps << beats.at(i) - beats.at(i - 1);
        std::sort(gaps.begin(), gaps.end());
        const double shortGap = gaps.at(gaps.size() / 4);
        double sum = 0.0;
        int count = 0;
        for (const double gap : qAsConst(gaps)) {
            if (gap > 0.75 * shortGap && gap < 1.25 * shortGap) {
                sum += gap;
                ++count;
            }
        }
        const double span = beats.last() - beats.first();
        const double periods = std::round(span / (sum / count));
        const double theirs = 60.0 * periods / span;
        const double ours = estimateWhole(samples(bpm), 60, 500);
        QVERIFY2(std::fabs(theirs - bpm) <= 1.0, qPrintable(QString::number(theirs)));
        QVERIFY2(std::fabs(ours - theirs) <= 1.0, qPrintable(QStringLiteral("%1, aubio %2").arg(ours).arg(theirs)));
    }
};

ZEN_TEST_GUILESS_MAIN(tst_CTempoEstimator)
#include "tst_CTempoEstimator.moc"
