#include "LiveRig.h"

#include "QAcceptableWidget.h"
#include "QAdvancedProperties.h"
#include "QBankSelectionWidget.h"
#include "QCustomComboBox.h"
#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QVexDialog.h"
#include "QVexIntEdit.h"
#include "QVexSwitchButton.h"
#include "QWidgetJumpSceneSelection.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

class RefusingPage : public QAcceptableWidget
{
public:
    using QAcceptableWidget::QAcceptableWidget;
    bool canAccept() override { return false; }
};

} // namespace

// The advanced page of the live screen and its two choosers under a real
// window: what the controls show of the selection, what each edit writes
// into the scenes and how the edits fall into undo steps.
class tst_QAdvancedProperties : public LiveTestCase
{
    Q_OBJECT

    using Step = std::function<void(QWidget *dialog)>;

    QAdvancedProperties *panel() const { return window()->liveWidget()->advancedProperties(); }
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    void select(const QList<CSceneLive *> &scenes)
    {
        selector()->setSelectedScenes(scenes);
        window()->liveWidget()->showPage(QLiveWidget::AdvancedPage);
        panel()->updateFromSelection();
    }

    // Runs one step on each modal dialog that comes up, in order, until the
    // returned object goes. Buttons are clicked from the event loop, so a
    // dialog that opens another one never blocks the script.
    QObject *script(QList<Step> steps)
    {
        auto *context = new QObject(this);
        auto *poll = new QTimer(context);
        poll->setInterval(5);
        auto pending = QSharedPointer<QList<Step>>::create(std::move(steps));
        connect(poll, &QTimer::timeout, context, [pending] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible() || pending->isEmpty())
                return;
            pending->takeFirst()(dialog);
        });
        poll->start();
        return context;
    }
    static Step press(QDialogButtonBox::StandardButton which, QStringList *texts = nullptr)
    {
        return [which, texts](QWidget *dialog) {
            if (texts) {
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    *texts << label->text();
            }
            QPushButton *button = dialog->findChild<QDialogButtonBox *>()->button(which);
            QTimer::singleShot(0, button, &QPushButton::click);
        };
    }
    void pressItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        tree->scrollToItem(item);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // Bank indexes count from the first bank the test made: a new project
    // comes with banks of its own.
    QTreeWidgetItem *itemOf(QTreeWidget *tree, int bank, int scene) const
    {
        return tree->topLevelItem(m_base + bank)->child(scene);
    }
    // Two playable scenes that play a number of times.
    QList<CSceneLive *> twoPlayable(CSceneBank *bank)
    {
        QList<CSceneLive *> scenes{addScene(bank, 100), addScene(bank, 100)};
        for (CSceneLive *scene : scenes)
            scene->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        return scenes;
    }

    int m_base = 0;

