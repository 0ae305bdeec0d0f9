/*
 * Checks the message dialogs from three sides: blocking helper calls, dialogs the test builds
 * itself, and the prompts that installDevicePrompts() puts into HardwareOutputManager. A blocking
 * call returns only after its dialog has closed, so ModalAnswer, or a one-shot timer for the
 * password, has to be set up before it and acts from the dialog's own event loop. The dialogs
 * built here and the device question don't block, so the test clicks them directly. Remembered
 * answers go to a settings file in a temporary directory, and cleanupTestCase() resets the path
 * and clears both global prompts.
 */
#include <QtTest>

#include "HardwareOutputManager.h"
#include "QBorderlessMessageBox.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QVexDevicePrompts.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Finds the dialog behind a prompt whose ask() hands back no pointer: the first visible
// QDialogMessage among the top-level windows, or null.
QDialogMessage *openMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialogMessage *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Answers the next modal dialog as a person would: ticks its check box when
// asked, then clicks a standard button, or presses Escape for NoButton.
// Records whether a dialog came up at all.
class ModalAnswer : public QObject
{
public:
    ModalAnswer(QDialogButtonBox::StandardButton button, bool tick = false) : m_button(button), m_tick(tick)
    {
        // Polls, because the blocking call gives no signal when its dialog appears. The timer can
        // tick only once an event loop runs, so the object can be built just before the call.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast lets both QDialogMessage and QBorderlessMessageBox through; for anything
            // else, or no modal window yet, the timer keeps running.
            auto *dialog = qobject_cast<QDialogBorderless *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the click, so one object answers one dialog. If none comes up, the
            // timer ends with the object and shown stays false.
            m_timer.stop();
            title = dialog->windowTitle();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                message = label->text();
            // Needs a dialog that has the check box, and ticks it before the button below closes
            // the dialog and the state is read.
            if (m_tick)
                dialog->findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"))->setChecked(true);
            shown = true;
            if (m_button == QDialogButtonBox::NoButton)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->buttonBox()->button(m_button)->click();
        });
        m_timer.start();
    }
    bool shown = false;
    QString title;
    QString message;

private:
    QDialogButtonBox::StandardButton m_button;
    bool m_tick;
    QTimer m_timer;
};

} // namespace

