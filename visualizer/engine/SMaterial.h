#pragma once

#include <QColor>
#include <QString>
#include <QVector2D>

class CVideoSource;

// The surface of a 3D object or of a sub-mesh of a model. Stage objects keep
// emissive, specular and transparency on 0 to 255, imported models on 0 to 1.
struct SMaterial
{
    SMaterial();
    // Copies leave the video source behind: it belongs to the material that
    // made it, and only that one deletes it.
    SMaterial(const SMaterial &other);
    SMaterial &operator=(const SMaterial &other);
    ~SMaterial();

    QString name;
    QColor colour;
    float emissive = 0.0f;
    float specular = 0.0f;
    float transparency = 0.0f;
    QString textureFile;
    QVector2D textureOffset;
    QVector2D textureScale;
    // Owned; set when the texture file is a video.
    CVideoSource *video = nullptr;
};
