#pragma once

class QWidget;
class Zentrova5;

// Lets a test program watch a real start-up: it may answer the message
// boxes and end the event loop once start-up is done.
class Zentrova5StartupHooks
{
public:
    virtual ~Zentrova5StartupHooks() = default;
    // The application object exists; nothing has been read yet.
    virtual void applicationCreated(Zentrova5 &app) {}
    // The start steps that run from the event loop, a pass each, once the
    // inputs are open: what an input may meet between them.
    enum StartStep { OpenProject, BuildScreens, Finish };
    // Called from the event loop just before the step runs.
    virtual void beforeStartStep(Zentrova5 &app, StartStep step) {}
    // Everything is up: called from the event loop, once the last step of
    // start-up has run.
    virtual void started(Zentrova5 &app, QWidget *frame) {}
};

// The controller from start to end: the exit code of the event loop, or 0
// when "_global.ini" is not usable.
int zentrova5Main(int argc, char *argv[], Zentrova5StartupHooks *hooks = nullptr);
