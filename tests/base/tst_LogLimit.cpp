#include <QtTest>

#include "LogLimit.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

namespace {

QStringList writeBurst(const QString &kind, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        CLogLimit::write(kind, QStringLiteral("%1 %2").arg(kind).arg(i), [&out](const QString &line) { out << line; });
    return out;
}

} // namespace

class TestLogLimit : public QObject
{
    Q_OBJECT

    // The limit's clock: it stands still unless a test moves it, so a burst
    // lies within one second however slowly the machine runs it.
    qint64 m_nowMs = 0;
    void advanceMs(qint64 ms) { m_nowMs += ms; }

private slots:
    void initTestCase()
    {
        CLogLimit::setClock([this] { return m_nowMs; });
    }
    void cleanupTestCase() { CLogLimit::setClock({}); }
    void init() { CLogLimit::reset(); }

    // A burst of one kind: the first few lines a second, then silence; the
    // first line after it says how many were left out.
    void burstThenCount_data()
    {
        QTest::addColumn<int>("burst");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("within the limit") << 3 << 3 << QString();
        QTest::newRow("exactly the limit") << CLogLimit::LinesPerSecond << CLogLimit::LinesPerSecond << QString();
        QTest::newRow("a flood")
            << 10000 << CLogLimit::LinesPerSecond
            << QStringLiteral("refused: %1 more suppressed").arg(10000 - CLogLimit::LinesPerSecond);
    }
    void burstThenCount()
    {
        QFETCH(int, burst);
        QFETCH(int, shown);
        QFETCH(QString, countLine);
        QCOMPARE(writeBurst(QStringLiteral("refused"), burst).size(), shown);
        advanceMs(1100);
        const QStringList after = writeBurst(QStringLiteral("refused"), 1);
        QStringList expected;
        if (!countLine.isEmpty())
            expected << countLine;
        expected << QStringLiteral("refused 0");
        QCOMPARE(after, expected);
    }

    // The lines held back stay held back until the whole second is over.
    void heldToTheSecond()
    {
        QCOMPARE(writeBurst(QStringLiteral("refused"), 10).size(), CLogLimit::LinesPerSecond);
        advanceMs(999);
        QCOMPARE(writeBurst(QStringLiteral("refused"), 1), QStringList());
        advanceMs(1);
        QCOMPARE(writeBurst(QStringLiteral("refused"), 1),
                 (QStringList{QStringLiteral("refused: %1 more suppressed").arg(11 - CLogLimit::LinesPerSecond),
                              QStringLiteral("refused 0")}));
    }

    // Kinds are counted apart: a flood of one leaves room for the others;
    // past the kinds remembered, new ones share one budget.
    void kindsApart()
    {
        QCOMPARE(writeBurst(QStringLiteral("a"), 100).size(), CLogLimit::LinesPerSecond);
        QCOMPARE(writeBurst(QStringLiteral("b"), 2).size(), 2);
        for (int k = 2; k < CLogLimit::MaxKinds; ++k)
            writeBurst(QStringLiteral("kind %1").arg(k), 1);
        int shown = 0;
        for (int k = 0; k < 1000; ++k)
            shown += writeBurst(QStringLiteral("new kind %1").arg(k), 1).size();
        QCOMPARE(shown, CLogLimit::LinesPerSecond);
    }

    // Past its bound the log starts again, the one before kept as ".1".
    void rotation_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("olderBefore");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("under the bound") << 1000 << false << false;
        QTest::newRow("at the bound") << 4096 << false << false;
        QTest::newRow("over the bound") << 4097 << false << true;
        QTest::newRow("over, an older one there") << 9000 << true << true;
    }
    void rotation()
    {
        QFETCH(int, size);
        QFETCH(bool, olderBefore);
        QFETCH(bool, rotated);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        {
            QFile log(path);
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write(QByteArray(size, 'x'));
        }
        if (olderBefore) {
            QFile older(path + QStringLiteral(".1"));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("old");
        }
        QCOMPARE(rotateLogFile(path, 4096), rotated);
        // The log goes on only while its file exists: it always does.
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), rotated ? qint64(0) : qint64(size));
        if (rotated)
            QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), qint64(size));
        else
            QCOMPARE(QFile::exists(path + QStringLiteral(".1")), olderBefore);
    }
};

ZEN_TEST_GUILESS_MAIN(TestLogLimit)

#include "tst_LogLimit.moc"
