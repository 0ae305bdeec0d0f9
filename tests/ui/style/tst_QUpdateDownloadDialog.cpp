// The update download dialog against Python's own HTTP server on the
// loopback address, started by the test on a port of its choosing.
#include <QtTest>

#include "QBorderlessMessageBox.h"
#include "QUpdateDownloadDialog.h"
#include "FileSizeLimit.h"
#include "OkAnswer.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// A qint64, so products such as 25 * kMiB are worked out in 64 bits and fit the byte counts of the
// progress signal.
constexpr qint64 kMiB = 1048576;

// python3 -m http.server serving a folder on 127.0.0.1; it says which port
// it took on its first line.
class LocalHttpServer
{
public:
    // Also ends a server whose start() gave up halfway. Waiting after the kill lets the process be
    // gone before the QProcess object is destroyed.
    ~LocalHttpServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Port 0 lets the system pick a free port, so parallel runs do not collide. -u turns off
    // Python's output buffering, without which the line naming the port could stay in a buffer.
    // Returns false when the process does not start, writes no line in time or names no port.
    bool start(const QString &root)
    {
        // The server logs its requests to standard error, which nobody reads here.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), root});
        if (!m_process.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine()) {
            // Output may arrive in pieces, so one wait is not enough: the loop goes on until a
            // full line is there. waitForReadyRead() also fails when the process ends early.
            if (waited.elapsed() > 30000 || !m_process.waitForReadyRead(30000))
                return false;
        }
        // A line with "port 40001" in it gives 40001. Without a match m_port stays 0, which counts
        // as failure.
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromLatin1(m_process.readLine()));
        m_port = port.hasMatch() ? port.captured(1).toInt() : 0;
        return m_port > 0;
    }

    // Valid only after start() has returned true, as the port is 0 until then.
    QUrl url(const QString &name) const { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name)); }

private:
    QProcess m_process;
    int m_port = 0;
};

// The seed is fixed, so the bytes are the same on each run. The size must be a multiple of 4 and
// fit an int: the array is filled in 32-bit words, and a remainder would stay uninitialised.
QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(67);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    return bytes;
}

// Replaces an existing file. A short write counts as failure, so a full disk does not pass for a
// prepared test file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// cmp's own verdict: the two files hold the same bytes.
bool sameBytes(const QString &a, const QString &b)
{
    // cmp gives 0 only for equal files. A missing file or a cmp that cannot run gives another
    // value, so both count as different.
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// Both message labels share an object name, so they are told apart by their order: 0 is the state
// of the download, 1 the amount received. Null for an index out of range.
QLabel *messageLabel(QUpdateDownloadDialog *dialog, int index)
{
    return dialog->findChildren<QLabel *>(QStringLiteral("DialogMessageLabel")).value(index);
}

QPushButton *button(QUpdateDownloadDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->buttonBox()->button(which);
}

// Calls the dialog's slot by name, so progress can be tested without a download. The direct
// connection finishes the call before returning. Names and argument types are matched at run time:
// a renamed slot would still compile and show up as unchanged texts.
void progress(QUpdateDownloadDialog *dialog, qint64 received, qint64 total)
{
    QMetaObject::invokeMethod(dialog, "updateDownloadProgress", Qt::DirectConnection, Q_ARG(qint64, received),
                              Q_ARG(qint64, total));
}

// The visible Install button marks a finished download. isVisible() is also false once the dialog
// itself is hidden, so ask while it is open.
bool installOffered(QUpdateDownloadDialog *dialog)
{
    return button(dialog, QDialogButtonBox::Ok)->isVisible();
}

} // namespace

