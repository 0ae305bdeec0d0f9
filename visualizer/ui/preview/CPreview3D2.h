#pragma once

#include <QString>
#include <QVector3D>
#include <QVector>
#include <QWidget>

namespace Preview3D {

class CKoFixture;
class CKoObject;
class Preview3DOpenGLWidget;

// The turning 3D preview of a fixture model: assembles the model from the
// BASE, HANG, HEAD and BULB part files of one folder, and reads and sets its
// size along each axis.
class CPreview3D2 : public QWidget
{
public:
    explicit CPreview3D2(QWidget *parent = nullptr);
    ~CPreview3D2() override;

    // Shows the model of the folder. False, with only the folder kept for
    // when the view is ready, for an empty path or a view not yet
    // initialised (or without GL).
    bool loadFixture(const QString &folder);

    float modelSizeX() const;
    float modelSizeY() const;
    float modelSizeZ() const;
    void setModelSizeX(float value);
    void setModelSizeY(float value);
    void setModelSizeZ(float value);

    Preview3DOpenGLWidget *view() const { return m_view; }
    const QString &folder() const { return m_folder; }
    CKoFixture *current() const { return m_current; }
    const QVector<CKoObject *> &objects() const { return m_objects; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addObject(CKoObject *object);
    QVector3D modelSize() const;
    void setModelSize(int axis, float value);
    void deleteObjects();

    Preview3DOpenGLWidget *m_view;
    QString m_folder;
    CKoFixture *m_current = nullptr;
    QVector<CKoObject *> m_objects;
};

} // namespace Preview3D
