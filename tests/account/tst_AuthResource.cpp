/*
 * Checks that the login parameters built into the program decipher under the expected key, and
 * that the cipher agrees with a separate Python script. Before each test row, init deletes the
 * settings file and points QGlobalIni at its path in a temporary folder, so a row starts without a
 * key setting. The key tests write a setting and look at what AuthResource makes of it, while the
 * cipher test hands files back and forth between ChainCrypt and the script.
 */
#include "AuthResource.h"
#include "ChainCrypt.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_AuthResource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void builtResourceDeciphers();
    void keySetting_data();
    void keySetting();
    void independentCipher_data();
    void independentCipher();

private:
    QTemporaryDir m_dir;
};

void tst_AuthResource::init()
{
    QVERIFY(m_dir.isValid());
    // The result is ignored because the file does not exist on the first run. Without the removal,
    // a key written by one keySetting row would still be in force for the next slot.
    QFile::remove(m_dir.filePath(QStringLiteral("_global.ini")));
    QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
}

void tst_AuthResource::cleanup()
{
    QGlobalIni::setFilePath(QString());
}

void tst_AuthResource::builtResourceDeciphers()
{
    // No setting exists at this point, so this is the key that applies by default.
    QCOMPARE(AuthResource::key(), quint64(0x5d1e7a0c92ULL));
    const QByteArray plain = AuthResource::clientParameters();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    // An empty array or a first entry of another type gives an empty object here, so the test then
    // fails at the host comparison instead of reading out of bounds.
    const QJsonObject first = document.array().first().toObject();
    const QUrl redirect(first.value(QStringLiteral("redirect_uris")).toArray().first().toString());
    QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
    // The port has to be written out as 0: QUrl::port() gives -1 for an address without one.
    QCOMPARE(redirect.port(), 0);
    QVERIFY(!first.value(QStringLiteral("client_id")).toString().isEmpty());
}

void tst_AuthResource::keySetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<bool>("deciphers");
    QTest::newRow("hexadecimal default") << QStringLiteral("0x5d1e7a0c92") << quint64(0x5d1e7a0c92ULL) << true;
    // The same key in base ten, 399943273618, so both notations must be understood.
    QTest::newRow("decimal default") << QString::number(0x5d1e7a0c92ULL) << quint64(0x5d1e7a0c92ULL) << true;
    // Text that is no number has to leave the default key in force.
    QTest::newRow("no number") << QStringLiteral("secret") << quint64(0x5d1e7a0c92ULL) << true;
    // A readable number is taken as it stands, here 0x1234, and with that key the parameters must
    // come out empty.
    QTest::newRow("another key") << QStringLiteral("0x1234") << quint64(0x1234) << false;
}

void tst_AuthResource::keySetting()
{
    QFETCH(QString, value);
    QFETCH(quint64, key);
    QFETCH(bool, deciphers);
    // The value is stored through a temporary QGlobalIni object, so AuthResource has to look the
    // setting up again and must not hold on to the key of an earlier row.
    QGlobalIni().setValue(QLatin1String(AuthResource::kKeySetting), value);
    QCOMPARE(AuthResource::key(), key);
    QCOMPARE(!AuthResource::clientParameters().isEmpty(), deciphers);
}

void tst_AuthResource::independentCipher_data()
{
    // The flags column gives the script both modes in one number: bit 0 for compression, bit 1 for
    // the checksum, bit 2 for the hash. A hash with compression is thus 0x04 + 0x01 = 0x05.
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("flags");
    QTest::newRow("checksum compressed") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressAlways) << 0x03;
    QTest::newRow("checksum plain") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressNever) << 0x02;
    QTest::newRow("hash compressed") << int(ChainCrypt::IntegrityHash) << int(ChainCrypt::CompressAlways) << 0x05;
    QTest::newRow("none plain") << int(ChainCrypt::IntegrityNone) << int(ChainCrypt::CompressNever) << 0x00;
}

// A script written from the cipher's definition with Python's own zlib,
// struct and hashlib reads what we write, and we read what it writes.
void tst_AuthResource::independentCipher()
{
    QFETCH(int, integrity);
    QFETCH(int, compression);
    QFETCH(int, flags);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const QString script = QStringLiteral(ZEN_TEST_DATA "/chaincrypt_check.py");
    QVERIFY(QFile::exists(script));
    const QString key = QStringLiteral("0x5d1e7a0c92");
    const QByteArray plain = QByteArray("{\"redirect_uris\": [\"http://127.0.0.1:0/callback\"]} ").repeated(20);

    // True if the script ended by itself with exit code 0 within 20 seconds. A program that could
    // not be started counts as a failure too, because waitForFinished then returns false.
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.start(python, QStringList{script} + arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    };
    // A short write counts as a failure. The file is closed on return, so its bytes are on disk
    // before the script opens it.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // A file that cannot be opened gives empty bytes, which cannot equal the plain text, so a
    // missing result fails the comparison.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    ChainCrypt crypt(AuthResource::kDefaultKey);
    // The columns hold int, because QFETCH needs the exact type of the column; the casts turn the
    // values back into the enums.
    crypt.setIntegrityMode(ChainCrypt::IntegrityMode(integrity));
    crypt.setCompressionMode(ChainCrypt::CompressionMode(compression));
    const QString ours = m_dir.filePath(QStringLiteral("ours.bin"));
    const QString theirs = m_dir.filePath(QStringLiteral("theirs.bin"));
    const QString result = m_dir.filePath(QStringLiteral("result.bin"));
    QVERIFY(write(ours, crypt.encrypt(plain)));
    QVERIFY(run({QStringLiteral("decrypt"), key, ours, result}));
    QCOMPARE(read(result), plain);

    // From here the direction is reversed: ours.bin is overwritten with the plain text and becomes
    // the script's input.
    QVERIFY(write(ours, plain));
    QVERIFY(run({QStringLiteral("encrypt"), key, QString::number(flags), ours, theirs}));
    QCOMPARE(crypt.decrypt(read(theirs)), plain);
    QCOMPARE(crypt.lastError(), ChainCrypt::NoError);
}

ZEN_TEST_GUILESS_MAIN(tst_AuthResource)
#include "tst_AuthResource.moc"
