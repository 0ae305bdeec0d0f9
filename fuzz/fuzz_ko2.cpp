// A visualizer project document as the main window hands it to the project:
// plain XML with a declaration put in front when it has none. What was read
// is written, read into a new project and written again; both writes must
// be the same bytes.

#include "FuzzKoProject.h"

namespace {

bool ko2FuzzRead(const QByteArray &bytes)
{
    QByteArray prepared = bytes;
    CKoProject::prepareDocument(prepared, QStringLiteral("ko2"));
    CKoProject::setInstance(new CKoProject);
    return CKoProject::instance()->readHeader(prepared, QStringLiteral("ko2"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kofuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!ko2FuzzRead(bytes)) {
        delete CKoProject::instance();
        return 0;
    }
    const QByteArray first = kofuzz::write(*CKoProject::instance());
    if (!ko2FuzzRead(first))
        zenfuzz::fail("written ko2 document refused", first);
    zenfuzz::expectSameWrite("ko2 document", first, kofuzz::write(*CKoProject::instance()));
    delete CKoProject::instance();
    return 0;
}
