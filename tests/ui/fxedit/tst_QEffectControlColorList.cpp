/*
 * Works a QEffectControlColorList through presses, keys, menus and dialogs, and compares the
 * colours it holds with those it sends through valueChanged. init() rebuilds the palette folder
 * and library before each test, so palette indices are fixed: the built-in ones are 0 to 3 and
 * Greys is 4. fill() sets up the list before a spy is attached, so setup is not counted. Answers
 * to menus and dialogs are registered before the action that opens them, and message boxes are
 * answered by a handler that records them in m_messages.
 */
#include "EditorRig.h"

#include "QColorPicker.h"
#include "QDialogControlColor.h"
#include "QEffectControlColorList.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QWidgetRename.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>

// The colour list of an effect parameter, over the built-in palettes and one
// grey palette of the user's: five palettes, two of them grey.
class tst_QEffectControlColorList : public editors::EditorTestCase
{
    Q_OBJECT

    QEffectControlColorList *m_list = nullptr;
    // One folder serves the whole run and is deleted with this object; init() clears the palettes
    // inside it between tests.
    QTemporaryDir m_paletteBase;
    QStringList m_messages;

    static QVexApplication *app() { return QVexApplication::instance(); }
    static QVexColor colour(Qt::GlobalColor c) { return QVexColor::fromGlobalColor(c); }
    // A negative index means the latest signal: with three recorded, -1 reads number 2. The spy
    // must hold at least one signal.
    static QList<QVexColor> emitted(const QSignalSpy &spy, int i = -1)
    {
        return spy.at(i < 0 ? spy.size() - 1 : i).at(0).value<QList<QVexColor>>();
    }

    // Rack type and range are in place before the colours arrive, since they decide which actions
    // the swatches and the plus button offer.
    void fill(int rackType, int minimum, int maximum, const QList<QVexColor> &colours)
    {
        m_list->setRackType(rackType);
        m_list->setRange(minimum, maximum);
        m_list->setColors(colours);
    }
    QWidget *swatch(int i) const { return m_list->swatches().at(i); }
    // Sends a press without a release: the list reacts to the press alone, with the picker on the
    // left button and the swatch menu on the right.
    void pressSwatch(int i, Qt::MouseButton button)
    {
        gesture::mouse(swatch(i), QEvent::MouseButtonPress, QPointF(5, 5), button, button);
    }
    // The entries of the palette menu as it shows.
    QList<QAction *> paletteEntries() const
    {
        // Emitting the signal by hand lets the menu bring its entries up to date without opening a
        // popup. Palettes are the widget actions; plain entries such as "New" are left out.
        emit m_list->paletteMenu()->aboutToShow();
        QList<QAction *> entries;
        for (QAction *action : m_list->paletteMenu()->actions()) {
            if (qobject_cast<QWidgetAction *>(action))
                entries.append(action);
        }
        return entries;
    }
    // The text must match in full, dots included, as in "Save...". Callers use the result
    // directly, so a wrong text ends in a null pointer.
    QAction *menuAction(const QString &text) const
    {
        emit m_list->paletteMenu()->aboutToShow();
        for (QAction *action : m_list->paletteMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // Both colours have equal red, green and blue, which is what gets this palette offered to the
    // value lists.
    static QList<QVexColor> greys()
    {
        return {QVexColor::fromQColor(QColor(40, 40, 40)), QVexColor::fromQColor(QColor(200, 200, 200))};
    }

private slots:
    void initTestCase()
    {
        startRig();
        QVERIFY(m_paletteBase.isValid());
        // Returning Ok at once keeps a message box from blocking the run, and the recorded
        // "title|text" lets saveAsPalette() count and read the messages.
        app()->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons) {
            m_messages.append(title + QLatin1Char('|') + text);
            return int(QMessageBox::Ok);
        });
    }
    void cleanupTestCase()
    {
        // The handler captures this object, so it is taken away before the rig stops.
        app()->setMessageAnswer({});
        stopRig();
    }
    void init()
    {
        app()->setPaletteBaseFolder(m_paletteBase.path());
        // Earlier tests may have saved a palette, removed the folder or emptied the library. Files
        // go first, then the built-in palettes come back, then Greys is saved and loaded. The
        // count of 5 confirms that nothing is left over.
        QDir(app()->paletteFolder()).removeRecursively();
        app()->resetDefaultPalettes();
        QVERIFY(app()->savePalette(greys(), QStringLiteral("Greys")));
        app()->loadColorPalettes();
        QCOMPARE(app()->palettes().size(), 5);
        m_messages.clear();
        m_list = new QEffectControlColorList;
        openWindow(m_list, QRect(0, 0, 150, 16));
    }
    void cleanup() { closeWindow(); }

