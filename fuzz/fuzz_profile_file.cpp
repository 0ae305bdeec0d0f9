// A profile file as the library and the patch open it: enciphered under
// either key or plain, any encoding. What was read is saved the way the
// program saves a profile (enciphered) and opened again.

#include "FuzzSupport.h"

#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = zenfuzz::writeScratchFile(QStringLiteral("Tessary/_fuzz/Input.fpx2"), bytes);

    // The profile list reads the header only.
    std::unique_ptr<CFPXFixture>(builder->createProfile(path, true));

    std::unique_ptr<CFPXFixture> profile(builder->createProfile(path, false));
    if (!profile || !profile->isLoaded() || profile->modeCount() == 0)
        return 0;
    for (int m = 0; m < profile->modeCount(); ++m)
        profile->setCurrentMode(profile->modes().at(m)->index());
    const QByteArray first = profile->fileDocument(false);
    if (!profile->saveFile(path, false))
        zenfuzz::fail("profile not saved");

    std::unique_ptr<CFPXFixture> back(builder->createProfile(path, false));
    if (!back || back->modeCount() != profile->modeCount())
        zenfuzz::fail("saved profile lost its modes", first);
    zenfuzz::expectSameWrite("profile file", first, back->fileDocument(false));
    return 0;
}
