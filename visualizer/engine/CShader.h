#pragma once

#include <QMap>
#include <QObject>
#include <QOpenGLShaderProgram>
#include <QString>
#include <QStringList>

class QOpenGLFramebufferObject;

// A linked program that knows its name; it owns the shaders attached to it.
class CShader : public QOpenGLShaderProgram
{
    Q_OBJECT

public:
    explicit CShader(const QString &name);
    ~CShader() override;

    QString name() const { return m_name; }

private:
    QString m_name;
};

// The renderer's programs, loaded from the sources under ":/shader/" in a
// fixed order, each pass reaching its own by name. Needs a current OpenGL
// 3.2 core context to load, reload and delete.
class CShaderSet
{
public:
    // Loads every program.
    CShaderSet();
    ~CShaderSet();

    CShaderSet(const CShaderSet &) = delete;
    CShaderSet &operator=(const CShaderSet &) = delete;

    // The program names in load order.
    static const QStringList &programNames();

    // Loads every program again, replacing the previous ones (the R key).
    void reloadShaders();
    // Null for a name that is not one of the set's.
    CShader *program(const QString &name) const { return m_programs.value(name); }
    QString folder() const { return m_folder; }

    // A program whose source failed is kept all the same: it does not link
    // and its pass draws nothing.
    CShader *loadProgram(const QString &name);
    // Asks again and again while the user answers Retry, so that a mended
    // source can be picked up; false once the user gives up.
    bool compileShaderFile(QOpenGLShader *shader, const QString &path);

private:
    QString m_folder;
    QMap<QString, CShader *> m_programs;
};

// Bind a texture to a unit for a program's sampler; the wrap applies to every
// axis, the filter to minifying and magnifying.
void bindTexture2D(QOpenGLShaderProgram *program, const char *uniform, int unit, GLuint texture, GLenum wrap,
                   GLenum filter);
void bindFramebufferTexture(QOpenGLShaderProgram *program, const char *uniform, int unit,
                            const QOpenGLFramebufferObject *framebuffer, GLenum wrap, GLenum filter);
void bindTexture3D(QOpenGLShaderProgram *program, const char *uniform, int unit, GLuint texture, GLenum wrap,
                   GLenum filter);
