#include "QPXR5MainWindowTitleBar.h"

#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowBorderless.h"
#include "QVexStyle.h"
#include "QtVexWord.h"
#include "Win32WindowHelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// As wide as asked where the bar has room to spare, and the first to go
// where it has not: the project's name keeps its letters before the gaps
// beside it do.
class YieldingGap : public QSpacerItem
{
public:
    explicit YieldingGap(int width)
        : QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)
        , m_width(QVexStyle::scaledLength(width))
    {}

    QSize maximumSize() const override { return QSize(m_width, QSpacerItem::maximumSize().height()); }

private:
    int m_width;
};

QSpacerItem *yieldingGap(int width)
{
    return new YieldingGap(width);
}

} // namespace

QPXR5MainWindowTitleBar::QPXR5MainWindowTitleBar(const QString &title, QPXR5MainWindowBorderless *frame)
    : QWidget(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("MainWindowTitleBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(0, 0);

    m_restorePicture = style()->standardPixmap(QStyle::SP_TitleBarNormalButton, nullptr, this);
    m_maximizePicture = style()->standardPixmap(QStyle::SP_TitleBarMaxButton, nullptr, this);
    m_maximizeButton = makeWindowButton(QtVexWord::tr("Maximize"), m_maximizePicture);
    m_maximizeButton->setProperty("isMaximizeIcon", true);
    m_minimizeButton =
        makeWindowButton(QtVexWord::tr("Minimize"), style()->standardPixmap(QStyle::SP_TitleBarMinButton, nullptr, this));
    m_closeButton =
        makeWindowButton(QtVexWord::tr("Close"), style()->standardPixmap(QStyle::SP_TitleBarCloseButton, nullptr, this));

    // Where the bar is short the gaps around the names give way first, then
    // the project's name loses its middle: the tool bar keeps every item
    // and the modified mark stays.
    m_applicationLabel = new QLabel(title, this);
    m_applicationLabel->setObjectName(QStringLiteral("TitleBarApplicationName"));
    m_projectLabel = new QElideLabel(QStringLiteral("*"), this);
    m_projectLabel->setObjectName(QStringLiteral("TitleBarProjectName"));
    m_projectLabel->setMaximumWidth(QVexStyle::scaledLength(350));
    m_projectLabel->setElideMode(Qt::ElideMiddle);
    // The labels let presses through to the frame: the names drag the window.
    for (QLabel *label : {m_applicationLabel, static_cast<QLabel *>(m_projectLabel)}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAutoFillBackground(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_leftArea = new QHBoxLayout;
    m_leftArea->setContentsMargins(0, 0, 0, 0);
    m_leftArea->setSpacing(0);
    m_leftArea->addStretch();
    m_layout->addLayout(m_leftArea);
    m_layout->addSpacerItem(yieldingGap(20));
    m_layout->addWidget(m_applicationLabel, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_projectLabel, 0, Qt::AlignHCenter);
    m_layout->addSpacerItem(yieldingGap(50));

    auto *rightGroup = new QHBoxLayout;
    rightGroup->setContentsMargins(0, 0, 0, 0);
    rightGroup->setSpacing(0);
    rightGroup->addStretch();
    m_rightArea = new QHBoxLayout;
    m_rightArea->setContentsMargins(0, 0, 0, 0);
    rightGroup->addLayout(m_rightArea);
    rightGroup->addSpacing(QVexStyle::scaledLength(10));
    rightGroup->addWidget(m_minimizeButton);
    rightGroup->addWidget(m_maximizeButton);
    rightGroup->addWidget(m_closeButton);
    m_layout->addLayout(rightGroup);
    m_layout->setAlignment(rightGroup, Qt::AlignCenter);

    connect(m_minimizeButton, &QPushButton::clicked, frame, &QPXR5MainWindowBorderless::onMinimizeButtonClicked);
    connect(m_maximizeButton, &QPushButton::clicked, frame, &QPXR5MainWindowBorderless::onMaximizeButtonClicked);
    connect(m_closeButton, &QPushButton::clicked, frame, &QPXR5MainWindowBorderless::onCloseButtonClicked);
    for (QWidget *button : {m_minimizeButton, m_maximizeButton, m_closeButton})
        registerClickable(button);
}

QPXR5AdvancedPushButton *QPXR5MainWindowTitleBar::makeWindowButton(const QString &toolTip, const QPixmap &picture)
{
    auto *button = new QPXR5AdvancedPushButton(this);
    button->setObjectName(QStringLiteral("WindowsButton"));
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(picture));
    const int icon = QVexStyle::scaledLength(15);
    button->setIconSize(QSize(icon, icon));
    return button;
}

void QPXR5MainWindowTitleBar::setBarHeight(int height)
{
    setFixedHeight(height);
    for (QWidget *button : {m_minimizeButton, m_maximizeButton, m_closeButton})
        button->setFixedSize(height, height);
}

void QPXR5MainWindowTitleBar::registerClickable(QWidget *widget)
{
    Win32WindowHelper *helper = m_frame ? m_frame->windowHelper() : nullptr;
    if (!helper)
        return;
    const QList<QWidget *> descendants = widget->findChildren<QWidget *>();
    if (descendants.isEmpty()) {
        helper->addClickableWidget(widget);
        return;
    }
    for (QWidget *descendant : descendants)
        helper->addClickableWidget(descendant);
}

void QPXR5MainWindowTitleBar::insertLeftWidget(QWidget *widget, int index)
{
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *holder = new QVBoxLayout;
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(widget, 0, Qt::AlignBottom);
    m_leftArea->insertLayout(index, holder);
    registerClickable(widget);
}

void QPXR5MainWindowTitleBar::insertRightWidget(QWidget *widget, int index)
{
    m_rightArea->insertWidget(index, widget);
    registerClickable(widget);
}

void QPXR5MainWindowTitleBar::setProjectTitle(const QString &text)
{
    m_projectLabel->setText(QStringLiteral(" - ") + text);
    m_projectLabel->ensurePolished();
    // Whole where the bar has room; squeezed, it keeps no more than a few
    // letters and the mark, so that the window's smallest width still holds
    // the whole tool bar. A name cut short loses its middle, never its end
    // with the mark.
    const int whole = m_projectLabel->fontMetrics().horizontalAdvance(m_projectLabel->text()) + 2;
    m_projectLabel->setMinimumWidth(qMin(whole, QVexStyle::scaledLength(40)));
}

void QPXR5MainWindowTitleBar::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QPXR5MainWindowTitleBar.cpp"
