/*
 * Builds a frameless modal dialog from a title bar, a content area and an optional button row, and
 * takes over what a window frame would do. The constructor lays out the parts; content is later
 * inserted above the button row, and the main layout's size constraint decides whether the layout,
 * the caller or the user sets the size. Window flags decide which title buttons show. With
 * geometry saving on, showing restores the stored place and hiding stores it, under a key made
 * from the title, so title and saving must be set before the dialog is shown.
 */
#include "QDialogBorderless.h"

#include "QGlobalIni.h"
#include "QVexStyle.h"
#include "Win32WindowHelper.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The translation library's C entry point: (source text, disambiguation,
// plural count, keep mnemonics).
using TrFunction = QString (*)(const char *, const char *, int, bool);

// Guards g_trLibrary, which is read and replaced only under this lock.
QMutex g_trMutex;
QString g_trLibrary = QStringLiteral("QtVexWord");

// Joins the modifiers known from handled events with those the system reports now, so Ctrl counts
// even when its key event has not been processed yet.
bool controlHeld()
{
    return (QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers())
           & Qt::ControlModifier;
}

const char *const kTitleButtonSheet =
    "QToolButton{background-color: none; border: none;} "
    "QToolButton:hover{background-color:rgba(255,255,255,20);} "
    "QToolButton:pressed{background-color:rgba(255,255,255,15); padding:0;}";

} // namespace

QString borderlessTr(const char *text)
{
    QString name;
    {
        QMutexLocker lock(&g_trMutex);
        // Copied so that the lock is released before the library lookup and the translation call.
        name = g_trLibrary;
    }
    // Looked up at each use: the visualizer may run without the library, and
    // the controller may load it after the first dialog was built.
    const auto tr = TrFunction(QLibrary::resolve(name, "tr"));
    return tr ? tr(text, nullptr, -1, false) : QString::fromUtf8(text);
}

void setBorderlessTranslationLibrary(const QString &name)
{
    QMutexLocker lock(&g_trMutex);
    // An empty name goes back to the default library.
    g_trLibrary = name.isEmpty() ? QStringLiteral("QtVexWord") : name;
}

float QDialogBorderless::scale()
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->scaled(1.0f, false) : 1.0f;
}

