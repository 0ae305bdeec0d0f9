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

// Closes with its Close button; changes nothing.
class CSceneSettingsDialogStandIn : public QDialog
{
    Q_OBJECT
public:
    explicit CSceneSettingsDialogStandIn(QWidget *parent = nullptr);
};

// The DMX monitor: a non-modal window that shows nothing yet.
class QDialogDmxOutStandIn : public QDialog
{
    Q_OBJECT
public:
    explicit QDialogDmxOutStandIn(QWidget *parent = nullptr);
};

// The question before the current project is dropped.
class QBorderlessMessageBox;

class CSaveChangesDialogStandIn
{
public:
    // The question, not yet shown.
    static QBorderlessMessageBox *create(QWidget *parent);
    // QDialogButtonBox::Yes, No or Cancel; Cancel also when the box is
    // closed without an answer.
    static int ask(QWidget *parent);
};
