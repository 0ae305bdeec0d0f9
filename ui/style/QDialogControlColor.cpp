/*
 * Lets the user pick a colour with sliders or from grids of basic colours, colour temperatures and
 * custom colours. The sliders hold the working colour: a click in a grid goes to them first, and
 * the result is read back from them and sent out through colorEdited. setColor and accept store
 * into m_color, so cancelled edits do not reach it. The custom colours are kept in QGlobalIni as a
 * list of texts, from which the custom grid is filled.
 */
#include "QDialogControlColor.h"

#include "QGlobalIni.h"
#include "QVexStyle.h"
#include "QWidgetControlColorSliders.h"
#include "QWidgetGridColor.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QBoxLayout>
#include <QScrollArea>

namespace {

// The constructor, the add and delete slots and saveCustomColors share this key; under another
// name the colours already stored would no longer be found.
const QString kCustomColorsKey = QStringLiteral("customColors");

} // namespace

QWidgetControlColorFavorites::QWidgetControlColorFavorites(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grids wrap to the width they get: there is never anything to the
    // side to scroll to.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(true);
    // The content takes the width of the viewport, which the wrapping of the grids depends on.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    m_grids = new QVBoxLayout(content);
    m_grids->setContentsMargins(0, 0, 0, 0);
    m_grids->setSpacing(0);
    m_grids->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

void QWidgetControlColorFavorites::addGrid(QWidget *grid)
{
    // Grids come in without a parent; the layout makes them children of the scrolled content and
    // stacks them in the order of the calls.
    m_grids->addWidget(grid);
}

QDialogControlColor::QDialogControlColor(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
    , m_sliders(new QWidgetControlColorSliders)
    , m_favorites(new QWidgetControlColorFavorites)
    , m_basicGrid(new QWidgetGridColor(0))
    , m_temperatureGrid(new QWidgetGridColor(0))
    , m_customGrid(new QWidgetGridColor(1))
{
    setTitle(QtVexWord::tr("Advanced Color"));

    const QVexStyle *style = QVexStyle::instance();
    // Cut to a whole number before doubling, so a ratio of 1.5 without a style gives 2, not 3.
    const int lineWidth = 2 * int(style ? style->scaled(float(qApp->devicePixelRatio())) : qApp->devicePixelRatio());
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto *row = new QWidget(content);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    m_sliders->setFixedWidth(QVexStyle::scaledLength(450));
    rowLayout->addWidget(m_sliders);
    rowLayout->addWidget(QWidgetControlColorSliders::createSeparator(QFrame::VLine, lineWidth, row));
    m_favorites->setFixedWidth(QVexStyle::scaledLength(160));
    rowLayout->addWidget(m_favorites);
    contentLayout->addWidget(row);
    contentLayout->addWidget(QWidgetControlColorSliders::createSeparator(QFrame::HLine, lineWidth, content));
    setContentWidget(content);

    m_basicGrid->setTitle(QtVexWord::tr("Basic Colors").toUpper());
    m_basicGrid->setDeleteEntryVisible(false);
    m_basicGrid->setAdvancedEntryVisible(false);
    const QList<QVexColor> basic = basicColorList() + pastelColorList();
    m_basicGrid->setMaximumCount(basic.size());
    m_basicGrid->setColors(basic, 1);
    m_favorites->addGrid(m_basicGrid);

    m_temperatureGrid->setTitle(QtVexWord::tr("Color Temp").toUpper());
    m_temperatureGrid->setDeleteEntryVisible(false);
    m_temperatureGrid->setAdvancedEntryVisible(false);
    m_temperatureGrid->setColors(temperatureColorList(), 3);
    m_favorites->addGrid(m_temperatureGrid);

    m_customGrid->setTitle(QtVexWord::tr("Custom Colors").toUpper());
    m_customGrid->setMaximumCount(20);
    m_customGrid->setAdvancedEntryVisible(false);
    QList<QVexColor> custom;
    // No text is skipped, so index i in this list is index i in the settings; onDeleteCustomColor
    // removes by index.
    for (const QString &text : QGlobalIni().value(kCustomColorsKey).toStringList())
        custom.append(QVexColor::fromString(text));
    m_customGrid->setColors(custom, 5);
    m_favorites->addGrid(m_customGrid);

    for (QWidgetGridColor *grid : {m_basicGrid, m_temperatureGrid, m_customGrid}) {
        // Slots run in the order they were connected: the sliders have to take the colour first,
        // because onSliderEdited reads it from them.
        connect(grid, &QWidgetGridColor::gridButtonColorToggled, m_sliders, &QWidgetControlColorSliders::setColor);
        connect(grid, &QWidgetGridColor::gridButtonColorToggled, this, &QDialogControlColor::onSliderEdited);
    }
    connect(m_sliders, &QWidgetControlColorSliders::editingFinished, this, &QDialogControlColor::onSliderEdited);
    connect(m_customGrid, &QWidgetGridColor::addCustomColorClicked, this, &QDialogControlColor::onAddCustomColor);
    connect(m_customGrid, &QWidgetGridColor::removeCustomColorClicked, this,
            &QDialogControlColor::onDeleteCustomColor);
    connect(m_customGrid, &QWidgetGridColor::colorsChanged, this, &QDialogControlColor::saveCustomColors);
}

void QDialogControlColor::setColor(const QVexColor &color)
{
    m_color = color;
    m_sliders->setColor(color);
    emit colorEdited(m_sliders->color());
}

void QDialogControlColor::onSliderEdited()
{
    emit colorEdited(m_sliders->color());
}

void QDialogControlColor::accept()
{
    m_color = m_sliders->color();
    QVexDialog::accept();
}

void QDialogControlColor::reject()
{
    // m_color is left alone, although colorEdited may already have sent out other colours.
    QVexDialog::reject();
}

void QDialogControlColor::onAddCustomColor()
{
    const QVexColor color = m_sliders->color();
    {
        // The inner scope ends this settings object before the grid changes; a colorsChanged from
        // the grid runs saveCustomColors, which opens its own.
        QGlobalIni ini;
        QStringList texts = ini.value(kCustomColorsKey).toStringList();
        texts.append(color.toString());
        ini.setValue(kCustomColorsKey, texts);
    }
    m_customGrid->addColor(color);
}

void QDialogControlColor::onDeleteCustomColor(int iColor)
{
    QGlobalIni ini;
    QStringList texts = ini.value(kCustomColorsKey).toStringList();
    // With 3 texts stored, 0 to 2 pass; removing 1 moves text 2 down to 1. The grid itself is not
    // touched here.
    if (iColor < 0 || iColor >= texts.size())
        return;
    texts.removeAt(iColor);
    ini.setValue(kCustomColorsKey, texts);
}

void QDialogControlColor::saveCustomColors()
{
    QStringList texts;
    for (const QVexColor &color : m_customGrid->colors())
        texts.append(color.toString());
    // Replaces the whole stored list with the grid's present colours and order, where the add and
    // delete slots change a single text.
    QGlobalIni().setValue(kCustomColorsKey, texts);
}