QDialogBorderless::QDialogBorderless(QWidget *parent, QDialogButtonBox::StandardButtons buttons,
                                     QDialogButtonBox::StandardButton defaultButton)
    : QDialog(parent)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    setModal(true);

    const float s = scale();
    // The fraction is cut off: a ratio of 1.25 gives 37, not 38.
    m_titleBarHeight = int(30 * s);
    // Runs this class's own setWindowFlags. The title buttons do not exist yet, so it leaves them
    // alone, and updateTitleButtons at the end of the constructor catches up.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    const int margin = int(s);
    setContentsMargins(margin, margin, margin, margin);

    // Must exist before the title buttons, since makeTitleButton registers each one with it.
    m_helper = new Win32WindowHelper(this, 30);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("DialogBorderlessTitleBar"));
    m_titleBar->setFixedHeight(m_titleBarHeight);
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->setAlignment(Qt::AlignVCenter);
    auto *leftBox = new QHBoxLayout;
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addStretch(1);
    // The same stretch as the right half, which holds the buttons, keeps the title in the middle
    // of the bar while there is room.
    bar->addLayout(leftBox, 1);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("DialogBorderlessTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Mouse events over the title text go to the title bar behind it.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->addWidget(m_titleLabel);
    auto *rightBox = new QHBoxLayout;
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(0);
    rightBox->addStretch(1);
    m_minimizeButton = makeTitleButton(QStringLiteral("Minimize"), QStyle::SP_TitleBarMinButton);
    m_maximizeButton = makeTitleButton(QStringLiteral("Maximize"), QStyle::SP_TitleBarMaxButton);
    m_closeButton = makeTitleButton(QStringLiteral("Close"), QStyle::SP_TitleBarCloseButton);
    // Records which of its two icons the button shows; changeEvent reads it to swap the icon only
    // when needed.
    m_maximizeButton->setProperty("isMaximizeIcon", true);
    rightBox->addWidget(m_minimizeButton);
    rightBox->addWidget(m_maximizeButton);
    rightBox->addWidget(m_closeButton);
    bar->addLayout(rightBox, 1);
    connect(m_minimizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_maximizeButton, &QToolButton::clicked, this, &QDialogBorderless::onMaximizeClicked);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    m_mainLayout->addWidget(m_titleBar);

    m_contentWidget = new QWidget(this);
    m_contentWidget->setObjectName(QStringLiteral("DialogBorderlessContent"));
    m_contentLayout = new QVBoxLayout(m_contentWidget);
    m_contentLayout->setSpacing(0);
    const int content = QVexStyle::scaledLength(3);
    m_contentLayout->setContentsMargins(content, content, content, content);
    m_mainLayout->addWidget(m_contentWidget);

    // Without standard buttons there is no row and m_buttonBox stays null, so users of buttonBox()
    // must check it.
    if (buttons != QDialogButtonBox::NoButton) {
        auto *row = new QWidget(m_contentWidget);
        row->setObjectName(QStringLiteral("DialogButtonBoxDialogBorderless"));
        auto *rowLayout = new QHBoxLayout(row);
        const int rowMargin = int(8 * s);
        rowLayout->setContentsMargins(rowMargin, rowMargin, rowMargin, rowMargin);
        rowLayout->setSpacing(0);
        m_buttonRowLayout = new QHBoxLayout;
        m_buttonRowLayout->setContentsMargins(0, 0, 0, 0);
        m_buttonRowLayout->setSpacing(int(3 * s));
        rowLayout->addLayout(m_buttonRowLayout);
        rowLayout->addStretch();
        m_buttonBox = new QDialogButtonBox(buttons, Qt::Horizontal, row);
        rowLayout->addWidget(m_buttonBox);
        m_contentLayout->addWidget(row);
        for (QAbstractButton *button : m_buttonBox->buttons()) {
            button->setText(borderlessTr(button->text().toUtf8().constData()).toUpper());
            button->setObjectName(QStringLiteral("DialogBorderlessButton"));
            // The box sized its buttons as it made them, which polished them
            // under the sheet's plain button rules: the name's own rules,
            // the focus frame among them, apply only once polished again.
            if (button->testAttribute(Qt::WA_WState_Polished)) {
                button->style()->unpolish(button);
                button->style()->polish(button);
            }
            button->setMinimumSize(int(40 * s), int(20 * s));
        }
        // The lookup gives null for NoButton or a button outside the set, and then none is made
        // the default here.
        if (QPushButton *button = m_buttonBox->button(defaultButton)) {
            button->setDefault(true);
            // Needed beside setDefault: keyPressEvent does not hand Enter to QDialog, so Enter
            // presses the default button only while that button has the focus.
            button->setFocus();
        }
        // The slot is virtual, so a subclass's override receives the click through this same
        // connection.
        connect(m_buttonBox, &QDialogButtonBox::clicked, this, &QDialogBorderless::onButtonClicked);
    }

    updateTitleButtons();
}

// The tooltip doubles as the source text for the translation, so it must be the English wording
// the library knows.
QToolButton *QDialogBorderless::makeTitleButton(const QString &tooltip, QStyle::StandardPixmap pixmap)
{
    auto *button = new QToolButton(m_titleBar);
    button->setObjectName(QStringLiteral("WindowsButton"));
    const int side = QVexStyle::scaledLength(28);
    const int icon = QVexStyle::scaledLength(15);
    button->setFixedSize(side, side);
    button->setIconSize(QSize(icon, icon));
    button->setStyleSheet(QLatin1String(kTitleButtonSheet));
    button->setToolTip(borderlessTr(tooltip.toUtf8().constData()));
    button->setIcon(style()->standardIcon(pixmap, nullptr, this));
    m_helper->addClickableWidget(button);
    return button;
}

void QDialogBorderless::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    // The window title also feeds geometryKey(): changing it between show and hide stores the
    // geometry under another key than it was read from.
    setWindowTitle(title);
}