class tst_QUpdateDownloadDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the server stops before its folder is
    // deleted.
    LocalHttpServer m_server;
    QString m_root;
    QString m_big;

    QString local(const QString &name) const { return m_dir.filePath(QStringLiteral("local/") + name); }
    // Everything in the download folder, hidden names included.
    QStringList localEntries() const
    {
        // System brings in links whose target is gone, so even those would be noticed.
        return QDir(m_dir.filePath(QStringLiteral("local")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
    // The dialog has no parent and deletes itself after it ends, so each test finishes it with a
    // click or reject(). Tests that go on past that point hold it in a QPointer.
    QUpdateDownloadDialog *openDialog()
    {
        auto *dialog = new QUpdateDownloadDialog;
        dialog->setTitle(QStringLiteral("Zentrova"));
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase();
    void cleanup();
    void downloadsTheWholeFileThenInstalls();
    void existingFileIsReplaced();
    void progressInWholeMebibytes_data();
    void progressInWholeMebibytes();
    void cancelMidwayLeavesNoFile();
    void progressAfterCancelChangesNothing();
    void missingFileOnTheServer();
    void unwritablePath();
    void savingFaults_data();
    void savingFaults();
    void textsThroughTheTranslationLibrary_data();
    void textsThroughTheTranslationLibrary();
};

void tst_QUpdateDownloadDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("served"));
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("local"))));
    m_big = m_root + QStringLiteral("/big.run");
    // 12.5 MiB, or 13107200 bytes: large enough to arrive in several parts, which the cancel test
    // needs, and no whole number of MiB, so rounding shows.
    QVERIFY(writeFile(m_big, randomBytes(25 * kMiB / 2)));
    QVERIFY(writeFile(m_root + QStringLiteral("/small.run"), QByteArray("the new installer\n")));
    QVERIFY(m_server.start(m_root));
}

// Runs after every test and data row. Dialogs already ended are deleted first, then the files go,
// so the next row starts with neither.
void tst_QUpdateDownloadDialog::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString &name : QDir(m_dir.filePath(QStringLiteral("local"))).entryList(QDir::Files))
        QFile::remove(local(name));
}

void tst_QUpdateDownloadDialog::downloadsTheWholeFileThenInstalls()
{
    QPointer<QUpdateDownloadDialog> dialog = openDialog();
    QVERIFY(!installOffered(dialog));
    QVERIFY(button(dialog, QDialogButtonBox::Cancel)->isVisible());
    QCOMPARE(dialog->size(), QSize(400, 200));
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    dialog->download(m_server.url(QStringLiteral("big.run")), local(QStringLiteral("big.run")));
    // The path is known as soon as download() returns, before any data has come in.
    QCOMPARE(dialog->filePath(), local(QStringLiteral("big.run")));
    QTRY_VERIFY_WITH_TIMEOUT(installOffered(dialog), 60000);

    QVERIFY(sameBytes(m_big, local(QStringLiteral("big.run"))));
    QCOMPARE(messageLabel(dialog, 0)->text(), QStringLiteral("Update ready to install."));
    QCOMPARE(messageLabel(dialog, 1)->text(), QString());
    QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("Install"));
    QVERIFY(!button(dialog, QDialogButtonBox::Cancel)->isVisible());
    auto *bar = dialog->findChild<QProgressBar *>();
    // The bar counts bytes, 13107200 here, while the label counts whole MiB.
    QCOMPARE(bar->maximum(), int(25 * kMiB / 2));
    QCOMPARE(bar->value(), bar->maximum());

    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // The click is handled within mouseClick(), so the signal has already been counted; the
    // deletion needs the event loop and is waited for below.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QTRY_VERIFY(dialog.isNull());
    // Installing is the caller's business: the file stays as it came.
    QVERIFY(sameBytes(m_big, local(QStringLiteral("big.run"))));
}

void tst_QUpdateDownloadDialog::existingFileIsReplaced()
{
    // The old file has 4096 bytes and the new one 18. If the new bytes were merely written over
    // the start, a tail of "x" would remain.
    QVERIFY(writeFile(local(QStringLiteral("small.run")), QByteArray(4096, 'x')));
    QPointer<QUpdateDownloadDialog> dialog = openDialog();
    dialog->download(m_server.url(QStringLiteral("small.run")), local(QStringLiteral("small.run")));
    QTRY_VERIFY_WITH_TIMEOUT(installOffered(dialog), 30000);
    QVERIFY(sameBytes(m_root + QStringLiteral("/small.run"), local(QStringLiteral("small.run"))));
    dialog->reject();
}

