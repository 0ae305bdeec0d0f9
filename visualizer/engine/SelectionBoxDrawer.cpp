/*
 * Outlines an axis-aligned box by stretching one line-strip cube, made once with sides of 1, over
 * it with the engine's gizmoBox program. Without that program or the GL functions it returns
 * before changing any depth or culling state.
 */
#include "SelectionBoxDrawer.h"

#include "CAabb.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CShader.h"
#include "Ko2_Style.h"
#include "MeshCube.h"

#include <QOpenGLFunctions_3_1>

SelectionBoxDrawer::SelectionBoxDrawer(CGizmo *gizmo)
    : m_gizmo(gizmo)
    , m_cube(MeshCube::create(1.0f, 1.0f, 1.0f, GL_LINE_STRIP))
{
}

SelectionBoxDrawer::~SelectionBoxDrawer() = default;

void SelectionBoxDrawer::draw(const CAabb &box)
{
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(QStringLiteral("gizmoBox"));
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!program || !gl || !program->bind())
        return;
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    QMatrix4x4 matrix;
    // The scale reaches the cube's points first, then the move: half extents of (2, 1, 3) give a
    // box 4 by 2 by 6 round the centre.
    matrix.translate(box.center);
    matrix.scale(box.halfExtents * 2.0f);
    const QColor colour = Ko2_Style::instance() ? Ko2_Style::instance()->selectionRectColor : QColor(0, 128, 255);
    program->setUniformValue("g_opacity", 1.0f);
    program->setUniformValue("g_color", QVector3D(float(colour.redF()), float(colour.greenF()), float(colour.blueF())));
    m_cube->setProgram(program);
    m_cube->drawTransformed(matrix, false, 0, m_gizmo ? m_gizmo->camera() : nullptr);
    program->release();
    gl->glEnable(GL_CULL_FACE);
}
