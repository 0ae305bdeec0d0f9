/*
 * Tests the widget that edits a touch control's picture and lists the actions mapped to it,
 * without a main window. A case builds a control, opens the widget on it, calls the setup function
 * for the part under test, and then clicks or reads the widget's button groups, path field and
 * list. Clicks change the widget's edited properties while the control keeps its own. Before each
 * row init() points the profile library at a new temporary folder, and preset pictures have to be
 * written there before setupImagePage() runs.
 */
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CZentrovaTouchPage.h"
#include "ProfileLibrary.h"
#include "QTouchControlConfigWidget.h"
#include "TouchRig.h"
#include "QZentrova5Style.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Registers itself as the trigger host for its own lifetime and clears the registration when it
// goes, so no pointer to a dead host stays installed. Declare it before whatever needs a host, as
// locals are destroyed in reverse order.
class ConfigHost : public CTriggerHost
{
public:
    ConfigHost() { CTriggerHost::install(this); }
    ~ConfigHost() override { CTriggerHost::install(nullptr); }
};

// Answers the next modal dialog as soon as it shows; its own event loop
// runs the answer.
void answerNextModal(QObject *context, std::function<void(QWidget *)> answer)
{
    // Has to be called before the click or call that opens the dialog: a modal dialog blocks its
    // caller, and only its nested event loop lets this timer fire. The context owns the timer, so
    // it also goes if no dialog ever appears.
    auto *poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        // Until a modal widget is up and visible the tick does nothing, and the next one tries
        // again 5 ms later.
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the answer runs, so that a later tick can't answer a second time. The
        // timer is the sender of the running signal, hence deleteLater() and not delete.
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start();
}

// The position of each button of the group in its grid, by row.
QList<int> buttonsPerRow(QButtonGroup *group)
{
    // The index in the result is the grid row and the entry is the number of buttons in it: 17
    // buttons at 16 a row give {16, 1}.
    QList<int> rows;
    for (QAbstractButton *button : group->buttons()) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // The parent may hold more than one grid. indexOf() gives -1 for a grid without the
        // button, so only the grid that holds it sets the row; a button in no grid would count for
        // row 0.
        for (QGridLayout *g : button->parentWidget()->findChildren<QGridLayout *>()) {
            const int index = g->indexOf(button);
            if (index >= 0)
                g->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        }
        // The list grows until the row exists, so the buttons may come in any order and a skipped
        // row stays at 0.
        while (rows.size() <= row)
            rows.append(0);
        ++rows[row];
    }
    return rows;
}

// The grid of the preset pictures: the one beside the 179 icons.
QGridLayout *presetGridOf(QWidget *widget)
{
    // The two grids are told apart by their item count alone, so this works only while a test
    // doesn't write exactly 179 presets; presetGrid() goes up to 17.
    for (QGridLayout *grid : widget->findChildren<QGridLayout *>()) {
        if (grid->count() != 179)
            return grid;
    }
    return nullptr;
}

} // namespace

class tst_TouchControlConfig : public QObject
{
    Q_OBJECT

private:
    QZentrova5Style *m_style = nullptr;
    std::unique_ptr<QuietRemote> m_remote;
    // Replaced for each row by init(); the old QTemporaryDir removes its folder when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Built from the current m_dir on each call, so it is valid only once init() has run.
    QString library() const { return m_dir->filePath(QStringLiteral("Library")); }

    // Pictures in sub-folders of the library's preset folder.
    void writePresets(const QMap<QString, int> &countBySub)
    {
        // The key names the sub-folder and the value says how many pictures go into it. A QVERIFY
        // that fails here marks the test as failed but returns only from this helper.
        for (auto it = countBySub.begin(); it != countBySub.end(); ++it) {
            const QString folder = library() + QStringLiteral("/icon/Presets/") + it.key();
            QVERIFY(QDir().mkpath(folder));
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::yellow);
            // Numbers are padded to two digits, p00.png, p01.png and so on, so that sorting by
            // name keeps the numeric order and button 1 can stand for p01.png.
            for (int i = 0; i < it.value(); ++i)
                QVERIFY(picture.save(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0'))));
        }
    }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        m_remote = std::make_unique<QuietRemote>();
    }

