// A visualizer project document as the main window hands it to the project:
// plain XML with a declaration put in front when it has none. What was read
// is written, read into a new project and written again; both writes must
// be the same bytes.

#include "FuzzSupport.h"

#include "CKoFixture.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QtVexCore.h"

#include <QByteArray>

namespace {

QByteArray ko2FuzzWrite(CKoProject &project)
{
    QByteArray written;
    if (!project.writeHeader(written, QStringLiteral("25.702.0.59")))
        zenfuzz::fail("ko2 document not written");
    return written;
}

bool ko2FuzzRead(const QByteArray &bytes)
{
    QByteArray prepared = bytes;
    if (!prepared.contains("xml version"))
        prepared.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    CKoProject::setInstance(new CKoProject);
    return CKoProject::instance()->readHeader(prepared, QStringLiteral("ko2"));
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!ko2FuzzRead(bytes)) {
        delete CKoProject::instance();
        return 0;
    }
    const QByteArray first = ko2FuzzWrite(*CKoProject::instance());
    if (!ko2FuzzRead(first))
        zenfuzz::fail("written ko2 document refused", first);
    zenfuzz::expectSameWrite("ko2 document", first, ko2FuzzWrite(*CKoProject::instance()));
    delete CKoProject::instance();
    return 0;
}
