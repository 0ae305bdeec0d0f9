// OSC on the input and feedback paths: a fader move arrives as a one-float
// message that is parsed and dispatched to a method, and each mapping's
// feedback is written as one message.
#include "QOscInterface.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

class Sink : public QObject
{
    Q_OBJECT
public:
    int count = 0;
    float last = 0;
public slots:
    void onMessage(const QOscMessage &m) { last = m.at(0).toFloat(); }
};

QCoreApplication *app()
{
    static int argc = 1;
    static char name[] = "bench_Osc";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance = QCoreApplication::instance()
        ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return static_cast<QCoreApplication *>(instance);
}

void BM_ParseOneFloat(benchmark::State &state)
{
    const QByteArray datagram = (QOscMessage("/mixer/fader1") + QOscValue(0.5f)).toByteArray();
    float sum = 0;
    for (auto _ : state) {
        const QOscMessage m(datagram);
        sum += m.at(0).toFloat();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseOneFloat);

// The whole receive path after the socket: parse, match against the
// registered methods, call the matching one, emit messageReceived.
void BM_ParseAndDispatchOneFloat(benchmark::State &state)
{
    app();
    QOscInterface osc;
    osc.setInputEnabled(true);
    Sink sink;
    QObject::connect(&osc, &QOscInterface::messageReceived, &sink, [&sink](const QOscMessage &) { ++sink.count; });
    // Eight faders registered; the message matches the last one.
    for (int i = 0; i < 8; ++i)
        osc.addMethod(QStringLiteral("/mixer/fader%1").arg(i), &sink, "onMessage");
    const QByteArray datagram = (QOscMessage("/mixer/fader7") + QOscValue(0.5f)).toByteArray();
    const QHostAddress from(QHostAddress::LocalHost);
    for (auto _ : state)
        osc.processDatagram(datagram, from);
    benchmark::DoNotOptimize(sink.count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndDispatchOneFloat);

void BM_WriteOneFloat(benchmark::State &state)
{
    QOscMessage m("/mixer/fader1");
    m << QOscValue(0.5f);
    qint64 bytes = 0;
    for (auto _ : state) {
        m[0] = 0.25f;
        bytes += m.toByteArray().size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOneFloat);

// Feedback as the mapping manager makes it: a fresh message per value.
void BM_BuildAndWriteFeedback(benchmark::State &state)
{
    qint64 bytes = 0;
    int i = 0;
    const QString address = QStringLiteral("/mixer/fader1");
    for (auto _ : state) {
        QOscMessage m(address);
        m << QOscValue(float(++i & 255) / 255.0f);
        bytes += m.toByteArray().size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildAndWriteFeedback);

} // namespace

BENCHMARK_MAIN();

#include "bench_Osc.moc"
