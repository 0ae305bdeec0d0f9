#include "QVexPanTilt.h"
#include "QZentrova5Style.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Both sides handle what the last step sent.
void settle()
{
    QTest::qWait(150);
}

void pointerTo(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    settle();
}

// Where the X server has the pointer.
QPoint serverPointer()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    query.waitForFinished(5000);
    QHash<QString, int> values;
    for (const QByteArray &line : query.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    return QPoint(values.value(QStringLiteral("X"), -1), values.value(QStringLiteral("Y"), -1));
}

} // namespace

// The pad's pinned pointer on a real X server: a relative drag ends with the
// pointer where the press was, as the server itself reports.
class tst_RealPointer : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            ZEN_SKIP_WITHOUT("xserver", "needs an X server (run.sh)");
        m_style = new QZentrova5Style;
    }
    void cleanupTestCase() { delete m_style; }

    void relativeDragPutsThePointerBack_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("pad, right") << QPoint(60, 140) << QPoint(80, 0);
        QTest::newRow("pan ruler, left") << QPoint(170, 191) << QPoint(-60, 20);
    }
    void relativeDragPutsThePointerBack()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, by);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 240, 240);
        auto *pad = new QVexPanTilt(&window);
        pad->setAttribute(Qt::WA_DeleteOnClose, false);
        pad->setPosition(QPointF(0.5, 0.5));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        settle();
        QSignalSpy spy(pad, &QVexPanTilt::positionChanging);

        const QPoint from = pad->mapToGlobal(press);
        pointerTo(from);
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        settle();
        for (int i = 1; i <= 4; ++i) {
            pointerTo(from + by * i / 4);
            // Held while the button is down, not only put back at the end.
            QCOMPARE(serverPointer(), from);
        }
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        settle();

        QVERIFY(!spy.isEmpty());
        // Pulled back after every step, the pointer adds up every step.
        QVERIFY(pad->position().x() != 0.5);
        QCOMPARE(serverPointer(), from);
    }
};

ZEN_TEST_MAIN(tst_RealPointer)
#include "tst_RealPointer.moc"
