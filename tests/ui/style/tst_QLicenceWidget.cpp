// The library notices: the widget shows only the records it is given.
#include <QtTest>

#include "QLicenceWidget.h"
#include "ZenTestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QTextEdit>

namespace {

// Entries with a label and a value. The third argument of the last one is the text shown for the
// link in place of its address.
SLibraryNotice plainLibrary()
{
    return {QStringLiteral("Zlib"),
            {SNoticeEntry(QStringLiteral("Name"), QStringLiteral("zlib")),
             SNoticeEntry(QStringLiteral("Version"), QStringLiteral("1.3")),
             SNoticeEntry(QStringLiteral("Project"), QStringLiteral("https://zlib.example/"),
                          QStringLiteral("zlib.example"))}};
}

// The last entry has a text and no label: it is the licence text, which the widget shows in a
// QTextEdit instead of a pair of labels.
SLibraryNotice licensedLibrary()
{
    return {QStringLiteral("Docking"),
            {SNoticeEntry(QStringLiteral("Name"), QStringLiteral("Docking panels")),
             SNoticeEntry(QStringLiteral("License"), QStringLiteral("LGPL 2.1")),
             SNoticeEntry(QStringLiteral("Permission is granted to copy and distribute.\nLine two."))}};
}

// Gives an empty list both for an empty combo box and for a missing one.
QStringList comboItems(const QLicenceWidget &widget)
{
    QStringList items;
    auto *combo = widget.findChild<QComboBox *>();
    for (int i = 0; combo && i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The texts of the detail labels, in layout order (the heading left out).
QStringList detailTexts(const QLicenceWidget &widget)
{
    QStringList texts;
    QList<QLabel *> labels = widget.findChildren<QLabel *>();
    // findChildren() follows the object tree, not the screen. Positions are mapped to the window
    // so that labels with different parents compare; sorting by y, then x, puts each label
    // directly before its value.
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) {
        const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (QLabel *label : labels) {
        // The heading is a direct child of the widget, the detail labels sit deeper. Hidden labels
        // are skipped, so the widget must have been shown first.
        if (label->isVisible() && label->parentWidget() != &widget)
            texts << label->text();
    }
    return texts;
}

// Deferred deletions are sent explicitly, so that replaced detail widgets are gone before a test
// counts children; the remaining events then bring the layout up to date.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The widget at 400 x 500 with the records, shown as the dialog shows it.
void showRecords(QLicenceWidget &widget, const QList<SLibraryNotice> &records)
{
    for (const SLibraryNotice &record : records)
        widget.addLibrary(record);
    widget.resize(400, 500);
    widget.show();
    widget.showLibraries();
    settle();
}

} // namespace

// Records go in through addLibrary() and reach the screen with showLibraries(). The tests then
// call settle() and read the result back from the combo box, the detail labels and the text edit.
class tst_QLicenceWidget : public QObject
{
    Q_OBJECT

private slots:
    void noRecordsLeavesTheComboEmpty();
    void recordWithoutEntries();
    void linesOfAPlainRecord();
    void licenceTextFillsTheHeight();
    void choosingAnotherLibrary();
    void refreshingTwiceKeepsOneDetailArea();
};

void tst_QLicenceWidget::noRecordsLeavesTheComboEmpty()
{
    QLicenceWidget widget;
    widget.show();
    widget.showLibraries();
    settle();
    QCOMPARE(comboItems(widget), QStringList());
    // The heading is the one label left, so no detail line was made.
    QCOMPARE(widget.findChildren<QLabel *>().size(), 1);
    QCOMPARE(widget.findChild<QLabel *>()->text(), QStringLiteral("This software is using the following libraries:"));
}

void tst_QLicenceWidget::recordWithoutEntries()
{
    QLicenceWidget widget;
    widget.addLibrary({QStringLiteral("Bare"), {}});
    widget.show();
    // Adding a record does not fill the combo box, even in a visible widget; that takes
    // showLibraries().
    QCOMPARE(comboItems(widget), QStringList());
    widget.showLibraries();
    settle();
    QCOMPARE(comboItems(widget), QStringList{QStringLiteral("Bare")});
    QCOMPARE(detailTexts(widget), QStringList());
    QVERIFY(!widget.findChild<QTextEdit *>());
}

void tst_QLicenceWidget::linesOfAPlainRecord()
{
    QLicenceWidget widget;
    showRecords(widget, {plainLibrary()});
    // Labels gain a colon, and the entry with a link text becomes an anchor: the value is its
    // target, the third argument its visible text.
    QCOMPARE(detailTexts(widget),
             (QStringList{QStringLiteral("Name:"), QStringLiteral("zlib"), QStringLiteral("Version:"),
                          QStringLiteral("1.3"), QStringLiteral("Project:"),
                          QStringLiteral("<a href=\"https://zlib.example/\">zlib.example</a>")}));
    QLabel *link = nullptr;
    for (QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->text().startsWith(QLatin1String("<a ")))
            link = label;
    }
    QVERIFY(link);
    QCOMPARE(link->textFormat(), Qt::RichText);
    QVERIFY(link->openExternalLinks());
    // The link must also be reachable without a mouse.
    QVERIFY(link->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    // Without a licence text the lines keep to the top.
    QVERIFY(link->mapTo(&widget, QPoint()).y() < widget.height() / 3);
}

void tst_QLicenceWidget::licenceTextFillsTheHeight()
{
    QLicenceWidget widget;
    showRecords(widget, {licensedLibrary()});
    auto *text = widget.findChild<QTextEdit *>();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), QStringLiteral("Permission is granted to copy and distribute.\nLine two."));
    QCOMPARE(text->font().family(), QStringLiteral("Courier"));
    QCOMPARE(text->font().pointSize(), 10);
    // Only the two margins of 10 lie under it.
    const int bottom = text->mapTo(&widget, QPoint(0, text->height())).y();
    // The mapped point is just below the text edit. In a widget 500 high it has to lie at 480,
    // which shows that the text takes up all the spare height.
    QCOMPARE(bottom, widget.height() - 20);
}