    void swatchesFollowTheList()
    {
        fill(2, 1, 8, {colour(Qt::red), colour(Qt::green), colour(Qt::blue)});
        auto *layout = static_cast<QHBoxLayout *>(m_list->layout());
        QCOMPARE(m_list->swatches().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(layout->indexOf(swatch(i)), i);
        // The plus button always follows the last swatch, so its layout index equals the number of
        // colours, here and after shrinking to one and growing to two.
        QCOMPARE(layout->indexOf(m_list->addButton()), 3);
        // The colour is written as alpha, red, green, blue, so opaque red is #ffff0000.
        QCOMPARE(swatch(0)->styleSheet(), QStringLiteral("QPushButton{background:#ffff0000;}"));
        QCOMPARE(swatch(2)->objectName(), QStringLiteral("EffectColorListButton"));

        m_list->setColors({colour(Qt::yellow)});
        QCOMPARE(m_list->swatches().size(), 1);
        QCOMPARE(layout->indexOf(m_list->addButton()), 1);
        QCOMPARE(swatch(0)->styleSheet(), QStringLiteral("QPushButton{background:#ffffff00;}"));
        m_list->setColors({colour(Qt::yellow), colour(Qt::black)});
        QCOMPARE(layout->indexOf(swatch(1)), 1);
        QCOMPARE(layout->indexOf(m_list->addButton()), 2);
    }

    void minimumAndMaximum()
    {
        fill(2, 2, 3, {colour(Qt::red), colour(Qt::green)});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        QMap<QString, bool> entries;
        // No entry has this text, so nothing is chosen and the map only collects what the menu
        // offers. At the minimum of 2 colours, "Delete" must be missing and the Delete key must do
        // nothing.
        fxedit::answerMenu(QStringLiteral("(none)"), &entries);
        pressSwatch(0, Qt::RightButton);
        QCOMPARE(entries.keys(), QStringList{QStringLiteral("Advanced Color...")});
        QTest::keyClick(swatch(0), Qt::Key_Delete);
        QCOMPARE(changed.size(), 0);
        QVERIFY(m_list->addButton()->isVisibleTo(m_list));

        // Three colours reach the maximum and hide the plus button. Deleting the first leaves two,
        // which brings the button back and leaves no current swatch.
        m_list->setColors({colour(Qt::red), colour(Qt::green), colour(Qt::blue)});
        QVERIFY(!m_list->addButton()->isVisibleTo(m_list));
        QTest::keyClick(swatch(0), Qt::Key_Delete);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(emitted(changed), (QList<QVexColor>{colour(Qt::green), colour(Qt::blue)}));
        QVERIFY(m_list->addButton()->isVisibleTo(m_list));
        QCOMPARE(m_list->currentIndex(), -1);
    }

    void plusDuplicatesTheLast()
    {
        fill(2, 1, 5, {colour(Qt::red), colour(Qt::blue)});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        QTest::mousePress(m_list->addButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(emitted(changed), (QList<QVexColor>{colour(Qt::red), colour(Qt::blue), colour(Qt::blue)}));
        QCOMPARE(m_list->swatches().size(), 3);
        QColorPicker *picker = m_list->picker();
        QVERIFY(picker);
        // Beside the swatch before the new one.
        const QWidget *previous = swatch(1);
        const QPoint p = previous->mapToGlobal(QPoint());
        // The picker is centred one and a half swatch widths from the left edge of the previous
        // swatch, which is the middle of the neighbour to its right. With a width of 16 that is 24
        // pixels along.
        QCOMPARE(picker->x(), p.x() + 3 * previous->width() / 2 - picker->width() / 2);

        // Only a real change is signalled: the blue already stored adds nothing, green adds one
        // signal, and an invalid colour is ignored.
        emit picker->colorChanged(2, colour(Qt::blue).toQColor());
        QCOMPARE(changed.size(), 1);
        emit picker->colorChanged(2, QColor(Qt::green));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(emitted(changed).at(2), QVexColor::fromQColor(QColor(Qt::green)));
        emit picker->colorChanged(2, QColor());
        QCOMPARE(changed.size(), 2);
        picker->close();
        QTest::qWait(1);
    }

    void plusOnAnEmptyListAddsWhite()
    {
        // A minimum of 0 permits the empty list. There is no last colour to duplicate, so white is
        // added instead.
        fill(7, 0, 5, {});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        QTest::mousePress(m_list->addButton(), Qt::LeftButton);
        QCOMPARE(emitted(changed), QList<QVexColor>{colour(Qt::white)});
        m_list->picker()->close();
    }

    void otherRacksPickNothing()
    {
        // One colour out of five leaves room to add, so it is the rack type and not the maximum
        // that keeps both presses without effect.
        fill(4, 1, 5, {colour(Qt::red)});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        QTest::mousePress(m_list->addButton(), Qt::LeftButton);
        pressSwatch(0, Qt::LeftButton);
        QVERIFY(!m_list->picker());
        QCOMPARE(changed.size(), 0);
    }

    void pickerPlacement_data()
    {
        QTest::addColumn<int>("windowTop");
        QTest::addColumn<bool>("below");
        QTest::newRow("top of the screen") << 0 << true;
        QTest::newRow("lower down") << 400 << false;
    }
    void pickerPlacement()
    {
        QFETCH(int, windowTop);
        QFETCH(bool, below);
        m_window->move(0, windowTop);
        fill(2, 1, 5, {colour(Qt::red), colour(Qt::blue)});
        pressSwatch(1, Qt::LeftButton);
        QColorPicker *picker = m_list->picker();
        QVERIFY(picker);
        const QPoint p = swatch(1)->mapToGlobal(QPoint());
        // Below, the picker's top meets the swatch's bottom edge; above, its bottom meets the
        // swatch's top. Above is the normal place, and a window at the top of the screen has no
        // room for it.
        QCOMPARE(picker->y(), below ? p.y() + swatch(1)->height() : p.y() - picker->height());
        QCOMPARE(picker->x(), p.x() + swatch(1)->width() / 2 - picker->width() / 2);
        picker->close();
    }

    void colourAndValueLists_data()
    {
        QTest::addColumn<int>("rackType");
        QTest::addColumn<QStringList>("palettes");
        QTest::addColumn<QStringList>("swatchMenu");
        QTest::addColumn<bool>("advancedDialog");
        const QStringList all{"Black And White", "Basic", "Pastel", "Temperature", "Greys"};
        // Types 2 and 5 take any colour; types 6 and 7 get only the grey palettes and no way into
        // the advanced dialog.
        QTest::newRow("colour effect") << 2 << all << QStringList{"Delete", "Advanced Color..."} << true;
        QTest::newRow("colour mapping") << 5 << all << QStringList{"Delete", "Advanced Color..."} << true;
        QTest::newRow("value mapping") << 6 << QStringList{"Black And White", "Greys"} << QStringList{"Delete"}
                                       << false;
        QTest::newRow("value effect") << 7 << QStringList{"Black And White", "Greys"} << QStringList{"Delete"}
                                      << false;
    }
    void colourAndValueLists()
    {
        QFETCH(int, rackType);
        QFETCH(QStringList, palettes);
        QFETCH(QStringList, swatchMenu);
        QFETCH(bool, advancedDialog);
        // Two colours over a minimum of 1, so "Delete" is on offer for each rack type.
        fill(rackType, 1, 5, {colour(Qt::red), colour(Qt::blue)});
        QStringList names;
        for (QAction *entry : paletteEntries()) {
            auto *widget = static_cast<QWidgetAction *>(entry)->defaultWidget();
            names.append(widget->findChild<QLabel *>(QStringLiteral("ContentsLabel"))->text());
        }
        QCOMPARE(names, palettes);

        QMap<QString, bool> entries;
        fxedit::answerMenu(QStringLiteral("(none)"), &entries);
        pressSwatch(1, Qt::RightButton);
        for (const QString &text : swatchMenu)
            QVERIFY2(entries.contains(text), qPrintable(text));
        // The loop finds missing entries; the size check finds extra ones.
        QCOMPARE(entries.size(), swatchMenu.size());

        bool seen = false;
        fxedit::answerWindow<QDialogControlColor>([](QDialogControlColor *dialog) { dialog->reject(); }, &seen);
        gesture::mouse(swatch(1), QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
        // An expected dialog has been answered by the time the double click returns. Where none is
        // expected, the wait gives a late one time to appear and fail the test.
        if (!advancedDialog)
            QTest::qWait(50);
        QCOMPARE(seen, advancedDialog);
    }

    // The list changes only when the owner writes the model's list back.
    void menuChoicesWaitForTheOwner_data()
    {
        QTest::addColumn<int>("rackType");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("palette");
        QTest::newRow("colour list, second palette") << 2 << 1 << 1;
        // The entry counts menu rows and the palette counts library positions. A value list shows
        // only Black And White and Greys, so its row 1 is palette 4.
        QTest::newRow("value list, second grey palette") << 7 << 1 << 4;
    }
    void menuChoicesWaitForTheOwner()
    {
        QFETCH(int, rackType);
        QFETCH(int, entry);
        QFETCH(int, palette);
        const QList<QVexColor> before{colour(Qt::red)};
        fill(rackType, 1, 20, before);
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        paletteEntries().at(entry)->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(emitted(changed), app()->palettes().at(palette).colors);
        QCOMPARE(m_list->colors(), before);

        menuAction(QStringLiteral("New"))->trigger();
        QCOMPARE(changed.size(), 2);
        // "New" proposes black and red whatever the list holds. The widget still shows its single
        // red, because nobody has called setColors() with the proposal.
        QCOMPARE(emitted(changed), (QList<QVexColor>{colour(Qt::black), colour(Qt::red)}));
        QCOMPARE(m_list->colors(), before);
    }

    void manageNeedsOwnPalettes()
    {
        fill(2, 1, 5, {colour(Qt::red)});
        QVERIFY(menuAction(QStringLiteral("Manage..."))->isEnabled());
        // Built-in palettes do not count: once the user's folder is gone and the library reloaded,
        // there is nothing to manage.
        QDir(app()->paletteFolder()).removeRecursively();
        app()->loadColorPalettes();
        QVERIFY(!menuAction(QStringLiteral("Manage..."))->isEnabled());
    }

    void advancedColour_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancel restores") << false;
        QTest::newRow("accept commits") << true;
    }
    void advancedColour()
    {
        QFETCH(bool, accept);
        fill(2, 1, 5, {colour(Qt::red), colour(Qt::blue)});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        const QVexColor green = QVexColor::fromQColor(QColor(Qt::green));
        QList<QVexColor> preview;
        // Starting at -1 tells a dialog that never opened from one that opened and sent no signal.
        int signalsDuringPreview = -1;
        fxedit::answerMenu(QStringLiteral("Advanced Color..."));
        // The preview has to be read in here, while the dialog is open: the new colour is already
        // in the list, but no signal has gone out. Accepting then sends exactly one, and rejecting
        // puts back both the list and the swatch.
        fxedit::answerWindow<QDialogControlColor>([&](QDialogControlColor *dialog) {
            dialog->setColor(green);
            preview = m_list->colors();
            signalsDuringPreview = changed.size();
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        pressSwatch(1, Qt::RightButton);
        QCOMPARE(preview, (QList<QVexColor>{colour(Qt::red), green}));
        QCOMPARE(signalsDuringPreview, 0);
        if (accept) {
            QCOMPARE(changed.size(), 1);
            QCOMPARE(emitted(changed), (QList<QVexColor>{colour(Qt::red), green}));
            QCOMPARE(m_list->colors(), (QList<QVexColor>{colour(Qt::red), green}));
        } else {
            QCOMPARE(changed.size(), 0);
            QCOMPARE(m_list->colors(), (QList<QVexColor>{colour(Qt::red), colour(Qt::blue)}));
            QCOMPARE(swatch(1)->styleSheet(), QStringLiteral("QPushButton{background:#ff0000ff;}"));
        }
    }

    void saveAsPalette_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("told");
        QTest::newRow("plain name") << "Mine" << true << false;
        // An empty name is dropped without a word, while the names that cannot serve as a file
        // name in the folder bring up a message that quotes them.
        QTest::newRow("empty name") << "" << false << false;
        QTest::newRow("dot dot") << ".." << false << true;
        QTest::newRow("dot") << "." << false << true;
        QTest::newRow("separator") << "a/b" << false << true;
    }
    void saveAsPalette()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        QFETCH(bool, told);
        const QList<QVexColor> colours{colour(Qt::red), colour(Qt::cyan)};
        fill(2, 1, 5, colours);
        // The folder already holds the file for Greys, so the check below compares against this
        // count and not against zero.
        const QStringList filesBefore = QDir(app()->paletteFolder()).entryList(QDir::Files);
        bool seen = false;
        fxedit::answerWindow<QVexDialog>(
            [name](QVexDialog *dialog) {
                auto *rename = dialog->findChild<QWidgetRename *>(QStringLiteral("DialogMainWidget"));
                rename->lineEdit()->setText(name);
                QTest::keyClick(rename->lineEdit(), Qt::Key_Return);
            },
            &seen);
        menuAction(QStringLiteral("Save..."))->trigger();
        QVERIFY(seen);
        // Name and colours must both match, and the palette must be in the library at once,
        // without a reload.
        bool found = false;
        for (const ColorPalette &palette : app()->palettes())
            found = found || (palette.name == name && palette.colors == colours);
        QCOMPARE(found, saved);
        QCOMPARE(QDir(app()->paletteFolder()).entryList(QDir::Files).size(), filesBefore.size() + (saved ? 1 : 0));
        QCOMPARE(m_messages.size(), told ? 1 : 0);
        if (told)
            QVERIFY(m_messages.first().contains(name));
    }

    void mappedValuePicksAPalette_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("palette");
        QTest::newRow("1.0 the last") << 1.0f << 4;
        // The expected rows fit the value times the last index, cut to a whole number: 0.49 * 4 =
        // 1.96 gives 1, where rounding would give 2. Values outside 0 to 1 are clamped first, so 7
        // gives 4.
        QTest::newRow("0.49 the second") << 0.49f << 1;
        QTest::newRow("0 the first") << 0.0f << 0;
        QTest::newRow("-3 clamped") << -3.0f << 0;
        QTest::newRow("7 clamped") << 7.0f << 4;
    }
    void mappedValuePicksAPalette()
    {
        QFETCH(float, value);
        QFETCH(int, palette);
        // The mapping covers all five palettes even for this value list, whose menu offers only
        // the grey ones.
        fill(7, 1, 20, {colour(Qt::red)});
        QSignalSpy changed(m_list, &QEffectControlColorList::valueChanged);
        m_list->setMappingValue(value);
        QCOMPARE(m_list->colors(), app()->palettes().at(palette).colors);
        QCOMPARE(m_list->swatches().size(), app()->palettes().at(palette).colors.size());
        // The value is not kept: it reads back as 0 whichever palette it picked.
        QCOMPARE(m_list->mappingValue(), 0.0f);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_list->actionType(), 113);
        QCOMPARE(m_list->actionTarget().kind, 2);
    }

    void mappedValueWithoutPalettes()
    {
        // Assigning through the base class replaces only the palette library inside the
        // application object. init() fills it again before the next test.
        static_cast<CColorPaletteLibrary &>(*app()) = CColorPaletteLibrary();
        QVERIFY(app()->palettes().isEmpty());
        fill(2, 1, 5, {colour(Qt::red)});
        m_list->setMappingValue(0.5f);
        // With no palette to pick from, the list keeps the colours it had instead of becoming
        // empty.
        QCOMPARE(m_list->colors(), QList<QVexColor>{colour(Qt::red)});
    }
};

EDITOR_TEST_MAIN(tst_QEffectControlColorList)
#include "tst_QEffectControlColorList.moc"