void tst_QUpdateDownloadDialog::progressInWholeMebibytes_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    // 13107200 / 1048576 is 12.5, shown as 12: amounts are cut down, not rounded.
    QTest::newRow("5 of 12.5 MiB") << 5 * kMiB << 25 * kMiB / 2 << QStringLiteral("5 MB of 12 MB");
    // One byte short of a MiB still shows as 0, so the label does not claim a MiB that has not
    // fully arrived.
    QTest::newRow("just under 1 MiB") << kMiB - 1 << kMiB << QStringLiteral("0 MB of 1 MB");
    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << QStringLiteral("0 MB of 0 MB");
}

void tst_QUpdateDownloadDialog::progressInWholeMebibytes()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);

    QUpdateDownloadDialog *dialog = openDialog();
    progress(dialog, received, total);
    QCOMPARE(messageLabel(dialog, 0)->text(), QStringLiteral("Downloading..."));
    QCOMPARE(messageLabel(dialog, 1)->text(), text);
    auto *bar = dialog->findChild<QProgressBar *>();
    QCOMPARE(bar->maximum(), int(total));
    QCOMPARE(bar->value(), int(received));
    dialog->reject();
}

void tst_QUpdateDownloadDialog::cancelMidwayLeavesNoFile()
{
    QPointer<QUpdateDownloadDialog> dialog = openDialog();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    const QString path = local(QStringLiteral("big.run"));
    dialog->download(m_server.url(QStringLiteral("big.run")), path);
    // The request belongs to the dialog as a child object, which is how the test gets at it. It
    // must exist once download() has returned.
    auto *reply = dialog->findChild<QNetworkReply *>();
    QVERIFY(reply);
    // Cancel once the first part came in, the rest still on its way
    // (progress comes at most every 100 ms: on the loopback that is the end).
    bool midway = false;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        // The click is to happen once, and only while data is still missing; a finished reply
        // would make this a test of a complete download.
        if (midway || reply->isFinished())
            return;
        midway = true;
        // The click comes from inside the reply's own signal, so the dialog has to cope with being
        // cancelled while the reply is still delivering data.
        QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 30000);
    QVERIFY2(midway, "the whole file came in one step");
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QTRY_VERIFY(dialog.isNull());
    // Neither the file nor the part that came in.
    QCOMPARE(localEntries(), QStringList());
}

void tst_QUpdateDownloadDialog::progressAfterCancelChangesNothing()
{
    QUpdateDownloadDialog *dialog = openDialog();
    progress(dialog, kMiB, 4 * kMiB);
    // No event loop runs between here and the end of the test, so the plain pointer stays valid
    // although the dialog has ended.
    QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(messageLabel(dialog, 0)->text(), QStringLiteral("Download canceled"));
    QCOMPARE(messageLabel(dialog, 1)->text(), QString());
    // Still there until the event loop deletes it.
    progress(dialog, 3 * kMiB, 4 * kMiB);
    QCOMPARE(messageLabel(dialog, 0)->text(), QStringLiteral("Download canceled"));
    QCOMPARE(messageLabel(dialog, 1)->text(), QString());
    // The late report named 3 MiB; the bar must stay at the 1 MiB it showed when cancelled.
    QCOMPARE(dialog->findChild<QProgressBar *>()->value(), int(kMiB));
}

void tst_QUpdateDownloadDialog::missingFileOnTheServer()
{
    // Has to exist before the download starts: it answers the error box, which would otherwise
    // wait for a person.
    OkAnswer<QBorderlessMessageBox> boxes;
    QPointer<QUpdateDownloadDialog> dialog = openDialog();
    const QString path = local(QStringLiteral("missing.run"));
    dialog->download(m_server.url(QStringLiteral("missing.run")), path);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 30000);
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("HTTP")});
    QVERIFY2(boxes.texts.first().startsWith(QLatin1String("Download failed: ")), qPrintable(boxes.texts.first()));
    // "Download failed: " is 17 characters long, so anything longer means that a reason follows.
    QVERIFY(boxes.texts.first().size() > 17);
    QCOMPARE(localEntries(), QStringList());
    // Only Cancel is left.
    QVERIFY(dialog);
    QVERIFY(!installOffered(dialog));
    QVERIFY(button(dialog, QDialogButtonBox::Cancel)->isVisible());
    dialog->reject();
}

