/*
 * Checks the shader set against a real driver: that its programs link and reload, that compile
 * errors are reported and answered through a message box, and that two of the programs produce the
 * expected pixels. The GlRig set up in initTestCase supplies the GL functions for all slots, while
 * each slot that needs a CShaderSet makes its own. The error tests block inside a modal box, so a
 * CompileErrorAnswers has to exist before the call that may open one. The pixel tests draw a
 * full-screen quad into a framebuffer object and read it back as an image.
 */
#include "CShader.h"
#include "FullScreenQuad.h"
#include "GlRig.h"
#include "QBorderlessMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QOpenGLTexture>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector2D>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Answers each compile-error box with the next button of its script, keeping
// what the boxes said.
class CompileErrorAnswers : public QObject
{
public:
    // The script holds one button per expected box, in order. beforeAnswer runs ahead of each
    // click, while the box is still open.
    explicit CompileErrorAnswers(QList<QDialogButtonBox::StandardButton> script,
                                 std::function<void()> beforeAnswer = {})
        : m_script(std::move(script)), m_beforeAnswer(std::move(beforeAnswer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        // Polling works because a modal box runs its own event loop, in which this timer keeps
        // firing while the code under test waits.
        m_timer.start(20);
    }

    QStringList titles;
    QStringList texts;

private:
    void answer()
    {
        auto *box = qobject_cast<QBorderlessMessageBox *>(QApplication::activeModalWidget());
        // Ticks with no visible box of the right type are ignored. Once the script is used up
        // nothing is clicked, so a box beyond those expected stays open.
        if (!box || !box->isVisible() || m_script.isEmpty())
            return;
        titles << box->windowTitle();
        QString text;
        // The text of all labels is gathered, so a test need not know which label holds the file
        // name and which the log.
        for (QLabel *label : box->findChildren<QLabel *>())
            text += label->text() + QLatin1Char('\n');
        texts << text;
        if (m_beforeAnswer)
            m_beforeAnswer();
        // The callback has to come before this click: Retry reads the file again, and by then it
        // must hold the new text.
        box->buttonBox()->button(m_script.takeFirst())->click();
    }

    QTimer m_timer;
    QList<QDialogButtonBox::StandardButton> m_script;
    std::function<void()> m_beforeAnswer;
};

// The undeclared identifier "nothing" makes compilation fail and gives the test a word to look for
// in the compiler's log. The mended source differs only in that argument.
const char brokenSource[] = "#version 330\nout vec4 fragColor;\nvoid main() { fragColor = vec4(nothing); }\n";
const char mendedSource[] = "#version 330\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";

} // namespace

class TestCShader : public QObject
{
    Q_OBJECT

private:
    GlRig m_rig;

