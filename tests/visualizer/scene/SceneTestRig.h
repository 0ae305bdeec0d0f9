#pragma once

#include "CKoObject.h"
#include "ILogger.h"
#include "INodeObserver.h"

#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

// Every node event raised while it lives, in order.
class NodeEventLog : public INodeObserver
{
public:
    void onNodeEvent(CKoObject *node, NodeEvent event) override { events.append(qMakePair(node, int(event))); }
    QVector<QPair<CKoObject *, int>> events;
};

// The warnings logged while it lives.
class WarningLog : public ILogger
{
public:
    void log(const QString &text, int level) override
    {
        if (level == LogLevel::Warning)
            warnings.append(text);
    }
    QStringList warnings;
};

inline QByteArray sceneTestData(const QString &name)
{
    QFile file(QStringLiteral(ZEN_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A folder lets its children go when it is deleted: the project that owns
// the nodes deletes them. Tests clean their trees up the same way. Other
// nodes take their subtrees along themselves.
inline void deleteSceneChildren(CKoObject *node)
{
    while (node->hasChildren()) {
        CKoObject *child = node->children().last();
        if (child->type() == CKoObject::ObjectType)
            deleteSceneChildren(child);
        delete child;
    }
}

struct SceneTreeDeleter
{
    void operator()(CKoObject *node) const
    {
        if (node->type() == CKoObject::ObjectType)
            deleteSceneChildren(node);
        delete node;
    }
};

template <typename Node>
using SceneTree = std::unique_ptr<Node, SceneTreeDeleter>;

// The node of the document's first element, read as a project of that
// version reads it.
template <typename Node>
SceneTree<Node> readSceneNode(const QByteArray &xml, int version)
{
    QXmlStreamReader reader(xml);
    SceneTree<Node> node(new Node);
    if (reader.readNextStartElement())
        node->readXml(reader, version);
    return node;
}

inline QByteArray writeSceneNode(const CKoObject &node)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    node.writeXml(writer);
    return xml;
}

// A written node as a file for the outside tools: xmllint judges it and
// xmlstarlet reads it, not this code's own reader.
class WrittenXml
{
public:
    explicit WrittenXml(const QByteArray &xml) : m_path(m_dir.filePath(QStringLiteral("node.xml")))
    {
        QFile file(m_path);
        m_saved = m_dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
    }

    bool wellFormed() const
    {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), m_path});
        return m_saved && lint.waitForFinished(30000) && lint.exitStatus() == QProcess::NormalExit
            && lint.exitCode() == 0;
    }

    // The lines "xmlstarlet sel -T -t <template>" prints; empty when it fails.
    QStringList select(const QStringList &xslTemplate) const
    {
        QProcess select;
        select.start(QStringLiteral("xmlstarlet"),
                     QStringList{QStringLiteral("sel"), QStringLiteral("-T"), QStringLiteral("-t")} + xslTemplate
                         + QStringList{m_path});
        if (!m_saved || !select.waitForFinished(30000) || select.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(select.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_saved = false;
};
