/*
 * Builds catalogue entries for colour effects under test, waits for their frames and reads single
 * pixels back with 16 bits per channel.
 */
#pragma once

#include "CEffectColor.h"
#include "CEffectParameter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSemaphore>

#include <atomic>

inline EffectCatalogueEntry colourEntry(int type, int id = 990)
{
    EffectCatalogueEntry e;
    e.name = QStringLiteral("Colour test");
    e.effectId = id;
    e.effectType = type;
    return e;
}

// Waits (event loop, no sleeping) until the effect's current computation
// has swapped its frames in.
inline bool waitReady(CEffect &effect, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!effect.isReady()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline QRgba64 rawPixel(CEffectColor &effect, int frame, int layer, int x, int y)
{
    const QImage *image = effect.displayFrames().image(frame, layer);
    // A missing image gives 0xdead in all four channels, which fails a comparison with 0, 1 or
    // 65535 instead of crashing.
    if (!image)
        return QRgba64::fromRgba64(0xdead, 0xdead, 0xdead, 0xdead);
    // The cast needs 64-bit pixels and coordinates inside the image.
    return reinterpret_cast<const QRgba64 *>(image->constScanLine(y))[x];
}
