/*
 * Builds the side docks of the main window and records where they stand. A dock's id is a single
 * bit, from which indexOf makes its slot in the configuration. The constructor sets up the title
 * bar and optional scroll area that setContentWidget and retranslate later rely on, and
 * recordLayout copies position and state into the configuration.
 */
#include "CDockWidget.h"

#include "CKoConfiguration.h"
#include "Ko2_Style.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

CDockWidget::CDockWidget(const QString &title, int id, QWidget *parent, bool scrolls, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
    , m_id(id)
    , m_index(indexOf(id))
    , m_title(title)
{
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::NoDockWidgetFeatures);

    // The docks that share a tab group keep Qt's title bar, which the tabs
    // replace.
    if (id != 4 && id != 8 && id != 16)
        setTitleBarWidget(makeGroupTitleBar(this, &m_iconLabel, &m_titleLabel));
    else
        setTitleBarWidget(nullptr);

    // The extra container gives the scroll area its margins. Without scrolling m_scrollArea is not
    // set here, and setContentWidget puts the content straight into the dock.
    if (scrolls) {
        auto *container = new QWidget(this);
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(2, 10, 2, 5);
        m_scrollArea = new QScrollArea(container);
        m_scrollArea->setWidgetResizable(true);
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_scrollArea);
        setWidget(container);
    }

    setMinimumWidth(380);
    // Comes after the title bar is made, because it also fills m_titleLabel.
    retranslate();
    connect(this, &QDockWidget::dockLocationChanged, this, &CDockWidget::onDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CDockWidget::onTopLevelChanged);
}

CDockWidget::~CDockWidget() = default;

// Hands both labels back through the pointers. The title bar is their parent and deletes them, so
// callers must not.
QWidget *makeGroupTitleBar(QWidget *parent, QLabel **iconLabel, QLabel **titleLabel)
{
    auto *titleBar = new QWidget(parent);
    titleBar->setObjectName(QStringLiteral("gpbTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setFixedHeight(26);
    auto *layout = new QHBoxLayout(titleBar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    *iconLabel = new QLabel(titleBar);
    (*iconLabel)->setFixedWidth(13);
    layout->addWidget(*iconLabel);
    *titleLabel = new QLabel(titleBar);
    (*titleLabel)->setObjectName(QStringLiteral("gpbTitleText"));
    if (Ko2_Style *style = Ko2_Style::instance())
        (*titleLabel)->setFont(*style->textFont());
    (*titleLabel)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(*titleLabel);
    layout->addStretch();
    return titleBar;
}

// Gives the position of the highest set bit: 1 gives 0, 8 gives 3, 16 gives 4, and 0 gives -1.
int CDockWidget::indexOf(int id)
{
    int index = -1;
    for (unsigned bits = unsigned(id); bits; bits >>= 1)
        ++index;
    return index;
}

void CDockWidget::setContentWidget(QWidget *widget)
{
    if (m_scrollArea)
        m_scrollArea->setWidget(widget);
    else
        setWidget(widget);
}

void CDockWidget::retranslate()
{
    // m_title keeps the untranslated text, so a language change starts from the source again.
    const QString text = QtVexWord::tr(m_title);
    if (m_titleLabel)
        m_titleLabel->setText(text);
    setWindowTitle(text);
}

void CDockWidget::recordLayout()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    // Only slots 0 to 3 are recorded, the ids 1, 2, 4 and 8; the dock with id 16 has index 4 and
    // is passed over.
    if (!configuration || m_index < 0 || m_index > 3)
        return;
    int x = 50;
    int y = 50;
    int area = 0;
    int tabified = 0;
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget())) {
        x = pos().x();
        y = pos().y();
        area = isFloating() ? 0 : int(window->dockWidgetArea(this));
        for (QDockWidget *other : window->tabifiedDockWidgets(this)) {
            // With single-bit ids the sum is a set of neighbours: sharing tabs with 4 and 16 gives
            // 20.
            if (auto *dock = qobject_cast<CDockWidget *>(other))
                tabified += dock->id();
        }
    }
    const int record[5] = {x, y, area, isVisible() ? 1 : 0, tabified};
    int *stored = configuration->dockLayout[m_index];
    for (int i = 0; i < 5; ++i) {
        // Only a real difference marks the configuration modified, so recording an unchanged
        // layout causes no save.
        if (stored[i] != record[i]) {
            stored[i] = record[i];
            configuration->setModified(true);
        }
    }
}

void CDockWidget::onDockLocationChanged(Qt::DockWidgetArea)
{
}

void CDockWidget::onTopLevelChanged(bool)
{
}

void CDockWidget::paintEvent(QPaintEvent *)
{
    // Lets the style sheet paint the dock's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
