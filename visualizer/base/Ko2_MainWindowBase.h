#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

class QDialog;

// What the views, panels, dialogs and the scene ask of the main window: a
// parent for their boxes, the busy veil, the status line, the views and the
// modified mark. They sit below the window, which holds them all; the window
// is the one implementation.
class Ko2_MainWindowBase : public QMainWindow
{
public:
    using QMainWindow::QMainWindow;
    ~Ko2_MainWindowBase() override;

    // The window while one exists.
    static Ko2_MainWindowBase *instance() { return s_instance; }

    // Shown while a project is read or a patch imported.
    virtual void showBusyMessage(const QString &text) = 0;
    virtual void hideBusyMessage() = 0;
    // Runs the dialog on a dark veil over the window; the dialog's result.
    virtual int execInOverlay(QDialog *dialog) = 0;
    // The vertices of the visible 3D objects, in the status bar.
    virtual void showPointCount(quint32 count) = 0;
    // The last second's frames and the render size; nothing when negative.
    virtual void setFrameRate(double fps) = 0;
    // The graphics card and OpenGL version, in the status bar.
    virtual void updateRendererInfo() = 0;
    // One view alone or all of them, from a double click in a view.
    virtual void toggleViewMaximized(QWidget *view) = 0;
    // In the order of creation: perspective, top, front, right.
    virtual QList<QWidget *> views() const = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    virtual void updateTitle(bool modified) = 0;

    // The look of Korvo2's menus and context menus.
    static QString menuStyleSheet();

protected:
    static void setInstance(Ko2_MainWindowBase *window) { s_instance = window; }

private:
    static Ko2_MainWindowBase *s_instance;
};
