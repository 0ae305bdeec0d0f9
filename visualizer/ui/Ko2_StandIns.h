#pragma once

#include <QDialog>
#include <QWidget>

// Stand-ins for the panels and dialogs of the main window that come with
// their own pieces. Each has the name of the class it stands in for plus
// "StandIn", so that the real class replaces it with a rename at its uses.

// An empty panel in its dock, with the panel's name on it.
class CPanelStandIn : public QWidget
{
    Q_OBJECT
public:
    CPanelStandIn(const QString &name, QWidget *parent = nullptr);
};

// The movie recorder: a non-modal window that records nothing yet.
class QDialogMovieRecorderStandIn : public QDialog
{
    Q_OBJECT
public:
    explicit QDialogMovieRecorderStandIn(QWidget *parent = nullptr);
};
