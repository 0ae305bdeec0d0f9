/*
 * Fills a wrapping grid with the gobo pictures found on disk. All the work happens in the
 * constructor, which reads and scales every matching file before the dialog can show, so a large
 * folder delays its opening.
 */
#include "QDialogIconSelector.h"

#include "ProfileLibrary.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QDialogIconSelector::QDialogIconSelector(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok)
{
    setTitle(QString());
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    const int margin = QVexStyle::scaledLength(3);
    layout->setContentsMargins(margin, margin, margin, margin);
    m_importGobo = new QPushButton(QtVexWord::tr("Import Gobo"), content);
    layout->addWidget(m_importGobo);

    m_icons = new QListWidget(content);
    m_icons->setViewMode(QListView::IconMode);
    m_icons->setLayoutMode(QListView::SinglePass);
    m_icons->setFlow(QListView::LeftToRight);
    m_icons->setWrapping(true);
    // The dialog is resizable, so the rows have to be wrapped again whenever the list's width
    // changes.
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_icons->setSpacing(QVexStyle::scaledLength(5));
    const int side = QVexStyle::scaledLength(48);
    m_icons->setIconSize(QSize(side, side));
    m_icons->setStyleSheet(QStringLiteral("\tQListWidget::item {\tpadding:0;padding-top:2px;}"));
    layout->addWidget(m_icons);

    const int picture = QVexStyle::scaledLength(40);
    // The name filter ignores case, as QDir does by default, so "g12.ICO" matches too. A missing
    // folder gives an empty list.
    const QDir folder(profileLibraryPath() + QStringLiteral("/icon/"));
    const QStringList files = folder.entryList({QStringLiteral("G*.ico")}, QDir::Files | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        // Creating the item with the list as parent also appends it. The item keeps neither text
        // nor file name; its row in the sorted listing is its one link to the file.
        auto *item = new QListWidgetItem(m_icons);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        item->setSizeHint(QSize(side, side));
        const QImage image(folder.filePath(file));
        // An unreadable file gives a null image and so an empty cell, not a skipped one.
        item->setIcon(QIcon(QPixmap::fromImage(
            image.scaled(picture, picture, Qt::IgnoreAspectRatio, Qt::FastTransformation))));
    }

    setContentWidget(content);
    setResizable(true);
}

#include "moc_QDialogIconSelector.cpp"
