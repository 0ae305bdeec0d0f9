#pragma once

// The parameter editors alone, each in a shown window of its own, with the
// program's style and value tooltip, and the effects they draw made from the
// catalogue.

#include "FxEditRig.h"

#include "../controls/ControlGestures.h"

#include "CEffect.h"
#include "EffectCatalogue.h"
#include "QTooltipLabel.h"
#include "QZentrova5Style.h"

#include <QHelpEvent>
#include <QToolTip>


namespace editors {

inline QSharedPointer<CEffect> makeEffect(qint32 id)
{
    return effectCatalogue().createEffect(id);
}

// The tooltip the editor showed for a help request at the point.
inline QString toolTipAt(QWidget *editor, const QPoint &local)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, local, editor->mapToGlobal(local));
    QApplication::sendEvent(editor, &help);
    // A hidden tip fades out and stays visible a moment: the editor ignores
    // the request when it has nothing to say.
    return help.isAccepted() ? QToolTip::text() : QString();
}

// The pointer arrives at the point without a button held.
inline void hoverAt(QWidget *editor, const QPointF &local)
{
    QCursor::setPos(editor->mapToGlobal(local.toPoint()));
    gesture::mouse(editor, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

inline void doubleClick(QWidget *editor, const QPointF &local)
{
    gesture::mouse(editor, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
}

inline void contextMenu(QWidget *editor, const QPointF &local)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, local.toPoint(), editor->mapToGlobal(local.toPoint()));
    QApplication::sendEvent(editor, &event);
}

// The style, the value tooltip and a window for the editor under test.
class EditorTestCase : public QObject
{
protected:
    QZentrova5Style *m_style = nullptr;
    QWidget *m_window = nullptr;

    void startRig()
    {
        m_style = new QZentrova5Style;
        QTooltipLabel::createInstance(nullptr);
    }
    void stopRig()
    {
        QTooltipLabel::destroyInstance();
        delete m_style;
        m_style = nullptr;
    }
    void openWindow(QWidget *editor, const QRect &geometry)
    {
        fxedit::answers() = new QObject;
        m_window = new QWidget;
        m_window->setGeometry(0, 0, geometry.right() + 20, geometry.bottom() + 20);
        editor->setParent(m_window);
        editor->setGeometry(geometry);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void closeWindow()
    {
        delete m_window;
        m_window = nullptr;
        delete fxedit::answers();
        fxedit::answers() = nullptr;
    }
};

} // namespace editors

// Offscreen, on the program's application object (the colour list reads its
// palettes there).
#define EDITOR_TEST_MAIN(TestObject)                                                               \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QVexApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
