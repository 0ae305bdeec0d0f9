#pragma once

#include "CDmxFixture.h"

// The controller's fixture: every fixture the controller patches is one.
class CZentrova5Fixture : public CDmxFixture
{
public:
    explicit CZentrova5Fixture(CFPXFixture *profile = nullptr);

    void readExtraXml(QXmlStreamReader &reader) override;

    // The family of older project files; read, never written.
    QString familyUid() const { return m_familyUid; }

private:
    QString m_familyUid;
};
