/*
 * Builds a properties form from a preset copied into the dialog, so the form does not depend on
 * the caller's object. The constructor makes each field, fills it from that copy and passes it to
 * addRow, which wraps it in a titled row; the finished page becomes the dialog's content. Last, it
 * opens the icon selector as a child window.
 */
#include "QDialogFPXPresetProperties.h"

#include "ProfileLibrary.h"
#include "QDialogIconSelector.h"
#include "QElideLabel.h"
#include "QVexIntEdit.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QDialogFPXPresetProperties::QDialogFPXPresetProperties(const CFPXPreset &preset, QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok), m_preset(preset)
{
    setTitle(QtVexWord::tr("Properties").toUpper());
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    const int margin = QVexStyle::scaledLength(3);
    layout->setContentsMargins(margin, margin, margin, margin);
    const int fieldWidth = QVexStyle::scaledLength(150);

    m_name = new QVexLineEdit(m_preset.name(), content);
    m_name->setMinimumWidth(fieldWidth);
    m_name->setAlignment(Qt::AlignRight);
    addRow(layout, QtVexWord::tr("Name"), m_name);

    m_icon = new QLabel(content);
    // The preset's icon path is relative to the folder above the profile library and has no
    // extension. A path "x/G1" is tried as "x/G1.png" first, and "x/G1.ico" is taken when no such
    // file exists.
    const QString stem = profileLibraryParentPath() + QLatin1Char('/') + m_preset.iconPath();
    QString iconFile = stem + QStringLiteral(".png");
    if (!QFileInfo::exists(iconFile))
        iconFile = stem + QStringLiteral(".ico");
    // Not the style's scale: the profile's pictures are 50 pixels wherever
    // they show.
    const QImage image(QDir::toNativeSeparators(iconFile));
    // A missing or unreadable picture gives a null image; the row then stays, with an empty label.
    if (!image.isNull())
        m_icon->setPixmap(QPixmap::fromImage(image.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    addRow(layout, QtVexWord::tr("Icon"), m_icon);

    m_minimum = new QVexIntEdit(content);
    m_minimum->setValue(m_preset.paramMin());
    m_maximum = new QVexIntEdit(content);
    m_maximum->setValue(m_preset.paramMax());
    for (QVexIntEdit *edit : {m_minimum, m_maximum}) {
        edit->setMinimumWidth(fieldWidth);
        edit->setAlignment(Qt::AlignRight);
    }
    addRow(layout, QtVexWord::tr("Min parameter"), m_minimum);
    addRow(layout, QtVexWord::tr("Max parameter"), m_maximum);

    setContentWidget(content);
    setResizable(true);

    // The selector opens with the properties and goes with them.
    auto *selector = new QDialogIconSelector(this);
    selector->show();
}

// The field must already have the page as its parent, since the row is created there before the
// field moves into it. The fixed title width lines the rows up, a longer title is elided, and the
// stretch takes the spare width between title and field.
void QDialogFPXPresetProperties::addRow(QLayout *layout, const QString &title, QWidget *field)
{
    auto *row = new QWidget(field->parentWidget());
    auto *line = new QHBoxLayout(row);
    const int side = QVexStyle::scaledLength(1);
    line->setContentsMargins(side, 0, side, 0);
    auto *label = new QElideLabel(title, row);
    label->setElideMode(Qt::ElideRight);
    label->setFixedWidth(QVexStyle::scaledLength(110));
    line->addWidget(label);
    line->addStretch();
    field->setParent(row);
    line->addWidget(field);
    layout->addWidget(row);
}

#include "moc_QDialogFPXPresetProperties.cpp"
