/*
 * Adds one XML attribute to what the base fixture reads; when absent, it becomes empty.
 */
#include "CZentrova5Fixture.h"

#include <QXmlStreamReader>

CZentrova5Fixture::CZentrova5Fixture(CFPXFixture *profile) : CDmxFixture(profile) {}

void CZentrova5Fixture::readExtraXml(QXmlStreamReader &reader)
{
    m_familyUid = reader.attributes().value(QLatin1String("FAMILYUID")).toString();
}
