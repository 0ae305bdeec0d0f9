/*
 * Builds the library panel and works out where the next patch goes. A profile chosen on a tab
 * arrives in onProfileSelectionChanged, which looks for the lowest free block and then counts how
 * many copies fit from there; the PATCH button or a double click sends the result out as
 * fixtureAdded, and the patching itself is left to the receiver. m_startAddress, m_number and
 * m_index are fed by the edits' signals, so code that sets an edit with its signals blocked has to
 * look after the member itself. The taken channels are read from the show anew for each
 * calculation.
 */
#include "QFixtureMenuWidget.h"

#include "CFPXFixture.h"
#include "CFixture.h"
#include "CShow.h"
#include "QControlFixtureList.h"
#include "QCustomComboBox.h"
#include "QDialogMessage.h"
#include "QElideLabel.h"
#include "QMatrixWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QProfileWidget.h"
#include "QSetupWidget.h"
#include "QStripWidget.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

constexpr int kMenuChannelsPerUniverse = 512;
// The address search stops short of the last universes.
constexpr int kMenuLastSearchedUniverse = 98;

// The channels the show's DMX fixtures take, read once for a whole search:
// the same answers as CShow::IsAddressFree, without a walk over every
// fixture for every channel of every candidate.
class MenuPatchOccupancy
{
public:
    // A snapshot: patches made later are not seen, so each calculation builds its own. Without a
    // show the table stays empty and blocks within channels 1 to 512 count as free.
    explicit MenuPatchOccupancy(const CShow *show)
    {
        if (!show)
            return;
        for (const CFixture *fixture : show->GetFixtures()) {
            const CFixtureAddr *addr = fixture->addr();
            // Address 0 in universe 1 is passed over like a fixture without a DMX address. Both
            // halves of the test matter: address 0 in another universe still takes channels.
            if (!addr || addr->kind != CFixtureAddr::Dmx || (addr->address == 0 && addr->universe == 1))
                continue;
            // Clipped to the universe, as the table has no slots beyond it: 6 channels from 510
            // mark 510 to 512 and nothing in the next universe.
            const int first = qMax(1, int(addr->address));
            const int last = qMin(kMenuChannelsPerUniverse, int(addr->address) + fixture->channelCount() - 1);
            for (int channel = first; channel <= last; ++channel)
                take(addr->universe, channel);
        }
    }

    // A block that starts before channel 1 or passes channel 512 is never
    // free.
    bool isFree(int address, int universe, int channelCount) const
    {
        if (address < 1 || address + channelCount - 1 > kMenuChannelsPerUniverse)
            return false;
        // The table reaches only as far as the highest universe in use, so a number past its end
        // means that nothing is patched there.
        if (universe < 1 || universe >= int(m_universes.size()))
            return true;
        const std::vector<bool> &taken = m_universes[size_t(universe)];
        for (int channel = address; channel < address + channelCount; ++channel) {
            if (taken[size_t(channel)])
                return false;
        }
        return true;
    }

    // 0 when no block of that size is free in the universe.
    int lowestFree(int universe, int channelCount) const
    {
        // A count of 0 has to be refused here, because the scan below would match it at the first
        // taken channel.
        if (channelCount < 1 || channelCount > kMenuChannelsPerUniverse)
            return 0;
        if (universe < 1 || universe >= int(m_universes.size()))
            return 1;
        const std::vector<bool> &taken = m_universes[size_t(universe)];
        int run = 0;
        for (int channel = 1; channel <= kMenuChannelsPerUniverse; ++channel) {
            // The length of the free stretch that ends at this channel. With 1 to 10 taken and 5
            // wanted, it reaches 5 at channel 15 and the answer is 15 - 5 + 1 = 11.
            run = taken[size_t(channel)] ? 0 : run + 1;
            if (run == channelCount)
                return channel - channelCount + 1;
        }
        return 0;
    }

private:
    void take(int universe, int channel)
    {
        if (universe < 1)
            return;
        // One slot more than the highest number in both directions, because index 0 stays unused.
        // Growing keeps the universes already filled in.
        if (universe >= int(m_universes.size()))
            m_universes.resize(size_t(universe) + 1, std::vector<bool>(kMenuChannelsPerUniverse + 1, false));
        m_universes[size_t(universe)][size_t(channel)] = true;
    }

    // Indexed by universe and channel, both from 1.
    std::vector<std::vector<bool>> m_universes;
};

QLabel *menuLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("FixtureMenuLabel"));
    return label;
}

// The row has no parent yet. Adding it to the column hands over its ownership and moves the field
// into the controls widget, although the field was made as a child of the panel.
QHBoxLayout *menuRow(QLabel *label, QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(field);
    return row;
}

