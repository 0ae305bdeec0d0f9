/*
 * Puts an audio file on a super-scene track: the block keeps the path and, if the file exists,
 * owns a player that supplies duration, waveform and BPM. Construction from a path, copying,
 * setMediaFile and readXml all go through makePlayer. With no file there is no player, so the
 * methods test m_player and fall back to neutral results. The path is kept even then, and is
 * written out again on saving.
 */
#include "CSuperSceneTLBlockMedia.h"

#include "AudioFileObject.h"
#include "AudioManager.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"

#include <QFileInfo>
#include <QPointer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// Shared by all media blocks and not owned; QPointer turns null by itself when the view is
// destroyed.
QPointer<QObject> g_repaintTarget;

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CSuperSceneTLBlockMedia::CSuperSceneTLBlockMedia(CTimeLine *timeLine) : CSuperSceneTLBlock(timeLine)
{
    // Called in each constructor, because a virtual call made while the base is being constructed
    // would not reach this class's override.
    initSubLineKinds();
}

CSuperSceneTLBlockMedia::CSuperSceneTLBlockMedia(const QString &path, CTimeLine *timeLine, bool waveformAtLoad,
                                                 bool tempoAtLoad)
    : CSuperSceneTLBlock(timeLine), m_mediaPath(path)
{
    makePlayer(waveformAtLoad, tempoAtLoad);
    // Without a player the duration stays as the base constructor left it.
    if (m_player)
        setDuration(VEXTime::fromMSecs(int(qMin<qint64>(m_player->duration(), std::numeric_limits<int>::max()))));
    m_name = QFileInfo(path).completeBaseName();
    if (m_name.isEmpty())
        m_name = QStringLiteral("New media block");
    initSubLineKinds();
}

CSuperSceneTLBlockMedia::CSuperSceneTLBlockMedia(const CSuperSceneTLBlockMedia &other, bool waveformAtLoad,
                                                 bool tempoAtLoad)
    : CSuperSceneTLBlock(other), m_mediaPath(other.m_mediaPath), m_height(other.m_height)
{
    // The copy gets a player of its own on the same path, so either block can be destroyed without
    // touching the other's.
    makePlayer(waveformAtLoad, tempoAtLoad);
    initSubLineKinds();
}

CSuperSceneTLBlockMedia::~CSuperSceneTLBlockMedia()
{
    delete m_player;
}

void CSuperSceneTLBlockMedia::setRepaintTarget(QObject *view)
{
    g_repaintTarget = view;
}

// Does not release an earlier player, and returns without touching m_player when the file is
// missing. Callers that replace a player must therefore delete it and clear the pointer first, or
// it would leak or dangle.
void CSuperSceneTLBlockMedia::makePlayer(bool waveformAtLoad, bool tempoAtLoad)
{
    if (!fileExists(m_mediaPath))
        return;
    m_player = new AudioFileObject(nullptr, m_mediaPath, waveformAtLoad, tempoAtLoad);
    if (const AudioManager *audio = AudioManager::instance())
        m_player->setOutputDevice(audio->currentOutputDevice());
    // The signal and slot are matched by name at run time, so the view needs a slot called
    // onForceRepaint. A target set later does not reach players already made.
    if (g_repaintTarget)
        QObject::connect(m_player, SIGNAL(waveformLoaded()), g_repaintTarget.data(), SLOT(onForceRepaint()));
    m_player->setWaveformColor(Qt::black);
}

int CSuperSceneTLBlockMedia::contentDuration() const
{
    if (!m_player)
        return VEXTime::msecsPerTick;
    // The lower bound of one tick keeps loopCount from dividing by zero when the player reports no
    // length.
    return int(qBound<qint64>(VEXTime::msecsPerTick, m_player->duration(), std::numeric_limits<int>::max()));
}

QColor CSuperSceneTLBlockMedia::color() const
{
    return QColor(149, 140, 134, 255);
}

float CSuperSceneTLBlockMedia::loopCount() const
{
    // Derived from the block's length, not stored: 90000 ms over a 60000 ms file gives 1.5 loops.
    return float(duration().msecs()) / float(contentDuration());
}

void CSuperSceneTLBlockMedia::initSubLineKinds()
{
    m_subLineKinds = {2};
}

void CSuperSceneTLBlockMedia::setMediaFile(const QString &path)
{
    // Setting the same path again does nothing, even if the file has appeared on disk since. A new
    // path leaves the block's duration alone, so the loop count follows the new file's length.
    if (path == m_mediaPath)
        return;
    m_mediaPath = path;
    delete m_player;
    m_player = nullptr;
    makePlayer(true, true);
    m_name = QFileInfo(path).baseName();
    if (m_name.isEmpty())
        m_name = QStringLiteral("New media block");
}

QPixmap CSuperSceneTLBlockMedia::waveformPixmap(float from, float to, int width, int height) const
{
    return m_player ? m_player->waveform(from, to, width, height) : QPixmap();
}

QString CSuperSceneTLBlockMedia::infoSourceLines() const
{
    QString text = QtVexWord::tr("File Path") + QStringLiteral(" : ") + m_mediaPath;
    // Checked on disk at each call, so a file removed after loading is reported missing while its
    // player still exists. Both branches end the line, as infoText appends the next one directly.
    if (fileExists(m_mediaPath))
        text += QLatin1Char('\n');
    else
        text += QStringLiteral(" (") + QtVexWord::tr("Missing file") + QStringLiteral(")\n");
    if (m_player && m_player->isBpmCalculated())
        text += QtVexWord::tr("BPM") + QStringLiteral(" : ") + QString::number(m_player->bpm(), 'g', 6)
                + QLatin1Char('\n');
    return text;
}

bool CSuperSceneTLBlockMedia::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("BLOCK"));
    writeLeadingAttributes(writer);
    writer.writeAttribute(QStringLiteral("VEXTLMEDIAPATH"), m_mediaPath);
    writeFloatAttribute(writer, QStringLiteral("VEXTLHEIGHT"), m_height);
    // Written only once known; readXml makes its player with tempoAtLoad off and hands it this
    // value instead.
    if (m_player && m_player->isBpmCalculated())
        writeDoubleAttribute(writer, QStringLiteral("BPM"), m_player->bpm());
    writeLoopAttributes(writer);
    writeSubLines(writer);
    writer.writeEndElement();
    return true;
}

bool CSuperSceneTLBlockMedia::readXml(QXmlStreamReader &reader)
{
    // Taken before readChildren advances the reader, which must stand on the BLOCK start tag here.
    const QXmlStreamAttributes a = reader.attributes();
    readSharedAttributes(a);
    m_mediaPath = a.value(QLatin1String("VEXTLMEDIAPATH")).toString();
    delete m_player;
    m_player = nullptr;
    makePlayer(true, false);
    if (m_player && a.hasAttribute(QLatin1String("BPM")))
        m_player->setBpm(double(a.value(QLatin1String("BPM")).toFloat()));
    m_height = a.hasAttribute(QLatin1String("VEXTLHEIGHT")) ? a.value(QLatin1String("VEXTLHEIGHT")).toFloat() : 1.0f;
    readChildren(reader);
    return true;
}
