/*
 * Drives real modal dialogs through QVersionCheckDialogs and checks what they return and what they
 * leave behind in the settings or on disk. The dialog calls block, so each test first builds a
 * ModalScript, whose timer keeps firing inside the dialog's own event loop and clicks the buttons
 * from there. Once the call returns, done() tells whether the expected dialogs really appeared.
 * One temporary directory serves as the HTTPS server's root, the download target and the home of
 * the settings file.
 */
#include <QtTest/QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

#include "LocalHttpsServer.h"
#include "QGlobalIni.h"
#include "QUpdateDownloadDialog.h"
#include "QVersionCheckDialogs.h"
#include "ZenTestMain.h"

namespace {

// Runs each step on the modal dialog on top once the step finds it ready;
// a step answers false while the dialog is not yet in the state it wants.
class ModalScript : public QObject
{
public:
    using Step = std::function<bool(QWidget *)>;
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        // A step that answers false stays at the head of the list and is tried again 10 ms later,
        // so steps run strictly in order and may wait for a download to finish or a message to
        // open.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *top = QApplication::activeModalWidget();
            if (top && !m_steps.isEmpty() && m_steps.first()(top))
                m_steps.removeFirst();
        });
        m_timer.start();
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<Step> m_steps;
    QTimer m_timer;
};

// Null when the dialog has no button box or the box lacks that button; press() takes both as not
// ready yet.
QPushButton *button(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->button(which) : nullptr;
}

// An empty dialogClass accepts whichever modal dialog is on top. With a name, the step waits for
// exactly that class, which keeps a click meant for a message box from landing on the dialog
// beneath it.
ModalScript::Step press(QDialogButtonBox::StandardButton which, const QString &dialogClass = QString())
{
    return [which, dialogClass](QWidget *top) {
        if (!dialogClass.isEmpty() && QLatin1String(top->metaObject()->className()) != dialogClass)
            return false;
        // A button that exists but is still hidden also counts as not ready.
        QPushButton *b = button(top, which);
        if (!b || !b->isVisible())
            return false;
        b->click();
        return true;
    };
}

} // namespace

class tst_QVersionCheckDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rememberedQuestion_data();
    void rememberedQuestion();
    void downloadReplacesAnOlderFile();
    void failedDownloadLeavesNoFile();

private:
    // Declared before m_server, so the server is destroyed while its root directory still exists.
    QTemporaryDir m_dir;
    LocalHttpsServer m_server;
};

void tst_QVersionCheckDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start(m_dir.path(), QFINDTESTDATA(ZEN_TEST_DATA "/version_server.py")));
}

// Runs before every data row too, so an answer remembered by one row cannot reach the next.
void tst_QVersionCheckDialogs::init()
{
    const QString ini = m_dir.filePath(QStringLiteral("_global.ini"));
    QFile::remove(ini);
    QGlobalIni::setFilePath(ini);
}

// An invalid QVariant stands for a key that is absent, both before and after the question. An
// answer of 0 means that no dialog is expected.
void tst_QVersionCheckDialogs::rememberedQuestion_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QVariant>("storedAfter");

    QTest::newRow("yes, not ticked") << QVariant() << false << int(QDialogButtonBox::Yes) << true << QVariant();
    QTest::newRow("no, ticked") << QVariant() << true << int(QDialogButtonBox::No) << false << QVariant(false);
    QTest::newRow("yes, ticked") << QVariant() << true << int(QDialogButtonBox::Yes) << true << QVariant(true);
    QTest::newRow("stored no, not asked") << QVariant(false) << false << 0 << false << QVariant(false);
}

void tst_QVersionCheckDialogs::rememberedQuestion()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, tick);
    QFETCH(int, answer);
    QFETCH(bool, expected);
    QFETCH(QVariant, storedAfter);
    const QString key = QStringLiteral("StartupPreferences/DisplayNewVersionAvailable");
    if (stored.isValid())
        QGlobalIni().setValue(key, stored);

    QList<ModalScript::Step> steps;
    // With answer 0 the script stays empty and done() is true from the start; the stored value
    // alone has to settle the question.
    if (answer) {
        // The tick is set in its own step ahead of the click, since the click ends the dialog.
        steps << [tick](QWidget *top) {
            QCheckBox *box = top->findChild<QCheckBox *>();
            if (!box)
                return false;
            box->setChecked(tick);
            return true;
        };
        steps << press(QDialogButtonBox::StandardButton(answer));
    }
    ModalScript script(steps);
    QVersionCheckDialogs dialogs;
    QCOMPARE(dialogs.questionRemembered(QStringLiteral("NEW VERSION AVAILABLE"), QStringLiteral("Take it?"), key),
             expected);
    QVERIFY(script.done());
    QGlobalIni settings;
    // Presence is compared before the value: "yes, not ticked" must leave no key at all, which
    // toBool() alone could not tell from a stored false.
    QCOMPARE(settings.contains(key), storedAfter.isValid());
    if (storedAfter.isValid())
        QCOMPARE(settings.value(key).toBool(), storedAfter.toBool());
}

void tst_QVersionCheckDialogs::downloadReplacesAnOlderFile()
{
    const QByteArray served("the new installer\n");
    QFile source(m_server.root() + QStringLiteral("/Version/new.run"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(served);
    // Closing flushes the bytes to disk before the server is asked for them.
    source.close();
    const QString local = m_dir.filePath(QStringLiteral("new.run"));
    QFile older(local);
    QVERIFY(older.open(QIODevice::WriteOnly));
    // Longer than the 18 bytes served, so a download that overwrote the file without truncating it
    // would leave a tail of x and fail the comparison.
    older.write(QByteArray(4096, 'x'));
    older.close();

    ModalScript script({press(QDialogButtonBox::Ok, QStringLiteral("QUpdateDownloadDialog"))});
    QVersionCheckDialogs dialogs;
    QVERIFY(dialogs.download(QStringLiteral("Zentrova5"), QUrl(m_server.url() + QStringLiteral("/Version/new.run")), local));
    QVERIFY(script.done());
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), served);
}

void tst_QVersionCheckDialogs::failedDownloadLeavesNoFile()
{
    // No test creates this name, neither under the server's root nor as a local file, so a file
    // found at the end could come only from the download.
    const QString local = m_dir.filePath(QStringLiteral("missing.run"));
    // The failure is told in a message; after it only Cancel is left.
    ModalScript script({press(QDialogButtonBox::Ok, QStringLiteral("QBorderlessMessageBox")),
                        press(QDialogButtonBox::Cancel, QStringLiteral("QUpdateDownloadDialog"))});
    QVersionCheckDialogs dialogs;
    QVERIFY(!dialogs.download(QStringLiteral("Zentrova5"),
                              QUrl(m_server.url() + QStringLiteral("/Version/missing.run")), local));
    QVERIFY(script.done());
    QVERIFY(!QFileInfo::exists(local));
}

ZEN_TEST_MAIN(tst_QVersionCheckDialogs)
#include "tst_QVersionCheckDialogs.moc"
