/*
 * Keeps one table of channel orders whose entries serve both as combo box texts and as file names
 * of built-in profiles, so an index chosen in the box is also the index that profilePath and
 * profile expect.
 */
#include "CellColourOrders.h"

#include "CShow.h"
#include "QCustomComboBox.h"
#include "QVexStyle.h"

#include <QLabel>

namespace {

// Channel names, not words: the entries are not translated.
const char *const kCellColourOrders[] = {"RGB", "RBG", "BRG", "BGR", "GBR", "GRB",
                                         "RGBA", "RGBW", "RGBCW", "RGBWW", "RGBWA", "WWCW"};

} // namespace

int CellColourOrders::count()
{
    return int(sizeof(kCellColourOrders) / sizeof(kCellColourOrders[0]));
}

// Index 0 gives ":/FPXFiles/RGB.fpx2", a path in the Qt resources. The table has twelve entries,
// so -1 and 12 give an empty string, and profile then returns null.
QString CellColourOrders::profilePath(int index)
{
    if (index < 0 || index >= count())
        return QString();
    return QStringLiteral(":/FPXFiles/%1.fpx2").arg(QLatin1String(kCellColourOrders[index]));
}

CFPXFixture *CellColourOrders::profile(int index)
{
    CShow *show = CShow::instance();
    const QString path = profilePath(index);
    return show && !path.isEmpty() ? show->GetProfile(path, 0) : nullptr;
}

QComboBox *CellColourOrders::makeComboBox(QWidget *parent)
{
    auto *box = new QCustomComboBox(parent);
    box->setMinimumWidth(QVexStyle::scaledLength(135));
    for (int index = 0; index < count(); ++index)
        box->addItem(QLatin1String(kCellColourOrders[index]));
    return box;
}

QLabel *CellColourOrders::makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("FixtureMenuLabel"));
    return label;
}
