/*
 * Fills a menu with colour palettes drawn as small widgets, and saves a set of colours as a new
 * palette under a name the user types. Saving runs a modal dialog, checks the name, then has the
 * application write the palette and load them all again. Nothing is saved if the dialog is
 * cancelled, there is no application object, or the name is empty or refused.
 */
#include "ColorPaletteMenu.h"

#include "CColorPaletteLibrary.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QWidgetRename.h"
#include "QtVexWord.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

void addColorPaletteEntries(QMenu *menu, const QList<ColorPalette> &palettes)
{
    const QVexStyle *style = QVexStyle::instance();
    // Without a style object the sheet is empty and the entries get no highlight from here.
    const QString hover
        = style ? QStringLiteral("QWidget:hover {background: %1}").arg(style->color(15).name()) : QString();
    const int margin = QVexStyle::scaledLength(5);
    for (const ColorPalette &palette : palettes) {
        auto *entry = new QWidget(menu);
        entry->setStyleSheet(hover);
        auto *layout = new QVBoxLayout(entry);
        layout->setContentsMargins(margin, margin, margin, margin);
        auto *name = new QLabel(palette.name, entry);
        name->setObjectName(QStringLiteral("ContentsLabel"));
        layout->addWidget(name);
        auto *strip = new QLabel(entry);
        strip->setPixmap(CColorPaletteLibrary::paletteStripPixmap(palette.colors));
        layout->addWidget(strip);
        // The action owns its default widget and the menu owns the action, so both go with the
        // menu. The palette itself is not stored in the action.
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(entry);
        menu->addAction(action);
    }
}

void saveColorPaletteAs(QWidget *parent, const QList<QVexColor> &colors)
{
    QVexDialog dialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.setTitle(QtVexWord::tr("Save preset"));
    auto *page = new QWidgetRename(QString());
    page->setObjectName(QStringLiteral("DialogMainWidget"));
    page->setFixedHeight(QVexStyle::scaledLength(50));
    dialog.setContentWidget(page);
    // Return in the name field counts as Ok.
    QObject::connect(page->lineEdit(), &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    page->lineEdit()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = page->text();
    QVexApplication *app = QVexApplication::instance();
    if (name.isEmpty() || !app)
        return;
    // The name becomes a file name; saying nothing would look like a save.
    if (!CColorPaletteLibrary::isValidPaletteName(name)) {
        app->information(parent, QtVexWord::tr("Save preset"), refusedPaletteNameText(name));
        return;
    }
    app->savePalette(colors, name);
    app->loadColorPalettes();
}

QString refusedPaletteNameText(const QString &name)
{
    // The rule is spelled out here but tested in CColorPaletteLibrary::isValidPaletteName, so the
    // two have to change together.
    return QtVexWord::tr("\"%1\" cannot name a palette: a name holds no \"/\" or \"\\\" and is "
                         "neither \".\" nor \"..\".")
        .arg(name);
}
