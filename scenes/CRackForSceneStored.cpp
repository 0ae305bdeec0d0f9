/*
 * Carries a scene layer through load, copy and save without interpreting its content. Reading
 * flattens the RACK element into a list of tokens in document order, writing replays that list,
 * and a copy takes the list along. Nesting is not stored but follows from the order of start and
 * end tokens, so a token must not be dropped or moved on its own.
 */
#include "CRackForSceneStored.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CRackForSceneStored::CRackForSceneStored(int type, CSceneLive *owner)
    : CRackForScene(owner)
    , m_type(type)
{
}

bool CRackForSceneStored::readXml(QXmlStreamReader &reader)
{
    // The base must leave the reader on the RACK start tag, because its name and attributes are
    // stored next.
    CRackForScene::readXml(reader);
    m_tokens.clear();
    m_tokens.append(Token{QXmlStreamReader::StartElement, reader.qualifiedName().toString(), reader.attributes(), {}});
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++depth;
            m_tokens.append(Token{token, reader.qualifiedName().toString(), reader.attributes(), {}});
            break;
        case QXmlStreamReader::EndElement:
            m_tokens.append(Token{token, {}, {}, {}});
            // Depth counts the elements open below RACK, so an end tag met at 0 is RACK's own.
            // With one child inside, it goes 0, 1, 0 and the second end tag returns.
            if (depth-- == 0)
                return true;
            break;
        case QXmlStreamReader::Characters:
            // CDATA also arrives as Characters; -1, which is no token type, tells the two apart
            // when writing.
            if (!reader.isWhitespace())
                m_tokens.append(Token{reader.isCDATA() ? -1 : int(token), {}, {}, reader.text().toString()});
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EntityReference:
            m_tokens.append(Token{token, reader.name().toString(), {}, reader.text().toString()});
            break;
        default:
            break;
        }
    }
    // A document cut short inside the rack: what was read is kept, and the
    // writer closes the open elements.
    return !reader.hasError();
}

bool CRackForSceneStored::writeXml(QXmlStreamWriter &writer)
{
    int open = 0;
    for (const Token &t : qAsConst(m_tokens)) {
        switch (t.type) {
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(t.name);
            writer.writeAttributes(t.attributes);
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            if (open > 0) {
                writer.writeEndElement();
                --open;
            }
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(t.text);
            break;
        case -1:
            writer.writeCDATA(t.text);
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(t.text);
            break;
        case QXmlStreamReader::EntityReference:
            writer.writeEntityReference(t.name);
            break;
        default:
            break;
        }
    }
    // A rack that was never read has no tokens, so a bare element with its type stands for it.
    if (m_tokens.isEmpty()) {
        writer.writeStartElement(QStringLiteral("RACK"));
        writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_type));
        ++open;
    }
    while (open-- > 0)
        writer.writeEndElement();
    return true;
}

CRackForScene *CRackForSceneStored::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneStored(m_type, owner);
    // This constructor knows nothing of the source, so the expanded state is carried over by hand.
    copy->setExpanded(isExpanded());
    copy->m_tokens = m_tokens;
    return copy;
}
