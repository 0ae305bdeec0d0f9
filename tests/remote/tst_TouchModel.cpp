/*
 * Tests the touch page model: controls with their properties, pages as ordered lists of controls
 * on a grid, the XML they are saved in, and the path from a touch to a mapped action and back.
 * Free helpers build pages, write them to XML and read them back, so that the tests compare whole
 * property sets or single attributes. A counting remote manager is created before each test
 * function or data row and deleted after it, so its count starts at zero. Tests that replace
 * global state, such as that manager, the trigger host or the library path, set it up and put it
 * away themselves.
 */
#include <QtTest>

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CZentrovaTouchPage.h"
#include "ProfileLibrary.h"
#include "QApplicationRemoteManager.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Counts what the controls tell the remote app.
class CountingRemote : public QApplicationRemoteManager
{
    Q_OBJECT
public:
    void onUpdateRemoteControls() override { ++updates; }
    int updates = 0;
};

// An action that notes the value it was run with.
class NoteAction : public CTriggerAction
{
public:
    explicit NoteAction(int code) : CTriggerAction(code) {}
    // Saving and loading report success without touching the stream, for no test here stores a
    // mapping.
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return 0.0f; }
    bool isAnalog() const override { return true; }
    bool hasFeedbackState() const override { return true; }
    int kind() const override { return 0; }
    // Event and settings are left unread: a run only raises the counter, which touchMappingFires()
    // compares.
    bool perform(const CTriggerEvent &, CTriggerSettings &) override
    {
        ++runs;
        return true;
    }
    QStringList stateLabels() const override { return {}; }
    int runs = 0;
};

// Installs itself as the trigger host for as long as it lives. The destructor installs null rather
// than an earlier host, so two of these must not overlap, and one must be declared before the
// objects that may need a host.
class BareHost : public CTriggerHost
{
public:
    BareHost() { CTriggerHost::install(this); }
    ~BareHost() override { CTriggerHost::install(nullptr); }
};

// The values are chosen to differ from what the button and label they are put on start with, so
// that a property lost on the way shows. The 1 x 4 size, for example, is neither the button's 1 x
// 1 nor the label's 2 x 1.
STouchControlProperties sample()
{
    STouchControlProperties p;
    p.name = QStringLiteral("Strobe");
    p.gridSize = QSize(1, 4);
    p.gridPos = QPoint(7, 2);
    p.type = TouchControlFader;
    p.controlColor = QColor(0x11, 0x22, 0x33);
    p.flashMode = true;
    p.iconPath = QStringLiteral("bolt");
    // Set by hand here, whereas a control makes an ID of its own in setIconPath().
    p.imageId = QStringLiteral("img-3");
    p.presetIcon = true;
    p.iconColor = QColor(Qt::green);
    p.value = 0.25f;
    p.panTilt = QPointF(0.5, 0.75);
    p.colorValue = QColor(Qt::blue);
    return p;
}

// Makes a control, sets its cell and appends it to the page. The pointer returned is for looking
// at: the control stays in the page's list and the callers never delete it.
CZentrovaTouchControl *placed(CTouchPage &page, int kind, const QPoint &at, const QSize &size = QSize())
{
    // A default QSize is -1 x -1, which becomes 0 x 0 here, and the constructor takes that as no
    // size given. A fader placed without a size is therefore 1 x 4.
    auto *control = new CZentrovaTouchControl(kind, &page, QString(), qMax(0, size.width()), qMax(0, size.height()));
    control->setGridPos(at);
    page.addControl(control);
    return control;
}

// No document start is written, so the text begins with the TOUCHPAGE tag itself; readsFixture()
// relies on that when it compares the start.
QByteArray written(const CTouchPage &page)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    page.writeXml(writer);
    return xml;
}

// The page of the first TOUCHPAGE element of the text.
std::unique_ptr<CZentrovaTouchPage> readPage(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // Stops with the reader standing on the start tag, because readXml() is handed the reader at
    // that element. A text without the element, or a broken one, ends the loop through atEnd().
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("TOUCHPAGE")))
        reader.readNext();
    auto page = std::make_unique<CZentrovaTouchPage>();
    // Without a TOUCHPAGE the caller gets a new, empty page and not null, so a failed read shows
    // in the number of controls.
    if (reader.isStartElement())
        page->readXml(reader);
    return page;
}

