#pragma once

#include "CRack.h"

#include <QVector>
#include <QXmlStreamAttributes>

// A rack of a kind this build cannot play yet. It keeps its RACK element as
// it was read and writes it back unchanged, so that opening and saving a
// project never loses a layer; it renders nothing.
class CRackForSceneStored : public CRackForScene
{
public:
    CRackForSceneStored(int type, CSceneLive *owner);

    QString typeText() const override { return kindText(m_type); }
    // Reads to the RACK end tag, keeping every token but layout whitespace.
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void render(FixtureDataHash &, qint64, float) override {}
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override;

private:
    struct Token
    {
        int type = 0; // QXmlStreamReader::TokenType
        QString name;
        QXmlStreamAttributes attributes;
        QString text;
    };

    int m_type;
    QVector<Token> m_tokens;
};
