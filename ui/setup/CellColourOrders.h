#pragma once

#include <QString>

class CFPXFixture;
class QComboBox;
class QLabel;
class QWidget;

// The colour orders a generated matrix or strip repeats in every cell: each
// names the built-in one-cell profile of its channels.
namespace CellColourOrders {

int count();
// Empty for an index outside the table.
QString profilePath(int index);
// The built-in profile of an order, kept by the current project; null for
// an index outside the table or without a project.
CFPXFixture *profile(int index);
// The box the generators choose an order with, its entries as they stand.
QComboBox *makeComboBox(QWidget *parent);
// A label of the generator tabs, styled as the panel's own.
QLabel *makeLabel(const QString &text, QWidget *parent);

} // namespace CellColourOrders
