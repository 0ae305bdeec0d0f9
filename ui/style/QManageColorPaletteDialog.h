#pragma once

#include "ColorPalette.h"
#include "QVexDialog.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;

// A rename made in the palette manager: the palette as it was then, with
// the name it had then, and the name it was given.
struct ColorPaletteRename
{
    ColorPalette palette;
    QString newName;
};

// Lists the user's colour palettes with their colours and lets the user
// rename and remove them. Nothing reaches the disk before Ok.
class QManageColorPaletteDialog : public QVexDialog
{
    Q_OBJECT

public:
    explicit QManageColorPaletteDialog(QWidget *parent = nullptr);

public slots:
    // Renames and removes the files in the order the changes were made,
    // then reloads the palettes.
    void accept() override;

private:
    void buildRows();
    void startRename(QLabel *label, QLineEdit *edit);
    void checkRename(int row, QLabel *label, QLineEdit *edit);
    void removePalette(int row);
    // Another palette has the name, or keeps a file the name would replace.
    bool isNameTaken(const QString &name) const;

    // Copies; a palette's file path stays the one it was read from, which
    // identifies it through its renames.
    QList<ColorPalette> m_palettes;
    QList<ColorPalette> m_removed;
    // How many renames each removal came after: the order they are replayed in.
    QList<int> m_renamesBeforeRemoval;
    QList<ColorPaletteRename> m_renames;
    QListView *m_view;
    QStringListModel *m_model;
    bool m_rebuilding = false;
};
