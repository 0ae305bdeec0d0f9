/*
 * Lets the user pick a profile and a DMX address and patches fixtures there through an undo
 * command. A choice in the tree loads the dialog's own profile object, which sets the list of
 * possible first channels; the first channel in turn sets how many fixtures can be chosen. Those
 * lists depend on each other in that order, so a change in one rebuilds the ones after it.
 * Patching reads the lists, asks about channels in use, pushes the command and then offers the
 * next free place and index number. Channel arithmetic runs on one count from 0 across universes,
 * while the user sees numbers from 1.
 */
#include "Ko2_DialogAddFixture.h"

#include "AddFixtureObjectCommand.h"
#include "ILogger.h"
#include "Ko2_ControlFixtureList.h"
#include "Ko2_ControlSearchBox.h"
#include "Ko2_MainWindowBase.h"
#include "QBorderlessMessageBox.h"
#include "QCustomComboBox.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"

#include "CFPXFixture.h"
#include "CKoObject.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CShow.h"
#include "ProfileLibrary.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

constexpr int Ko2AddFixture_channels = 512;

QLabel *Ko2AddFixture_rowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("LabelPatch"));
    return label;
}

void Ko2AddFixture_shape(QWidget *field)
{
    field->setMinimumWidth(200);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A patched fixture's channels, counted from 0 across universes.
struct Ko2AddFixture_used
{
    // Both ends are inclusive: 16 channels from address 1 of universe 1 are 0 to 15.
    int first;
    int last;
    QString name;
};

QList<Ko2AddFixture_used> Ko2AddFixture_usedChannels()
{
    QList<Ko2AddFixture_used> used;
    CShow *show = CShow::instance();
    if (!show)
        return used;
    for (const CFixture *fixture : show->GetFixtures()) {
        const CFixtureAddr *at = fixture ? fixture->addr() : nullptr;
        // A fixture without an address or without channels occupies nothing and is left out.
        if (!at || fixture->channelCount() <= 0)
            continue;
        // Universe and address both count from 1: universe 2, address 1 gives 512, the channel
        // right after universe 1's last, 511.
        const int first = (int(at->universe) - 1) * Ko2AddFixture_channels + int(at->address) - 1;
        // The name the stage shows, which the patch's own does not follow.
        const auto *node = dynamic_cast<const CKoObject *>(fixture);
        used.append({first, first + fixture->channelCount() - 1, node ? node->name() : fixture->name()});
    }
    return used;
}

// The channel after the last one patched in the universe (1-based), or 0
// when no fixture of `channels` fits there any more.
int Ko2AddFixture_nextFree(int universe, int channels)
{
    const int start = (universe - 1) * Ko2AddFixture_channels;
    int next = 1;
    for (const Ko2AddFixture_used &range : Ko2AddFixture_usedChannels()) {
        // Only ranges wholly outside the universe are skipped; one that runs in from the universe
        // before still takes up channels here.
        if (range.last < start || range.first >= start + Ko2AddFixture_channels)
            continue;
        // In universe 2 (start 512) a range ending at 521, which is address 10, gives 11. Gaps
        // below the highest range are not offered, and a range that runs past the universe's end
        // pushes next beyond 512, so nothing fits.
        next = qMax(next, range.last - start + 2);
    }
    // 16 channels still fit from 497, as 497 + 15 = 512, but not from 498.
    return next + qMax(channels, 1) - 1 <= Ko2AddFixture_channels ? next : 0;
}

} // namespace