QVexIntEdit *menuField(QWidget *parent, int minimum, int maximum)
{
    auto *field = new QVexIntEdit(parent);
    field->setObjectName(QStringLiteral("SetupEdit"));
    field->setMaximumSize(QVexStyle::scaledLength(135), QVexStyle::scaledLength(24));
    field->setRange(minimum, maximum);
    return field;
}

// A generator tab's area asks for its content's whole height (the matrix's
// arrangement picker is the tallest part): the page gives the tab that room
// where it has it, and the tab scrolls only in a window too short for it.
// It asks for no more than a window on a 1024 x 768 screen leaves it beside
// the control panel, so that such a window holds the page whole.
constexpr int kTabAreaMostNeeded = 120;

class MenuTabArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override
    {
        QSize hint = QScrollArea::minimumSizeHint();
        if (const QWidget *content = widget()) {
            // The frame counts at the top and at the bottom: content 90 high in a frame of 1 asks
            // for 92. Taller content stops at the scaled limit and scrolls, and the base class's
            // hint is the floor.
            const int whole = content->minimumSizeHint().height() + 2 * frameWidth();
            hint.setHeight(qMax(hint.height(), qMin(whole, QVexStyle::scaledLength(kTabAreaMostNeeded))));
        }
        return hint;
    }
};

// The tabs' row as tall as its tallest tab needs, whichever tab shows: the
// page keeps its height as the tabs change, and the profile tab gets the
// generators' room too.
class MenuTabRow : public QHBoxLayout
{
public:
    explicit MenuTabRow(QList<QWidget *> tabs)
        : m_tabs(std::move(tabs))
    {
    }

    QSize minimumSize() const override
    {
        // The base class leaves hidden widgets out, so the tabs in the list are asked directly,
        // shown or not. The list borrows its pointers and deletes nothing.
        QSize size = QHBoxLayout::minimumSize();
        for (const QWidget *tab : m_tabs)
            size.setHeight(qMax(size.height(), tab->minimumSizeHint().height()));
        return size;
    }

private:
    QList<QWidget *> m_tabs;
};

// setWidget makes the area the owner of the content, which is why the matrix and strip widgets can
// be created without a parent.
QScrollArea *menuTabArea(const QString &name, QWidget *content, QWidget *parent)
{
    auto *area = new MenuTabArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    area->setWidget(content);
    return area;
}

} // namespace

