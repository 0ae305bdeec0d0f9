/*
 * Checks a colour item together with the favourites list kept by the application object. item()
 * first fills that list and then builds the item, so a test starts from known swatches. From there
 * the tests use setters, clicks, a context menu or a modal dialog, and compare the labels, the
 * shared list and the two signals colorChanging and colorChanged. Those signals carry the colour
 * and a small number, which is 3 for a favourite or dialog colour and 2 when the mode button
 * switches on in white.
 */
#include "SceneRig.h"

#include "FeatureMappingControls.h"
#include "QButtonColor.h"
#include "QDialogControlColor.h"
#include "QFeatureItemColor.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexSwitchButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace scenes;

namespace {

// Builds a repeatable list of distinct colours, so a test can call it again to get the expected
// value. Entry i has red i/10, green 0.5 and blue 1 - i/10: entry 1 is (0.1, 0.5, 0.9). With a
// count above 11, red would pass 1 and blue would drop below 0.
QList<QVexColor> colorFavorites(int count)
{
    QList<QVexColor> colors;
    for (int i = 0; i < count; ++i)
        colors.append(QVexColor::fromRgbF(float(i) / 10.0f, 0.5f, 1.0f - float(i) / 10.0f, 1.0f));
    return colors;
}

// Callers use the pointer unchecked, so the application object has to exist before any test runs.
QVexApplication *colorApp()
{
    return QVexApplication::instance();
}

} // namespace

// The colour item's read-outs, the favourites it edits in the
// application's list, and what it reports for each gesture.
class tst_QFeatureItemColor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QFeatureItemColor> m_item;

    // The favourites belong to the application and outlive the item, so they are overwritten here
    // on each call; the empty default argument clears what an earlier test left. The returned
    // pointer is owned by m_item and is valid until cleanup() or the next call.
    QFeatureItemColor *item(const QList<QVexColor> &favorites = {})
    {
        colorApp()->setFavoriteColors(favorites);
        m_item = std::make_unique<QFeatureItemColor>();
        m_item->show();
        return m_item.get();
    }