// Gives the attributes of the control at this place in document order, counted from 0. If there
// are too few controls the result is empty, and then a check that an attribute is absent would
// pass too, so count the controls first.
QXmlStreamAttributes controlAttributes(const QByteArray &xml, int index)
{
    QXmlStreamReader reader(xml);
    int seen = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        // The order of the conditions matters: seen only goes up on a TOUCHCONTROL start tag. It
        // begins at -1, so the first one is number 0.
        if (reader.isStartElement() && reader.name() == QLatin1String("TOUCHCONTROL") && ++seen == index)
            return reader.attributes();
    }
    return QXmlStreamAttributes();
}

} // namespace

// Each private slot is a test run by Qt Test, and a slot with the _data suffix supplies the rows
// for the one it is named after.
class TestTouchModel : public QObject
{
    Q_OBJECT

private slots:
    // Creating the manager is enough for controls to reach it, as the count in
    // valuesTellTheRemote() shows.
    void init() { m_remote = new CountingRemote; }
    // Deletes whatever m_remote points to at the end, which after withoutRemoteManager() is the
    // instance made there and not the one from init().
    void cleanup()
    {
        delete m_remote;
        m_remote = nullptr;
    }

    // The rows give the caption and the size in cells that a control gets from its kind number
    // alone. Numbers outside 0 to 7 must still give a usable control, with no caption and one
    // cell.
    void defaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("label") << 0 << "Label" << QSize(2, 1);
        QTest::newRow("image: no caption") << 1 << "" << QSize(2, 2);
        QTest::newRow("button") << 2 << "Button" << QSize(1, 1);
        QTest::newRow("fader") << 3 << "Fader" << QSize(1, 4);
        QTest::newRow("dial") << 4 << "Dial" << QSize(2, 2);
        QTest::newRow("wheel") << 5 << "Incremental Wheel" << QSize(2, 2);
        QTest::newRow("xy grid") << 6 << "XY Grid" << QSize(4, 4);
        QTest::newRow("colour wheel") << 7 << "Color Wheel" << QSize(4, 4);
        QTest::newRow("8") << 8 << "" << QSize(1, 1);
        QTest::newRow("negative") << -1 << "" << QSize(1, 1);
    }

    void defaults()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        std::unique_ptr<CZentrovaTouchControl> control(CZentrovaTouchControl::create(kind, nullptr));
        QCOMPARE(control->name(), name);
        QCOMPARE(control->gridSize(), size);
        // The static function and the constructor must agree on the size.
        QCOMPARE(CTouchControl::defaultGridSize(kind), size);
        QCOMPARE(control->controlType(), kind);
        QCOMPARE(control->gridPos(), QPoint(0, 0));
        // An invalid colour means that none was chosen; readsFixture() shows that it is then left
        // out of the XML.
        QVERIFY(!control->controlColor().isValid());
        QCOMPARE(control->colorValue(), QColor(Qt::white));
        QVERIFY(control->imageId().isEmpty());
        CZentrovaTouchControl captioned(kind, nullptr, QStringLiteral("Go"), 3, 2);
        QCOMPARE(captioned.name(), QStringLiteral("Go"));
        QCOMPARE(captioned.gridSize(), QSize(3, 2));
        // One part of a size is no size.
        CZentrovaTouchControl half(kind, nullptr, QString(), 3, 0);
        QCOMPARE(half.gridSize(), size);
    }

    // setProperties() replaces even the type, so the button is a fader afterwards. It does so
    // silently: the value and name change, yet updateRemote is not emitted as it would be by the
    // single setters.
    void propertiesWrittenWhole()
    {
        CZentrovaTouchControl control(TouchControlButton, nullptr);
        const STouchControlProperties p = sample();
        QSignalSpy remote(&control, &CTouchControl::updateRemote);
        control.setProperties(p);
        QVERIFY(control.properties() == p);
        QCOMPARE(control.controlType(), int(TouchControlFader));
        QCOMPARE(remote.count(), 0);
        // The image ID takes part in the comparison, which is why roundTrip() has to level it
        // before comparing.
        STouchControlProperties other = p;
        other.imageId.clear();
        QVERIFY(other != p);
    }

    // A copy is a new object with every property, even an emptied name or a
    // label's own size, and it is neither selected nor on a page.
    void copies()
    {
        CTouchPage page(QStringLiteral("P"));
        CTouchPage target(QStringLiteral("T"));
        auto *control = new CZentrovaTouchControl(TouchControlLabel, &page);
        STouchControlProperties p = sample();
        // An empty name and a 1 x 4 label are what a constructor would replace with "Label" and 2
        // x 1, so they show whether a copy falls back to the defaults.
        p.type = TouchControlLabel;
        p.name.clear();
        control->setProperties(p);
        control->setSelected(true);
        page.addControl(control);

        CZentrovaTouchControl copy(*control);
        QVERIFY(copy.uuid() != control->uuid());
        QVERIFY(copy.page() == nullptr);
        QVERIFY(!copy.isSelected());
        QVERIFY(copy.properties() == p);

        // The clone names the target as its page, but the test still owns it. It is declared after
        // the target and so is destroyed before it.
        std::unique_ptr<CTouchControl> clone(control->clone(&target));
        QVERIFY(dynamic_cast<CZentrovaTouchControl *>(clone.get()));
        QVERIFY(clone->uuid() != control->uuid());
        QCOMPARE(clone->page(), &target);
        QVERIFY(clone->properties() == p);
    }

    // Copying a page copies its controls too. The clones keep order and properties, but have the
    // new page as theirs and are unknown to the old one.
    void pageCopy()
    {
        CZentrovaTouchPage page(QStringLiteral("Stage"));
        placed(page, TouchControlButton, QPoint(0, 0));
        CZentrovaTouchControl *b = placed(page, TouchControlFader, QPoint(1, 0));
        // 36 characters are a UUID's 32 hex digits and 4 hyphens, without the braces that QUuid
        // adds by default.
        QCOMPARE(page.uuid().size(), 36);
        QVERIFY(!page.uuid().contains(QLatin1Char('{')));
        CZentrovaTouchPage copy(page);
        QVERIFY(copy.uuid() != page.uuid());
        QCOMPARE(copy.name(), QStringLiteral("Stage"));
        QCOMPARE(copy.controls().size(), 2);
        for (int i = 0; i < 2; ++i) {
            CTouchControl *clone = copy.controls().at(i);
            QVERIFY(clone->page() == &copy);
            QVERIFY(dynamic_cast<CZentrovaTouchControl *>(clone));
            QVERIFY(clone->properties() == page.controls().at(i)->properties());
            // -1 is the answer for a control that is not in the list. Here it proves that the two
            // pages do not share their controls.
            QCOMPARE(page.indexOfControl(clone), -1);
            QCOMPARE(copy.indexOfControl(clone), i);
        }
        QCOMPARE(page.indexOfControl(b), 1);
    }

    // Walks one list through the index rules. An insert past the end appends, -1 means the last
    // control for replacing and removing, and other places outside the list change nothing.
    void listOperations()
    {
        CTouchPage page;
        auto *a = new CZentrovaTouchControl(TouchControlButton, &page, QStringLiteral("a"));
        auto *b = new CZentrovaTouchControl(TouchControlButton, &page, QStringLiteral("b"));
        auto *c = new CZentrovaTouchControl(TouchControlButton, &page, QStringLiteral("c"));
        // Declared after the page, so it is deleted before the page is. It must be out of the list
        // by then, which the removal at -1 below sees to.
        std::unique_ptr<CZentrovaTouchControl> d(new CZentrovaTouchControl(TouchControlButton, &page));
        QVERIFY(page.addControl(a));
        page.addControl(c);
        page.insertControl(1, b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, b, c}));
        page.removeControl(b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c}));
        page.insertControl(9, b);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c, b}));
        // The list is a, c, b, so -1 puts d in the place of b. The page does not delete b: it is
        // used again below.
        page.replaceControlAt(-1, d.get());
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c, d.get()}));
        // Neither place exists in a list of three, so b stays out and nothing is removed.
        page.replaceControlAt(7, b);
        page.removeControlAt(5);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{a, c, d.get()}));
        page.removeControlAt(-1);
        page.removeControlAt(0);
        QCOMPARE(page.controls(), (QList<CTouchControl *>{c}));
        // Controls taken off the page belong to the caller again. Only c is still in the list and
        // is left to the page.
        delete a;
        delete b;
    }

    // The grid has columns 0 to 39 and rows 0 to 19. The fader that fitsAt() places at column 5,
    // row 5 covers rows 5 to 8 of that column.
    void fitsAt_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("last cell") << QPoint(39, 19) << QSize(1, 1) << true;
        QTest::newRow("column 40") << QPoint(40, 19) << QSize(1, 1) << false;
        QTest::newRow("row 20") << QPoint(39, 20) << QSize(1, 1) << false;
        // Columns 37 to 40 would be needed, one more than there is. From column 36 and row 16 the
        // same size ends exactly at the last column and row.
        QTest::newRow("4 x 4 at column 37") << QPoint(37, 0) << QSize(4, 4) << false;
        QTest::newRow("4 x 4 at column 36") << QPoint(36, 16) << QSize(4, 4) << true;
        QTest::newRow("negative") << QPoint(-1, 0) << QSize(1, 1) << false;
        // Adding position and width as plain ints would overflow here, so the check has to do
        // without that sum.
        QTest::newRow("far off") << QPoint(INT_MAX, INT_MAX) << QSize(INT_MAX, 1) << false;
        QTest::newRow("on the fader") << QPoint(5, 8) << QSize(1, 1) << false;
        QTest::newRow("below the fader") << QPoint(5, 9) << QSize(1, 1) << true;
        // Covers columns 4 and 5 and rows 4 and 5, so a single shared cell, the fader's top one,
        // is enough to refuse it.
        QTest::newRow("over the fader") << QPoint(4, 4) << QSize(2, 2) << false;
    }

    void fitsAt()
    {
        QFETCH(QPoint, at);
        QFETCH(QSize, size);
        CTouchPage page;
        placed(page, TouchControlFader, QPoint(5, 5));
        QTEST(page.fitsAt(at, size), "fits");
    }

    // Looks for a free place for a control and moves it there. If there is none, the call returns
    // false and the control keeps its position.
    void placeControl()
    {
        CTouchPage page;
        // Fills column 0 from top to bottom, which makes column 1, row 0 the first free cell
        // whether a search goes by rows or by columns.
        placed(page, TouchControlButton, QPoint(0, 0), QSize(1, 20));
        std::unique_ptr<CZentrovaTouchControl> next(CZentrovaTouchControl::create(TouchControlButton, &page));
        QVERIFY(page.placeControl(next.get()));
        QCOMPARE(next->gridPos(), QPoint(1, 0));

        CTouchPage full;
        placed(full, TouchControlButton, QPoint(0, 0), QSize(40, 20));
        // A position other than the origin, so that a failed search which resets it would show.
        next->setGridPos(QPoint(7, 3));
        QVERIFY(!full.placeControl(next.get()));
        QCOMPARE(next->gridPos(), QPoint(7, 3));
    }

    // With areNew false the controls' present cells count as free; with true they stay occupied,
    // and the swap collides with the faders already there.
    void canApply_data()
    {
        QTest::addColumn<bool>("areNew");
        QTest::addColumn<bool>("applies");
        QTest::newRow("moved in place") << false << true;
        QTest::newRow("new") << true << false;
    }

    // Two faders swap places: moved controls never meet their old cells.
    void canApply()
    {
        QFETCH(bool, areNew);
        CTouchPage page;
        CZentrovaTouchControl *a = placed(page, TouchControlFader, QPoint(0, 0));
        CZentrovaTouchControl *b = placed(page, TouchControlFader, QPoint(1, 0));
        // Starts from the control's own properties so that its 1 x 4 size goes along and only the
        // cell changes.
        STouchControlProperties toB = a->properties();
        toB.gridPos = b->gridPos();
        STouchControlProperties toA = b->properties();
        toA.gridPos = a->gridPos();
        QTEST(page.canApply({a, b}, {toB, toA}, areNew), "applies");

        // Onto one cell together, or off the grid, never.
        toA.gridPos = toB.gridPos;
        QVERIFY(!page.canApply({a, b}, {toB, toA}, false));
        // A fader four rows high at row 17 would need rows 17 to 20, and 19 is the last.
        toB.gridPos = QPoint(39, 17);
        QVERIFY(!page.canApply({a}, {toB}, false));
    }

    void valuesTellTheRemote()
    {
        CZentrovaTouchControl control(TouchControlFader, nullptr);
        QSignalSpy remote(&control, &CTouchControl::updateRemote);
        // These four calls write what the control already holds, so they must stay silent. They
        // also pin the starting values: 0, the origin and white.
        control.setValue(0.0f);
        control.setPanTilt(QPointF());
        control.setColorValue(Qt::white);
        control.setName(control.name());
        QCOMPARE(remote.count(), 0);
        control.setValue(0.5f);
        // True is stored as the value 1. Doing it twice tells the remote once, since the second
        // call changes nothing.
        control.setBoolValue(true);
        QCOMPARE(control.value(), 1.0f);
        control.setBoolValue(true);
        control.setPanTilt(QPointF(0.25, 1.0));
        control.setColorValue(Qt::red);
        control.setName(QStringLiteral("Master"));
        // Value, switch, pan and tilt, colour and name make five. The manager counts the same
        // five, one for each signal.
        QCOMPARE(remote.count(), 5);
        QCOMPARE(m_remote->updates, 5);
        // Grid, colour and flash mode are the editor's, not the app's.
        control.setGridPos(QPoint(3, 3));
        control.setControlColor(Qt::red);
        control.setFlashMode(true);
        QCOMPARE(remote.count(), 5);
    }

    // The remote app reads values as JSON numbers, which have no NaN or
    // infinity: such a value is refused, the control keeps the one it had
    // and tells nobody. Copying properties over it keeps them out too.
    void nonFiniteValuesRefused_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QPointF>("panTilt");
        QTest::addColumn<bool>("valueTaken");
        QTest::addColumn<bool>("panTiltTaken");
        const float fnan = std::numeric_limits<float>::quiet_NaN();
        const float finf = std::numeric_limits<float>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const float most = std::numeric_limits<float>::max();
        QTest::newRow("finite") << 0.75f << QPointF(1.0, 0.0) << true << true;
        // The limit is being finite and not a range, so even extreme numbers are taken.
        QTest::newRow("largest float, 1e300") << most << QPointF(1e300, -1e300) << true << true;
        QTest::newRow("NaN") << fnan << QPointF(nan, nan) << false << false;
        QTest::newRow("+inf") << finf << QPointF(inf, inf) << false << false;
        QTest::newRow("-inf") << -finf << QPointF(-inf, -inf) << false << false;
        // A pair is taken or refused as a whole: one bad half also keeps the good one out. The
        // value is judged apart from it.
        QTest::newRow("NaN pan only") << 0.0f << QPointF(nan, 0.5) << true << false;
        QTest::newRow("inf tilt only") << 1.0f << QPointF(0.5, inf) << true << false;
    }
    void nonFiniteValuesRefused()
    {
        QFETCH(float, value);
        QFETCH(QPointF, panTilt);
        QFETCH(bool, valueTaken);
        QFETCH(bool, panTiltTaken);
        // The starting values occur in none of the rows, so an accepted write is always a change
        // and sends one signal.
        const float oldValue = 0.5f;
        const QPointF oldPanTilt(0.25, 0.75);
        CZentrovaTouchControl control(TouchControlXYGrid, nullptr);
        control.setValue(oldValue);
        control.setPanTilt(oldPanTilt);
        // Created after the two starting values are set, so that their signals are not counted.
        QSignalSpy remote(&control, &CTouchControl::updateRemote);
        control.setValue(value);
        control.setPanTilt(panTilt);
        QCOMPARE(control.value(), valueTaken ? value : oldValue);
        QCOMPARE(control.panTilt(), panTiltTaken ? panTilt : oldPanTilt);
        QCOMPARE(remote.count(), int(valueTaken) + int(panTiltTaken));

        // The same values once more through setProperties(), a way in of its own. The target must
        // keep its own old number where the new one is refused.
        CZentrovaTouchControl copy(TouchControlXYGrid, nullptr);
        copy.setValue(oldValue);
        copy.setPanTilt(oldPanTilt);
        STouchControlProperties p = copy.properties();
        p.value = value;
        p.panTilt = panTilt;
        copy.setProperties(p);
        QCOMPARE(copy.value(), valueTaken ? value : oldValue);
        QCOMPARE(copy.panTilt(), panTiltTaken ? panTilt : oldPanTilt);
    }

    void withoutRemoteManager()
    {
        delete m_remote;
        m_remote = nullptr;
        // Has to come before the call that warns. Qt Test also fails the test if the message never
        // appears, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, "Application Remote manager not created yet! Call createInstance() first.");
        CZentrovaTouchControl control(TouchControlFader, nullptr);
        control.setValue(0.5f);
        QCOMPARE(control.value(), 0.5f);
        // Kept in m_remote so that cleanup() deletes it. A second createInstance() returns the
        // same object and makes no new one.
        m_remote = QApplicationRemoteManager::createInstance<CountingRemote>();
        QCOMPARE(QApplicationRemoteManager::createInstance<CountingRemote>(), m_remote);
        QCOMPARE(QApplicationRemoteManager::instance(), m_remote);
    }

    // The image ID follows the picture: a new path or a new icon colour gives a new ID, and
    // setting the same one again keeps it.
    void imageIds()
    {
        CZentrovaTouchControl control(TouchControlImage, nullptr);
        control.setIconPath(QStringLiteral("a.png"), false);
        const QString first = control.imageId();
        QCOMPARE(first.size(), 26);
        QVERIFY(!first.contains(QLatin1Char('{')));
        // The same path again changes nothing, not even the preset flag.
        control.setIconPath(QStringLiteral("a.png"), true);
        QCOMPARE(control.imageId(), first);
        QVERIFY(!control.presetIcon());
        control.setIconColor(Qt::red);
        const QString second = control.imageId();
        QVERIFY(second != first);
        control.setIconColor(Qt::red);
        QCOMPARE(control.imageId(), second);
        control.setIconPath(QStringLiteral("b.png"), true);
        QVERIFY(control.imageId() != second);
        QVERIFY(control.presetIcon());
    }

    void iconFilePath()
    {
        setProfileLibraryPathOverride(QStringLiteral("/lib/Profiles"));
        CZentrovaTouchControl control(TouchControlImage, nullptr);
        control.setIconPath(QStringLiteral("icons/a.png"), true);
        // The path is appended directly, so profileLibraryParentPath() has to end with a slash.
        QCOMPARE(control.iconFilePath(), profileLibraryParentPath() + QStringLiteral("icons/a.png"));
        QVERIFY(control.iconFilePath().startsWith(QStringLiteral("/lib/Profiles/")));
        // The base class gives the path back as it was set; only the derived control looks for
        // presets in the library.
        CTouchControl plain(TouchControlImage, nullptr);
        plain.setIconPath(QStringLiteral("icons/a.png"), true);
        QCOMPARE(plain.iconFilePath(), QStringLiteral("icons/a.png"));
        control.setIconPath(QStringLiteral("/shows/b.png"), false);
        QCOMPARE(control.iconFilePath(), QStringLiteral("/shows/b.png"));
        setProfileLibraryPathOverride(QString());
    }

    void readsFixture()
    {
        QFile file(QStringLiteral(ZEN_TEST_DATA "/touchpage.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::unique_ptr<CZentrovaTouchPage> page = readPage(file.readAll());
        QCOMPARE(page->uuid(), QStringLiteral("5b1d4c2e-8f0a-4e3b-9c7d-1a2b3c4d5e6f"));
        QCOMPARE(page->name(), QStringLiteral("Stage"));
        QCOMPARE(page->controls().size(), 3);
        const CTouchControl *go = page->controls().at(0);
        const CTouchControl *dimmer = page->controls().at(1);
        const CTouchControl *logo = page->controls().at(2);
        QVERIFY(dynamic_cast<const CZentrovaTouchControl *>(go));
        // Loading registers a control under the UUID from the file. The lookup returns the base
        // type, hence the cast, as QCOMPARE needs both sides alike.
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("5b1d4c2e-8f0a-4e3b-9c7d-0000000000a2")),
                 static_cast<const QVexUuidManager *>(dimmer));
        QCOMPARE(go->controlColor(), QColor(0xff, 0x80, 0x00));
        QVERIFY(go->flashMode());
        // An empty path is no image, whatever the preset flag says.
        QVERIFY(go->imageId().isEmpty());
        QVERIFY(!go->presetIcon());
        QCOMPARE(dimmer->controlType(), int(TouchControlFader));
        QCOMPARE(dimmer->gridSize(), QSize(1, 4));
        QCOMPARE(dimmer->gridPos(), QPoint(1, 0));
        QVERIFY(!dimmer->controlColor().isValid());
        QCOMPARE(logo->iconPath(), QStringLiteral("images/logo.png"));
        QVERIFY(logo->presetIcon());
        QCOMPARE(logo->imageId().size(), 26);
        QCOMPARE(logo->name(), QStringLiteral("Logo"));

        const QByteArray xml = written(*page);
        // Fixes the order of the attributes as well as their values, and the page's own
        // TOUCHCONTROL attribute, which holds the number of controls.
        QVERIFY(xml.startsWith("<TOUCHPAGE VEXUID=\"5b1d4c2e-8f0a-4e3b-9c7d-1a2b3c4d5e6f\" NAME=\"Stage\" "
                               "TOUCHCONTROL=\"3\">"));
        // The opening bracket keeps the page's attribute of the same name out of the count.
        QCOMPARE(xml.count("<TOUCHCONTROL "), 3);
        QCOMPARE(controlAttributes(xml, 0).value(QLatin1String("CONTROLCOLOR")).toString(), QStringLiteral("#ff8000"));
        QCOMPARE(controlAttributes(xml, 0).value(QLatin1String("FLASHMODE")).toString(), QStringLiteral("1"));
        // A colour that was not chosen and a flash mode that is off are left out of the file, not
        // written as empty or 0.
        QVERIFY(!controlAttributes(xml, 1).hasAttribute(QLatin1String("CONTROLCOLOR")));
        QVERIFY(!controlAttributes(xml, 1).hasAttribute(QLatin1String("FLASHMODE")));
        QVERIFY(!controlAttributes(xml, 2).hasAttribute(QLatin1String("FLASHMODE")));
        QCOMPARE(controlAttributes(xml, 2).value(QLatin1String("PRESETICON")).toString(), QStringLiteral("1"));
        QCOMPARE(controlAttributes(xml, 1).value(QLatin1String("ICONPATH")).toString(), QString());
        // An empty path is still written. The line before cannot tell, since value() is empty for
        // a missing attribute too.
        QVERIFY(controlAttributes(xml, 1).hasAttribute(QLatin1String("ICONPATH")));
    }

    void roundTrip()
    {
        CZentrovaTouchPage page(QStringLiteral("Show"));
        CZentrovaTouchControl *go = placed(page, TouchControlButton, QPoint(4, 2));
        go->setControlColor(QColor(0x0a, 0xb0, 0xc0));
        go->setFlashMode(true);
        go->setIconPath(QStringLiteral("icons/go.png"), true);
        // 2 x 6 is not a fader's default, so a size that was not saved would come back as 1 x 4.
        CZentrovaTouchControl *fader = placed(page, TouchControlFader, QPoint(9, 9), QSize(2, 6));
        fader->setValue(0.75f);
        std::unique_ptr<CZentrovaTouchPage> loaded = readPage(written(page));
        QCOMPARE(loaded->uuid(), page.uuid());
        QCOMPARE(loaded->controls().size(), 2);
        for (int i = 0; i < 2; ++i) {
            STouchControlProperties expected = page.controls().at(i)->properties();
            STouchControlProperties got = loaded->controls().at(i)->properties();
            QCOMPARE(loaded->controls().at(i)->uuid(), page.controls().at(i)->uuid());
            // A loaded icon is fetched afresh; run-time values start over.
            QCOMPARE(got.imageId.isEmpty(), expected.imageId.isEmpty());
            got.imageId = expected.imageId;
            // The value is not part of the file: the fader was set to 0.75 and comes back at 0.
            expected.value = 0.0f;
            QVERIFY(got == expected);
        }
    }

    // The control is of type 3, a fader, so 1 x 4 is the size used whenever the file does not give
    // two positive numbers. A single good number is dropped along with the bad one: -2 and 3 give
    // 1 x 4, not 1 x 3.
    void sizeFromFile_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("given") << "GRIDWIDTH=\"3\" GRIDHEIGHT=\"5\"" << QSize(3, 5);
        QTest::newRow("missing") << "" << QSize(1, 4);
        QTest::newRow("width missing") << "GRIDHEIGHT=\"5\"" << QSize(1, 4);
        QTest::newRow("zero") << "GRIDWIDTH=\"0\" GRIDHEIGHT=\"0\"" << QSize(1, 4);
        QTest::newRow("negative") << "GRIDWIDTH=\"-2\" GRIDHEIGHT=\"3\"" << QSize(1, 4);
        QTest::newRow("malformed") << "GRIDWIDTH=\"x\" GRIDHEIGHT=\"3\"" << QSize(1, 4);
    }

    void sizeFromFile()
    {
        QFETCH(QString, size);
        const QByteArray xml = QStringLiteral("<TOUCHPAGE NAME=\"P\"><TOUCHCONTROL TYPE=\"3\" %1/></TOUCHPAGE>")
                                   .arg(size)
                                   .toUtf8();
        std::unique_ptr<CZentrovaTouchPage> page = readPage(xml);
        QCOMPARE(page->controls().size(), 1);
        QTEST(page->controls().at(0)->gridSize(), "expected");
    }

    // The trigger code finds the control by UUID; its feedback reaches
    // both the app and the controller's widget.
    void touchMappingFires()
    {
        // Declared first so that the host outlives the page and its controls.
        BareHost host;
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        CZentrovaTouchPage page(QStringLiteral("P"));
        CZentrovaTouchControl *fader = placed(page, TouchControlFader, QPoint(0, 0));
        auto *action = new NoteAction(1);
        manager->registerAction(action);
        auto *mapping = new CTriggerMapping(action, new CTriggerEventTouch(fader, 0.0));
        manager->addMapping(2, mapping);

        fader->setValue(0.5f);
        fader->sendTouchEvent(0.0f);
        // Setting the value and sending the touch event run the action once between them, not
        // twice.
        QCOMPARE(action->runs, 1);

        // The spies start only now, so the change to 0.5 above is not counted.
        QSignalSpy remote(fader, &CTouchControl::updateRemote);
        QSignalSpy app(fader, &CTouchControl::updateApp);
        mapping->sendFeedback(0.25f);
        QCOMPARE(fader->value(), 0.25f);
        QCOMPARE(remote.count(), 1);
        // Only a lower bound: the app's signal may come more than once for one feedback.
        QVERIFY(app.count() >= 1);
        // The mapping holds an event made for the fader, so the manager goes while the page and
        // its fader still exist.
        QtVexMappingManager::destroyInstance();
    }

private:
    // Owned by the test object and set only between init() and cleanup().
    CountingRemote *m_remote = nullptr;
};

// The classes with Q_OBJECT are declared in this source and not in a header, so their generated
// code has to be included at its end.
ZEN_TEST_MAIN(TestTouchModel)
#include "tst_TouchModel.moc"
