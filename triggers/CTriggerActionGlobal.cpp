#include "CTriggerActionGlobal.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CFixtureGroup.h"
#include "QVexUuidManager.h"
#include "QtVexWord.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CTriggerActionGlobal::CTriggerActionGlobal(int type) : CTriggerAction(type) {}

bool CTriggerActionGlobal::isAnalog() const
{
    const int c = m_type;
    return c == 50 || c == 56;
}

bool CTriggerActionGlobal::hasFeedbackState() const
{
    const int c = m_type;
    return isAnalog() || c < 7 || c > 57 || c == 30 || c == 33 || (c >= 36 && c <= 50) || c == 53 || c == 56;
}

QStringList CTriggerActionGlobal::targetModes() const
{
    return {};
}

QStringList CTriggerActionGlobal::stateLabels() const
{
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

bool CTriggerActionGlobal::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

bool CTriggerActionGlobal::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Global);
    return true;
}

float CTriggerActionGlobal::currentValue(const CTriggerSettings &)
{
    return NoValue;
}

bool CTriggerActionGlobal::perform(const CTriggerEvent &, CTriggerSettings &)
{
    return false;
}