// Members are initialised in the order the class declares them, and the scroll areas are built
// around m_matrixWidget and m_stripWidget, so those two have to stay declared ahead of
// m_matrixArea and m_stripArea. The index may go up to one fixture per channel: 2048 with four
// universes, 512 without a show.
QFixtureMenuWidget::QFixtureMenuWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabButtons(new QButtonGroup(this))
    , m_profileWidget(new QProfileWidget(this))
    , m_matrixWidget(new QMatrixWidget)
    , m_stripWidget(new QStripWidget)
    , m_matrixArea(menuTabArea(QStringLiteral("MatrixScrollArea"), m_matrixWidget, this))
    , m_stripArea(menuTabArea(QStringLiteral("StripScrollArea"), m_stripWidget, this))
    , m_profileLabel(new QElideLabel(this))
    , m_universeBox(new QCustomComboBox(this))
    , m_addressEdit(menuField(this, 1, 512))
    , m_numberEdit(menuField(this, 1, 999))
    , m_indexEdit(menuField(this, 1, 512 * (CShow::instance() ? CShow::instance()->GetUniverseCount() : 1)))
    , m_patchButton(new QPushButton(tr("PATCH").toUpper(), this))
{
    setObjectName(QStringLiteral("QFixtureMenuWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("TitleWidget"));
    title->setFixedHeight(QVexStyle::scaledLength(40));
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(QVexStyle::scaledLength(11), 0, QVexStyle::scaledLength(6), 0);
    auto *titleLabel = new QLabel(tr("LIBRARY").toUpper(), title);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleRow->addWidget(titleLabel);
    titleRow->addStretch(1);
    QFont measure(QStringLiteral("Open Sans"));
    measure.setBold(true);
    measure.setPixelSize(12);
    const QFontMetrics metrics(measure);
    int id = 0;
    for (const QString &text : {tr("PROFILES"), tr("MATRIX"), tr("STRIP")}) {
        auto *button = new QPXR5AdvancedPushButton(title);
        button->setObjectName(QStringLiteral("FixtureTab"));
        button->setCheckable(true);
        button->setText(text.toUpper());
        // Measured at 12 pixels and scaled afterwards, with 18 added around the text: a text 60
        // wide gives the scaled length of 78.
        button->setFixedWidth(QVexStyle::scaledLength(metrics.horizontalAdvance(text.toUpper()) + 18));
        // The ids run 0, 1, 2 and serve as Tab values in setTab, so the texts have to stay in the
        // order of that enum.
        m_tabButtons->addButton(button, id++);
        titleRow->addWidget(button);
    }
    layout->addWidget(title);

    // The profile widget is not in the list: it counts through the base class, and so just while
    // it shows.
    auto *content = new MenuTabRow({m_matrixArea, m_stripArea});
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_profileWidget);
    content->addWidget(m_matrixArea);
    content->addWidget(m_stripArea);
    layout->addLayout(content, 1);

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("FixtureControlWidget"));
    auto *column = new QVBoxLayout(controls);
    const int margin = QVexStyle::scaledLength(10);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setAlignment(Qt::AlignTop);
    m_profileLabel->setObjectName(QStringLiteral("FixtureMenuLabel"));
    column->addWidget(m_profileLabel);
    m_universeBox->setMaximumWidth(QVexStyle::scaledLength(135));
    // The item at index n is universe n + 1, which setUniverse relies on. m_universe does not
    // follow the box by itself: it changes when setUniverse is called.
    for (int universe = 1; universe <= 100; ++universe)
        m_universeBox->addItem(tr("Universe") + QStringLiteral(" %0").arg(universe), universe);
    column->addLayout(menuRow(menuLabel(tr("DMX Universe"), controls), m_universeBox));
    column->addLayout(menuRow(menuLabel(tr("Starting address"), controls), m_addressEdit));
    column->addLayout(menuRow(menuLabel(tr("Number of fixtures"), controls), m_numberEdit));
    column->addLayout(menuRow(menuLabel(tr("Index"), controls), m_indexEdit));
    m_patchButton->setObjectName(QStringLiteral("PatchButton"));
    m_patchButton->setFixedSize(QVexStyle::scaledLength(100), QVexStyle::scaledLength(32));
    column->addWidget(m_patchButton);
    layout->addWidget(controls);

    // Filled in before the connections are made, so that these first values do not run the slots.
    m_addressEdit->setValue(m_startAddress);
    m_numberEdit->setValue(m_number);
    m_indexEdit->setValue(m_index);

    connect(m_tabButtons, &QButtonGroup::idPressed, this, &QFixtureMenuWidget::onTabButtonPressed);
    connect(m_addressEdit, &QVexIntEdit::valueChanged, this, &QFixtureMenuWidget::onAddressChanged);
    connect(m_numberEdit, &QVexIntEdit::valueChanged, this, &QFixtureMenuWidget::onNumOfDevicesChanged);
    connect(m_indexEdit, &QVexIntEdit::valueChanged, this, &QFixtureMenuWidget::onIndexChanged);
    connect(m_patchButton, &QPushButton::clicked, this, &QFixtureMenuWidget::onPatchPressed);
    connect(m_profileWidget, &QProfileWidget::profileSelectionChanged, this,
            &QFixtureMenuWidget::onProfileSelectionChanged);
    connect(m_matrixWidget, &QMatrixWidget::profileSelectionChanged, this,
            &QFixtureMenuWidget::onProfileSelectionChanged);
    connect(m_stripWidget, &QStripWidget::profileSelectionChanged, this,
            &QFixtureMenuWidget::onProfileSelectionChanged);
    connect(m_profileWidget, &QProfileWidget::fixtureDoubleClicked, this,
            &QFixtureMenuWidget::onFixtureDoubleClicked);

    // Comes last, as it works through the finished fields, buttons and connections.
    reset();
}

QSize QFixtureMenuWidget::sizeHint() const
{
    return QSize(QVexStyle::scaledLength(273), QWidget::sizeHint().height());
}

// The profile is cleared after the list, so that a selection reported during the list's reset does
// not survive it. The universe goes back to the first before the number limit is renewed.
void QFixtureMenuWidget::reset()
{
    m_profileWidget->fixtureList()->reset();
    m_profile = nullptr;
    setUniverse(0);
    updateNumberLimit();
    setTab(ProfilesTab);
}

