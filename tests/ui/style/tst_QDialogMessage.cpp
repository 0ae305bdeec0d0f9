#include <QtTest>

#include "HardwareOutputManager.h"
#include "QDialogMessage.h"
#include "QVexDevicePrompts.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

QDialogMessage *openMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialogMessage *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

class TestQDialogMessage : public QObject
{
    Q_OBJECT

private slots:
    void finishesWithTheButtonRole_data()
    {
        QTest::addColumn<int>("button"); // 0: closed with Escape
        QTest::addColumn<int>("result");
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
        QDialogMessage dialog(nullptr, QStringLiteral("New device detected"), QStringLiteral("text"),
                              QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        QCOMPARE(dialog.objectName(), QStringLiteral("QDialogMessage"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("NEW DEVICE DETECTED"));
        QVERIFY(dialog.minimumWidth() >= 250);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Yes)->isDefault());
        QVERIFY(!dialog.buttonBox()->button(QDialogButtonBox::No)->isDefault());
    }

    void doNotShowAgainBox()
    {
        QDialogMessage dialog(nullptr, QStringLiteral("t"), QStringLiteral("text"), QDialogButtonBox::Ok);
        QTest::ignoreMessage(QtWarningMsg, "No CheckBox");
        QCOMPARE(dialog.doNotShowAgainState(), 0);
        dialog.addDoNotShowAgainBox();
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("DialogMessageCheckBox"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Do not show again"));
        QCOMPARE(dialog.doNotShowAgainState(), 0);
        box->setChecked(true);
        QCOMPARE(dialog.doNotShowAgainState(), 2);
    }

    void installedNewDevicePrompt_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("role");
        QTest::newRow("Yes, ticked") << int(QDialogButtonBox::Yes) << true << 5;
        QTest::newRow("No") << int(QDialogButtonBox::No) << false << 6;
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
        prompt->ask(QStringLiteral("New device detected"), QStringLiteral("question"),
                    [&answers](int r, bool box) { answers.append({r, box}); });
        // Not modal: the call returns with the dialog still up.
        QVERIFY(answers.isEmpty());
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
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            label = dialog->labelText();
            hidden = dialog->textEchoMode() == QLineEdit::Password;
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
        HardwareOutputManager::setNewDevicePrompt(nullptr);
        HardwareOutputManager::setPasswordPrompt(nullptr);
    }
};

ZEN_TEST_MAIN(TestQDialogMessage)
#include "tst_QDialogMessage.moc"
