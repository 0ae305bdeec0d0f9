// An older stage file as the main window hands it to the project once
// deciphered: CR LF pairs taken out and the iso-8859-1 declaration put in
// front when it has none. What was read is written as a project document,
// read into a new project and written again; both writes must be the same
// bytes.

#include "FuzzSupport.h"

#include "CKoFixture.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QtVexCore.h"

#include <QByteArray>

namespace {

QByteArray kosFuzzWrite(CKoProject &project)
{
    QByteArray written;
    if (!project.writeHeader(written, QStringLiteral("25.702.0.59")))
        zenfuzz::fail("project document not written");
    return written;
}

bool kosFuzzReadProject(const QByteArray &bytes)
{
    CKoProject::setInstance(new CKoProject);
    return CKoProject::instance()->readHeader(bytes, QStringLiteral("ko2"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    // No renderer: every model file is a mesh with nothing to draw, and no
    // question is asked about a missing file.
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new Mesh; });
    CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    bytes.replace("\r\n", "");
    if (!bytes.contains("xml version"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    CKoProject::setInstance(new CKoProject);
    if (!CKoProject::instance()->readHeader(bytes, QStringLiteral("kos"))) {
        delete CKoProject::instance();
        return 0;
    }
    for (CKoObject *node : CKoProject::instance()->koFixtures())
        if (!CKoProject::instance()->GetFixtures().contains(static_cast<CKoFixture *>(node)))
            zenfuzz::fail("older stage fixture outside the patch");
    const QByteArray first = kosFuzzWrite(*CKoProject::instance());
    if (!kosFuzzReadProject(first))
        zenfuzz::fail("project document of an older stage refused", first);
    zenfuzz::expectSameWrite("older stage as project document", first, kosFuzzWrite(*CKoProject::instance()));
    delete CKoProject::instance();
    return 0;
}
