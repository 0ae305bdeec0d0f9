#pragma once

// What a registered program tells the library about itself. The library owns
// the profile it is given.
class RVK_SoftwareProfile
{
public:
    virtual ~RVK_SoftwareProfile() = default;
    virtual bool handlesHotPlug() const = 0;
    virtual bool handlesDmxInput() const = 0;
    virtual bool sharesDevices() const = 0;
};

class RVK_StandardSoftwareProfile : public RVK_SoftwareProfile
{
public:
    bool handlesHotPlug() const override { return false; }
    bool handlesDmxInput() const override { return false; }
    bool sharesDevices() const override { return false; }
};
