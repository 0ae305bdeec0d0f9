// An older stage file as the main window hands it to the project once
// deciphered: CR LF pairs taken out and the iso-8859-1 declaration put in
// front when it has none. What was read is written as a project document,
// read into a new project and written again; both writes must be the same
// bytes.

#include "FuzzKoProject.h"

namespace {

bool kosFuzzReadProject(const QByteArray &bytes)
{
    CKoProject::setInstance(new CKoProject);
    return CKoProject::instance()->readHeader(bytes, QStringLiteral("ko2"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kofuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CKoProject::prepareDocument(bytes, QStringLiteral("kos"));
    CKoProject::setInstance(new CKoProject);
    if (!CKoProject::instance()->readHeader(bytes, QStringLiteral("kos"))) {
        delete CKoProject::instance();
        return 0;
    }
    for (CKoObject *node : CKoProject::instance()->koFixtures())
        if (!CKoProject::instance()->GetFixtures().contains(static_cast<CKoFixture *>(node)))
            zenfuzz::fail("older stage fixture outside the patch");
    const QByteArray first = kofuzz::write(*CKoProject::instance());
    if (!kosFuzzReadProject(first))
        zenfuzz::fail("project document of an older stage refused", first);
    zenfuzz::expectSameWrite("older stage as project document", first, kofuzz::write(*CKoProject::instance()));
    delete CKoProject::instance();
    return 0;
}