private slots:
    void cleanup() { m_item.reset(); }

    void readOuts_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("hue");
        QTest::addColumn<QString>("sat");
        QTest::addColumn<bool>("addAllowed");
        // The number and its percent sign fill six characters in each row that has a number: "50.0
        // %", "100.0%", "0.0  %". The spaces are part of the expected text.
        QTest::newRow("half-way hue, full saturation")
            << QColor::fromHsvF(0.5, 1.0, 1.0) << 1 << QStringLiteral("Hue: 50.0 %") << QStringLiteral("Sat: 100.0%") << true;
        // QColor gives an achromatic colour the hue -1; the label must show 0.0 for it.
        QTest::newRow("white has no hue") << QColor(Qt::white) << 1 << QStringLiteral("Hue: 0.0  %")
                                          << QStringLiteral("Sat: 0.0  %") << true;
        // With a brightness of 0.5 the labels show a dash and the colour cannot become a
        // favourite, although the item is on.
        QTest::newRow("dimmed colour") << QColor::fromRgbF(0.5, 0.0, 0.0) << 1 << QStringLiteral("Hue: -")
                                       << QStringLiteral("Sat: -") << false;
        // Full brightness, yet state 0 alone is enough to forbid adding; the read-outs still
        // follow the colour.
        QTest::newRow("not set") << QColor::fromHsvF(0.25, 0.5, 1.0) << 0 << QStringLiteral("Hue: 25.0 %")
                                 << QStringLiteral("Sat: 50.0 %") << false;
    }
    void readOuts()
    {
        QFETCH(QColor, color);
        QFETCH(int, state);
        QFETCH(QString, hue);
        QFETCH(QString, sat);
        QFETCH(bool, addAllowed);
        QFeatureItemColor *i = item(colorFavorites(3));
        // The state goes first because state 0 resets the colour to white, which would wipe out
        // the colour of the "not set" row.
        i->setModeState(state);
        i->setColor(color);
        QCOMPARE(i->hueLabel()->text(), hue);
        QCOMPARE(i->satLabel()->text(), sat);
        QCOMPARE(i->addAllowed(), addAllowed);
        // The first push button found inside the grid is taken as the add button, so the list is
        // checked for being empty before first() is called. isVisible() is true only when the
        // parents are shown too, which item() has seen to.
        const QList<QPXR5AdvancedPushButton *> adds = i->favoritesGrid()->findChildren<QPXR5AdvancedPushButton *>();
        QVERIFY(!adds.isEmpty());
        QCOMPARE(adds.first()->isVisible(), addAllowed);
        // No edited effect scene: no add-to-effect buttons.
        QVERIFY(!i->hueFxButton()->isVisible() && !i->satFxButton()->isVisible());
    }

    // Auto white is on and the colour is red before the state drops to 0, so both have something
    // to lose.
    void stateZeroResetsToWhite()
    {
        QFeatureItemColor *i = item();
        i->setModeState(1);
        i->autoWhiteSwitch()->click();
        i->setColor(Qt::red);
        i->setModeState(0);
        QVERIFY(!i->autoWhite());
        QCOMPARE(i->color().toQColor(), QColor(Qt::white));
    }

    void favoritesAddedUpToTen_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("ninth gets a tenth") << 9 << 10;
        QTest::newRow("no eleventh") << 10 << 10;
    }
    // The limit is ten. Nine favourites plus cyan make ten with cyan last; with ten already there
    // the click changes nothing, and the last one is still entry 9 of the generated list, (0.9,
    // 0.5, 0.1). State 1 and a colour of full brightness are set first because adding is not
    // allowed without them.
    void favoritesAddedUpToTen()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFeatureItemColor *i = item(colorFavorites(before));
        i->setModeState(1);
        i->setColor(Qt::cyan);
        i->onAddCustomColorClicked();
        QCOMPARE(colorApp()->favoriteColors().size(), after);
        QCOMPARE(i->favoritesGrid()->colors().size(), after);
        QCOMPARE(colorApp()->favoriteColors().last().toQColor(), after > before ? QColor(Qt::cyan)
                                                                                : colorFavorites(10).last().toQColor());
    }

    void removingKeepsTheOrder()
    {
        const QList<QVexColor> five = colorFavorites(5);
        QFeatureItemColor *i = item(five);
        const QList<QButtonColor *> swatches = i->favoritesGrid()->buttons();
        QCOMPARE(swatches.size(), 5);
        // Armed before the request, since the menu has to be answered while it is open. Removing
        // swatch 3 must close the gap and leave 0, 1, 2, 4 in that order.
        answerNextMenu(this, QStringLiteral("Delete"));
        emit swatches.at(3)->customContextMenuRequested(QPoint(2, 2));
        QCOMPARE(colorApp()->favoriteColors(), (QList<QVexColor>{five.at(0), five.at(1), five.at(2), five.at(4)}));

        // Four favourites are left, so 7 lies past the end and -1 before the start; both must
        // leave the list alone.
        i->onRemoveCustomColorClicked(7);
        i->onRemoveCustomColorClicked(-1);
        QCOMPARE(colorApp()->favoriteColors().size(), 4);
    }

    void cancelledDialogAppliesTheFavoriteOnce()
    {
        const QList<QVexColor> favorites = colorFavorites(3);
        QFeatureItemColor *i = item(favorites);
        QSignalSpy changing(i, &QFeatureItemColor::colorChanging);
        QSignalSpy changed(i, &QFeatureItemColor::colorChanged);
        // The lambda runs while the dialog is open, inside the emit below. When that emit returns,
        // the edit and the cancel are both over and the spies can be read directly.
        answerNextModal(this, [](QWidget *dialog) {
            auto *colorDialog = qobject_cast<QDialogControlColor *>(dialog);
            QVERIFY(colorDialog);
            colorDialog->setColor(QVexColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f));
            colorDialog->reject();
        });
        emit i->favoritesGrid()->buttons().at(1)->buttonDoubleClicked(favorites.at(1));
        // The dialog's edit reached the beams live ...
        QCOMPARE(changing.count(), 1);
        QCOMPARE(changing.first().at(1).value<uchar>(), uchar(3));
        // ... and the cancel put the favourite back, once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).value<uchar>(), uchar(3));
        QCOMPARE(changed.first().at(0).value<QVexColor>().toQColor(), favorites.at(1).toQColor());
        QCOMPARE(colorApp()->favoriteColors(), favorites);
    }

    // The edited colour takes the place of the swatch that was double-clicked: the count stays 3,
    // index 2 turns green and index 0 is untouched. A cancelled dialog leaves the list as it was.
    void acceptedDialogReplacesTheFavorite()
    {
        const QList<QVexColor> favorites = colorFavorites(3);
        QFeatureItemColor *i = item(favorites);
        answerNextModal(this, [](QWidget *dialog) {
            auto *colorDialog = qobject_cast<QDialogControlColor *>(dialog);
            colorDialog->setColor(QVexColor::fromRgbF(0.0f, 1.0f, 0.0f, 1.0f));
            colorDialog->accept();
        });
        emit i->favoritesGrid()->buttons().at(2)->buttonDoubleClicked(favorites.at(2));
        QCOMPARE(colorApp()->favoriteColors().size(), 3);
        QCOMPARE(colorApp()->favoriteColors().at(2).toQColor(), QColor(Qt::green));
        QCOMPARE(colorApp()->favoriteColors().at(0), favorites.at(0));
    }

    void autoWhiteAloneReportsNothing()
    {
        QFeatureItemColor *i = item();
        QSignalSpy changing(i, &QFeatureItemColor::colorChanging);
        QSignalSpy changed(i, &QFeatureItemColor::colorChanged);
        QTest::mouseClick(i->autoWhiteSwitch(), Qt::LeftButton);
        QVERIFY(i->autoWhite());
        // Counts cannot be negative, so a sum of 0 proves both signals silent.
        QCOMPARE(changing.count() + changed.count(), 0);
    }

    void modeButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("toggled");
        QTest::addColumn<int>("changed");
        QTest::newRow("off switches on in white") << 0 << 0 << 1;
        QTest::newRow("on asks for the release") << 2 << 1 << 0;
    }
    // In state 0 the click itself sets the colour and reports it; in state 2 it only emits
    // modeButtonToggled and leaves the switching off to the listener. The spies are created after
    // the setters, so the setup is not counted.
    void modeButton()
    {
        QFETCH(int, state);
        QFETCH(int, toggled);
        QFETCH(int, changed);
        QFeatureItemColor *i = item();
        i->setModeState(state);
        // Blue makes sure that the white in the report comes from the click and not from the
        // item's starting colour.
        i->setColor(Qt::blue);
        QSignalSpy toggledSpy(i, &QFeatureItem::modeButtonToggled);
        QSignalSpy changedSpy(i, &QFeatureItemColor::colorChanged);
        QTest::mouseClick(i->modeButton(), Qt::LeftButton);
        QCOMPARE(toggledSpy.count(), toggled);
        QCOMPARE(changedSpy.count(), changed);
        if (changed) {
            const QVexColor white = changedSpy.first().at(0).value<QVexColor>();
            QCOMPARE(white.toQColor(), QColor(Qt::white));
            // The reported white must carry hue 0.0, not the -1 that QColor uses for colours
            // without a hue.
            QCOMPARE(white.hue(), 0.0);
            QCOMPARE(changedSpy.first().at(1).value<uchar>(), uchar(2));
        }
    }

    // A single click on a swatch works on a fresh item, with no state set first. The colour is
    // compared as a QVexColor, without the detour through QColor that the dialog tests take.
    void favoriteClickIsAWholeColor()
    {
        const QList<QVexColor> favorites = colorFavorites(2);
        QFeatureItemColor *i = item(favorites);
        QSignalSpy changed(i, &QFeatureItemColor::colorChanged);
        QTest::mouseClick(i->favoritesGrid()->buttons().at(1), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QVexColor>(), favorites.at(1));
        QCOMPARE(changed.first().at(1).value<uchar>(), uchar(3));
    }
};

SCENES_TEST_MAIN(tst_QFeatureItemColor)
#include "tst_QFeatureItemColor.moc"