void QDialogBorderless::setContentLayout(QLayout *layout)
{
    // Index 0 puts new content above the button row and above content added earlier.
    m_contentLayout->insertLayout(0, layout, 0);
    // Ties the window to its layout's size hint. A call to setResizable or a fixed-size setter
    // must therefore come after the content is set, or this undoes it.
    m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void QDialogBorderless::setContentWidget(QWidget *widget)
{
    m_contentLayout->insertWidget(0, widget, 0);
    m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void QDialogBorderless::setContentMargins(int left, int top, int right, int bottom)
{
    // Taken in pixels as given, while the constructor's default margins are scaled.
    m_contentLayout->setContentsMargins(left, top, right, bottom);
}

void QDialogBorderless::setResizable(bool resizable)
{
    if (resizable) {
        m_mainLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
        // A fixed size left behind by an earlier constraint would still pin the window.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Applies the new constraint at once instead of at the next layout pass.
        m_mainLayout->activate();
    } else {
        m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
    }
}

void QDialogBorderless::setFixedSize(const QSize &size)
{
    // Lifted first, because under SetFixedSize the layout would put its own size hint back. The
    // QWidget setter is not virtual: a call through a QWidget pointer skips this step.
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget::setFixedSize(size);
}

void QDialogBorderless::setFixedSize(int width, int height)
{
    setFixedSize(QSize(width, height));
}

void QDialogBorderless::setFixedWidth(int width)
{
    // Only the width is pinned; the layout no longer limits the height either.
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget::setFixedWidth(width);
}

void QDialogBorderless::setFixedHeight(int height)
{
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget::setFixedHeight(height);
}

void QDialogBorderless::resizeContent(const QSize &size)
{
    // A content size of 400 x 300 under a 30 pixel title bar makes the dialog 400 x 330.
    resize(size.width(), size.height() + (m_titleBar ? m_titleBarHeight : 0));
}

void QDialogBorderless::setTitleBarHeight(int height)
{
    const QVexStyle *style = QVexStyle::instance();
    const float r = style ? style->scaled(1.0f, true) : 1.0f;
    m_titleBarHeight = int(float(height) * r);
    m_titleBar->setFixedHeight(m_titleBarHeight);
}

void QDialogBorderless::setWindowFlags(Qt::WindowFlags flags)
{
    // Beside a button hint, Qt takes CustomizeWindowHint as a request for a
    // title bar from the window manager and drops FramelessWindowHint: a
    // frameless window states its buttons without it.
    if (flags & Qt::FramelessWindowHint)
        flags &= ~Qt::CustomizeWindowHint;
    // When the flags of a visible window change, Qt hides it, and the caller has to show it again.
    QWidget::setWindowFlags(flags);
    if (m_closeButton)
        updateTitleButtons();
}

void QDialogBorderless::setWindowFlag(Qt::WindowType flag, bool on)
{
    // Goes through this class's setWindowFlags, so the hint rule and the title buttons follow a
    // single flag as well.
    setWindowFlags(on ? windowFlags() | flag : windowFlags() & ~Qt::WindowFlags(flag));
}

void QDialogBorderless::setCloseButtonEnabled(bool enabled)
{
    // Dropping the hint also hides the button. Escape still rejects the dialog, as keyPressEvent
    // does not look at this flag.
    setWindowFlag(Qt::WindowCloseButtonHint, enabled);
    m_closeButton->setEnabled(enabled);
}

void QDialogBorderless::updateTitleButtons()
{
    const Qt::WindowFlags flags = windowFlags();
    m_minimizeButton->setVisible(flags & Qt::WindowMinimizeButtonHint);
    m_maximizeButton->setVisible(flags & Qt::WindowMaximizeButtonHint);
    m_closeButton->setVisible(flags & Qt::WindowCloseButtonHint);
}

QSize QDialogBorderless::outerSize() const
{
    // Adds the border on both sides: with 6 pixels, 400 x 300 becomes 412 x 312.
    return size() + QSize(2 * m_resizeBorder, 2 * m_resizeBorder);
}

void QDialogBorderless::onButtonClicked(QAbstractButton *button)
{
    const QDialogButtonBox::ButtonRole role = m_buttonBox->buttonRole(button);
    switch (role) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
        accept();
        break;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::NoRole:
        reject();
        break;
    default:
        // Other roles become the result code themselves. Discard, for example, has DestructiveRole
        // and ends with 2, apart from QDialog's Rejected (0) and Accepted (1).
        done(int(role));
        break;
    }
}

void QDialogBorderless::onMaximizeClicked()
{
    // The state change comes back through changeEvent, which swaps the button's icon and tooltip.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

QString QDialogBorderless::geometryKeyFor(const QString &title)
{
    // "Audio Settings" gives "window/audiosettingsPos". Titles that differ only in spaces or case
    // share one entry.
    return QStringLiteral("window/") + QString(title).remove(QLatin1Char(' ')).toLower() + QStringLiteral("Pos");
}

void QDialogBorderless::saveWindowGeometry()
{
    QGlobalIni().setValue(geometryKey(), saveGeometry());
}

// Returns false when nothing is stored or Ctrl is held, which lets the user open a window at its
// default place; showEvent then falls back to QDialog's placing.
bool QDialogBorderless::restoreWindowGeometry()
{
    const QString key = geometryKey();
    QByteArray geometry;
    {
        const QGlobalIni settings;
        if (!settings.contains(key) || controlHeld())
            return false;
        geometry = settings.value(key).toByteArray();
    }
    restoreGeometryOnScreens(this, geometry);
    return true;
}

void QDialogBorderless::keyPressEvent(QKeyEvent *event)
{
    // Keys other than Cancel are left unaccepted and never reach QDialog's own handling.
    if (event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    event->ignore();
}

void QDialogBorderless::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Sent after the base class, which rejects a visible dialog on close, so receivers find the
    // result already set.
    emit closeRequested();
}

void QDialogBorderless::showEvent(QShowEvent *event)
{
    // After a restore QDialog::showEvent is skipped, since its job is to place a dialog that has
    // no position yet.
    if (m_saveGeometry && restoreWindowGeometry())
        return;
    QDialog::showEvent(event);
}

void QDialogBorderless::hideEvent(QHideEvent *event)
{
    // Accepting, rejecting and closing all hide the dialog, so saving here covers them.
    if (m_saveGeometry)
        saveWindowGeometry();
    QDialog::hideEvent(event);
}

void QDialogBorderless::changeEvent(QEvent *event)
{
    // Full screen leaves the button as it is. Otherwise it changes only when the recorded icon
    // disagrees with the state, so minimizing a normal window sets no icon.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowFullScreen)) {
        const bool maximizeIcon = m_maximizeButton->property("isMaximizeIcon").toBool();
        if (isMaximized() && maximizeIcon) {
            m_maximizeButton->setProperty("isMaximizeIcon", false);
            m_maximizeButton->setToolTip(borderlessTr("Show Normal"));
            m_maximizeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton, nullptr, this));
        } else if (!isMaximized() && !maximizeIcon) {
            m_maximizeButton->setProperty("isMaximizeIcon", true);
            m_maximizeButton->setToolTip(borderlessTr("Maximize"));
            m_maximizeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton, nullptr, this));
        }
    }
    QDialog::changeEvent(event);
}

