#include "QManageColorPaletteDialog.h"

#include "QDialogMessage.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexApplication.h"
#include "CColorPaletteLibrary.h"
#include "ColorPaletteMenu.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>

QManageColorPaletteDialog::QManageColorPaletteDialog(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
    , m_view(new QListView(this))
    , m_model(new QStringListModel(this))
{
    setTitle(QtVexWord::tr("Manage Color"));
    setResizable(true);

    auto *layout = new QVBoxLayout;
    const int margin = QVexStyle::scaledLength(3);
    layout->setContentsMargins(margin, margin, margin, margin);
    m_view->setObjectName(QStringLiteral("ColorListView"));
    m_view->setContentsMargins(0, 0, 0, 0);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_model);
    layout->addWidget(m_view);
    setContentLayout(layout);

    if (const QVexApplication *app = QVexApplication::instance())
        m_palettes = app->colorPalettes();
    buildRows();
}

void QManageColorPaletteDialog::buildRows()
{
    // Taking the rows away hides a rename field that may have the focus;
    // the editing it finishes is over already.
    m_rebuilding = true;
    m_model->removeRows(0, m_model->rowCount());
    m_rebuilding = false;

    const int margin = QVexStyle::scaledLength(3);
    const int lineHeight = QVexStyle::scaledLength(14);
    const int buttonSide = QVexStyle::scaledLength(24);
    for (int i = 0; i < m_palettes.size(); ++i) {
        const ColorPalette &palette = m_palettes.at(i);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(margin, margin, margin, margin);

        auto *block = new QVBoxLayout;
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(0);
        auto *name = new QLabel(palette.name, row);
        name->setObjectName(QStringLiteral("ContentsLabel"));
        name->setFixedHeight(lineHeight);
        block->addWidget(name);
        auto *edit = new QVexLineEdit(palette.name, row);
        edit->setObjectName(QStringLiteral("ColorPaletteLineEdit"));
        edit->setFixedHeight(lineHeight);
        edit->hide();
        block->addWidget(edit);
        block->addSpacing(QVexStyle::scaledLength(2));
        auto *strip = new QLabel(row);
        strip->setPixmap(CColorPaletteLibrary::paletteStripPixmap(palette.colors));
        block->addWidget(strip);
        rowLayout->addLayout(block);
        rowLayout->addStretch();

        const auto button = [row, buttonSide](int icon, const QString &tip) {
            auto *b = new QPXR5AdvancedPushButton(row);
            b->setObjectName(QStringLiteral("StandardButton"));
            b->setFixedSize(buttonSide, buttonSide);
            b->setStyleIcon(icon);
            b->setToolTip(tip);
            return b;
        };
        QPXR5AdvancedPushButton *rename = button(6, QtVexWord::tr("Rename"));
        QPXR5AdvancedPushButton *remove = button(5, QtVexWord::tr("Remove"));
        rowLayout->addWidget(rename);
        rowLayout->addWidget(remove);

        connect(rename, &QAbstractButton::clicked, this, [this, name, edit] { startRename(name, edit); });
        // While the field is hidden the check does nothing, so it may listen
        // from the start.
        connect(edit, &QLineEdit::editingFinished, this, [this, i, name, edit] { checkRename(i, name, edit); });
        connect(remove, &QAbstractButton::clicked, this, [this, i] { removePalette(i); });

        m_model->insertRow(i);
        m_view->setIndexWidget(m_model->index(i), row);
    }
}

void QManageColorPaletteDialog::startRename(QLabel *label, QLineEdit *edit)
{
    label->hide();
    edit->show();
    edit->selectAll();
    edit->setFocus();
}

void QManageColorPaletteDialog::checkRename(int row, QLabel *label, QLineEdit *edit)
{
    if (m_rebuilding || edit->isHidden())
        return;
    {
        // Hiding the field takes its focus away, which finishes the editing
        // once more.
        const QSignalBlocker quiet(edit);
        edit->hide();
    }
    label->show();

    const QString text = edit->text();
    if (text.isEmpty() || text == m_palettes.at(row).name)
        return;
    // The name becomes a file name: one the library would refuse is told
    // now, not dropped without a word when the dialog is accepted.
    if (!CColorPaletteLibrary::isValidPaletteName(text)) {
        QDialogMessage::informationToMainWindow(QtVexWord::tr("Rename preset"), refusedPaletteNameText(text));
        return;
    }
    if (isNameTaken(text)) {
        QDialogMessage::informationToMainWindow(
            QtVexWord::tr("Rename preset"),
            QtVexWord::tr("Cannot rename preset. A preset with the same name already exists."));
        return;
    }
    m_renames.append({m_palettes.at(row), text});
    m_palettes[row].name = text;
    buildRows();
}

bool QManageColorPaletteDialog::isNameTaken(const QString &name) const
{
    const QString fileName = name + QStringLiteral(".xml");
    return std::any_of(m_palettes.cbegin(), m_palettes.cend(), [&](const ColorPalette &palette) {
        if (palette.name == name)
            return true;
        // A palette renamed here leaves its file before this rename is
        // carried out; one whose file bears another name keeps it.
        const bool renamed = std::any_of(m_renames.cbegin(), m_renames.cend(), [&](const ColorPaletteRename &r) {
            return r.palette.filePath == palette.filePath;
        });
        return !renamed && !palette.filePath.isEmpty() && QFileInfo(palette.filePath).fileName() == fileName;
    });
}

void QManageColorPaletteDialog::removePalette(int row)
{
    m_removed.append(m_palettes.at(row));
    m_renamesBeforeRemoval.append(m_renames.size());
    m_palettes.removeAt(row);
    buildRows();
}

void QManageColorPaletteDialog::accept()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        // Replayed in the order they were made, each change finds the files
        // as the dialog showed them: a palette removed before another took
        // its name is in the trash before that name is written, and one
        // renamed before it was removed goes to the trash under its new name.
        QHash<QString, QString> movedTo;
        const auto whereNow = [&movedTo](ColorPalette palette) {
            palette.filePath = movedTo.value(palette.filePath, palette.filePath);
            return palette;
        };
        int renamesDone = 0;
        const auto renameUpTo = [&](int count) {
            for (; renamesDone < count; ++renamesDone) {
                const ColorPaletteRename &rename = m_renames.at(renamesDone);
                // A rename that fails leaves the palette in its file.
                if (app->renamePalette(whereNow(rename.palette), rename.newName)
                    && !rename.palette.filePath.isEmpty())
                    movedTo.insert(rename.palette.filePath,
                                   app->paletteFolder() + rename.newName + QStringLiteral(".xml"));
            }
        };
        for (int i = 0; i < m_removed.size(); ++i) {
            renameUpTo(m_renamesBeforeRemoval.at(i));
            app->deletePalette(whereNow(m_removed.at(i)), true);
        }
        renameUpTo(m_renames.size());
        m_renames.clear();
        m_removed.clear();
        m_renamesBeforeRemoval.clear();
        app->loadColorPalettes();
    }
    QVexDialog::accept();
}
