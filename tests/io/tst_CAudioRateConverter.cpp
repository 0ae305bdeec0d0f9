// The rate converter the tempo manager feeds the capture through: the
// samples it makes are those of straight-line interpolation at the output
// rate's instants, whatever blocks the stream comes in.
#include "CAudioRateConverter.h"

#include "ZenTestMain.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// A signal whose neighbouring samples differ, so that a join that takes the
// wrong neighbour shows.
std::vector<float> testSignal(int count)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = float(0.6 * std::sin(i * 0.37) + 0.3 * std::cos(i * 1.91) + 0.001 * i);
    return samples;
}

// The output worked out on its own: the k-th sample lies k * from / to
// input samples in, between the two input samples around it.
std::vector<float> interpolated(const std::vector<float> &in, int fromRate, int toRate)
{
    std::vector<float> out;
    const double step = double(fromRate) / double(toRate);
    for (int k = 0;; ++k) {
        const double at = k * step;
        if (at >= double(in.size() - 1))
            break;
        const int i = int(std::floor(at));
        const double t = at - i;
        out.push_back(float(in[size_t(i)] + (in[size_t(i) + 1] - in[size_t(i)]) * t));
    }
    return out;
}

} // namespace

class tst_CAudioRateConverter : public QObject
{
    Q_OBJECT

private slots:
    // The stream cut into blocks of the given sizes, repeated to its end,
    // gives the samples of the whole converted at once, which are the
    // interpolation's own; the joins between blocks included.
    void blocksEqualWhole_data()
    {
        QTest::addColumn<int>("fromRate");
        QTest::addColumn<int>("toRate");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("halved, even blocks") << 44100 << 22050 << QList<int>{256};
        QTest::newRow("48000 to 44100, odd blocks") << 48000 << 44100 << QList<int>{97, 3, 250};
        QTest::newRow("44100 to 11025, single samples") << 44100 << 11025 << QList<int>{1};
        QTest::newRow("44100 to 11025, pairs and a single") << 44100 << 11025 << QList<int>{2, 1, 5};
        QTest::newRow("up, 22050 to 48000") << 22050 << 48000 << QList<int>{64, 1, 7};
        QTest::newRow("up by a fraction, single samples") << 44100 << 48000 << QList<int>{1};
        QTest::newRow("equal rates") << 44100 << 44100 << QList<int>{33, 1};
    }
    void blocksEqualWhole()
    {
        QFETCH(int, fromRate);
        QFETCH(int, toRate);
        QFETCH(QList<int>, blocks);
        constexpr int kSamples = 2000;
        const std::vector<float> in = testSignal(kSamples);

        CAudioRateConverter whole(fromRate, toRate);
        const std::vector<float> once = whole.convert(in.data(), kSamples);
        if (fromRate == toRate)
            QCOMPARE(once, in);
        else
            QCOMPARE(once.size(), interpolated(in, fromRate, toRate).size());
        const std::vector<float> expected = fromRate == toRate ? in : interpolated(in, fromRate, toRate);

        // Twice: a reset forgets the first pass's stream.
        CAudioRateConverter inBlocks(fromRate, toRate);
        for (int pass = 0; pass < 2; ++pass) {
            inBlocks.reset();
            std::vector<float> joined;
            int at = 0;
            for (int b = 0; at < kSamples; ++b) {
                const int count = qMin(blocks.at(b % blocks.size()), kSamples - at);
                const std::vector<float> &out = inBlocks.convert(in.data() + at, count);
                joined.insert(joined.end(), out.begin(), out.end());
                at += count;
            }
            QCOMPARE(joined.size(), expected.size());
            for (size_t k = 0; k < expected.size(); ++k) {
                if (std::fabs(joined[k] - expected[k]) > 1e-5f || std::fabs(once[k] - expected[k]) > 1e-5f)
                    QFAIL(qPrintable(QStringLiteral("sample %1: whole %2, in blocks %3, expected %4")
                                         .arg(k)
                                         .arg(double(once[k]))
                                         .arg(double(joined[k]))
                                         .arg(double(expected[k]))));
            }
        }
    }
};

ZEN_TEST_GUILESS_MAIN(tst_CAudioRateConverter)
#include "tst_CAudioRateConverter.moc"
