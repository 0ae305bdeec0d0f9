#pragma once

#include "QVexApplication.h"

#include <QString>

class CZov3E2;

// What the renderer, the scene and the screens ask of the visualizer's
// application object: the link to the controller, the DMX frames the link
// fills, and the main window's modified mark. They sit below the program's
// top, which holds them all; CKorvo2App is the one implementation.
class CKorvo2AppBase : public QVexApplication
{
public:
    static constexpr int UniverseCount = 40;
    static constexpr int FrameBytes = UniverseCount * 512;

    CKorvo2AppBase(int &argc, char **argv);
    ~CKorvo2AppBase() override;

    static CKorvo2AppBase *instance() { return s_instance; }

    // Null until the first 3D view has made it.
    virtual CZov3E2 *link() const = 0;
    virtual bool isControllerPresent() const = 0;
    // FrameBytes bytes, universe after universe.
    virtual const quint8 *dmxBuffer() const = 0;
    // Made by the first 3D view once its OpenGL context is ready; later calls
    // do nothing.
    virtual void setupLink() = 0;
    virtual QString projectDisplayName() const = 0;

    // Both act on the main window and the event loop alone, so that a log
    // sink reaches them also where no application object of this kind runs.
    static void setWindowModified(bool modified);
    // terminate ends the process at once with exit code 1, saving nothing.
    static void quit(bool clearModified, bool terminate);

protected:
    // The object's end, told by the program's own destructor before its
    // members go.
    void leave();

private:
    static CKorvo2AppBase *s_instance;
};
