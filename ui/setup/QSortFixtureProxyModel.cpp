/*
 * Decides which rows of a profile tree stay visible and in what order siblings appear. The base
 * class calls filterAcceptsRow for a row whenever the filter or the source changes, and lessThan
 * for pairs of rows under one parent. Both go by the row's kind and display text, so a source
 * model has to fill FixtureListRole::Kind.
 */
#include "QSortFixtureProxyModel.h"

QSortFixtureProxyModel::QSortFixtureProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Keeps the parents of an accepted row visible; otherwise a brand that fails the filter would
    // hide its matching fixtures.
    setRecursiveFilteringEnabled(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(Qt::DisplayRole);
    sort(0, Qt::AscendingOrder);
}

bool QSortFixtureProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The search box's text travels as a fixed-string pattern: reading it
    // back gives the words as typed, with nothing escaped.
    const QStringList words = filterRegExp().pattern().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QAbstractItemModel *model = sourceModel();
    const QModelIndex row = model->index(sourceRow, 0, sourceParent);
    QStringList texts{row.data().toString()};
    if (sourceParent.isValid()) {
        texts << sourceParent.data().toString();
        // Under a brand the brand is the last level that counts.
        if (sourceParent.data(FixtureListRole::Kind).toString() != QLatin1String("brand")
            && sourceParent.parent().isValid())
            texts << sourceParent.parent().data().toString();
    }
    const Qt::CaseSensitivity cs = filterCaseSensitivity();
    // Words may match in different texts, but one word found nowhere rejects the row.
    for (const QString &word : words) {
        bool found = false;
        for (const QString &text : qAsConst(texts)) {
            if (text.contains(word, cs)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool QSortFixtureProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString leftKind = left.data(FixtureListRole::Kind).toString();
    const QString rightKind = right.data(FixtureListRole::Kind).toString();
    if (leftKind == rightKind) {
        const QString leftText = left.data(sortRole()).toString();
        const QString rightText = right.data(sortRole()).toString();
        // Modes sort by number, so "Mode 2" comes before "Mode 10", which a text comparison would
        // reverse. A name that leaves no number counts as 0.
        if (leftKind == QLatin1String("mode")) {
            const QString prefix = QStringLiteral("Mode ");
            return QString(leftText).remove(prefix).toInt() < QString(rightText).remove(prefix).toInt();
        }
        return QString::localeAwareCompare(leftText, rightText) < 0;
    }
    // Folders go ahead of fixtures; other mixed pairs compare as equal.
    return leftKind == QLatin1String("folder") && rightKind == QLatin1String("fixture");
}

#include "moc_QSortFixtureProxyModel.cpp"
