// The edit lock's windows: the hash is Keccak-224 as the earlier releases
// stored it. The expected hashes were worked out with a reference Keccak
// written apart from Qt (the submission's padding); SHA3-224 of "abc" is
// e642824c..., which must never come out.
#include <QtTest>

#include "QLockWindow.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keccak-224 of "abc" as 56 hex digits, that is 28 bytes. Compare it with toHex() output, or
// decode it with fromHex() before passing it as a stored hash.
const char kAbc[] = "c30411768506ebe1c2871b1ee2e87d38df342317300a9b97a95ec6a8";

// In QLockWindow index 0 is the password and 1 the confirmation; QUnlockWindow has index 0 alone.
// An index out of range gives null.
QLineEdit *edit(QDialog &dialog, int index)
{
    return dialog.findChildren<QLineEdit *>().value(index);
}

// A missing label gives a text of its own, so it cannot pass for a label without a message.
QString errorText(QDialog &dialog)
{
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
    return label ? label->text() : QStringLiteral("(no error label)");
}

// Typed key by key; a letter outside ASCII comes as the text of its key, as
// from a keyboard layout that has it.
void type(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void clickOk(QVexDialog &dialog)
{
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

// Both dialogs are driven as a user would, by keys and the OK button, and then checked for
// visibility, result, message and hash. QLockWindow produces a hash from two matching entries;
// QUnlockWindow takes a stored hash and accepts the password that gives it.
class tst_QLockWindow : public QObject
{
    Q_OBJECT

private slots:
    void hashOfTheTypedPassword_data();
    void hashOfTheTypedPassword();
    void lockRefusals_data();
    void lockRefusals();
    void returnActsAsOk_data();
    void returnActsAsOk();
    void cancelGivesNoHash();
    void unlock_data();
    void unlock();
    void passwordFieldHasFocusWhenShown();
};

void tst_QLockWindow::hashOfTheTypedPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("abc") << QStringLiteral("abc") << QByteArray(kAbc);
    // Over its UTF-8 bytes c3 a9; Latin-1's single e9 gives 5b75f616...
    QTest::newRow("e acute") << QStringLiteral("\u00e9")
                             << QByteArray("86869e734679c78e1e9dfac540ba08db20a2167977a20785f369a44d");
    // The space is part of the password and changes the hash; nothing is trimmed.
    QTest::newRow("trailing space") << QStringLiteral("abc ")
                                    << QByteArray("ef38f3d9e0a912369ee750bcb65f9ad735f79c97eceb0b738ef45e07");
}

void tst_QLockWindow::hashOfTheTypedPassword()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, hex);
    // The function is checked by itself first, so a failure further down points to the dialog or
    // the typing.
    QCOMPARE(hashLockPassword(password).toHex(), hex);

    QLockWindow dialog;
    dialog.show();
    type(edit(dialog, 0), password);
    type(edit(dialog, 1), password);
    QCOMPARE(edit(dialog, 0)->echoMode(), QLineEdit::Password);
    QCOMPARE(edit(dialog, 1)->echoMode(), QLineEdit::Password);
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // 224 bits are 28 bytes; the hash is kept raw, not as hex text.
    QCOMPARE(dialog.passwordHash().size(), 28);
    QCOMPARE(dialog.passwordHash().toHex(), hex);
}

void tst_QLockWindow::lockRefusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("error");

    const QString empty = QStringLiteral("Error! Empty password");
    const QString differ = QStringLiteral("Error! Passwords do not match");
    QTest::newRow("both empty") << QString() << QString() << empty;
    // The empty password is reported before the mismatch, although these two entries differ as
    // well.
    QTest::newRow("empty, confirmation typed") << QString() << QStringLiteral("abc") << empty;
    QTest::newRow("confirmation empty") << QStringLiteral("abc") << QString() << differ;
    QTest::newRow("case") << QStringLiteral("abc") << QStringLiteral("Abc") << differ;
    QTest::newRow("trailing space") << QStringLiteral("abc") << QStringLiteral("abc ") << differ;
}

void tst_QLockWindow::lockRefusals()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, error);

    QLockWindow dialog;
    dialog.show();
    // No message may show before the first attempt.
    QCOMPARE(errorText(dialog), QString());
    type(edit(dialog, 0), password);
    type(edit(dialog, 1), confirmation);
    clickOk(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(errorText(dialog), error);
    // A refused attempt leaves no hash behind for a caller to pick up.
    QVERIFY(dialog.passwordHash().isEmpty());

    // Typing keeps the message; the next attempt replaces it.
    type(edit(dialog, 1), QStringLiteral("x"));
    QCOMPARE(errorText(dialog), error);
    // setText() replaces what the fields hold. Typing would append to it: in the "case" row the
    // confirmation is "Abcx" by now.
    edit(dialog, 0)->setText(QStringLiteral("abc"));
    edit(dialog, 1)->setText(QStringLiteral("abc"));
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.passwordHash().toHex(), QByteArray(kAbc));
}