    // The QFile closes as it goes out of scope, so the text is on disk when this returns. A failed
    // QVERIFY marks the test as failed but leaves only this helper, not its caller.
    static void writeFile(const QString &path, const char *text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.make(error), qPrintable(error));
    }

    void cleanupTestCase() { m_rig.release(); }

    // Every program compiles and links on the driver in use; a reload
    // replaces all of them and says so in the log.
    void everyProgramLinksAndReloads()
    {
        // Created before the set, so that it also catches the message logged when the set first
        // loads its programs.
        LogProbe probe;
        CShaderSet set;
        QCOMPARE(set.programNames().size(), 24);
        QCOMPARE(set.programNames().first(), QStringLiteral("gBufferClear"));
        QCOMPARE(set.programNames().last(), QStringLiteral("pointLight"));
        // Holds the programs from before the reload. Afterwards these pointers are only compared,
        // not followed, since the objects behind them have been replaced.
        QHash<QString, CShader *> before;
        for (const QString &name : set.programNames()) {
            CShader *program = set.program(name);
            QVERIFY2(program, qPrintable(name));
            QVERIFY2(program->isLinked(), qPrintable(name + QStringLiteral(": ") + program->log()));
            QCOMPARE(program->name(), name);
            QCOMPARE(program->shaders().size(), 2);
            before.insert(name, program);
        }
        QCOMPARE(probe.debug.count(QStringLiteral("ReloadShader")), 1);
        set.reloadShaders();
        QCOMPARE(probe.debug.count(QStringLiteral("ReloadShader")), 2);
        for (const QString &name : set.programNames()) {
            QVERIFY(set.program(name)->isLinked());
            QVERIFY(set.program(name) != before.value(name));
        }
        QVERIFY(!set.program(QStringLiteral("nonsense")));
        QCOMPARE(set.folder(), QStringLiteral(":/shader/"));
    }

    // The sources the drivers are given start as the programs expect.
    void sourcesStartWithTheVersion()
    {
        // The names come from a static method, so this slot reads the resource files without
        // building a set or compiling anything.
        for (const QString &name : CShaderSet::programNames()) {
            for (const QString &suffix : {QStringLiteral(".vert"), QStringLiteral(".frag")}) {
                QFile file(QStringLiteral(":/shader/") + name + suffix);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                QVERIFY2(file.readLine().startsWith("#version 330"), qPrintable(file.fileName()));
            }
        }
    }

    // A source that does not compile names its file without the folder and
    // the compiler's log; Cancel leaves the shader without code, Retry reads
    // the file again.
    void compileErrorBox_data()
    {
        QTest::addColumn<bool>("mendBeforeRetry");
        QTest::newRow("cancel") << false;
        QTest::newRow("mended, then retry") << true;
    }

    void compileErrorBox()
    {
        // One flag picks the button, decides whether the file is mended, and is also the expected
        // result: Cancel gives false, a mended Retry gives true.
        QFETCH(bool, mendBeforeRetry);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spotlightBeamFront.frag"));
        writeFile(path, brokenSource);
        QList<QDialogButtonBox::StandardButton> script{QDialogButtonBox::Cancel};
        if (mendBeforeRetry)
            script = {QDialogButtonBox::Retry};
        CompileErrorAnswers answers(script, [&] {
            if (mendBeforeRetry)
                writeFile(path, mendedSource);
        });
        CShaderSet set;
        QOpenGLShader shader(QOpenGLShader::Fragment);
        const bool compiled = set.compileShaderFile(&shader, path);
        QCOMPARE(compiled, mendBeforeRetry);
        QCOMPARE(shader.isCompiled(), mendBeforeRetry);
        // Exactly one box in both cases: Cancel does not ask again, and the mended file compiles
        // without a second complaint.
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains(QStringLiteral("spotlightBeamFront.frag:\n")),
                 qPrintable(answers.texts.first()));
        QVERIFY(!answers.texts.first().contains(dir.path()));
        QVERIFY2(answers.texts.first().contains(QStringLiteral("nothing")), qPrintable(answers.texts.first()));
    }

    // A missing source takes the same path, and the program it belongs to is
    // kept unlinked rather than dropped.
    void missingSourceKeepsAnUnlinkedProgram()
    {
        // One answer for the vertex source and one for the fragment source, which are tried in
        // that order even though the first has already failed.
        CompileErrorAnswers answers({QDialogButtonBox::Cancel, QDialogButtonBox::Cancel});
        CShaderSet set;
        // The returned program belongs to the caller, hence the scoped pointer.
        QScopedPointer<CShader> program(set.loadProgram(QStringLiteral("absent")));
        QVERIFY(program);
        QCOMPARE(program->name(), QStringLiteral("absent"));
        QVERIFY(!program->isLinked());
        QCOMPARE(answers.texts.size(), 2);
        QVERIFY(answers.texts.at(0).contains(QStringLiteral("absent.vert:\n")));
        QVERIFY(answers.texts.at(1).contains(QStringLiteral("absent.frag:\n")));
    }

    // A cut-out fragment leaves the geometry targets as cleared; an opaque
    // one writes them.
    void gBufferCutOut_data()
    {
        QTest::addColumn<float>("alpha");
        QTest::addColumn<bool>("written");
        // As 8-bit alpha these are 102, 130 and 255, so the cut-off is only pinned down to
        // somewhere between 102 and 130.
        QTest::newRow("0.4") << 0.4f << false;
        QTest::newRow("0.51") << 0.51f << true;
        QTest::newRow("1.0") << 1.0f << true;
    }

    void gBufferCutOut()
    {
        QFETCH(float, alpha);
        QFETCH(bool, written);
        CShaderSet set;
        QOpenGLFunctions_3_1 *gl = m_rig.gl;
        // The framebuffer starts with one colour attachment and gets two more. The shader writes
        // to all three only because glDrawBuffers names them.
        QOpenGLFramebufferObject target(16, 16, QOpenGLFramebufferObject::Depth);
        target.addColorAttachment(16, 16);
        target.addColorAttachment(16, 16);
        target.bind();
        const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        gl->glDrawBuffers(3, buffers);
        gl->glViewport(0, 0, 16, 16);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_CULL_FACE);
        gl->glDisable(GL_BLEND);
        FullScreenQuad quad;
        // This pass fills the targets with known values, which the cut-out case must find
        // untouched after the second pass.
        CShader *clear = set.program(QStringLiteral("gBufferClear"));
        quad.setProgram(clear);
        clear->bind();
        quad.draw();
        clear->release();

        CShader *program = set.program(QStringLiteral("gBuffer"));
        quad.setProgram(program);
        program->bind();
        // Identity matrices leave the quad's corners where they are, so it still covers the centre
        // pixel that is read below.
        program->setUniformValue("g_modelViewProjectionMat", QMatrix4x4());
        program->setUniformValue("g_worldMat", QMatrix4x4());
        program->setUniformValue("g_normaldMat", QMatrix3x3());
        program->setUniformValue("g_uvAdjust", QVector4D(1, 1, 0, 0));
        program->setUniformValue("g_diffuseColor", QVector3D(1.0f, 0.5f, 0.25f));
        program->setUniformValue("g_specularSingleColor", 0.75f);
        program->setUniformValue("g_emissive", 0.0f);
        program->setUniformValue("g_backSide", 0);
        QImage cutOut(2, 2, QImage::Format_ARGB32);
        cutOut.fill(QColor(255, 255, 255, qRound(alpha * 255)));
        QOpenGLTexture texture(cutOut);
        bindTexture2D(program, "g_diffuseTexture", 0, texture.textureId(), GL_REPEAT, GL_NEAREST);
        quad.draw();
        program->release();
        QCOMPARE(int(gl->glGetError()), GL_NO_ERROR);

        const QImage depth = target.toImage(false, 0);
        const QImage normal = target.toImage(false, 1);
        const QImage albedo = target.toImage(false, 2);
        target.release();
        const QPoint centre(8, 8);
        if (written) {
            // The white texture leaves the diffuse colour as set: 0.5 * 255 = 127.5 is stored as
            // 128 and 0.25 * 255 = 63.75 as 64. The mask drops the alpha, which is not under test.
            QCOMPARE(albedo.pixel(centre) & 0xFFFFFF, qRgb(255, 128, 64) & 0xFFFFFF);
            // The normal target carries the specular value in its alpha: 0.75 * 255 = 191.25,
            // stored as 191.
            QCOMPARE(qAlpha(normal.pixel(centre)), 191);
            // The cleared red value is 255, so anything lower shows that the fragment wrote its
            // depth.
            QVERIFY(qRed(depth.pixel(centre)) < 255);
        } else {
            QCOMPARE(albedo.pixel(centre), 0u);
            QCOMPARE(normal.pixel(centre), qRgba(128, 128, 128, 0));
            QCOMPARE(depth.pixel(centre), qRgba(255, 0, 0, 255));
        }
    }

    // The anti-aliasing softens a hard staircase edge and leaves flat areas
    // and a straight, axis-aligned edge as they were.
    void fxaaSoftensStaircases_data()
    {
        QTest::addColumn<bool>("staircase");
        QTest::newRow("staircase") << true;
        QTest::newRow("straight edge") << false;
    }

    void fxaaSoftensStaircases()
    {
        QFETCH(bool, staircase);
        const int size = 32;
        QImage picture(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Integer division moves the edge one pixel every three rows: rows 0 to 2 are
                // white from x = 9, rows 3 to 5 from x = 10, and row 31 from x = 19.
                const bool white = staircase ? x > y / 3 + 8 : x >= 16;
                picture.setPixel(x, y, white ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        CShaderSet set;
        QOpenGLFunctions_3_1 *gl = m_rig.gl;
        // The first image row uploaded becomes the bottom of the texture, and toImage() flips its
        // result by default. Mirroring here makes row y of the result match row y of the picture.
        QOpenGLTexture source(picture.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
        QOpenGLFramebufferObject target(size, size);
        target.bind();
        gl->glViewport(0, 0, size, size);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_CULL_FACE);
        CShader *fxaa = set.program(QStringLiteral("fxaa"));
        QVERIFY(fxaa->isLinked());
        FullScreenQuad quad;
        quad.setProgram(fxaa);
        fxaa->bind();
        fxaa->setUniformValue("g_viewPortSize", QVector2D(size, size));
        bindTexture2D(fxaa, "g_texture", 0, source.textureId(), GL_CLAMP_TO_EDGE, GL_LINEAR);
        quad.draw();
        fxaa->release();
        const QImage result = target.toImage();
        target.release();
        int softened = 0;
        int changedFarFromEdge = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int before = qGreen(picture.pixel(x, y));
                const int after = qGreen(result.pixel(x, y));
                // The last black column of the row: 15 for the straight edge, 8 for row 0 of the
                // staircase and 18 for row 31.
                const int edgeX = staircase ? y / 3 + 8 : 15;
                // Counts clearly grey pixels; the margin of 8 at both ends ignores small
                // deviations from pure black and white.
                if (after > 8 && after < 247)
                    ++softened;
                // Within two columns of the edge changes are allowed; further out even a
                // difference of one counts. The picture is black and white, so the green channel
                // is enough.
                if (qAbs(x - edgeX) > 2 && before != after)
                    ++changedFarFromEdge;
            }
        QCOMPARE(changedFarFromEdge, 0);
        // y / 3 runs from 0 to 10 over the 32 rows, which gives the eleven steps. Two pixels each
        // would make 22, so 16 leaves some room for differences between drivers.
        if (staircase)
            // About two pixels at each of the eleven steps.
            QVERIFY2(softened >= 16, qPrintable(QString::number(softened)));
        else
            QCOMPARE(softened, 0);
    }
};

ZEN_TEST_MAIN(TestCShader)
#include "tst_CShader.moc"
