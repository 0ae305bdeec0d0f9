#pragma once

// What the visualizer document harnesses share: the project set up without
// a renderer, and the document written back.

#include "FuzzSupport.h"

#include "CKoFixture.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QtVexCore.h"

#include <QByteArray>

namespace kofuzz {

inline void initialise()
{
    zenfuzz::initialise();
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    // No renderer: every model file is a mesh with nothing to draw, and no
    // question is asked about a missing file.
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new Mesh; });
    CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
}

inline QByteArray write(CKoProject &project)
{
    QByteArray written;
    if (!project.writeHeader(written, QStringLiteral("25.702.0.59")))
        zenfuzz::fail("project document not written");
    return written;
}

} // namespace kofuzz
