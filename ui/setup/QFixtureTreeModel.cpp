/*
 * Shows the project's fixtures as a tree of two levels, fixture rows under a hidden root and
 * channel rows under each fixture. The view reads texts and ticks stored in the items, not the
 * fixtures themselves, so a change to a fixture shows up only after rebuild, refreshRows or
 * refreshFlags has copied it. rebuild makes new items inside a model reset, whereas the two
 * refreshes write into the existing ones and emit no dataChanged, which leaves repainting to their
 * caller. Edits through setData go the other way only as far as the item: it stores the value and
 * announces it, and does not touch the fixture.
 */
#include "QFixtureTreeModel.h"

#include "CChannel.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CZentrova5Project.h"
#include "QFixtureTreeItem.h"

#include <cmath>

namespace {

constexpr int FixtureTreeChecked = Qt::Checked;
constexpr int FixtureTreePanType = 1;
constexpr int FixtureTreeTiltType = 2;

// An int, the form in which the check state role is handed to a view.
QVariant fixtureTreeCheck(bool on)
{
    return on ? FixtureTreeChecked : int(Qt::Unchecked);
}

// Decides whether a fixture row gets values for the pan and tilt ticks in rebuild. Cells left
// without a value are invalid, and the view draws no box for them.
bool fixtureTreeAnyPanTilt(const CFixture *fixture)
{
    for (const CFixtureBeam *beam : fixture->beams()) {
        if (beam && beam->hasPanTilt())
            return true;
    }
    return false;
}

// Universe 2, address 5 and 12 channels give "U2: 005 - 016", the last channel being 5 + 12 - 1. A
// fixture without an address is written as universe 0 from 000.
QString fixtureTreeAddressText(const CFixture *fixture)
{
    const CFixtureAddr *addr = fixture->addr();
    const int start = addr ? int(addr->address) : 0;
    return QStringLiteral("U%1: %2 - %3")
        .arg(addr ? int(addr->universe) : 0)
        .arg(start, 3, 10, QLatin1Char('0'))
        .arg(start + fixture->channelCount() - 1, 3, 10, QLatin1Char('0'));
}

QString fixtureTreeNameText(const CFixture *fixture)
{
    return QStringLiteral("%1.%2").arg(fixture->index()).arg(fixture->name());
}

QString fixtureTreeGroupText(const CFixture *fixture)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return QString();
    // The project's first group is left out of the text, compared by pointer and not by name.
    const CFixtureGroup *all = project->fixtureGroupAt(0);
    QStringList names;
    for (const CFixtureGroup *group : project->groupsContaining(fixture)) {
        if (group && group != all)
            names << group->name();
    }
    return names.join(QStringLiteral(" , "));
}

// The percent texts of one fixture's three ranges, made once for all its
// channel rows: a large patch has tens of thousands of them.
class FixtureTreeRanges
{
public:
    explicit FixtureTreeRanges(const CFixture *fixture) : m_fixture(fixture) {}

    // Pan and tilt limits win over the dimmer's.
    void write(QFixtureTreeItem *item, int channel)
    {
        const CFPXChannel *profileChannel =
            m_fixture->profile() ? m_fixture->profile()->channelAt(channel) : nullptr;
        // A channel the profile does not describe gets -1, which matches neither pan nor tilt, so
        // its dimmer flag decides.
        const int type = profileChannel ? profileChannel->getType() : -1;
        int range = -1;
        if (type == FixtureTreePanType)
            range = 1;
        else if (type == FixtureTreeTiltType)
            range = 2;
        else if (m_fixture->channelAt(channel)->isDimmer())
            range = 0;
        if (range < 0)
            return;
        // Made when the first channel of this kind is met and reused for the rest. An instance
        // should last for one pass over the fixture, as later changes to the limits would not
        // reach the kept texts.
        if (m_texts[range].isEmpty()) {
            // The rows stand in the order of range: 0 dimmer, 1 pan, 2 tilt.
            const float limits[3][2] = {{m_fixture->minDimmer(), m_fixture->maxDimmer()},
                                        {m_fixture->minPan(), m_fixture->maxPan()},
                                        {m_fixture->minTilt(), m_fixture->maxTilt()}};
            m_texts[range] = QStringList{QFixtureTreeModel::percentText(limits[range][0]),
                                         QFixtureTreeModel::percentText(limits[range][1])};
        }
        item->setData(QFixtureTreeModel::MinValueColumn, m_texts[range].first());
        item->setData(QFixtureTreeModel::MaxValueColumn, m_texts[range].last());
    }

private:
    const CFixture *m_fixture;
    QStringList m_texts[3];
};