private slots:
    void init()
    {
        QVERIFY(start());
        window()->setWindowModified(false);
        m_base = project()->bankCount();
    }
    void cleanup() { stop(); }

    // The preselection is by pointer; anything that is no bank of the
    // project selects nothing.
    void bankChooser_data()
    {
        QTest::addColumn<int>("preselect");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("second bank") << 1 << QList<int>{1};
        QTest::newRow("foreign bank") << -1 << QList<int>{};
        QTest::newRow("null") << -2 << QList<int>{};
    }
    void bankChooser()
    {
        QFETCH(int, preselect);
        QFETCH(QList<int>, selected);
        QList<CSceneBank *> banks{addBank("A", 1), addBank("B", 1), addBank("C", 1)};
        CSceneBank foreign;
        CSceneBank *chosen = preselect >= 0 ? banks.at(preselect) : preselect == -1 ? &foreign : nullptr;
        QWidget host;
        QBankSelectionWidget page(&host, {chosen});
        QListWidget *list = page.listWidget();
        QCOMPARE(list->objectName(), QStringLiteral("BankSelectList"));
        QCOMPARE(list->count(), m_base + 3);
        for (int i = 0; i < m_base + 3; ++i) {
            QCOMPARE(list->item(i)->text(), project()->bankAt(i)->name());
            QCOMPARE(list->item(i)->isSelected(), selected.contains(i - m_base));
        }
        list->item(m_base)->setSelected(true);
        QList<CSceneBank *> expected{banks.at(0)};
        if (!selected.isEmpty())
            expected.prepend(banks.at(selected.first()));
        QCOMPARE(page.selectedBanks(), expected);
    }

    // A refusing page keeps its dialog open; a plain one closes on both.
    void acceptablePage_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("open");
        QTest::newRow("refused Ok") << true << int(QDialogButtonBox::Ok) << true;
        QTest::newRow("plain Ok") << false << int(QDialogButtonBox::Ok) << false;
        QTest::newRow("plain Cancel") << false << int(QDialogButtonBox::Cancel) << false;
    }
    void acceptablePage()
    {
        QFETCH(bool, refusing);
        QFETCH(int, button);
        QFETCH(bool, open);
        QVexDialog dialog(window(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        dialog.setContentWidget(refusing ? new RefusingPage(&dialog) : new QAcceptableWidget(&dialog));
        dialog.show();
        dialog.buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
        QCOMPARE(dialog.isVisible(), open);
    }

    // Differing modes check nothing and give no jump after Ok.
    void jumpChooserMixedModes()
    {
        CSceneBank *bank = addBank("A", 0);
        twoPlayable(bank);
        sceneOf(bank, 0)->releaseSettings().jumpMode = 0;
        sceneOf(bank, 1)->releaseSettings().jumpMode = 1;
        QWidgetJumpSceneSelection page(nullptr, {sceneOf(bank, 0), sceneOf(bank, 1)});
        QCOMPARE(page.checkedChoice(), -1);
        QVERIFY(!page.sceneTree()->isEnabled());
        QVERIFY(page.canAccept());

        select({sceneOf(bank, 0), sceneOf(bank, 1)});
        QObject *driver = script({press(QDialogButtonBox::Ok)});
        panel()->jumpButton()->click();
        delete driver;
        for (int i = 0; i < 2; ++i)
            QCOMPARE(sceneOf(bank, i)->releaseSettings().jumpMode, -1);
    }

    // Common targets open ticked; presses toggle them, a re-tick goes last;
    // leaving Custom keeps the ticks; an empty Custom is refused.
    void jumpChooserCustom()
    {
        CSceneBank *first = addBank("A", 2);
        CSceneBank *second = addBank("B", 2);
        addBank("C", 1);
        const QStringList targets{sceneOf(first, 1)->uuid(), sceneOf(second, 0)->uuid()};
        for (CSceneLive *scene : {sceneOf(first, 0), sceneOf(second, 1)}) {
            scene->releaseSettings().jumpMode = 2;
            scene->releaseSettings().jumpTargets = targets;
        }
        QWidgetJumpSceneSelection page(nullptr, {sceneOf(first, 0), sceneOf(second, 1)});
        page.resize(400, 600);
        page.show();
        QTreeWidget *tree = page.sceneTree();
        QCOMPARE(page.checkedChoice(), 2);
        QVERIFY(tree->isEnabled());
        QCOMPARE(page.customTargets(), targets);
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        QCOMPARE(itemOf(tree, 1, 0)->checkState(0), Qt::Checked);
        QCOMPARE(itemOf(tree, 0, 0)->checkState(0), Qt::Unchecked);
        QVERIFY(tree->topLevelItem(m_base)->isExpanded());
        QVERIFY(tree->topLevelItem(m_base + 1)->isExpanded());
        QVERIFY(!tree->topLevelItem(m_base + 2)->isExpanded());
        QCOMPARE(tree->currentItem(), itemOf(tree, 1, 0));
        QVERIFY(!(itemOf(tree, 0, 0)->flags() & Qt::ItemIsUserCheckable));

        pressItem(tree, itemOf(tree, 0, 1));
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(page.customTargets(), QStringList{targets.at(1)});
        pressItem(tree, itemOf(tree, 0, 1));
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        QCOMPARE(page.customTargets(), (QStringList{targets.at(1), targets.at(0)}));

        page.choiceGroup()->button(1)->click();
        QVERIFY(!tree->isEnabled());
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        page.choiceGroup()->button(2)->click();
        QVERIFY(tree->isEnabled());
        QCOMPARE(page.customTargets().size(), 2);

        pressItem(tree, itemOf(tree, 0, 1));
        pressItem(tree, itemOf(tree, 1, 0));
        QVERIFY(page.customTargets().isEmpty());
        QStringList texts;
        QObject *driver = script({press(QDialogButtonBox::Ok, &texts)});
        QVERIFY(!page.canAccept());
        delete driver;
        QVERIFY(texts.contains(QStringLiteral("Please select at least one custom scene")));
        QVERIFY(texts.contains(QStringLiteral("WARNING!")) || texts.contains(QStringLiteral("Warning!")));
    }
};

LIVE_TEST_MAIN(tst_QAdvancedProperties)
#include "tst_QAdvancedProperties.moc"