class TestQDialogMessage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }

    void staticQuestions_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("button"); // NoButton: Escape
        QTest::addColumn<int>("result");
        // The two helpers count differently. question() gives a plain yes or no, with Escape the
        // same as No. questionYesNoCancel() gives Qt's button roles, 5 for YesRole, 6 for NoRole
        // and 1 for RejectRole, so Cancel stays distinct from Escape, which gives 0.
        QTest::newRow("question, Yes") << false << int(QDialogButtonBox::Yes) << 1;
        QTest::newRow("question, No") << false << int(QDialogButtonBox::No) << 0;
        QTest::newRow("question, Escape") << false << int(QDialogButtonBox::NoButton) << 0;
        QTest::newRow("with cancel, Yes") << true << int(QDialogButtonBox::Yes) << 5;
        QTest::newRow("with cancel, No") << true << int(QDialogButtonBox::No) << 6;
        QTest::newRow("with cancel, Cancel") << true << int(QDialogButtonBox::Cancel) << 1;
        QTest::newRow("with cancel, Escape") << true << int(QDialogButtonBox::NoButton) << 0;
    }

    void staticQuestions()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, button);
        QFETCH(int, result);
        ModalAnswer answer{QDialogButtonBox::StandardButton(button)};
        const QString title = QStringLiteral("Warning!");
        const QString text = QStringLiteral("Delete the scene?");
        const int got = withCancel ? QDialogMessage::questionYesNoCancel(nullptr, title, text)
                                   : int(QDialogMessage::question(nullptr, title, text, QDialogButtonBox::No));
        QCOMPARE(got, result);
        QVERIFY(answer.shown);
        QCOMPARE(answer.title, QStringLiteral("WARNING!"));
        QCOMPARE(answer.message, text);
        // The dialogs delete themselves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!qApp->findChild<QDialogMessage *>());
    }

    void information()
    {
        ModalAnswer answer{QDialogButtonBox::Ok};
        QDialogMessage::informationToMainWindow(QStringLiteral("Export"), QStringLiteral("Done."));
        QVERIFY(answer.shown);
        QCOMPARE(answer.title, QStringLiteral("EXPORT"));
    }

    void questionRemembered_data()
    {
        // An invalid QVariant stands for an absent key. In the stored cases the answer object is
        // set to press the opposite button, so a result that matches the stored value can't have
        // come from a click.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("stored true") << QVariant(true) << int(QDialogButtonBox::No) << true << false << true
                                     << QVariant(true);
        // An ini file can hand a value back as text, and the text "false" must still count as No,
        // without a dialog.
        QTest::newRow("stored as text") << QVariant(QStringLiteral("false")) << int(QDialogButtonBox::Yes) << true
                                        << false << false << QVariant(QStringLiteral("false"));
        QTest::newRow("Yes, unticked") << QVariant() << int(QDialogButtonBox::Yes) << false << true << true
                                       << QVariant();
        QTest::newRow("No, ticked") << QVariant() << int(QDialogButtonBox::No) << true << true << false
                                    << QVariant(false);
        QTest::newRow("Yes, ticked") << QVariant() << int(QDialogButtonBox::Yes) << true << true << true
                                     << QVariant(true);
        // Escape counts as No, and with the box ticked it is remembered like one.
        QTest::newRow("Escape, ticked") << QVariant() << int(QDialogButtonBox::NoButton) << true << true << false
                                        << QVariant(false);
    }

    void questionRemembered()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, button);
        QFETCH(bool, tick);
        QFETCH(bool, shown);
        QFETCH(bool, result);
        QFETCH(QVariant, after);
        const QString key = QStringLiteral("StartupPreferences/askBeforeClosing");
        // Clears the whole group, so an answer remembered in the previous row can't suppress the
        // dialog in this one.
        QGlobalIni().remove(QStringLiteral("StartupPreferences"));
        if (stored.isValid())
            QGlobalIni().setValue(key, stored);
        ModalAnswer answer(QDialogButtonBox::StandardButton(button), tick);
        QCOMPARE(QDialogMessage::questionRemembered(nullptr, QStringLiteral("Close"), QStringLiteral("Sure?"), key,
                                                    QDialogButtonBox::Yes),
                 result);
        QCOMPARE(answer.shown, shown);
        const QVariant value = QGlobalIni().value(key);
        // Presence is compared first, then the text form, since the boolean true and the stored
        // text "true" both read as "true".
        QCOMPARE(value.isValid(), after.isValid());
        if (after.isValid())
            QCOMPARE(value.toString(), after.toString());
    }

    void borderlessMessageBox_data()
    {
        QTest::addColumn<int>("button"); // NoButton: Escape
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes);
        QTest::newRow("No") << int(QDialogButtonBox::No);
        QTest::newRow("Escape") << int(QDialogButtonBox::NoButton);
    }

    void borderlessMessageBox()
    {
        QFETCH(int, button);
        ModalAnswer answer{QDialogButtonBox::StandardButton(button)};
        const QDialogButtonBox::StandardButton got =
            QBorderlessMessageBox::question(nullptr, QStringLiteral("Replace file?"), QStringLiteral("It exists."));
        // Here the helper returns the button itself, not a role, so Escape comes back as NoButton.
        QCOMPARE(int(got), button);
        QVERIFY(answer.shown);
        // The plain box keeps the title as given.
        QCOMPARE(answer.title, QStringLiteral("Replace file?"));
    }

    void borderlessMessageBoxLooks()
    {
        QBorderlessMessageBox box(nullptr, QStringLiteral("Warning"), QStringLiteral("text"),
                                  QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
        QCOMPARE(box.objectName(), QStringLiteral("QBorderlessMessageBox"));
        QCOMPARE(box.clickedButton(), QDialogButtonBox::NoButton);
        QVERIFY(box.buttonBox()->button(QDialogButtonBox::Ok)->isDefault());
        QCOMPARE(box.minimumSize(), box.maximumSize());
        // QTest fails the case when an announced warning doesn't arrive, so this line demands the
        // warning as well as hiding it. It has to precede the call that triggers it.
        QTest::ignoreMessage(QtWarningMsg, "No CheckBox");
        QCOMPARE(box.checkState(), Qt::Unchecked);
        box.addDoNotShowAgain();
        QVERIFY(box.findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox")));
    }

    void finishesWithTheButtonRole_data()
    {
        QTest::addColumn<int>("button"); // 0: closed with Escape
        QTest::addColumn<int>("result");
        // The result is the role of the clicked button and not Accepted or Rejected, so it can't
        // be read as a truth value: No finishes with 6, and just closing gives 0.
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << 5;
        QTest::newRow("No") << int(QDialogButtonBox::No) << 6;
        QTest::newRow("closed") << 0 << 0;
    }

    void finishesWithTheButtonRole()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        QDialogMessage dialog(nullptr, QStringLiteral("New device detected"), QStringLiteral("text"),
                              QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        if (button)
            dialog.buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        QCOMPARE(dialog.result(), result);
    }

    void looks()
    {
        // Not shown at all: name, title, size and default button must be in place once the
        // constructor is done.
        QDialogMessage dialog(nullptr, QStringLiteral("New device detected"), QStringLiteral("text"),
                              QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        QCOMPARE(dialog.objectName(), QStringLiteral("QDialogMessage"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("NEW DEVICE DETECTED"));
        QVERIFY(dialog.minimumWidth() >= 250);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("DialogMessageLabel")));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Yes)->isDefault());
        QVERIFY(!dialog.buttonBox()->button(QDialogButtonBox::No)->isDefault());
    }

    void doNotShowAgainBox()
    {
        QDialogMessage dialog(nullptr, QStringLiteral("t"), QStringLiteral("text"), QDialogButtonBox::Ok);
        QTest::ignoreMessage(QtWarningMsg, "No CheckBox");
        QCOMPARE(dialog.checkState(), Qt::Unchecked);
        // Taken before the box is added, because the dialog's size is fixed and has to be enlarged
        // for the new row.
        const int height = dialog.height();
        dialog.addDoNotShowAgain();
        QVERIFY(dialog.height() > height);
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Do not show again"));
        // The check state as a plain number: 0 is Qt::Unchecked and 2 is Qt::Checked.
        QCOMPARE(dialog.doNotShowAgainState(), 0);
        box->setChecked(true);
        QCOMPARE(dialog.checkState(), Qt::Checked);
        // The name the device prompts knew it by.
        QCOMPARE(dialog.doNotShowAgainState(), 2);
        dialog.setButtonText(QDialogButtonBox::Ok, QStringLiteral("FINE"));
        QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("FINE"));
        dialog.setButtonText(QDialogButtonBox::Yes, QStringLiteral("absent")); // no such button: nothing
    }

    void installedNewDevicePrompt_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("role");
        QTest::newRow("Yes, ticked") << int(QDialogButtonBox::Yes) << true << 5;
        QTest::newRow("No") << int(QDialogButtonBox::No) << false << 6;
        // Closing gives role 0, yet the tick still reaches the callback.
        QTest::newRow("closed, ticked") << 0 << true << 0;
    }

    void installedNewDevicePrompt()
    {
        QFETCH(int, button);
        QFETCH(bool, tick);
        QFETCH(int, role);
        installDevicePrompts();
        std::shared_ptr<CNewDevicePrompt> prompt = HardwareOutputManager::newDevicePrompt();
        QVERIFY(prompt);
        QList<QPair<int, bool>> answers;
        // The callback keeps a reference to answers, which therefore has to outlive the dialog.
        prompt->ask(QStringLiteral("New device detected"), QStringLiteral("question"),
                    [&answers](int r, bool box) { answers.append({r, box}); });
        // Not modal: the call returns with the dialog still up.
        QVERIFY(answers.isEmpty());
        // A QPointer turns null when its object is destroyed, which is what the last check of this
        // function looks for.
        QPointer<QDialogMessage> dialog = openMessage();
        QVERIFY(dialog);
        QVERIFY(!dialog->isModal());
        if (tick)
            dialog->findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"))->setChecked(true);
        if (button)
            dialog->buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
        else
            dialog->reject();
        QCOMPARE(answers, (QList<QPair<int, bool>>{{role, tick}}));
        // deleteLater() waits for an event loop that doesn't run here, so the pending deletion is
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }

    void installedPasswordPrompt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("result");
        QTest::newRow("typed") << true << "s3cret";
        QTest::newRow("cancelled") << false << "";
    }

    void installedPasswordPrompt()
    {
        QFETCH(bool, accept);
        QFETCH(QString, result);
        installDevicePrompts();
        std::shared_ptr<CDevicePasswordPrompt> prompt = HardwareOutputManager::passwordPrompt();
        QVERIFY(prompt);
        QString title;
        QString label;
        bool hidden = false;
        // ModalAnswer can't serve here, as QInputDialog is not a QDialogBorderless. The zero timer
        // fires once the blocking askPassword() runs its event loop, and the references stay valid
        // because the function is still waiting below.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            label = dialog->labelText();
            hidden = dialog->textEchoMode() == QLineEdit::Password;
            // Filled in for both cases, so the cancelled one proves that typed text is dropped and
            // an empty string returned.
            dialog->setTextValue(QStringLiteral("s3cret"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        QCOMPARE(prompt->askPassword(QStringLiteral("Locked"), QStringLiteral("1234")), result);
        QCOMPARE(title, QStringLiteral("Type in your password"));
        QCOMPARE(label, QStringLiteral("Password:"));
        QVERIFY(hidden);
    }

    void cleanupTestCase()
    {
        QGlobalIni::setFilePath(QString());
        // HardwareOutputManager holds the prompts beyond any single test, so they are cleared here
        // and not left to the end of the process.
        HardwareOutputManager::setNewDevicePrompt(nullptr);
        HardwareOutputManager::setPasswordPrompt(nullptr);
    }
};

ZEN_TEST_MAIN(TestQDialogMessage)
#include "tst_QDialogMessage.moc"