void fixtureTreeWritePanTilt(QFixtureTreeItem *item, const CFixture *fixture)
{
    item->setData(QFixtureTreeModel::InvertPanColumn, fixtureTreeCheck(fixture->invertPan()));
    item->setData(QFixtureTreeModel::InvertTiltColumn, fixtureTreeCheck(fixture->invertTilt()));
    item->setData(QFixtureTreeModel::SwapPanTiltColumn, fixtureTreeCheck(fixture->swapPanTilt()));
}

void fixtureTreeWriteChannelFlags(QFixtureTreeItem *item, const CFixture *fixture, int channel)
{
    // The result is used without a null test, so callers keep channel below the fixture's
    // channelCount.
    const CChannel *settings = fixture->channelAt(channel);
    item->setData(QFixtureTreeModel::FadeColumn, fixtureTreeCheck(settings->isFade()));
    item->setData(QFixtureTreeModel::DimmerColumn, fixtureTreeCheck(settings->isDimmer()));
}

// The position in this array is the column number, so a new column needs its text at the same
// place here. The macro only marks the texts for translation; the constructor translates them.
const char *const FixtureTreeHeaders[] = {
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Address"),    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Name"),
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Library"),    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Group"),
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Fade"),       QT_TRANSLATE_NOOP("QFixtureTreeModel", "Dimmer"),
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Min Value"),  QT_TRANSLATE_NOOP("QFixtureTreeModel", "Max Value"),
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Invert Pan"), QT_TRANSLATE_NOOP("QFixtureTreeModel", "Invert Tilt"),
    QT_TRANSLATE_NOOP("QFixtureTreeModel", "Swap Pan/Tilt"),
};

} // namespace

QFixtureTreeModel::QFixtureTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    QList<QVariant> headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers << tr(FixtureTreeHeaders[column]);
    // The root has no fixture and is not shown. Its values are the header texts, and their number
    // is the column count of the whole model.
    m_root = new QFixtureTreeItem(headers, nullptr);
}

QFixtureTreeModel::~QFixtureTreeModel()
{
    delete m_root;
}

QString QFixtureTreeModel::percentText(float value)
{
    const double percent = double(value) * 100.0;
    // Looks at the second decimal of the percentage: 0.1234 gives 1234, which ends in 4, so the
    // text is "12.34%". 0.125 gives 1250 and is written "12.5%".
    const bool fine = qRound(double(value) * 10000.0) % 10 != 0;
    return QStringLiteral("%1%").arg(percent, 0, 'f', fine ? 2 : 1);
}

// Counts everything from InvertPanColumn on as a tick, so a further text column has to be placed
// before it.
bool QFixtureTreeModel::isCheckColumn(int column)
{
    return column == FadeColumn || column == DimmerColumn || column >= InvertPanColumn;
}

// An invalid index means the root, which lets index and rowCount treat the top level like the
// others. The pointer in an index is the item itself and is good only until that item is deleted.
QFixtureTreeItem *QFixtureTreeModel::itemAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<QFixtureTreeItem *>(index.internalPointer()) : m_root;
}

QModelIndex QFixtureTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks the row and column against rowCount and columnCount, so child is not asked for a row
    // that does not exist.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    QFixtureTreeItem *child = itemAt(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex QFixtureTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    QFixtureTreeItem *parentItem = itemAt(index)->parentItem();
    // The root has no index of its own, so fixture rows report an invalid parent.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    // Column 0, because children hang from the first column, as rowCount also assumes.
    return createIndex(parentItem->row(), 0, parentItem);
}

int QFixtureTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemAt(parent)->childCount();
}

int QFixtureTreeModel::columnCount(const QModelIndex &) const
{
    return m_root->columnCount();
}

QVariant QFixtureTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    const QFixtureTreeItem *item = itemAt(index);
    // Tick columns answer for the check state and for editing, but not for display; otherwise the
    // number behind the tick would be written beside the box.
    if (isCheckColumn(column)) {
        if (role == Qt::EditRole || role == Qt::CheckStateRole)
            return item->data(column);
        return QVariant();
    }
    if ((column == MinValueColumn || column == MaxValueColumn) && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (column < ColumnCount && (role == Qt::DisplayRole || role == Qt::EditRole))
        return item->data(column);
    return QVariant();
}

// Neither the role nor flags is looked at, so code can set cells that the user cannot edit. An
// edited name stays as typed until a refresh or rebuild writes the index and name text again.
bool QFixtureTreeModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    QFixtureTreeItem *item = itemAt(index);
    if (isCheckColumn(index.column()))
        item->setData(index.column(), fixtureTreeCheck(value.toBool()));
    else
        item->setData(index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant QFixtureTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // Only the tick columns repeat their header as a tooltip.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && isCheckColumn(section)))
        return m_root->data(section);
    return QVariant();
}

