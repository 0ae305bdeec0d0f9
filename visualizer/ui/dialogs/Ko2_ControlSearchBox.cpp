/*
 * Lays two tool buttons inside a line edit and turns typing, clearing and menu choices into search
 * signals that carry the current text. Two checkable menu actions hold the kind of search, and
 * their toggled slots switch each other so that exactly one is on once a change has settled. The
 * constructor gives the buttons their faces and the menu before it measures them, because the text
 * padding and the minimum height come from their size hints; resizeEvent then puts the buttons in
 * place.
 */
#include "Ko2_ControlSearchBox.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

// The library is static: its resources register only when asked to.
static void Ko2SearchBox_initArtwork()
{
    // A static local runs the lambda on the first call only, however many search boxes are built.
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay outside Ko2.
    static const bool done = [] {
        Q_INIT_RESOURCE(librarysearch);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The program's artwork when it carries it, else the button's word.
void Ko2SearchBox_face(QToolButton *button, const QString &resource, const QString &word)
{
    if (QFile::exists(resource)) {
        button->setIcon(QIcon(resource));
        button->setIconSize(QSize(16, 16));
    } else {
        button->setText(word);
    }
    // Without a cursor of its own the button would show the line edit's text cursor.
    button->setCursor(Qt::ArrowCursor);
}

} // namespace

namespace Ko2 {

QControlSearchBox::QControlSearchBox(QWidget *parent)
    : QLineEdit(parent), m_clearButton(new QToolButton(this)), m_searchButton(new QToolButton(this)),
      m_menu(new QMenu(this)), m_fixtureAction(new QAction(tr("Fixture"), m_menu)),
      m_brandAction(new QAction(tr("Brand"), m_menu))
{
    Ko2SearchBox_initArtwork();
    setObjectName(QStringLiteral("QControlSearchBox"));
    m_clearButton->setObjectName(QStringLiteral("clearbutton"));
    m_searchButton->setObjectName(QStringLiteral("searchmenu"));
    Ko2SearchBox_face(m_clearButton, QStringLiteral(":/PatchManager/clear"), QStringLiteral("clear"));
    Ko2SearchBox_face(m_searchButton, QStringLiteral(":/PatchManager/search"), QStringLiteral("search"));
    m_clearButton->hide();
    m_fixtureAction->setCheckable(true);
    m_brandAction->setCheckable(true);
    // Checked before the toggled signals are connected, so building the box sends no search.
    m_fixtureAction->setChecked(true);
    m_menu->addAction(m_fixtureAction);
    m_menu->addAction(m_brandAction);
    m_searchButton->setMenu(m_menu);
    m_searchButton->setPopupMode(QToolButton::MenuButtonPopup);

    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &QControlSearchBox::updateClearButton);
    connect(m_fixtureAction, &QAction::toggled, this, &QControlSearchBox::updateFixtureSearch);
    connect(m_brandAction, &QAction::toggled, this, &QControlSearchBox::updateBrandSearch);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; padding-left: %2px;} ")
                      .arg(m_clearButton->sizeHint().width() + frame + 1)
                      .arg(m_searchButton->sizeHint().width() + 4));
    const QSize least = minimumSizeHint();
    setMinimumSize(least.width(), qMax(least.height(), m_clearButton->sizeHint().height() + frame * 2 + 2));
}

void QControlSearchBox::updateClearButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
    if (m_fixtureAction->isChecked())
        emit searchFixture(text);
    else
        emit searchBrand(text);
}

void QControlSearchBox::updateFixtureSearch()
{
    // setChecked emits toggled only on a real change, so the two slots do not call each other
    // endlessly. Choosing Brand turns Fixture off, which lands in the else branch here, finds
    // Brand already on and emits searchBrand. Clicking the active entry off turns the other one
    // on.
    if (m_fixtureAction->isChecked()) {
        m_brandAction->setChecked(false);
        emit searchFixture(text());
    } else {
        m_brandAction->setChecked(true);
        emit searchBrand(text());
    }
}

void QControlSearchBox::updateBrandSearch()
{
    if (m_brandAction->isChecked()) {
        m_fixtureAction->setChecked(false);
        emit searchBrand(text());
    } else {
        m_fixtureAction->setChecked(true);
        emit searchFixture(text());
    }
}

void QControlSearchBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize clear = m_clearButton->sizeHint();
    const QRect area = rect();
    // Without a layout the buttons keep whatever size they had: they take
    // their own, as the padding beside the text reckons with.
    m_clearButton->resize(clear);
    // QRect's right() and bottom() are one less than its width and height, hence the + 1: in a box
    // 24 high, a button 18 high goes to (24 - 18) / 2 = 3.
    m_clearButton->move(area.right() - frame - clear.width(), (area.bottom() + 1 - clear.height()) / 2);
    m_searchButton->setFixedHeight(height() - 4);
    m_searchButton->resize(m_searchButton->sizeHint().width(), m_searchButton->height());
    m_searchButton->move(area.left() + 2, 2);
}

} // namespace Ko2
