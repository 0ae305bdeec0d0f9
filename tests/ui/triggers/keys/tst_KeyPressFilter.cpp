#include <QtTest>

#include "CMidiManager.h"
#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "QtMappingManagerKeyPressFilter.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Logs every keyboard event the manager hands it as "name type [dx,dy]".
class KeyLogAction : public CTriggerAction
{
public:
    explicit KeyLogAction(QStringList *log) : CTriggerAction(50), m_log(log)
    {
        m_target = CTriggerTarget::fromIndex(1, CTriggerTarget::Scene);
    }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return 0.0f; }
    bool isAnalog() const override { return true; }
    bool hasFeedbackState() const override { return false; }
    int kind() const override { return CTriggerTarget::Scene; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &) override
    {
        const auto &key = static_cast<const CTriggerEventKeyboard &>(event).key();
        QString line = key.text + QLatin1Char(' ') + QString::number(key.eventType);
        if (key.eventType == CTriggerEventKeyboard::MouseMove)
            line += QStringLiteral(" %1,%2").arg(key.mouseDelta.x()).arg(key.mouseDelta.y());
        m_log->append(line);
        return true;
    }
    QStringList stateLabels() const override { return {QStringLiteral("Off"), QStringLiteral("On")}; }

private:
    QStringList *m_log;
};

class LoggingDialog : public QDialog
{
public:
    LoggingDialog()
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Go"), this);
        layout->addWidget(field);
        layout->addWidget(button);
        resize(300, 200);
        // Moves without a button reach the dialog only when it tracks them.
        setMouseTracking(true);
    }
    QLineEdit *field;
    QPushButton *button;
    QList<int> keysSeen;
    int movesSeen = 0;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++movesSeen;
        QDialog::mouseMoveEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        keysSeen.append(event->key());
        QDialog::keyPressEvent(event);
    }
};

bool sendKey(QWidget *target, QEvent::Type type, int key, const QString &text,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent event(type, key, modifiers, text, repeat);
    return QApplication::sendEvent(target, &event);
}

// A move at the present cursor position, delivered at once; true when the
// dialog did not get it (the filter took it). The filter reads the cursor
// itself.
bool moveTaken(LoggingDialog *dialog)
{
    const int before = dialog->movesSeen;
    const QPoint global = QCursor::pos();
    QMouseEvent event(QEvent::MouseMove, dialog->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog, &event);
    return dialog->movesSeen == before;
}

} // namespace

class TestKeyPressFilter : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    QStringList performed;
    int managerCalls = 0;

    void mapKey(const QString &key, int sMode = ButtonModeToggle)
    {
        auto *action = new KeyLogAction(&performed);
        manager->registerAction(action);
        auto *mapping = new CTriggerMapping(action, new CTriggerEventKeyboard(key, QPointF(), 6));
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventKeyboard, mapping);
    }

    static void waitForCursor(const QPoint &at)
    {
        QCursor::setPos(at);
        QTRY_COMPARE(QCursor::pos(), at);
    }