void tst_QUpdateDownloadDialog::unwritablePath()
{
    // A path under a plain file cannot be written, whoever runs the test.
    QVERIFY(writeFile(local(QStringLiteral("plain")), QByteArray("x")));
    const QString path = local(QStringLiteral("plain/small.run"));
    OkAnswer<QBorderlessMessageBox> boxes;
    QUpdateDownloadDialog *dialog = openDialog();
    dialog->download(m_server.url(QStringLiteral("small.run")), path);
    // No waiting here: the path is tried inside download(), so the box has come and gone by the
    // time the call returns. The title is the one openDialog() set.
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Zentrova")});
    // value(0) gives an empty string when no box appeared, so the check fails with a message
    // instead of reading past the end of the list.
    QVERIFY2(boxes.texts.value(0).startsWith(QStringLiteral("Unable to save the file %1:\n").arg(path)),
             qPrintable(boxes.texts.value(0)));
    QVERIFY(boxes.texts.value(0).endsWith(QLatin1Char('.')));
    // No request is made.
    QVERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    dialog->reject();
}

namespace {

// What savingFaults() puts at the target path beforehand. The data column carries it as an int,
// and the switches treat the link as their default branch.
enum AtThePath { OldFile, Folder, LinkToAnotherFile };

// What the download's folder holds besides the one name asked for: the
// part the file came in as must be gone.
QStringList leftBeside(const QString &folder, const QString &name)
{
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    left.removeAll(name);
    // "victim" is the target of the link that the test itself lays out, so it does not count as a
    // leftover.
    left.removeAll(QStringLiteral("victim"));
    return left;
}

} // namespace

// A file the disk cut short is no update to install; what sat at the path
// before stays as it was unless the whole new file replaces it, and a link
// there is replaced, never written through.
void tst_QUpdateDownloadDialog::savingFaults_data()
{
    // A diskRoom of 0 means no limit is set. The served file is also the name it is saved under.
    QTest::addColumn<QString>("served");
    QTest::addColumn<int>("atThePath");
    QTest::addColumn<qint64>("diskRoom");
    QTest::addColumn<bool>("installs");

    QTest::newRow("disk full amid the file") << QStringLiteral("big.run") << int(OldFile) << kMiB << false;
    // The 18 bytes of small.run exceed a limit of 4, but so short a file may sit in a write
    // buffer, so the error can come as late as the final flush.
    QTest::newRow("disk full when the last bytes go out")
        << QStringLiteral("small.run") << int(OldFile) << qint64(4) << false;
    QTest::newRow("a folder at the path") << QStringLiteral("small.run") << int(Folder) << qint64(0) << false;
    QTest::newRow("a link at the path") << QStringLiteral("small.run") << int(LinkToAnotherFile) << qint64(0) << true;
}

