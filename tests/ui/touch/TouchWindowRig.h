#pragma once

// Helpers of the tests that drive touch pages in the running program.

#include "../main/MainWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QVexUndoCommand.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

// Notes the texts of every modal message and closes it, while owner lives.
inline void answerTouchMessages(QObject *owner, QStringList *messages)
{
    auto *poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, owner, [messages] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        *messages << texts.join(QLatin1Char('|'));
        static_cast<QDialog *>(dialog)->accept();
    });
    poll->start();
}

// A window on the TOUCH page with at least this many pages, the first in
// edit mode, nothing to undo and nothing modified.
inline bool openTouchPages(MainWindowRig &rig, int pages)
{
    if (!rig.open("[General]\nLockEditMode=false\n"))
        return false;
    rig.window->setActivePage(QZentrova5MainWindow::TouchPage);
    CZentrova5Project *project = CZentrova5Project::instance();
    while (project->touchPageCount() < pages)
        project->appendTouchPage(project->createTouchPage(QStringLiteral("Page")));
    rig.window->OnUpdateView();
    rig.window->getTouchWidget()->tabWidget()->setPageEditMode(0, true);
    undoStack()->clear();
    rig.window->setWindowModified(false);
    return project->touchPageCount() == pages;
}
