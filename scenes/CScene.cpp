/*
 * Keeps a scene's basic state and moves it in and out of XML and of the small record that edits
 * are undone from. The scene frees its output table and its steps file when it goes, while the
 * channels and the show are only pointed at.
 */
#include "CScene.h"

#include "QtVexWord.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CScene::CScene()
    : m_name(QtVexWord::tr("New Scene"))
{
}

CScene::~CScene()
{
    freeFixtureDataHash(m_outputFixtureDatas);
    delete m_stepsFile;
}

bool CScene::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    m_name = a.value(QLatin1String("NAME")).toString();
    m_enabled = a.value(QLatin1String("ENABLE")).toInt() != 0;
    return true;
}

bool CScene::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SCENE"));
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writer.writeAttribute(QStringLiteral("ENABLE"), m_enabled ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeEndElement();
    return true;
}

void CScene::setStepsFile(QFile *file)
{
    // Handing in the file already held must change nothing, or the delete below would leave the
    // member pointing at freed memory.
    if (file == m_stepsFile)
        return;
    delete m_stepsFile;
    m_stepsFile = file;
}

SSceneProperties CScene::getProperties() const
{
    SSceneProperties p;
    p.enabled = m_enabled;
    p.name = m_name;
    p.color = m_color;
    p.fadeInTime = m_fadeInTime;
    p.fadeOutTime = m_fadeOutTime;
    return p;
}

void CScene::setProperties(const SSceneProperties &properties)
{
    m_enabled = properties.enabled;
    m_name = properties.name;
    m_color = properties.color;
    m_fadeInTime = properties.fadeInTime;
    m_fadeOutTime = properties.fadeOutTime;
}

void CScenes::insertScene(int i, CScene *scene)
{
    // An index equal to the size still goes through insert, which puts the scene at the end.
    if (i < 0 || i > size())
        append(scene);
    else
        insert(i, scene);
}