void QFixtureMenuWidget::setTab(int i)
{
    // Set before the refreshes below: if they report a profile, panelChannelCount sizes it by this
    // tab.
    m_currentTab = i;
    m_profileWidget->setVisible(i == ProfilesTab);
    m_matrixArea->setVisible(i == MatrixTab);
    m_stripArea->setVisible(i == StripTab);
    if (QAbstractButton *button = m_tabButtons->button(i)) {
        // Checking the button from code should not reach the group's listeners as if the user had
        // done it.
        const QSignalBlocker blocker(m_tabButtons);
        button->setChecked(true);
    }
    if (i == MatrixTab)
        m_matrixWidget->updateProfile();
    else if (i == StripTab)
        m_stripWidget->updateProfile();
    else
        m_profileWidget->onPatchListSelectionChanged();
}

// Pressing the tab that already shows does nothing, so the address and number entered there stay
// as they are.
void QFixtureMenuWidget::onTabButtonPressed(int iButtonIndex)
{
    if (iButtonIndex != m_currentTab)
        setTab(iButtonIndex);
}

// Notes the universe and moves the box, index 3 being universe 4. The address and the number limit
// are left for the caller to renew. The box's signals are blocked so that its listeners do not
// take this for a choice by the user.
void QFixtureMenuWidget::setUniverse(int index)
{
    m_universe = index + 1;
    const QSignalBlocker blocker(m_universeBox);
    m_universeBox->setCurrentIndex(index);
}

void QFixtureMenuWidget::setNextIndex(int n)
{
    // Set directly, because the blocked field will not call onIndexChanged.
    m_index = n;
    const QSignalBlocker blocker(m_indexEdit);
    m_indexEdit->setValue(n);
    m_indexEdit->setEnabled(true);
}

int QFixtureMenuWidget::fixtureNumber() const
{
    return m_indexEdit->value();
}

// A 4-channel profile in a 5 by 3 matrix makes a block of 60, and 50 LEDs of 3 channels a strip of
// 150. Without a profile the result is 0, which lowestFree and updateNumberLimit treat as nothing
// to place.
int QFixtureMenuWidget::panelChannelCount() const
{
    const int n = m_profile ? m_profile->channelCount(CFPXFixture::CurrentMode) : 0;
    if (m_currentTab == MatrixTab)
        return n * m_matrixWidget->matrixWidth() * m_matrixWidget->matrixHeight();
    if (m_currentTab == StripTab)
        return n * m_stripWidget->numberOfLeds();
    return n;
}

// Used to take back the red of a taken address. Without a style instance the empty string removes
// the field's own style sheet.
QString QFixtureMenuWidget::normalAddressStyle() const
{
    const QVexStyle *style = QVexStyle::instance();
    if (!style)
        return QString();
    return QStringLiteral("QVexIntEdit{color: %1;selection-color: %2;}\tQVexIntEdit:hover{color: %3;}")
        .arg(style->color(6).name(), style->color(9).name(), style->color(7).name());
}

void QFixtureMenuWidget::onProfileSelectionChanged(CFPXFixture *pSelectedFixture)
{
    m_profile = pSelectedFixture;
    // The order matters: this settles m_startAddress, and the number limit is counted from it.
    // Without search only the current universe is tried, so picking a profile does not turn the
    // page to another one.
    updateProfileInfo(false);
    updateNumberLimit();
}

void QFixtureMenuWidget::updateProfileInfo(bool search)
{
    // Writing the field must not run onAddressChanged, so m_startAddress is set by hand further
    // down.
    const QSignalBlocker blocker(m_addressEdit);
    if (!m_profile) {
        m_addressEdit->setValue(1);
        m_profileLabel->clear();
        m_addressEdit->setEnabled(true);
        return;
    }
    const int n = panelChannelCount();
    m_profileLabel->setText(QStringLiteral("%1 (%2 %3)")
                                .arg(m_profile->fileBaseName())
                                .arg(n)
                                .arg(n < 2 ? tr("Channel") : tr("Channels")));
    const MenuPatchOccupancy occupancy(CShow::instance());
    int found = 0;
    if (search) {
        // Stops at the first universe with room. setUniverse changes m_universe inside the loop,
        // but found then ends it before another round. If universe 1 is full and 2 has room, the
        // panel and the page both get index 1.
        for (int universe = m_universe; universe <= kMenuLastSearchedUniverse && !found; ++universe) {
            found = occupancy.lowestFree(universe, n);
            if (found && universe != m_universe) {
                setUniverse(universe - 1);
                // The page need not be the direct parent, so the ancestors are walked up to the
                // nearest QSetupWidget. Without one, only the panel changes universe.
                for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                    if (auto *page = qobject_cast<QSetupWidget *>(w)) {
                        page->setUniverse(universe - 1);
                        break;
                    }
                }
            }
        }
    } else {
        found = occupancy.lowestFree(m_universe, n);
    }
    if (found) {
        m_startAddress = found;
        m_addressEdit->setValue(found);
        m_addressEdit->setStyleSheet(normalAddressStyle());
    } else {
        // No block fits, or the profile has no channels or more than 512. The count in
        // updateNumberLimit then comes to 0.
        m_addressEdit->clear();
        m_startAddress = 0;
    }
    m_addressEdit->setEnabled(true);
}