private slots:
    void initTestCase()
    {
        // Installed as the program does, and again: still one filter, or
        // every key would arrive twice.
        QtMappingManagerKeyPressFilter::install();
        QtMappingManagerKeyPressFilter::install();
    }

    void init()
    {
        manager = QtVexMappingManager::createInstance();
        // The indicator lights on every call of the keyboard entry, mapped
        // or not.
        manager->setInputIndicator([this](int kind) {
            if (kind == TriggerEventKeyboard)
                ++managerCalls;
        });
        performed.clear();
        managerCalls = 0;
        mapKey(QStringLiteral("a"));
        mapKey(QStringLiteral("A"));
        mapKey(QStringLiteral("F5"));
    }

    void cleanup()
    {
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        QVERIFY(QtMappingManagerKeyPressFilter::heldKeys().isEmpty());
    }

    void routing_data()
    {
        // Where the key goes first: 0 a text field, 1 a button (both
        // children of the dialog), 2 the dialog itself.
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("performed");
        QTest::addColumn<bool>("dialogSaw");

        const QStringList none;
        const int noMod = int(Qt::NoModifier);
        const int a = int(Qt::Key_A);
        QTest::newRow("letter typed into a field") << 0 << a << "a" << noMod << false << 0 << none << false;
        QTest::newRow("letter with a button focused")
            << 1 << a << "a" << noMod << false << 2 << QStringList{"a 6", "a 7"} << false;
        QTest::newRow("letter on the dialog")
            << 2 << a << "a" << noMod << false << 2 << QStringList{"a 6", "a 7"} << false;
        QTest::newRow("shift gives another name")
            << 1 << a << "A" << int(Qt::ShiftModifier) << false << 2 << QStringList{"A 6", "A 7"} << false;
        QTest::newRow("control") << 2 << a << "\x01" << int(Qt::ControlModifier) << false << 0 << none << true;
        QTest::newRow("alt") << 2 << a << "a" << int(Qt::AltModifier) << false << 0 << none << true;
        QTest::newRow("meta") << 2 << a << "a" << int(Qt::MetaModifier) << false << 0 << none << true;
        QTest::newRow("repeat") << 2 << a << "a" << noMod << true << 0 << none << true;
        QTest::newRow("space") << 2 << int(Qt::Key_Space) << " " << noMod << false << 0 << none << true;
        QTest::newRow("escape") << 2 << int(Qt::Key_Escape) << "\x1b" << noMod << false << 0 << none << true;
        QTest::newRow("return") << 2 << int(Qt::Key_Return) << "\r" << noMod << false << 0 << none << true;
        QTest::newRow("function key by number")
            << 1 << int(Qt::Key_F5) << "" << noMod << false << 2 << QStringList{"F5 6", "F5 7"} << false;
        QTest::newRow("unnamed key") << 2 << int(Qt::Key_Shift) << "" << noMod << false << 0 << none << true;
        // Handed over, taken by no mapping: goes on, and its release is not
        // handed over because it was never held.
        QTest::newRow("unmapped letter") << 1 << int(Qt::Key_Z) << "z" << noMod << false << 1 << none << true;
    }

    void routing()
    {
        QFETCH(int, target);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);

        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget *receiver = target == 0   ? static_cast<QWidget *>(dialog.field)
                            : target == 1 ? static_cast<QWidget *>(dialog.button)
                                          : &dialog;
        receiver->setFocus();

        sendKey(receiver, QEvent::KeyPress, key, text, Qt::KeyboardModifiers(modifiers), repeat);
        sendKey(receiver, QEvent::KeyRelease, key, text, Qt::KeyboardModifiers(modifiers), repeat);

        QTEST(managerCalls, "calls");
        QTEST(performed, "performed");
        QTEST(dialog.keysSeen.contains(key), "dialogSaw");
        if (target == 0)
            QCOMPARE(dialog.field->text(), text);
        // A taken press grabs the mouse; its release lets go.
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(nullptr));
        QVERIFY(QtMappingManagerKeyPressFilter::heldKeys().isEmpty());
    }

    // Shift goes down while a mapped key is held: the release carries the
    // shifted text, yet it ends the press that was taken.
    void releaseWithAnotherTextEndsThePress()
    {
        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.button->setFocus();

        sendKey(dialog.button, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(QtMappingManagerKeyPressFilter::heldKeys(), QStringList{QStringLiteral("a")});
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(&dialog));
        sendKey(dialog.button, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);

        QCOMPARE(performed, (QStringList{"a 6", "a 7"}));
        QVERIFY(QtMappingManagerKeyPressFilter::heldKeys().isEmpty());
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(nullptr));
        QVERIFY(!dialog.keysSeen.contains(Qt::Key_A));
    }

    void otherReceiversAndNoManager()
    {
        QWidget plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // Not a dialog or main window: never looked at.
        sendKey(&plain, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
        sendKey(&plain, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(managerCalls, 0);

        QtVexMappingManager::destroyInstance();
        manager = nullptr;
        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        sendKey(dialog.button, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
        sendKey(dialog.button, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(dialog.keysSeen, QList<int>{Qt::Key_A});
        QVERIFY(QtMappingManagerKeyPressFilter::heldKeys().isEmpty());
    }

    // The window system's own moves drive these: warping the pointer makes
    // the X server report a move to the window that grabbed the mouse.
    void heldKeyDrivesByMouseFromThePressPoint()
    {
        mapKey(QStringLiteral("m"), ButtonModeMouse);
        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint pressPoint = dialog.mapToGlobal(QPoint(150, 100));
        waitForCursor(pressPoint);

        sendKey(&dialog, QEvent::KeyPress, Qt::Key_M, QStringLiteral("m"));
        QVERIFY(!dialog.keysSeen.contains(Qt::Key_M));
        QCOMPARE(QtMappingManagerKeyPressFilter::heldKeys(), QStringList{QStringLiteral("m")});
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(&dialog));

        QCursor::setPos(pressPoint + QPoint(30, 0));
        QTRY_COMPARE(performed.last(), QStringLiteral("m 5 30,0"));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        QTRY_COMPARE(QCursor::pos(), pressPoint);

        // Measured from the press point again, not from the last position.
        QCursor::setPos(pressPoint + QPoint(-5, 12));
        QTRY_COMPARE(performed.last(), QStringLiteral("m 5 -5,12"));
        QTRY_COMPARE(QCursor::pos(), pressPoint);
        // The moves back to the press point handed nothing over.
        QCOMPARE(performed, (QStringList{"m 6", "m 5 30,0", "m 5 -5,12"}));

        // On the press point: taken, but nothing to hand over.
        const int before = managerCalls;
        QVERIFY(moveTaken(&dialog));
        QCOMPARE(managerCalls, before);

        sendKey(&dialog, QEvent::KeyRelease, Qt::Key_M, QStringLiteral("m"));
        QCOMPARE(performed.last(), QStringLiteral("m 7"));
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(nullptr));
        QVERIFY(!QGuiApplication::overrideCursor());

        // Released: moves pass again.
        waitForCursor(pressPoint + QPoint(20, 0));
        QVERIFY(!moveTaken(&dialog));
        QCOMPARE(performed.last(), QStringLiteral("m 7"));
    }

    void unmappedKeyIsNotHeld()
    {
        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint pressPoint = dialog.mapToGlobal(QPoint(150, 100));
        waitForCursor(pressPoint);

        sendKey(&dialog, QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"));
        QVERIFY(dialog.keysSeen.contains(Qt::Key_Z));
        QCOMPARE(managerCalls, 1);
        QVERIFY(QtMappingManagerKeyPressFilter::heldKeys().isEmpty());
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(nullptr));
        waitForCursor(pressPoint + QPoint(30, 0));
        QVERIFY(!moveTaken(&dialog));
        QCOMPARE(managerCalls, 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QCursor::pos(), pressPoint + QPoint(30, 0));
        sendKey(&dialog, QEvent::KeyRelease, Qt::Key_Z, QStringLiteral("z"));
        QCOMPARE(managerCalls, 1);
    }

    void movesOfAHeldKeyAreTakenEvenUnused()
    {
        // "a" is a toggle mapping: the manager is asked and uses no move, so
        // the cursor stays where it went; the moves are taken all the same.
        LoggingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint pressPoint = dialog.mapToGlobal(QPoint(150, 100));
        waitForCursor(pressPoint);
        sendKey(&dialog, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
        const int before = managerCalls;
        QCursor::setPos(pressPoint + QPoint(0, 40));
        QTRY_VERIFY(managerCalls > before);
        QVERIFY(moveTaken(&dialog));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QCursor::pos(), pressPoint + QPoint(0, 40));
        sendKey(&dialog, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(performed, (QStringList{"a 6", "a 7"}));
        QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(nullptr));
    }
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Grabs and cursor moves need a real window system: the X server that
    // xvfb-run gives the test.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestKeyPressFilter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KeyPressFilter.moc"
