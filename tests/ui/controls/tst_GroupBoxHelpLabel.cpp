/*
 * Checks a titled box, QGroupBoxWidget, and a hint label, QLabelHelpInfo, that covers its parent.
 * The box's inner parts are reached by object name with findChild, so renaming them breaks these
 * tests. Geometry is compared on exposed windows where it depends on a layout, and the last test
 * sends a real click through the window to show that the hint does not catch it.
 */
#include "QGroupBoxWidget.h"
#include "QLabelHelpInfo.h"
#include "ZenTestMain.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The titled panel of the settings pages and the hint laid over empty views.
class tst_GroupBoxHelpLabel : public QObject
{
    Q_OBJECT

private slots:
    void titleInCapitals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two words") << "Live Edit" << "LIVE EDIT";
        QTest::newRow("already capitals") << "OSC" << "OSC";
        // Capitals have to be formed by Unicode rules, not just for a to z. The literal is decoded
        // as UTF-8, so the source must stay in that encoding.
        QTest::newRow("accented") << "Réseau" << "RÉSEAU";
        QTest::newRow("empty") << "" << "";
    }

    void titleInCapitals()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QGroupBoxWidget box(title);
        auto* label = box.findChild<QLabel*>(QStringLiteral("GroupBoxLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        auto* bar = box.findChild<QWidget*>(QStringLiteral("GroupBoxTitle"));
        QVERIFY(bar);
        // The box is not shown in this test, so the height has to be right without waiting for a
        // window to be laid out.
        QCOMPARE(bar->height(), 28);
        QCOMPARE(label->parentWidget(), bar);
    }

    void contentReplaced()
    {
        QGroupBoxWidget box(QStringLiteral("Network"));
        box.resize(200, 150);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* bar = box.findChild<QWidget*>(QStringLiteral("GroupBoxTitle"));

        auto* first = new QLabel(QStringLiteral("first"));
        box.setWidget(first);
        // A layout shows a widget added to a visible parent only later, from the event loop, so
        // this check has to wait.
        QTRY_VERIFY(first->isVisible());
        QCOMPARE(first->parentWidget(), &box);
        QCOMPARE(first->contentsMargins(), QMargins(5, 0, 5, 5));
        // Under the title bar.
        QCOMPARE(first->y(), bar->geometry().bottom() + 1);

        // Neither null nor the same widget again may leave the box without its content. QVERIFY
        // does not wait, so first has to be visible at once.
        box.setWidget(nullptr);
        box.setWidget(first);
        QVERIFY(first->isVisible());

        auto* second = new QLabel(QStringLiteral("second"));
        box.setWidget(second);
        QVERIFY(first->isHidden());
        // The replaced widget is hidden and out of the layout but not deleted: the test still uses
        // its pointer.
        QCOMPARE(box.layout()->indexOf(first), -1);
        QTRY_VERIFY(second->isVisible());
        // QRect::bottom() is top + height - 1, so with a bar 28 high starting at y 0 it is 27 and
        // the content starts at 28.
        QCOMPARE(second->y(), bar->geometry().bottom() + 1);
    }

    void helpLabelCoversTheView()
    {
        QWidget view;
        view.resize(300, 200);
        auto* help = new QLabelHelpInfo(&view);
        help->setText(QStringLiteral("Drop effects here to add them to the rack"));
        QCOMPARE(help->parentWidget(), &view);
        QCOMPARE(help->objectName(), QStringLiteral("Info"));
        QVERIFY(help->wordWrap());
        QCOMPARE(help->alignment(), Qt::AlignCenter);
        QCOMPARE(help->geometry(), QRect(0, 0, 300, 200));

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // On a visible widget the resize event is delivered within resize(), so the label's new
        // geometry can be compared without waiting.
        view.resize(420, 120);
        QCOMPARE(help->geometry(), QRect(0, 0, 420, 120));
        view.resize(80, 500);
        QCOMPARE(help->geometry(), QRect(0, 0, 80, 500));
    }

    void helpLabelLetsClicksThrough()
    {
        QWidget window;
        window.resize(240, 120);
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Add"), &window);
        button->setMinimumHeight(80);
        layout->addWidget(button);
        auto* help = new QLabelHelpInfo(button);
        help->setText(QStringLiteral("Nothing here yet"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(help->geometry(), button->rect());

        QSignalSpy clicked(button, &QPushButton::clicked);
        // Through the window, so that Qt finds the widget under the point.
        const QPoint centre = button->mapTo(&window, button->rect().center());
        // childAt() passes over widgets that are transparent for mouse events, so it finds the
        // button although the label lies over its centre.
        QCOMPARE(window.childAt(centre), button);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(clicked.count(), 1);
    }
};

ZEN_TEST_MAIN(tst_GroupBoxHelpLabel)
#include "tst_GroupBoxHelpLabel.moc"
