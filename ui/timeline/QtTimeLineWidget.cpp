/*
 * Holds one timeline view and ties it to the manager singleton, which keeps the scene, the
 * selection and the edit permission. After construction init must run once: it makes the manager,
 * then the view that is built on it, then the signal links, and ends with no scene shown. Later
 * changes of scene or permission go to the manager first and then refresh the view through
 * updateView.
 */
#include "QtTimeLineWidget.h"

#include "QtTimeLineGenericView.h"
#include "QtTimeLineManager.h"
#include "QtTimeLineView.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

QtTimeLineWidget::QtTimeLineWidget(QWidget *parent) : QWidget(parent) {}

QtTimeLineWidget::~QtTimeLineWidget()
{
    // Deleting the view also takes it out of this widget's children, so QWidget's destructor does
    // not delete it a second time.
    delete m_view;
    m_view = nullptr;
    if (m_ownsManager) {
        QtTimeLineManager::destroyInstance();
        return;
    }
    QtTimeLineManager *manager = QtTimeLineManager::instance();
    // Another widget may have given the shared manager its own scene since; that one must stay.
    if (manager && m_scene && manager->scene() == m_scene)
        manager->setScene(nullptr);
}

// Kept out of the constructor because the steps are virtual and a subclass's versions could not be
// reached from there.
void QtTimeLineWidget::init()
{
    createManager();
    createLayout();
    connectSignals();
    clearScene();
}

void QtTimeLineWidget::createManager()
{
    if (!QtTimeLineManager::instance()) {
        QtTimeLineManager::createInstance();
        m_ownsManager = true;
    }
    QtTimeLineManager::instance()->setWidget(this);
}

QtTimeLineGenericView *QtTimeLineWidget::createView()
{
    return new QtTimeLineView(QtTimeLineManager::instance(), this);
}

void QtTimeLineWidget::createLayout()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_view = createView();
    m_layout->addWidget(m_view, 1);
}

void QtTimeLineWidget::connectSignals()
{
    // Links by signature text are matched at run time: a signal renamed in the view still compiles
    // but no longer arrives here.
    connect(m_view, SIGNAL(playSceneTriggered()), this, SIGNAL(playSceneTriggered()));
    connect(m_view, SIGNAL(viewPressed()), this, SIGNAL(viewPressed()));
}

void QtTimeLineWidget::setScene(CScene *scene)
{
    m_scene = scene;
    QtTimeLineManager *manager = QtTimeLineManager::instance();
    // The widget that shows a scene is the one the manager refreshes.
    if (manager)
        manager->setWidget(this);
    // When the manager turns the scene down, the pointer set above is dropped again, so scene()
    // does not name a scene that is not shown.
    if (manager && manager->setScene(scene)) {
        manager->setEditable(m_scene != nullptr);
        updateView(true);
    } else {
        m_scene = nullptr;
        updateView(false);
    }
}

void QtTimeLineWidget::clearScene()
{
    m_scene = nullptr;
    if (QtTimeLineManager *manager = QtTimeLineManager::instance())
        manager->setScene(nullptr);
    updateView(false);
}

void QtTimeLineWidget::setEditable(bool on)
{
    if (QtTimeLineManager *manager = QtTimeLineManager::instance())
        manager->setEditable(on);
    updateView(true);
}

bool QtTimeLineWidget::isEditable() const
{
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    return manager && manager->isEditable();
}

void QtTimeLineWidget::updateView(bool full)
{
    if (m_view)
        m_view->updateControl(full);
    // Done after the view's refresh and also when there is no view.
    if (QtTimeLineManager *manager = QtTimeLineManager::instance())
        manager->pruneSelection();
}

void QtTimeLineWidget::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass needs this for a style sheet's background and border to appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QtTimeLineWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateView(true);
}
