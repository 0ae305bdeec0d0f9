#pragma once

#include <QString>

#include <functional>

// The questions the hardware output manager puts to the user. The manager
// runs beside the engine and shows no window itself: the program installs
// dialogs, tests install scripts.

// "New device detected": shown without blocking, several may be open at
// once. answer is called once, on the GUI thread, with the role of the
// button that closed the question (5 Yes, 6 No, 0 when closed otherwise) and
// whether "Do not show again" was ticked.
class CNewDevicePrompt
{
public:
    using Answer = std::function<void(int role, bool doNotShowAgain)>;
    virtual ~CNewDevicePrompt() = default;
    virtual void ask(const QString &title, const QString &text, Answer answer) = 0;
};

// "Type in your password" for a device that refused to open without one.
// Blocks until answered; an empty text means cancelled.
class CDevicePasswordPrompt
{
public:
    virtual ~CDevicePasswordPrompt() = default;
    virtual QString askPassword(const QString &deviceName, const QString &serialText) = 0;
};
