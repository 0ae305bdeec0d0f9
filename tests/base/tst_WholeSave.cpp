#include <QtTest/QtTest>

#include "FileSizeLimit.h"
#include "WholeSave.h"
#include "ZenTestMain.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QByteArray kOld("what was saved before\n");

QByteArray bytesOf(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

class TestWholeSave : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // A disk with room for part of what is written: the write that meets
    // the edge fails with the disk's own reason, wherever the edge falls in
    // it, and the file saved before stays as it was.
    void fullDiskFailsTheWrite_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QList<qint64>>("writes");
        QTest::addColumn<bool>("written");

        // Larger than the file's buffer: straight to the disk, which takes
        // what fits and gives no reason for the rest.
        QTest::newRow("edge amid one large write") << qint64(20000) << QList<qint64>{40000} << false;
        QTest::newRow("edge amid the second large write") << qint64(50000) << QList<qint64>{40000, 40000} << false;
        QTest::newRow("edge where a large write starts") << qint64(40000) << QList<qint64>{40000, 40000} << false;
        // Small writes wait in the buffer: the edge shows only when the
        // buffer goes out, at the latest on commit.
        QTest::newRow("edge amid a buffer going out to make room")
            << qint64(15000) << QList<qint64>{10000, 10000, 10000} << false;
        QTest::newRow("small writes past the edge") << qint64(1000) << QList<qint64>{600, 600} << true;
        QTest::newRow("everything fits") << qint64(100000) << QList<qint64>{40000, 600, 40000} << true;
    }
    void fullDiskFailsTheWrite()
    {
        QFETCH(qint64, room);
        QFETCH(QList<qint64>, writes);
        QFETCH(bool, written);

        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(kOld), qint64(kOld.size()));
        }
        qint64 total = 0;
        for (qint64 size : writes)
            total += size;

        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        bool allWritten = true;
        bool committed = false;
        {
            const zentest::FileSizeLimit full{rlim_t(room)};
            QVERIFY(full.isActive());
            for (qint64 size : writes) {
                const QByteArray bytes = bytesOf(size);
                allWritten = allWritten && writeWhole(file, bytes.constData(), bytes.size());
            }
            committed = allWritten && commitWholeSave(file);
        }
        QCOMPARE(allWritten, written);
        QCOMPARE(committed, total <= room);
        if (!committed) {
            QVERIFY(file.error() != QFileDevice::NoError);
            QVERIFY2(!file.errorString().isEmpty() && file.errorString() != QLatin1String("Unknown error"),
                     qPrintable(file.errorString()));
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.size(), committed ? total : qint64(kOld.size()));
        if (!committed)
            QCOMPARE(saved.readAll(), kOld);
    }
};

ZEN_TEST_GUILESS_MAIN(TestWholeSave)
#include "tst_WholeSave.moc"
