#include "CTriggerActionFeature.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CFixtureGroup.h"
#include "QVexUuidManager.h"
#include "QtVexWord.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CTriggerActionFeature::CTriggerActionFeature(int type) : CTriggerAction(type) {}

bool CTriggerActionFeature::isAnalog() const
{
    const int c = m_type;
    return c == 210 || c == 220 || c == 221 || c == 222 || c == 223 || c == 229;
}

bool CTriggerActionFeature::hasFeedbackState() const
{
    const int c = m_type;
    return isAnalog() || c == 211 || c == 224 || c == 225 || c == 226;
}

QStringList CTriggerActionFeature::targetModes() const
{
    if (m_type >= 227 && m_type <= 229)
        return {};
    return {QtVexWord::tr("Beam"), QtVexWord::tr("Selected")};
}

QStringList CTriggerActionFeature::stateLabels() const
{
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

bool CTriggerActionFeature::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    if (!m_target.preset && !m_target.profile)
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

bool CTriggerActionFeature::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    if (a.hasAttribute(QLatin1String("TARGETINDEX")))
        m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Feature);
    return true;
}

float CTriggerActionFeature::currentValue(const CTriggerSettings &)
{
    return NoValue;
}

bool CTriggerActionFeature::perform(const CTriggerEvent &, CTriggerSettings &)
{
    return false;
}
