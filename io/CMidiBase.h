#pragma once

#include <QString>

// What the device and the preferences need to know of either port kind.
class CMidiBase
{
public:
    virtual ~CMidiBase() = default;
    virtual bool isInput() const = 0;
    virtual QString portName() const = 0;
};
