/*
 * Checks the pass that ITranslatable::retranslateAll() makes over living objects, and the free
 * function setupAction(), which fills an action and a button. The pass tests have objects write
 * their names to a shared list, so one comparison covers both who was called and in which order.
 * Callbacks create or delete objects in the middle of a pass to check that it copes with a
 * changing registry.
 */
#include <QtTest>

#include "ITranslatable.h"
#include "Ko2_Style.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QPushButton>

namespace {

// Appends its name to the caller's list, then runs an optional callback.
class NotedTranslatable : public ITranslatable
{
public:
    NotedTranslatable(QStringList *calls, const QString &name)
        : m_calls(calls)
        , m_name(name)
    {
    }

    void retranslate() override
    {
        *m_calls << m_name;
        // The name is noted before the callback runs, so the list keeps the order of the calls. An
        // empty std::function must not be invoked, hence the test.
        if (onRetranslate)
            onRetranslate();
    }

    std::function<void()> onRetranslate;

private:
    // Not owned. The list has to outlive the object, so tests declare it first.
    QStringList *m_calls;
    QString m_name;
};

} // namespace

class TestITranslatable : public QObject
{
    Q_OBJECT

private slots:
    void emptyRegistryDoesNothing() { ITranslatable::retranslateAll(); }

    void everyLivingObjectInOrder()
    {
        QStringList calls;
        NotedTranslatable first(&calls, QStringLiteral("first"));
        // Allocated on the heap so that it can be deleted between its neighbours, which must keep
        // their creation order.
        auto *gone = new NotedTranslatable(&calls, QStringLiteral("gone"));
        NotedTranslatable last(&calls, QStringLiteral("last"));
        delete gone;
        ITranslatable::retranslateAll();
        QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
    }

    // An object registered while the pass is running must still be called in that same pass, after
    // those already there.
    void objectMadeDuringThePassIsReached()
    {
        QStringList calls;
        std::unique_ptr<NotedTranslatable> late;
        NotedTranslatable window(&calls, QStringLiteral("window"));
        window.onRetranslate = [&] {
            // Creates the second object just once, even if the window is called again.
            if (!late)
                late = std::make_unique<NotedTranslatable>(&calls, QStringLiteral("late"));
        };
        ITranslatable::retranslateAll();
        QCOMPARE(calls, (QStringList{QStringLiteral("window"), QStringLiteral("late")}));
    }

    void objectDestroyedDuringThePassIsNotCalled()
    {
        QStringList calls;
        NotedTranslatable window(&calls, QStringLiteral("window"));
        auto *dock = new NotedTranslatable(&calls, QStringLiteral("dock"));
        NotedTranslatable panel(&calls, QStringLiteral("panel"));
        // The dock is registered after the window and is deleted before its turn. A pass over a
        // plain copy of the pointers would call a dead object here, while the panel behind it must
        // still be reached.
        window.onRetranslate = [&] {
            delete dock;
            dock = nullptr;
        };
        ITranslatable::retranslateAll();
        QCOMPARE(calls, (QStringList{QStringLiteral("window"), QStringLiteral("panel")}));
    }

    void setupAction_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("actionEnabled");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<bool>("expectedEnabled");

        // In the first two rows the button starts in the opposite state, so the expected result
        // can only come from the action. The last two pass no action, and the button must keep its
        // own state.
        QTest::newRow("disabled action disables") << true << false << true << false;
        QTest::newRow("enabled action enables") << true << true << false << true;
        QTest::newRow("no action keeps disabled") << false << true << false << false;
        QTest::newRow("no action keeps enabled") << false << true << true << true;
    }

    void setupAction()
    {
        QFETCH(bool, withAction);
        QFETCH(bool, actionEnabled);
        QFETCH(bool, buttonEnabled);
        QFETCH(bool, expectedEnabled);

        // The application owns the style it is given.
        auto *style = new Ko2_Style;
        Ko2_Style::setInstance(style);
        QAction action(QStringLiteral("old"), nullptr);
        action.setEnabled(actionEnabled);
        QPushButton button(QStringLiteral("old"));
        button.setEnabled(buttonEnabled);
        ::setupAction(withAction ? &action : nullptr, 0xE905, QStringLiteral("Open"),
                      QStringLiteral("Open a project"), &button);
        QCOMPARE(button.isEnabled(), expectedEnabled);
        // The button shows the glyph as a single character, while the readable name goes to the
        // action.
        QCOMPARE(button.text(), QString(QChar(0xE905)));
        QCOMPARE(button.toolTip(), QStringLiteral("Open a project"));
        QCOMPARE(button.statusTip(), QStringLiteral("Open a project"));
        if (withAction) {
            QCOMPARE(action.text(), QStringLiteral("Open"));
            QCOMPARE(action.iconText(), QStringLiteral("Open"));
            QCOMPARE(action.toolTip(), QStringLiteral("Open a project"));
            QCOMPARE(action.statusTip(), QStringLiteral("Open a project"));
            // QIcon has no equality operator. Equal cache keys show that the action shares the
            // style's icon.
            QCOMPARE(action.icon().cacheKey(), style->glyphIcon(0xE905)->cacheKey());
        }
        // Replacing the application style destroys the Ko2_Style it owned, so the style pointer
        // must not be used after this, and instance() is null again.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QVERIFY(!Ko2_Style::instance());
    }

    // A null button is accepted. The action still gets its text and keeps its disabled state.
    void actionWithoutButton()
    {
        QAction action(nullptr);
        action.setEnabled(false);
        ::setupAction(&action, 0xE900, QStringLiteral("Save"), QStringLiteral("Save the project"), nullptr);
        QCOMPARE(action.text(), QStringLiteral("Save"));
        QVERIFY(!action.isEnabled());
    }
};

ZEN_TEST_MAIN(TestITranslatable)
#include "tst_ITranslatable.moc"