void tst_QLockWindow::returnActsAsOk_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("accepted");

    // The number is the index of the field in which Return is pressed; 0 shows that Return need
    // not come from the last field.
    QTest::newRow("confirmation, matching") << 1 << QStringLiteral("abc") << true;
    QTest::newRow("confirmation, differing") << 1 << QStringLiteral("abd") << false;
    QTest::newRow("password, matching") << 0 << QStringLiteral("abc") << true;
}

void tst_QLockWindow::returnActsAsOk()
{
    QFETCH(int, field);
    QFETCH(QString, confirmation);
    QFETCH(bool, accepted);

    QLockWindow dialog;
    dialog.show();
    type(edit(dialog, 0), QStringLiteral("abc"));
    type(edit(dialog, 1), confirmation);
    QTest::keyClick(edit(dialog, field), Qt::Key_Return);
    // A refusal leaves the dialog open without a hash, acceptance closes it with one, so both
    // values are the opposite of `accepted`.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.passwordHash().isEmpty(), !accepted);
    QCOMPARE(errorText(dialog), accepted ? QString() : QStringLiteral("Error! Passwords do not match"));
}

// The entries match and OK would accept them, so the empty hash shows that cancelling does not
// hand out what was typed.
void tst_QLockWindow::cancelGivesNoHash()
{
    QLockWindow dialog;
    dialog.show();
    type(edit(dialog, 0), QStringLiteral("abc"));
    type(edit(dialog, 1), QStringLiteral("abc"));
    QTest::keyClick(edit(dialog, 1), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.passwordHash().isEmpty());
}

void tst_QLockWindow::unlock_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    const QByteArray abc = QByteArray::fromHex(kAbc);
    QTest::newRow("right password") << abc << QStringLiteral("abc") << true;
    // The newline is not part of the password: unlock() strips it and presses Return in place of
    // clicking OK.
    QTest::newRow("by Return") << abc << QStringLiteral("abc\n") << true;
    QTest::newRow("case") << abc << QStringLiteral("Abc") << false;
    QTest::newRow("trailing space") << abc << QStringLiteral("abc ") << false;
    // Even against the hash of the empty text.
    QTest::newRow("empty entry") << QByteArray::fromHex("f71837502ba8e10837bdd8d365adb85591895602fc552b48b7390abd")
                                 << QString() << false;
    // A correct hash cut by one byte. Comparing only the bytes present would wrongly accept it;
    // the next row does the same with one zero byte too many.
    QTest::newRow("stored hash of 27 bytes") << abc.left(27) << QStringLiteral("abc") << false;
    QTest::newRow("stored hash of 29 bytes") << abc + QByteArray(1, '\0') << QStringLiteral("abc") << false;
    // This hash is also 28 bytes long, so it is refused for its content, not its length.
    QTest::newRow("SHA3-224 stored") << QByteArray::fromHex("e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf")
                                     << QStringLiteral("abc") << false;
    QTest::newRow("e acute") << QByteArray::fromHex("86869e734679c78e1e9dfac540ba08db20a2167977a20785f369a44d")
                             << QStringLiteral("\u00e9") << true;
}

void tst_QLockWindow::unlock()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    QUnlockWindow dialog(stored);
    dialog.show();
    // Unlocking asks for the password once, with no confirmation field.
    QCOMPARE(dialog.findChildren<QLineEdit *>().size(), 1);
    QCOMPARE(edit(dialog, 0)->echoMode(), QLineEdit::Password);
    if (typed.endsWith(QLatin1Char('\n'))) {
        type(edit(dialog, 0), typed.chopped(1));
        QTest::keyClick(edit(dialog, 0), Qt::Key_Return);
    } else {
        type(edit(dialog, 0), typed);
        clickOk(dialog);
    }
    QCOMPARE(dialog.isVisible(), !accepted);
    // A dialog that is still open has result 0, the same as Rejected, so the refusal rows also
    // rely on the visibility check above.
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(errorText(dialog), accepted ? QString() : QStringLiteral("Error! Incorrect password"));
}

void tst_QLockWindow::passwordFieldHasFocusWhenShown()
{
    QLockWindow lock;
    lock.show();
    // There is no focus widget until the window is active, so the check has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&lock));
    QCOMPARE(QApplication::focusWidget(), edit(lock, 0));
    QCOMPARE(lock.windowTitle(), QStringLiteral("LOCK"));
    // Hidden so that the unlock window is the only dialog open when its focus is checked.
    lock.hide();

    QUnlockWindow unlock(QByteArray::fromHex(kAbc));
    unlock.show();
    QVERIFY(QTest::qWaitForWindowActive(&unlock));
    QCOMPARE(QApplication::focusWidget(), edit(unlock, 0));
    QCOMPARE(unlock.windowTitle(), QStringLiteral("UNLOCK"));
}

ZEN_TEST_MAIN(tst_QLockWindow)
#include "tst_QLockWindow.moc"