// The address is taken over in either case. A free one also renews the number limit, while a taken
// one turns the field red and leaves the limit alone.
void QFixtureMenuWidget::onAddressChanged(int value)
{
    m_startAddress = value;
    if (!m_profile)
        return;
    const MenuPatchOccupancy occupancy(CShow::instance());
    if (occupancy.isFree(value, m_universe, m_profile->channelCount(CFPXFixture::CurrentMode))) {
        updateNumberLimit();
        m_addressEdit->setStyleSheet(normalAddressStyle());
    } else {
        m_addressEdit->setStyleSheet(QStringLiteral("color: red;selection-color: red;"));
    }
}

// Counts the blocks that fit end to end from m_startAddress, up to the first that meets a taken
// channel, and makes that count the field's maximum. The number wanted falls back to 1, in
// m_number too, since the field's signal is blocked.
void QFixtureMenuWidget::updateNumberLimit()
{
    const QSignalBlocker blocker(m_numberEdit);
    m_numberEdit->setEnabled(true);
    m_numberEdit->setValue(1);
    m_number = 1;
    if (!m_profile)
        return;
    const int n = panelChannelCount();
    const CShow *show = CShow::instance();
    const int universes = show ? show->GetUniverseCount() : 1;
    const MenuPatchOccupancy occupancy(show);
    // Caps the walk: 16 channels, 4 universes and the second one chosen give 3 * 32 = 96 steps.
    // The test for n guards the division, and a block over 512 channels gives 0 steps.
    const int steps = n > 0 ? (universes - m_universe + 1) * (kMenuChannelsPerUniverse / n) : 0;
    int address = m_startAddress;
    int universe = m_universe;
    int count = 0;
    for (int step = 0; step < steps; ++step) {
        // A block is not split over two universes. With 10 channels from 500, the second block
        // would need 510 to 519, so it moves to channel 1 of the next universe.
        if (address + n - 1 > kMenuChannelsPerUniverse) {
            address = 1;
            ++universe;
        }
        if (!occupancy.isFree(address, universe, n))
            break;
        ++count;
        address += n;
    }
    m_numberEdit->setMaximum(count);
    m_numberEdit->setValue(1);
}

void QFixtureMenuWidget::onNumOfDevicesChanged(int value)
{
    m_number = value;
}

void QFixtureMenuWidget::onIndexChanged(int value)
{
    m_index = value;
}

void QFixtureMenuWidget::onPatchPressed()
{
    if (!m_profile) {
        QDialogMessage::informationToMainWindow(tr("Warning!"), tr("Please select a fixture."));
        return;
    }
    CFPXFixture *profile = m_profile;
    CShow *show = CShow::instance();
    // On these two tabs the show supplies one profile for the whole matrix or strip, based on the
    // chosen one, and that profile is sent instead.
    if (m_currentTab == MatrixTab && show) {
        profile = show->GetMatrixProfile(m_profile, m_matrixWidget->matrixWidth(), m_matrixWidget->matrixHeight(),
                                         m_matrixWidget->arrangement());
    } else if (m_currentTab == StripTab && show) {
        profile = show->GetStripProfile(m_profile, m_stripWidget->numberOfLeds());
    }
    // Sent before the number goes back to 1, so that the receiver gets the number entered.
    emit fixtureAdded(profile, CDmxAddr(quint16(m_startAddress), quint16(m_universe)), m_number, m_index);
    const QSignalBlocker blocker(m_numberEdit);
    m_numberEdit->setValue(1);
    m_number = 1;
}

// Patches a single fixture whatever number was entered. Without a profile it stays silent, where
// the button shows a message.
void QFixtureMenuWidget::onFixtureDoubleClicked()
{
    if (!m_profile)
        return;
    {
        // The scope ends this blocker before onPatchPressed, so the field can signal again while
        // the receivers of fixtureAdded run.
        const QSignalBlocker blocker(m_numberEdit);
        m_numberEdit->setValue(1);
    }
    m_number = 1;
    onPatchPressed();
}

void QFixtureMenuWidget::onImportFPXFile(const QString &path)
{
    m_profileWidget->importFiles({path});
}

// A QWidget subclass shows no background or border from a style sheet unless its paintEvent draws
// PE_Widget itself.
void QFixtureMenuWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QFixtureMenuWidget.cpp"
