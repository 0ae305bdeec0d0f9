/*
 * Builds the row of widgets that replaces the system's title bar and connects its three buttons to
 * the frame's slots. The constructor creates the widgets, styles the buttons from the application
 * style's palette and then lays out three zones: icon and menus on the left, the names in the
 * middle, the buttons on the right. The frame later reads the widgets and pixmaps through the
 * getters and changes the icon and the project name.
 */
#include "QMainWindowBorderlessTitleBar.h"

#include "QDialogBorderless.h"
#include "QElideLabel.h"
#include "QMainWindowBorderless.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

QWidgetAppIcon::QWidgetAppIcon(QWidget *parent)
    : QLabel(parent)
{
}

void QWidgetAppIcon::onFrameChanged(int)
{
    // The frame number is not used; the call just schedules a repaint.
    update();
}

void QWidgetAppIcon::mousePressEvent(QMouseEvent *event)
{
    emit pressed();
    QLabel::mousePressEvent(event);
}

void QWidgetAppIcon::enterEvent(QEvent *event)
{
    emit mouseEntered();
    QLabel::enterEvent(event);
}

QString QMainWindowBorderlessTitleBar::translated(const char *text)
{
    // The borderless dialogs already look the library's "tr" up by name.
    return borderlessTr(text);
}

QMainWindowBorderlessTitleBar::QMainWindowBorderlessTitleBar(QMainWindowBorderless *frame)
    : QWidget(frame)
    , m_frame(frame)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setAlignment(Qt::AlignVCenter);
    m_leftLayout = new QHBoxLayout;
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(0);
    m_rightLayout = new QHBoxLayout;
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(0);

    m_appIcon = new QWidgetAppIcon(this);
    m_appIcon->setFixedSize(32, 32);
    // Stands in until the frame puts the main widget's own window icon here.
    m_appIcon->setPixmap(QPixmap(QStringLiteral(":/AppIcon/icon")));
    m_appIcon->setAlignment(Qt::AlignCenter);
    m_menuBar = new QMenuBar(this);

    m_applicationName = new QLabel(QGuiApplication::applicationDisplayName(), this);
    m_applicationName->setObjectName(QStringLiteral("TitleBarApplicationName"));
    m_projectName = new QElideLabel(QStringLiteral("*"), this);
    m_projectName->setObjectName(QStringLiteral("TitleBarProjectName"));
    for (QLabel *label : {m_applicationName, static_cast<QLabel *>(m_projectName)}) {
        // Mouse events over the names go to the title bar beneath, as if the labels were not
        // there.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAutoFillBackground(false);
    }

    m_minimizeButton = new QToolButton(this);
    m_maximizeButton = new QToolButton(this);
    m_closeButton = new QToolButton(this);
    // Starts as true to match the maximize pixmap that the button is given below.
    m_maximizeButton->setProperty("isMaximizeIcon", true);
    m_minimizeButton->setToolTip(translated("Minimize"));
    m_maximizeButton->setToolTip(translated("Maximize"));
    m_closeButton->setToolTip(translated("Close"));

    QStyle *style = QApplication::style();
    // Both button colours are the style's text colour at a low opacity: 50 of 255 is about 20
    // percent under the mouse, 100 about 39 percent when pressed.
    const QColor text = style->standardPalette().color(QPalette::WindowText);
    QColor hover = text;
    hover.setAlpha(50);
    QColor pressed = text;
    pressed.setAlpha(100);
    // HexArgb keeps the alpha in the text, which the plain name() would drop. For the text colour
    // (115, 109, 134) the hover colour reads #32736d86, where 32 is the alpha of 50 in
    // hexadecimal.
    const QString sheet = QStringLiteral("QToolButton{background-color: none; border: none;} "
                                         "QToolButton:hover{background-color:%0;} "
                                         "QToolButton:pressed{background-color:%1; padding:0;}")
                              .arg(hover.name(QColor::HexArgb), pressed.name(QColor::HexArgb));
    const int iconSide = QVexStyle::scaledLength(15);
    // The frame's base class is already constructed when its constructor creates this bar, so the
    // height can be asked for here. The buttons become squares as high as the bar.
    const int side = frame->titleBarHeight();
    for (QToolButton *button : {m_minimizeButton, m_maximizeButton, m_closeButton}) {
        button->setObjectName(QStringLiteral("WindowsButton"));
        button->setStyleSheet(sheet);
        button->setIconSize(QSize(iconSide, iconSide));
        button->setFixedSize(side, side);
    }
    m_minimizeButton->setIcon(style->standardPixmap(QStyle::SP_TitleBarMinButton));
    // Both pixmaps are kept as members because the frame passes them to its base class along with
    // the maximize button.
    m_restorePixmap = style->standardPixmap(QStyle::SP_TitleBarNormalButton);
    m_maximizePixmap = style->standardPixmap(QStyle::SP_TitleBarMaxButton);
    m_closeButton->setIcon(style->standardPixmap(QStyle::SP_TitleBarCloseButton));
    m_maximizeButton->setIcon(m_maximizePixmap);

    // The stretch comes first here and last in the left layout, which pushes the buttons and the
    // menus to opposite ends.
    m_rightLayout->addStretch();
    m_rightLayout->addWidget(m_minimizeButton);
    m_rightLayout->addWidget(m_maximizeButton);
    m_rightLayout->addWidget(m_closeButton);
    m_leftLayout->addWidget(m_appIcon);
    m_leftLayout->addWidget(m_menuBar, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_leftLayout->addStretch();
    outer->addLayout(m_leftLayout);
    outer->addWidget(m_applicationName, 0, Qt::AlignHCenter);
    outer->addWidget(m_projectName, 0, Qt::AlignHCenter);
    outer->addLayout(m_rightLayout);

    connect(m_minimizeButton, &QToolButton::clicked, frame, &QMainWindowBorderless::onMinimizeButtonClicked);
    connect(m_maximizeButton, &QToolButton::clicked, frame, &QMainWindowBorderless::onMaximizeButtonClicked);
    connect(m_closeButton, &QToolButton::clicked, frame, &QMainWindowBorderless::onCloseButtonClicked);
}

void QMainWindowBorderlessTitleBar::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass does not paint its style sheet background by itself; drawing
    // PE_Widget through the style does it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