void tst_QLicenceWidget::choosingAnotherLibrary()
{
    QLicenceWidget widget;
    showRecords(widget, {plainLibrary(), licensedLibrary()});
    auto *combo = widget.findChild<QComboBox *>();
    QCOMPARE(comboItems(widget), (QStringList{QStringLiteral("Zlib"), QStringLiteral("Docking")}));
    // The first record is on show and has no licence text, so the text edit found later comes from
    // the change of selection.
    QVERIFY(!widget.findChild<QTextEdit *>());

    combo->setFocus();
    // Down moves the choice from entry 0 to entry 1 as a user would, without a call to
    // showLibraries() from the test.
    QTest::keyClick(combo, Qt::Key_Down);
    settle();
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(comboItems(widget), (QStringList{QStringLiteral("Zlib"), QStringLiteral("Docking")}));
    QCOMPARE(widget.findChildren<QTextEdit *>().size(), 1);
    // Index 0 is "Name:", index 1 its value. value() gives an empty string if the list is too
    // short, so the comparison fails instead of crashing.
    QCOMPARE(detailTexts(widget).value(1), QStringLiteral("Docking panels"));
}

void tst_QLicenceWidget::refreshingTwiceKeepsOneDetailArea()
{
    QLicenceWidget widget;
    showRecords(widget, {plainLibrary(), licensedLibrary()});
    widget.findChild<QComboBox *>()->setCurrentIndex(1);
    settle();
    const QStringList once = detailTexts(widget);
    // Called twice with no events handled in between, so a detail area still waiting for its
    // deletion must not be left over or doubled.
    widget.showLibraries();
    widget.showLibraries();
    settle();
    QCOMPARE(comboItems(widget), (QStringList{QStringLiteral("Zlib"), QStringLiteral("Docking")}));
    // The second library stays chosen across the refreshes, and its details match those taken
    // before.
    QCOMPARE(widget.findChild<QComboBox *>()->currentIndex(), 1);
    QCOMPARE(detailTexts(widget), once);
    QCOMPARE(widget.findChildren<QTextEdit *>().size(), 1);
    // The heading, the combo box and one detail area.
    QCOMPARE(widget.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
}

ZEN_TEST_MAIN(tst_QLicenceWidget)
#include "tst_QLicenceWidget.moc"
