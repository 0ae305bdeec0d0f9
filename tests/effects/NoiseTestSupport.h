#pragma once

#include "ColourTestSupport.h"

#include <QProcess>
#include <QReadLocker>
#include <QStringList>
#include <QVector>

// Runs one of the independent models under data/noise and reads the
// numbers it prints.
inline QVector<int> runNoiseModel(const QString &script, const QStringList &args)
{
    QProcess py;
    py.start(QStringLiteral("python3"),
             QStringList{QStringLiteral(ZEN_TEST_DATA "/noise/") + script} + args);
    if (!py.waitForFinished(120000) || py.exitCode() != 0)
        return {};
    QVector<int> values;
    for (const QByteArray &v : py.readAllStandardOutput().simplified().split(' '))
        values << v.toInt();
    return values;
}

// Red channels (colour references) of one displayed frame, row by row; -1
// where a pixel is not at full level.
inline QVector<int> frameReferences(CEffectColor &e, int frame)
{
    QReadLocker locker(&e.lock());
    QVector<int> refs;
    const QImage *image = e.displayFrames().image(frame, 0);
    if (!image)
        return refs;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const QRgba64 p = reinterpret_cast<const QRgba64 *>(image->constScanLine(y))[x];
            refs << (p.green() == 65535 ? int(p.red()) : -1);
        }
    return refs;
}