    void cleanupTestCase()
    {
        setProfileLibraryPathOverride(QString());
        // Taken down in the reverse order of initTestCase(): the remote first, then the style.
        m_remote.reset();
        delete m_style;
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(library()));
        // The override has to be in place before a widget looks for presets, or it would look in
        // some other library.
        setProfileLibraryPathOverride(library());
    }

    // 179 icons, 16 a row: the twelfth row holds 3.
    void defaultIcons()
    {
        CZentrovaTouchControl control(TouchControlButton);
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        QButtonGroup *group = widget.defaultIconGroup();
        QCOMPARE(group->buttons().size(), 179);
        QVERIFY(group->exclusive());
        QList<int> rows = buttonsPerRow(group);
        // Eleven full rows take 176 icons, which leaves ids 176 to 178 for the last row.
        QCOMPARE(rows.size(), 12);
        QCOMPARE(rows.first(), 16);
        QCOMPARE(rows.last(), 3);
        // Ids start at 0, so 178 is the last of the 179, and the id is also the number that
        // iconPath() takes.
        QAbstractButton *last = group->button(178);
        QCOMPARE(last->objectName(), QStringLiteral("PresetImageToolButton"));
        QCOMPARE(last->property("iconPath").toString(), QVexStyle::iconPath(178));
        QCOMPARE(last->size(), QSize(20, 20));
        QVERIFY(last->isCheckable());
        QVERIFY(!group->checkedButton());
        // No picture there: no label for them.
        const QList<QLabel *> labels = widget.findChildren<QLabel *>();
        QVERIFY(std::none_of(labels.begin(), labels.end(),
                             [](QLabel *l) { return l->text() == QStringLiteral("Preset Icons:"); }));
    }

    // 16 a row; a grid always has one row more than full rows.
    void presetGrid_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("label");
        QTest::addColumn<int>("gridRows");
        // The grid's row count follows pictures / 16 + 1: 0 gives 1, 16 gives 2 and 17 gives 2.
        // With exactly 16 pictures the buttons fill one row while the grid still counts two.
        QTest::newRow("none") << 0 << QList<int>{} << false << 1;
        QTest::newRow("16") << 16 << QList<int>{16} << true << 2;
        QTest::newRow("17") << 17 << QList<int>{16, 1} << true << 2;
    }

    void presetGrid()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, rows);
        QFETCH(bool, label);
        if (pictures > 0)
            writePresets({{QStringLiteral("Gobos"), pictures}});
        // Neither a picture beside the sub-folders nor one further down counts.
        QImage stray(4, 4, QImage::Format_RGB32);
        stray.fill(Qt::red);
        // Deep is itself a sub-folder of Presets but holds no picture directly, so the row without
        // presets also covers a sub-folder that adds nothing.
        QVERIFY(QDir().mkpath(library() + QStringLiteral("/icon/Presets/Deep/er")));
        QVERIFY(stray.save(library() + QStringLiteral("/icon/Presets/stray.png")));
        QVERIFY(stray.save(library() + QStringLiteral("/icon/Presets/Deep/er/stray.png")));

        CZentrovaTouchControl control(TouchControlButton);
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        QCOMPARE(widget.presetGroup()->buttons().size(), pictures);
        QCOMPARE(buttonsPerRow(widget.presetGroup()), rows);
        const QList<QLabel *> labels = widget.findChildren<QLabel *>();
        QCOMPARE(std::any_of(labels.begin(), labels.end(),
                             [](QLabel *l) { return l->text() == QStringLiteral("Preset Icons:"); }),
                 label);
        // Both grids exist even with no presets at all, which presetGridOf() relies on to find the
        // right one.
        QCOMPARE(widget.findChildren<QGridLayout *>().size(), 2);
        QGridLayout *grid = presetGridOf(&widget);
        QVERIFY(grid);
        // QTEST reads the expected value from the named data column itself, so gridRows needs no
        // QFETCH.
        QTEST(grid->rowCount(), "gridRows");
    }

    // Each choice draws a new image id, the same picture again too.
    void choices()
    {
        writePresets({{QStringLiteral("Gobos"), 2}});
        CZentrovaTouchControl control(TouchControlButton);
        // The control starts with a picture of its own, so the test can tell an edit in the widget
        // from a change to the control.
        control.setIconPath(QStringLiteral("/somewhere/own.png"), false);
        const QString firstId = control.imageId();
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        QCOMPARE(widget.pathField()->text(), QStringLiteral("/somewhere/own.png"));

        QTest::mouseClick(widget.presetGroup()->button(1), Qt::LeftButton);
        STouchControlProperties p = widget.editedProperties();
        // The preset's path is relative and starts with the library folder's name, not with the
        // temporary folder, although the picture was found below an absolute path.
        QCOMPARE(p.iconPath, QStringLiteral("Library/icon/Presets/Gobos/p01.png"));
        QVERIFY(p.presetIcon);
        // A preset empties the path field, which had shown the control's own file.
        QVERIFY(widget.pathField()->text().isEmpty());
        QVERIFY(p.imageId != firstId);
        QCOMPARE(p.imageId.size(), 26);

        const QString presetId = p.imageId;
        QTest::mouseClick(widget.presetGroup()->button(1), Qt::LeftButton);
        // The id has to change although path and preset flag stay the same, so a choice can't be
        // skipped for being equal to the last one.
        QVERIFY(widget.editedProperties().imageId != presetId);

        QTest::mouseClick(widget.defaultIconGroup()->button(7), Qt::LeftButton);
        p = widget.editedProperties();
        QCOMPARE(p.iconPath, QVexStyle::iconPath(7));
        // Going from a preset to a built-in icon must also take back the preset flag, not just
        // replace the path.
        QVERIFY(!p.presetIcon);
        QVERIFY(widget.defaultIconGroup()->button(7)->isChecked());
        // The control itself waits for the editor.
        QCOMPARE(control.iconPath(), QStringLiteral("/somewhere/own.png"));
        QCOMPARE(control.imageId(), firstId);
    }

    // The file dialog: a cancel keeps everything, a file takes the field.
    void browse()
    {
        CZentrovaTouchControl control(TouchControlButton);
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        // An icon is chosen first so that the cancel below has something it could lose.
        QTest::mouseClick(widget.defaultIconGroup()->button(3), Qt::LeftButton);
        const STouchControlProperties chosen = widget.editedProperties();

        // findChild() without a name returns the first push button it meets; the text check makes
        // sure that it is the right one.
        auto *browse = widget.findChild<QPushButton *>();
        QVERIFY(browse);
        QCOMPARE(browse->text(), QStringLiteral("&Browse..."));
        QString caption;
        // Capturing caption by reference works because the click below returns only after the
        // dialog has been closed.
        answerNextModal(this, [&caption](QWidget *dialog) {
            caption = dialog->windowTitle();
            static_cast<QDialog *>(dialog)->reject();
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("Choose Image File"));
        QVERIFY(widget.editedProperties() == chosen);

        const QString file = m_dir->filePath(QStringLiteral("mine.png"));
        // The picture is written to disk first, so that the dialog is given a file that exists.
        QImage(4, 4, QImage::Format_RGB32).save(file);
        answerNextModal(this, [file](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(file);
            // accept() is protected in QFileDialog but public in QDialog. The call through the
            // base is virtual and still runs the file dialog's own version.
            static_cast<QDialog *>(files)->accept();
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(widget.pathField()->text(), file);
        QCOMPARE(widget.editedProperties().iconPath, file);
        QVERIFY(!widget.editedProperties().presetIcon);
        QVERIFY(widget.editedProperties().imageId != chosen.imageId);
        // A file leaves the grid's check alone.
        QVERIFY(widget.defaultIconGroup()->button(3)->isChecked());
    }

    // The control's own choice shows when the page opens.
    void opensWithChoice_data()
    {
        QTest::addColumn<QString>("iconPath");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("checkedPreset");
        QTest::addColumn<int>("checkedIcon");
        // The expected ids use -1, which checkedId() returns when no button is checked. With p00
        // to p02 on disk, p02.png is button 2.
        QTest::newRow("preset") << "Library/icon/Presets/Gobos/p02.png" << true << "" << 2 << -1;
        QTest::newRow("own file") << "/somewhere/own.png" << false << "/somewhere/own.png" << -1 << -1;
        // A built-in icon shows twice, as text in the field and as the checked button 40, while a
        // preset leaves the field empty.
        QTest::newRow("built-in icon") << QVexStyle::iconPath(40) << false << QVexStyle::iconPath(40) << -1 << 40;
    }

    void opensWithChoice()
    {
        QFETCH(QString, iconPath);
        QFETCH(bool, preset);
        writePresets({{QStringLiteral("Gobos"), 3}});
        CZentrovaTouchControl control(TouchControlButton);
        // Set before setupImagePage(), as the test is about what the page shows on opening and not
        // about later changes.
        control.setIconPath(iconPath, preset);
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        QTEST(widget.pathField()->text(), "field");
        QTEST(widget.presetGroup()->checkedId(), "checkedPreset");
        QTEST(widget.defaultIconGroup()->checkedId(), "checkedIcon");
    }

    // Accepting needs a picture.
    void acceptance()
    {
        CZentrovaTouchControl control(TouchControlButton);
        QTouchControlConfigWidget widget(&control);
        widget.setupImagePage();
        QStringList shown;
        // Armed before canAccept(), which returns only once its message box has been answered.
        // Title and label texts are all collected, so the checks don't depend on which part of the
        // box carries which text.
        answerNextModal(this, [&shown](QWidget *dialog) {
            shown << dialog->windowTitle();
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                shown << label->text();
            static_cast<QDialog *>(dialog)->accept();
        });
        QVERIFY(!widget.canAccept());
        QVERIFY2(shown.contains(QStringLiteral("No image selected")), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive), qPrintable(shown.join('|')));
        QTest::mouseClick(widget.defaultIconGroup()->button(0), Qt::LeftButton);
        // No answer is armed this time: with a picture chosen canAccept() has to return without a
        // dialog, and one that opened would wait here for input.
        QVERIFY(widget.canAccept());
    }

    // Only the touch mappings on this very control, in the manager's order.
    void associationList()
    {
        // The first local of the test, so the host stays installed until page, controls and
        // widgets are gone.
        ConfigHost host;
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        CZentrovaTouchPage page;
        auto *mine = new CZentrovaTouchControl(TouchControlButton, &page);
        auto *other = new CZentrovaTouchControl(TouchControlButton, &page);
        auto *gone = new CZentrovaTouchControl(TouchControlButton, &page);
        page.addControl(mine);
        page.addControl(other);
        page.addControl(gone);
        // Maps one new action to a touch on the control and returns the action's description,
        // which is the text the list is expected to show.
        const auto map = [manager](CZentrovaTouchControl *control, int code) {
            CTriggerAction *action = createTriggerAction(code);
            manager->registerAction(action);
            auto *mapping = new CTriggerMapping(action, new CTriggerEventTouch(control, 0.0));
            manager->addMapping(TriggerEventTouch, mapping);
            return action->description(*mapping->getSettings());
        };
        const QString first = map(mine, 1);
        map(other, 2);
        map(gone, 3);
        const QString second = map(mine, 4);
        // Taken off the page and deleted after it was mapped, so the list below is built when the
        // control of one earlier mapping no longer exists.
        page.removeControl(gone);
        delete gone;

        QTouchControlConfigWidget widget(mine);
        widget.setupAssociationList();
        QListWidget *list = widget.associationList();
        QCOMPARE(list->count(), 2);
        // Actions 1 and 4 belong to this control, with 2 and 3 mapped to others in between, so the
        // two rows prove both the filter and the order.
        QCOMPARE(list->item(0)->text(), first);
        QCOMPARE(list->item(1)->text(), second);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

        QTouchControlConfigWidget lonely(other);
        lonely.setupAssociationList();
        QCOMPARE(lonely.associationList()->count(), 1);
        // The manager is a single shared instance and no local owns it, so it is destroyed by hand
        // while the host is still installed.
        QtVexMappingManager::destroyInstance();
    }
};

ZEN_TEST_MAIN(tst_TouchControlConfig)
#include "tst_TouchControlConfig.moc"
