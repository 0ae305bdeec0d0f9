/*
 * Fills a bank with live scenes, keeps its name apart from those of the show's other banks, and
 * saves and loads it as XML with its scenes nested inside. Both ways of adding a scene first point
 * the scene at this bank and then list it at most once. Loading creates the scenes, gives them to
 * the show and then lists them here, so the bank itself never deletes one.
 */
#include "CSceneBank.h"

#include "CSceneLive.h"
#include "CShowLive.h"
#include "QTimerLocker.h"
#include "QtVexWord.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void CSceneBank::addScene(CSceneLive *scene)
{
    if (!scene)
        return;
    scene->setBank(this);
    if (!contains(scene))
        append(scene);
}

void CSceneBank::insertScene(int index, CSceneLive *scene)
{
    if (!scene)
        return;
    scene->setBank(this);
    // A scene the bank already holds keeps its place; the index counts only for a new one.
    if (!contains(scene))
        CScenes::insertScene(index, scene);
}

void CSceneBank::setUniqueName(const QString &requested)
{
    const CShowLive *show = CShowLive::liveInstance();
    QString candidate = requested;
    bool changed = false;
    qint64 counter = 1;
    bool clash = true;
    // Every new candidate is checked against all banks again, since it may clash with one already
    // passed. With banks "A" and "A(1)", a request for "A" becomes "A(1)", clashes once more and
    // ends as "A(2)". Without a current show the name is taken as requested.
    while (clash && show) {
        clash = false;
        for (int i = 0; i < show->bankCount(); ++i) {
            const CSceneBank *other = show->bankAt(i);
            // The bank's own present name is no clash, so setting the same name again leaves it
            // unchanged.
            if (other == this || !other || other->m_name != candidate)
                continue;
            clash = true;
            changed = true;
            const int open = candidate.lastIndexOf(QLatin1Char('('));
            const int close = candidate.lastIndexOf(QLatin1Char(')'));
            if (open >= 0 && open < close && close == candidate.size() - 1) {
                bool ok = false;
                const qint64 n = candidate.mid(open + 1, close - open - 1).toLongLong(&ok);
                // Brackets that hold no number count as 0, so "A(x)" goes on as "A(1)".
                counter = (ok ? n : 0) + 1;
                // A name that is nothing but its brackets has no text in front to keep, so the
                // number goes behind the whole request: "(5)" becomes "(5)(6)".
                const QString base = open == 0 ? requested : candidate.left(open);
                candidate = base + QLatin1Char('(') + QString::number(counter) + QLatin1Char(')');
            } else {
                candidate = QStringLiteral("%1(%2)").arg(requested).arg(counter);
                ++counter;
            }
            break;
        }
    }
    m_name = changed ? candidate : requested;
}

bool CSceneBank::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    setUuid(a.value(QLatin1String("VEXUID")).toString());
    m_name = a.value(QLatin1String("NAME")).toString();
    m_color = QColor(a.value(QLatin1String("COLOR")).toString());
    m_collapsed = a.value(QLatin1String("COLLAPSED")).toInt() != 0;
    m_paused = a.value(QLatin1String("PAUSED")).toInt() != 0;
    m_hidden = a.value(QLatin1String("HIDDEN")).toInt() != 0;
    CSceneLive::showBusy(QtVexWord::tr("Load bank: ") + m_name);

    CShowWithScene *show = dynamic_cast<CShowWithScene *>(CShow::instance());
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("BANK"))
            break;
        if (reader.isStartElement() && reader.name() == QLatin1String("SCENE")) {
            // An empty COLOR is a scene saved without a colour, which it
            // keeps; one that names none takes the bank's.
            const QXmlStreamAttributes attributes = reader.attributes();
            const bool noColour =
                attributes.hasAttribute(QLatin1String("COLOR")) && attributes.value(QLatin1String("COLOR")).isEmpty();
            auto *scene = new CSceneLive;
            scene->readXml(reader);
            if (show)
                show->InsertScene(scene, -1);
            addScene(scene);
            if (!noColour && !scene->color().isValid())
                scene->setColor(m_color);
            QTimerLocker::processEventsWhenFree();
        }
    }
    return true;
}

bool CSceneBank::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("BANK"));
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    // As a scene's: no colour is written as no text, not as the name an
    // invalid colour has, which reads back as black and would colour every
    // scene of the bank read without one.
    writer.writeAttribute(QStringLiteral("COLOR"), m_color.isValid() ? m_color.name(QColor::HexArgb) : QString());
    writer.writeAttribute(QStringLiteral("COLLAPSED"), m_collapsed ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("PAUSED"), m_paused ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("HIDDEN"), m_hidden ? QStringLiteral("1") : QStringLiteral("0"));
    // Reading goes by the SCENE elements up to the end of BANK and does not use this count.
    writer.writeAttribute(QStringLiteral("NBSCENE"), QString::number(count()));
    for (CScene *scene : qAsConst(*this))
        scene->writeXml(writer);
    writer.writeEndElement();
    return true;
}
