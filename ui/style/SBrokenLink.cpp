#include "SBrokenLink.h"

#include "QTimerLocker.h"

#include <QDebug>
#include <QFileInfo>

namespace {

BrokenLinkTargets *g_brokenLinkTargets = nullptr;

} // namespace

SBrokenLink::SBrokenLink(const QString &path) : path(path)
{
    // Projects made on Windows may name their files with either separator.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    fileName = path.mid(cut + 1);
}

bool SBrokenLink::repair(const QString &path)
{
    // A folder that happens to carry the file's name is no repair.
    if (!QFileInfo(path).isFile())
        return false;
    if (!g_brokenLinkTargets) {
        qWarning() << "No targets for the missing file" << this->path;
        return false;
    }
    // The engine reads the scenes, effects and touch pages on every tick.
    QTimerLocker lock("SBrokenLink::repair");
    if (backgroundImage)
        g_brokenLinkTargets->setBackgroundImage(path);
    else if (touchControl)
        g_brokenLinkTargets->setTouchControlIcon(touchControl, path);
    else if (effectParameter)
        g_brokenLinkTargets->setEffectFile(effectParameter, path);
    else if (mediaBlock)
        g_brokenLinkTargets->setMediaFile(mediaBlock, path);
    else
        return false;
    return true;
}

void SBrokenLink::setTargets(BrokenLinkTargets *targets)
{
    g_brokenLinkTargets = targets;
}

BrokenLinkTargets *SBrokenLink::targets()
{
    return g_brokenLinkTargets;
}
