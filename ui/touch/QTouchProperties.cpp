/*
 * Builds the panel beside a page in edit mode and handles its two ways of adding things. The
 * palette tiles are buttons in a group whose ids are the control kinds; eventFilter watches them
 * and turns a held move into a drag that carries the id as text. The Add Page button goes through
 * onPageAdded, which pushes an undoable command and then puts the last page into edit mode.
 */
#include "QTouchProperties.h"

#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "IControllerWindow.h"
#include "QAdvancedPushButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QVexStyle.h"
#include "TouchCommands.h"

#include <QButtonGroup>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

int touchPropertiesScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Colours the tile's label from the style's colour table, or white while no style instance exists.
// A tile without a label is left alone.
void touchPropertiesTint(QAdvancedPushButton *tile, int colorIndex)
{
    const QColor color = QVexStyle::instance() ? QVexStyle::instance()->color(colorIndex) : QColor(Qt::white);
    if (tile->label())
        tile->label()->setStyleSheet(QStringLiteral("QLabel{color: %0;}").arg(color.name()));
}

} // namespace

QTouchProperties::QTouchProperties(QWidget *holder)
    : QWidget(holder)
    , m_addPageButton(new QPXR5AdvancedPushButton)
    , m_paletteGroup(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("QTouchProperties"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(touchPropertiesScaled(2));
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("PropertyWidget"));
    layout->addWidget(container);

    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, touchPropertiesScaled(6));
    containerLayout->addSpacing(touchPropertiesScaled(20));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(touchPropertiesScaled(33), 0, touchPropertiesScaled(33), 0);
    m_addPageButton->setText(tr("Add Page").toUpper());
    m_addPageButton->setObjectName(QStringLiteral("ContentsButton"));
    m_addPageButton->setToolTip(tr("Create new page"));
    m_addPageButton->setFixedHeight(touchPropertiesScaled(70));
    // Created without a parent: the button gets the container as its parent once the row joins
    // containerLayout.
    buttonRow->addWidget(m_addPageButton);
    containerLayout->addLayout(buttonRow);

    auto *titleBar = new QWidget(container);
    titleBar->setObjectName(QStringLiteral("PropertyWidget"));
    titleBar->setFixedHeight(touchPropertiesScaled(40));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(touchPropertiesScaled(10), 0, touchPropertiesScaled(10), 0);
    auto *title = new QLabel(tr("Add Controls").toUpper(), titleBar);
    title->setObjectName(QStringLiteral("PropertyLabel"));
    titleLayout->addWidget(title);
    containerLayout->addWidget(titleBar);
    containerLayout->addSpacing(touchPropertiesScaled(10));

    auto *grid = new QGridLayout;
    grid->setSpacing(touchPropertiesScaled(14));
    grid->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Colour wheel before XY grid, against the order of their codes.
    const struct
    {
        const char *text;
        int kind;
    } tiles[] = {{QT_TR_NOOP("Label"), TouchControlLabel},
                 {QT_TR_NOOP("Image"), TouchControlImage},
                 {QT_TR_NOOP("Button"), TouchControlButton},
                 {QT_TR_NOOP("Fader"), TouchControlFader},
                 {QT_TR_NOOP("Dial"), TouchControlDial},
                 {QT_TR_NOOP("Incremental Wheel"), TouchControlIncrementalWheel},
                 {QT_TR_NOOP("Color wheel"), TouchControlColorWheel},
                 {QT_TR_NOOP("XY Grid"), TouchControlXYGrid}};
    int index = 0;
    for (const auto &tile : tiles) {
        auto *button = new QAdvancedPushButton(container);
        // Translated here and not in the table, where QT_TR_NOOP merely marks the text for
        // extraction; upper case is applied to the translated word.
        QLabel *label = button->setLabelText(tr(tile.text).toUpper());
        label->setObjectName(QStringLiteral("ContentsButtonLabel"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        button->setObjectName(QStringLiteral("ContentsButton"));
        button->setFixedSize(touchPropertiesScaled(100), touchPropertiesScaled(70));
        const int margin = touchPropertiesScaled(4);
        button->setContentsMargins(margin, margin, margin, margin);
        button->setAutoFitFont(true);
        // Lets eventFilter below see the tile's mouse events before the tile does.
        button->installEventFilter(this);
        button->setCursor(Qt::OpenHandCursor);
        // The kind doubles as the button id, which eventFilter reads back as the drag's payload.
        // It has to be non-negative, since the filter takes a negative id for a button outside the
        // palette.
        m_paletteGroup->addButton(button, tile.kind);
        // Two tiles to a row: index 5, the incremental wheel, lands in row 2, column 1, and index
        // 6, the colour wheel, starts row 3.
        grid->addWidget(button, index / 2, index % 2);
        ++index;
    }
    containerLayout->addLayout(grid);
    containerLayout->addStretch();

    connect(m_addPageButton, &QAbstractButton::clicked, this, &QTouchProperties::onPageAdded);
}

// Press and release change just the look and go on to the tile. A move with the left button held
// starts a drag at once, without a minimum distance, and is consumed.
bool QTouchProperties::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<QAdvancedPushButton *>(watched);
    if (!tile || m_paletteGroup->id(tile) < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        tile->setCursor(Qt::ClosedHandCursor);
        touchPropertiesTint(tile, 7);
        break;
    case QEvent::MouseButtonRelease:
        tile->setCursor(Qt::OpenHandCursor);
        touchPropertiesTint(tile, 6);
        break;
    case QEvent::MouseMove: {
        // A tile that tracks the mouse for its hover look drags only held.
        if (!tile->isEnabled() || !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            break;
        auto *data = new QMimeData;
        // The kind as decimal text under the format name ControlType; a drop target has to read
        // the same format.
        data->setData(QStringLiteral("ControlType"), QByteArray::number(m_paletteGroup->id(tile)));
        auto *drag = new QDrag(tile);
        drag->setMimeData(data);
        // Blocks in an event loop of its own until the drop or the cancel, so the lines below run
        // after the drag is over.
        drag->exec(Qt::MoveAction);
        drag->deleteLater();
        // The release ended the drag, not the tile's press.
        tile->setCursor(Qt::OpenHandCursor);
        touchPropertiesTint(tile, 6);
        // The tile got the press but not the release; without this it would stay drawn as pressed.
        tile->setDown(false);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Does nothing without an installed controller window and its touch widget.
void QTouchProperties::onPageAdded()
{
    IControllerWindow *window = IControllerWindow::installed();
    QTouchWidget *container = window ? window->getTouchWidget() : nullptr;
    if (!window || !container)
        return;
    pushUndoCommand(new AddTouchPageCommand(QString(), container));
    window->windowWidget()->setWindowModified(true);
    const CZentrova5Project *project = CZentrova5Project::instance();
    // Counted after the push, so that a page the command has added is included; with no project or
    // no pages this is -1 and nothing is opened.
    const int last = project ? project->touchPageCount() - 1 : -1;
    if (last < 0)
        return;
    // Mode first, then showPage: the latter copies the mode into the tab area's EDIT button and
    // would otherwise show the old one.
    container->tabWidget()->setPageEditMode(last, true);
    container->tabWidget()->showPage(last);
}

void QTouchProperties::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass does not paint its style sheet background by itself; this draws it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
