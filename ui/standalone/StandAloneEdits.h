#pragma once

#include "QVexApplication.h"

#include <QWidget>

// The stand-alone edits change the project without undo commands, so no
// command marks the window; without the mark, closing the program would
// drop a prepared show without asking.
inline void markStandAloneEditModified()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
    }
}
