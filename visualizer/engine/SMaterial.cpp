/*
 * Creates, copies and destroys surface descriptions. A new one is grey with its texture unshifted
 * at scale 1, and the destructor leaves the video source to Qt's event loop instead of deleting it
 * on the spot.
 */
#include "SMaterial.h"

#include "CVideoSource.h"

SMaterial::SMaterial()
    : name(QStringLiteral("User")), colour(Qt::gray), textureOffset(0.0f, 0.0f), textureScale(1.0f, 1.0f)
{
}

SMaterial::SMaterial(const SMaterial &other)
    : name(other.name), colour(other.colour), emissive(other.emissive), specular(other.specular),
      transparency(other.transparency), textureFile(other.textureFile), textureOffset(other.textureOffset),
      textureScale(other.textureScale)
{
}

// The target keeps the video pointer it already had, so its ownership does not change here.
SMaterial &SMaterial::operator=(const SMaterial &other)
{
    name = other.name;
    colour = other.colour;
    emissive = other.emissive;
    specular = other.specular;
    transparency = other.transparency;
    textureFile = other.textureFile;
    textureOffset = other.textureOffset;
    textureScale = other.textureScale;
    return *this;
}

SMaterial::~SMaterial()
{
    // Frames may still be on their way to the surface.
    if (video)
        video->deleteLater();
}