void tst_QUpdateDownloadDialog::savingFaults()
{
    QFETCH(QString, served);
    QFETCH(int, atThePath);
    QFETCH(qint64, diskRoom);
    QFETCH(bool, installs);

    const QString folder = m_dir.filePath(QStringLiteral("local"));
    const QString path = local(served);
    const QString victim = local(QStringLiteral("victim"));
    // As long as the new small.run, 18 bytes each, so comparing sizes would not tell the two
    // apart; the checks below compare contents.
    const QByteArray before("the old installer\n");
    switch (atThePath) {
    case OldFile:
        QVERIFY(writeFile(path, before));
        break;
    case Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    default:
        QVERIFY(writeFile(victim, before));
        // The link is at path and points to victim. Opening path for writing in the usual way
        // would change victim.
        QVERIFY(QFile::link(victim, path));
        break;
    }

    OkAnswer<QBorderlessMessageBox> boxes;
    QPointer<QUpdateDownloadDialog> dialog = openDialog();
    {
        // The limit applies while this block runs and is lifted at its end, so the checks and the
        // clearing up work without it.
        std::unique_ptr<zentest::FileSizeLimit> full;
        if (diskRoom > 0) {
            full = std::make_unique<zentest::FileSizeLimit>(diskRoom);
            QVERIFY(full->isActive());
        }
        dialog->download(m_server.url(served), path);
        // Waits for either outcome, so a wrong one fails in the checks below at once instead of
        // running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(installOffered(dialog) || !boxes.texts.isEmpty(), 60000);
    }
    if (installs) {
        QCOMPARE(boxes.texts, QStringList());
        // The link itself must have given way to a plain file holding the new bytes.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(sameBytes(m_root + QLatin1Char('/') + served, path));
    } else {
        QVERIFY(!installOffered(dialog));
        QVERIFY(messageLabel(dialog, 0)->text() != QLatin1String("Update ready to install."));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Zentrova")});
        QVERIFY2(boxes.texts.value(0).startsWith(QStringLiteral("Unable to save the file %1:\n").arg(path)),
                 qPrintable(boxes.texts.value(0)));
        QVERIFY(button(dialog, QDialogButtonBox::Cancel)->isVisible());
    }
    switch (atThePath) {
    case OldFile:
        if (!installs) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), before);
        }
        break;
    case Folder:
        QVERIFY(QFileInfo(path).isDir());
        break;
    default:
        break;
    }
    // Only the link row creates victim. Its old contents show that nothing was written through the
    // link.
    if (QFileInfo::exists(victim)) {
        QFile target(victim);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), before);
    }
    QCOMPARE(leftBeside(folder, served), QStringList());
    dialog->reject();
    // A folder needs removeRecursively(), a file or link needs QFile::remove(); the call that does
    // not fit does nothing. cleanup() lists files only, so it would leave the folder in the way of
    // the next row.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QFile::remove(victim);
}

void tst_QUpdateDownloadDialog::textsThroughTheTranslationLibrary_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("upper");

    // A library that cannot be loaded must leave the texts as they are in the code.
    QTest::newRow("library missing") << QStringLiteral("./libzen_no_such_library.so") << false;
    QTest::newRow("upper-casing library") << QStringLiteral(ZEN_UPPERCASE_TR) << true;
}

void tst_QUpdateDownloadDialog::textsThroughTheTranslationLibrary()
{
    QFETCH(QString, library);
    QFETCH(bool, upper);
    // Turns the plain text into what the row's library makes of it: "Install" becomes "INSTALL"
    // with the upper-casing one.
    const auto expected = [upper](const char *text) {
        return upper ? QString::fromLatin1(text).toUpper() : QString::fromLatin1(text);
    };

    // Set before the dialog is built, so texts chosen during its construction are covered too.
    setBorderlessTranslationLibrary(library);
    QUpdateDownloadDialog *dialog = openDialog();
    progress(dialog, kMiB, 2 * kMiB);
    QCOMPARE(messageLabel(dialog, 0)->text(), expected("Downloading..."));
    // The same in both rows: the small letters of "of" show that the amounts do not go through the
    // library.
    QCOMPARE(messageLabel(dialog, 1)->text(), QStringLiteral("1 MB of 2 MB"));
    dialog->download(m_server.url(QStringLiteral("small.run")), local(QStringLiteral("small.run")));
    QTRY_VERIFY_WITH_TIMEOUT(installOffered(dialog), 30000);
    QCOMPARE(messageLabel(dialog, 0)->text(), expected("Update ready to install."));
    QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), expected("Install"));
    dialog->reject();
    // reject() ends the dialog, but the deletion waits for the event loop, so its label can still
    // be read.
    QCOMPARE(messageLabel(dialog, 0)->text(), expected("Download canceled"));
    // The setting belongs to the process and not to this dialog, so it is changed back before
    // other tests run.
    setBorderlessTranslationLibrary(QString());
}

ZEN_TEST_MAIN(tst_QUpdateDownloadDialog)
#include "tst_QUpdateDownloadDialog.moc"
