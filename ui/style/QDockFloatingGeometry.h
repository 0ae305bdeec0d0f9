#pragma once

#include <QObject>

namespace ads {
class CDockManager;
class CFloatingDockContainer;
} // namespace ads

// Keeps the place of every floating window of a dock manager under
// "window/" + title + "Pos", as the borderless dialogs keep theirs: restored
// when the window shows (Ctrl held skips it, back to the default place) and
// saved when it hides. The docking library's floating window has a base of
// its own that cannot become our dialog, so the dialog's geometry handling
// comes to it from outside.
class QDockFloatingGeometry : public QObject
{
    Q_OBJECT

public:
    // Watches every floating window the manager creates from now on; lives
    // as long as the manager.
    static QDockFloatingGeometry *install(ads::CDockManager *manager);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QDockFloatingGeometry(ads::CDockManager *manager);
    void watch(ads::CFloatingDockContainer *window);
};