bool restoreGeometryOnScreens(QWidget *widget, const QByteArray &geometry)
{
    const bool result = widget->restoreGeometry(geometry);
    QRect screens;
    // Ends as the bounding rectangle of the screens: two of 1920 x 1080 side by side give 3840 x
    // 1080.
    for (const QScreen *screen : QGuiApplication::screens())
        screens = screens.united(screen->geometry());
    QRect r = widget->geometry();
    // A window cannot be smaller than its layout allows: a size saved before
    // the contents grew comes back larger, and is placed at that size.
    r.setSize(r.size().expandedTo(widget->minimumSizeHint()).expandedTo(widget->minimumSize()));
    // Without screens there is nothing to fit into, and a window already inside keeps what
    // restoreGeometry gave it.
    if (screens.isEmpty() || screens.contains(r))
        return result;
    // Shrinking comes before moving: once no larger than the screens, the window fits wholly after
    // one edge is aligned.
    r.setWidth(std::min(r.width(), screens.width()));
    r.setHeight(std::min(r.height(), screens.height()));
    // With one 1920 pixel screen left, a window 800 wide saved at x = 2500 ends at 3299, beyond
    // 1919, and is moved to x = 1120.
    if (r.left() < screens.left())
        r.moveLeft(screens.left());
    else if (r.right() > screens.right())
        r.moveRight(screens.right());
    if (r.top() < screens.top())
        r.moveTop(screens.top());
    else if (r.bottom() > screens.bottom())
        r.moveBottom(screens.bottom());
    widget->setGeometry(r);
    // Tells whether the saved data could be read, not whether the window was moved.
    return result;
}

#include "moc_QDialogBorderless.cpp"