Qt::ItemFlags QFixtureTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QFixtureTreeItem *item = itemAt(index);
    // Fixture rows are the root's direct children; anything deeper is a channel row. The two kinds
    // allow different edits: name and pan/tilt ticks on the first, fade and dimmer on the second.
    const bool fixtureRow = item->parentItem() == m_root;
    const int column = index.column();
    if (fixtureRow && column == NameColumn)
        flags |= Qt::ItemIsEditable;
    if (!fixtureRow && (column == FadeColumn || column == DimmerColumn))
        flags |= Qt::ItemIsUserCheckable;
    if (fixtureRow && column >= InvertPanColumn) {
        // The flags act on the last beam: a first pan/tilt beam alone shows
        // them but cannot change them.
        const CFixture *fixture = item->fixture();
        // The count is tested first because last() must not be called on an empty list.
        if (fixture && fixture->beamCount() > 0 && fixture->beams().last()->hasPanTilt())
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Does nothing unless the project is also the current show. The cast brings both to the same
// pointer type for the comparison.
void QFixtureTreeModel::rebuild()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || static_cast<CShow *>(project) != CShow::instance())
        return;
    // The reset has to enclose the deletion: indexes hold raw item pointers, and views drop theirs
    // on a reset.
    beginResetModel();
    m_root->clearChildren();
    for (CFixture *fixture : project->GetFixtures()) {
        // Skipped fixtures leave no gap, so a row's number need not be the fixture's position in
        // the project.
        if (!fixture)
            continue;
        QList<QVariant> values;
        // One invalid value per column. The list needs its full length, as an item ignores writes
        // to columns it does not have.
        for (int column = 0; column < ColumnCount; ++column)
            values << QVariant();
        auto *row = new QFixtureTreeItem(values, fixture, m_root);
        row->setData(AddressColumn, fixtureTreeAddressText(fixture));
        row->setData(NameColumn, fixtureTreeNameText(fixture));
        row->setData(LibraryColumn, fixture->profile() ? fixture->profile()->path() : QString());
        row->setData(GroupColumn, fixtureTreeGroupText(fixture));
        if (fixtureTreeAnyPanTilt(fixture))
            fixtureTreeWritePanTilt(row, fixture);
        m_root->appendChild(row);
        const int start = fixture->addr() ? int(fixture->addr()->address) : 0;
        const CFPXFixture *profile = fixture->profile();
        FixtureTreeRanges ranges(fixture);
        for (int i = 0; i < fixture->channelCount(); ++i) {
            auto *channel = new QFixtureTreeItem(values, fixture, row);
            // Stored as a plain number: the third channel of a fixture at address 5 shows 5 + 2 =
            // 7.
            channel->setData(AddressColumn, start + i);
            const CFPXChannel *profileChannel = profile ? profile->channelAt(i) : nullptr;
            channel->setData(NameColumn, profileChannel ? profileChannel->getName() : QString());
            fixtureTreeWriteChannelFlags(channel, fixture, i);
            ranges.write(channel, i);
            row->appendChild(channel);
        }
    }
    endResetModel();
}

// Rewrites the fixture rows and, on the channel rows, the minimum and maximum. It adds and removes
// no rows, and it follows the fixture pointers stored by the last rebuild, so those fixtures must
// still exist.
void QFixtureTreeModel::refreshRows()
{
    for (int r = 0; r < m_root->childCount(); ++r) {
        QFixtureTreeItem *row = m_root->child(r);
        const CFixture *fixture = row->fixture();
        if (!fixture)
            continue;
        row->setData(AddressColumn, fixtureTreeAddressText(fixture));
        row->setData(NameColumn, fixtureTreeNameText(fixture));
        row->setData(LibraryColumn, fixture->profile() ? fixture->profile()->path() : QString());
        row->setData(GroupColumn, fixtureTreeGroupText(fixture));
        if (fixtureTreeAnyPanTilt(fixture))
            fixtureTreeWritePanTilt(row, fixture);
        // The fixture's channel count may have changed since the rows were made. The smaller
        // number keeps the loop within both the rows and the channels.
        const int channels = qMin(row->childCount(), fixture->channelCount());
        FixtureTreeRanges ranges(fixture);
        for (int i = 0; i < channels; ++i)
            ranges.write(row->child(i), i);
    }
}

// Copies the ticks and the name text from the fixtures into the existing rows, leaving addresses,
// groups and ranges to refreshRows.
void QFixtureTreeModel::refreshFlags()
{
    for (int r = 0; r < m_root->childCount(); ++r) {
        QFixtureTreeItem *row = m_root->child(r);
        const CFixture *fixture = row ? row->fixture() : nullptr;
        if (!fixture)
            break;
        row->setData(NameColumn, fixtureTreeNameText(fixture));
        fixtureTreeWritePanTilt(row, fixture);
        const int channels = qMin(row->childCount(), fixture->channelCount());
        for (int i = 0; i < channels; ++i)
            fixtureTreeWriteChannelFlags(row->child(i), fixture, i);
    }
}

#include "moc_QFixtureTreeModel.cpp"