namespace Ko2 {

QDialogAddFixture::QDialogAddFixture(QWidget *parent) : QDialogBorderless(parent)
{
    setModal(false);
    setTitle(tr("Add fixture"));
    setWindowTitle(tr("Add fixture"));

    auto *upper = new QWidget;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(8);
    m_searchBox = new QControlSearchBox(upper);
    m_libraryTree = new QControlFixtureList(upper, QIcon(), QIcon());
    m_fixtureLabel = new QLabel(upper);
    m_fixtureLabel->setObjectName(QStringLiteral("labelFixture"));
    m_fixtureLabel->setWordWrap(true);
    m_fixtureLabel->setMinimumHeight(30);
    upperLayout->addWidget(m_searchBox);
    upperLayout->addWidget(m_libraryTree);
    upperLayout->addWidget(m_fixtureLabel);

    auto *lower = new QWidget;
    lower->setObjectName(QStringLiteral("transparent"));
    auto *form = new QFormLayout(lower);
    form->setVerticalSpacing(10);
    m_universeCombo = new QCustomComboBox(lower);
    m_firstChannelCombo = new QCustomComboBox(lower);
    m_fixtureCountCombo = new QCustomComboBox(lower);
    for (QCustomComboBox *combo : {m_universeCombo, m_firstChannelCombo, m_fixtureCountCombo}) {
        Ko2AddFixture_shape(combo);
        combo->setFocusPolicy(Qt::StrongFocus);
    }
    m_indexSpin = new QSpinBox(lower);
    m_indexSpin->setRange(1, 999);
    Ko2AddFixture_shape(m_indexSpin);
    m_patchButton = new QPushButton(tr("Patch"), lower);
    m_patchButton->setObjectName(QStringLiteral("std"));
    m_patchButton->setEnabled(false);
    form->addRow(Ko2AddFixture_rowLabel(tr("DMX universe")), m_universeCombo);
    form->addRow(Ko2AddFixture_rowLabel(tr("First DMX channel")), m_firstChannelCombo);
    form->addRow(Ko2AddFixture_rowLabel(tr("Number of fixtures")), m_fixtureCountCombo);
    form->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    form->addRow(Ko2AddFixture_rowLabel(tr("Index number")), m_indexSpin);
    form->addRow(new QLabel(QStringLiteral("  ")));
    form->addRow(new QLabel, m_patchButton);

    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    content->addWidget(upper);
    content->addWidget(lower, 0, Qt::AlignBottom);
    setContentLayout(content);

    connect(m_searchBox, &QControlSearchBox::searchFixture, m_libraryTree, &QControlFixtureList::searchFixture);
    connect(m_searchBox, &QControlSearchBox::searchBrand, m_libraryTree, &QControlFixtureList::searchBrand);
    connect(m_libraryTree, &QControlFixtureList::patchListSelectionChanged, this,
            &QDialogAddFixture::OnCurrentTreeItemChanged);
    // A double click on a brand or folder does nothing: with no profile chosen, OnButtonPatch
    // returns at once.
    connect(m_libraryTree, &QAbstractItemView::doubleClicked, this, [this] { OnButtonPatch(); });
    // activated fires only when the user picks an entry, not when code fills a list or sets its
    // row. The rebuilding methods can therefore change these combo boxes without setting off the
    // slots again, but must call the next step themselves.
    connect(m_universeCombo, QOverload<int>::of(&QComboBox::activated), this,
            &QDialogAddFixture::OnComboUniverseChanged);
    connect(m_firstChannelCombo, QOverload<int>::of(&QComboBox::activated), this,
            &QDialogAddFixture::OnCombofirstDmxChanged);
    connect(m_fixtureCountCombo, QOverload<int>::of(&QComboBox::activated), this,
            &QDialogAddFixture::OnComboNumberOfFixChanged);
    connect(m_patchButton, &QPushButton::clicked, this, [this] { OnButtonPatch(); });
    if (QUndoStack *stack = undoStack())
        connect(stack, &QUndoStack::indexChanged, this, &QDialogAddFixture::followUndoStack);

    fillUniverses();
}

QDialogAddFixture::~QDialogAddFixture() = default;

QDialogAddFixture *QDialogAddFixture::openNew(QWidget *mainWindow)
{
    auto *dialog = new QDialogAddFixture(mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void QDialogAddFixture::fillUniverses()
{
    CShow *show = CShow::instance();
    if (!show)
        return;
    offerIndex(show->GetFixtureCount() + 1);
    const int universes = show->GetUniverseCount();
    const int kept = qBound(0, m_universeCombo->currentIndex(), qMax(0, universes - 1));
    m_universeCombo->clear();
    for (int i = 1; i <= universes; ++i)
        m_universeCombo->addItem(tr("Universe") + QStringLiteral(" %1").arg(i));
    m_universeCombo->setCurrentIndex(kept);
    refreshChannels();
}

void QDialogAddFixture::offerIndex(int index)
{
    m_indexSpin->setValue(index);
    // Read back because the spin box clamps to 1 to 999: an offer of 1000 is stored as 999, so
    // followUndoStack still recognises it as the dialog's own.
    m_offeredIndex = m_indexSpin->value();
}

// A patch undone while the dialog stays open gives its numbers back, as a
// new dialog would offer them; a number the user typed stays.
void QDialogAddFixture::followUndoStack()
{
    CShow *show = CShow::instance();
    // indexChanged also comes with a push or a redo, not just an undo. If 7 was offered and the
    // user typed 50, the values differ and 50 is kept.
    if (show && m_indexSpin->value() == m_offeredIndex)
        offerIndex(show->GetFixtureCount() + 1);
}

void QDialogAddFixture::refreshChannels()
{
    const bool chosen = m_selectedProfile != nullptr;
    for (QWidget *control : std::initializer_list<QWidget *>{m_universeCombo, m_firstChannelCombo,
                                                             m_fixtureCountCombo, m_indexSpin, m_patchButton})
        control->setEnabled(chosen);
    if (!chosen) {
        m_fixtureLabel->clear();
        m_firstChannelCombo->setCurrentIndex(-1);
        m_fixtureCountCombo->setCurrentIndex(-1);
        return;
    }
    const int channels = m_selectedProfile->channelCount();
    m_fixtureLabel->setText(QStringLiteral("%1 (%2 %3)")
                                .arg(m_selectedProfile->fileBaseName())
                                .arg(channels)
                                .arg(channels == 1 ? tr("Channel") : tr("Channels")));
    m_firstChannelCombo->clear();
    // A profile of 16 channels can start at 1 to 497. Channel i stands in row i - 1, which the row
    // worked out below relies on. A profile of more than 512 channels leaves the list empty, and
    // the patch button is then disabled.
    for (int i = 1; i <= Ko2AddFixture_channels + 1 - channels; ++i)
        m_firstChannelCombo->addItem(QString::number(i), i);
    if (m_firstChannelCombo->count() == 0)
        m_patchButton->setEnabled(false);
    // Offered after what the universe already holds: channel 1 every time
    // put one fixture over the last.
    const int next = Ko2AddFixture_nextFree(m_universeCombo->currentIndex() + 1, channels);
    // When nothing fits, next is 0 and the offer falls back to channel 1; overlapAccepted asks on
    // patching if the channels there are taken.
    const int row = next > 0 && next <= m_firstChannelCombo->count() ? next - 1 : 0;
    m_firstChannelCombo->setCurrentIndex(qMin(row, m_firstChannelCombo->count() - 1));
    // setCurrentIndex does not emit activated, so the count list is rebuilt by a direct call.
    OnCombofirstDmxChanged(row);
}

void QDialogAddFixture::OnComboUniverseChanged(int row)
{
    Q_UNUSED(row)
    refreshChannels();
}

void QDialogAddFixture::OnCombofirstDmxChanged(int row)
{
    if (m_firstChannelCombo->count() == 0 || !m_selectedProfile)
        return;
    const int channels = qMax(m_selectedProfile->channelCount(), 1);
    const int universe = m_universeCombo->currentIndex();
    const int universes = CShow::instance() ? CShow::instance()->GetUniverseCount() : 0;
    const int first = m_firstChannelCombo->itemData(qMax(row, 0)).toInt();
    // Whole fixtures from the first channel to the end of the last universe:
    // counted from channel 1 of each universe, the last ones would land past
    // the patch.
    const int fitting = (universes - universe) * (Ko2AddFixture_channels / channels);
    // universe is the combo's row, from 0, so the chosen universe is counted among those left.
    // With 200 channels and two universes left, fitting is 2 * 2 = 4, though 1024 / 200 would
    // allow 5. From first channel 301 the limit is (1024 - 300) / 200 = 3, the smaller of the two.
    const int fromFirst = ((universes - universe) * Ko2AddFixture_channels - (first - 1)) / channels;
    const int count = qMin(fitting, fromFirst);
    m_fixtureCountCombo->clear();
    for (int n = 1; n <= count; ++n)
        m_fixtureCountCombo->addItem(QString::number(n), n);
    // Each rebuild puts the number of fixtures back to 1.
    m_fixtureCountCombo->setCurrentIndex(0);
}

void QDialogAddFixture::OnComboNumberOfFixChanged(int row)
{
    // The number is read from the combo box when patching, and no other list depends on it.
    Q_UNUSED(row)
}

void QDialogAddFixture::OnCurrentTreeItemChanged()
{
    m_selectedProfile.reset();
    const QString path = m_libraryTree->currentFixturePath();
    if (!path.isEmpty()) {
        // This object belongs to the dialog and is replaced at each choice, so setting its mode
        // below leaves the show's profiles alone.
        m_selectedProfile.reset(new CFPXFixture(path, true));
        const QModelIndex index = m_libraryTree->chosenIndex();
        const QModelIndex parent = index.parent();
        const int modes = m_selectedProfile->modeCount();
        // A mode row has no children and sits under a row that carries a profile path; its place
        // there is the mode's number. The tree's present model is asked, as a search shows a
        // different one and the index belongs to whichever is on show.
        if (modes > 1 && !m_libraryTree->model()->hasChildren(index) && parent.isValid()
            && !parent.data(QControlFixtureList::FixturePathRole).toString().isEmpty()) {
            const quint8 row = quint8(index.row());
            if (row < modes)
                m_selectedProfile->setCurrentMode(row);
        }
    }
    refreshChannels();
}

QString QDialogAddFixture::overlapQuestion(const QStringList &names)
{
    // Five names give the first three, separated by commas, and then "and 2 more".
    QString users = names.mid(0, 3).join(QStringLiteral(", "));
    if (names.size() > 3)
        users += tr(" and %n more", nullptr, int(names.size()) - 3);
    return tr("The chosen DMX channels are already used by %1.\nPatch anyway?").arg(users);
}

bool QDialogAddFixture::overlapAccepted(int universe, int first, int count, int channels)
{
    // Two fixtures of 16 channels from universe 2, channel 1, take 512 to 543.
    const int from = (universe - 1) * Ko2AddFixture_channels + first - 1;
    const int to = from + count * channels - 1;
    QStringList names;
    for (const Ko2AddFixture_used &range : Ko2AddFixture_usedChannels()) {
        // Inclusive ranges overlap when each begins no later than the other ends. Fixtures sharing
        // a name are listed once.
        if (range.last >= from && range.first <= to && !names.contains(range.name))
            names.append(range.name);
    }
    if (names.isEmpty())
        return true;
    const QString text = overlapQuestion(names);
    QWidget *owner = Ko2_MainWindowBase::instance() ? static_cast<QWidget *>(Ko2_MainWindowBase::instance()) : this;
    return QBorderlessMessageBox::question(owner, tr("Add fixture"), text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                           QDialogButtonBox::No)
           == QDialogButtonBox::Yes;
}

void QDialogAddFixture::OnButtonPatch()
{
    // Double clicks in the tree come here too, without regard to the button's state, so it is
    // checked again.
    if (!m_patchButton->isEnabled() || !m_selectedProfile)
        return;
    const int universe = m_universeCombo->currentIndex() + 1;
    const int first = m_firstChannelCombo->currentData().toInt();
    const int count = m_fixtureCountCombo->currentData().toInt();
    // Asked before the engine is taken: the question waits for a person.
    if (!overlapAccepted(universe, first, count, qMax(m_selectedProfile->channelCount(), 1)))
        return;
    QTimerLocker engineLock("QDialogAddFixture::OnButtonPatch ");
    const int index = m_indexSpin->value();
    const QString path = profileLibraryFile(QDir(profileLibraryPath()).relativeFilePath(m_selectedProfile->path()));
    CShow *show = CShow::instance();
    // The command gets the show's profile for this file and mode, not m_selectedProfile, which the
    // next choice in the tree deletes.
    CFPXFixture *profile = show ? show->GetProfile(path, m_selectedProfile->currentModeIndex()) : nullptr;
    if (profile) {
        auto *add = new AddFixtureObjectCommand(profile, CDmxAddr(quint16(first), quint16(universe)), index, count);
        // Done before the push, because QUndoStack runs a command's redo while pushing it.
        add->placeInFreeRow();
        pushUndoCommand(add);
        // Three fixtures from index 5 take 5 to 7, so 8 is offered next.
        offerIndex(index + count);
        // A universe with no room left for one more goes on in the next.
        const int channels = qMax(m_selectedProfile->channelCount(), 1);
        const int row = m_universeCombo->currentIndex();
        // Only the very next universe is tried. If 100 channels are needed and universe 1 is used
        // up to 450, then 451 + 99 is over 512 and the choice moves to universe 2, provided there
        // is room. Otherwise it stays where it is.
        if (Ko2AddFixture_nextFree(row + 1, channels) == 0 && row + 1 < m_universeCombo->count()
            && Ko2AddFixture_nextFree(row + 2, channels) > 0)
            m_universeCombo->setCurrentIndex(row + 1);
        // Needed even when the universe stays the same: the patch has just used channels, so the
        // first free one has moved.
        refreshChannels();
        return;
    }
    const QString text = tr("Failed to load the library %1.").arg(path);
    ILogger::logToAll(LogLevel::Warning, text);
    QWidget *owner = Ko2_MainWindowBase::instance() ? static_cast<QWidget *>(Ko2_MainWindowBase::instance()) : this;
    QBorderlessMessageBox::critical(owner, tr("Error"), text);
}

} // namespace Ko2
