#pragma once

class QCoreApplication;

// A termination signal (kill, the session ending, Ctrl+C) ends the program
// as quitting does: the event loop returns and the program's own shutdown
// runs, so that what it saves on the way out is saved and what it holds is
// released before the process goes. The handler only writes a byte; the
// event loop reads it. Call once, after the application object exists.
void quitOnTerminationSignals(QCoreApplication &app);
// Whether such a signal came: one that comes while the program starts, when
// a quit would be forgotten by the event loop still to run, is kept here.
bool terminationRequested();
