#pragma once

class CZentrova5Project;
class QByteArray;
class QStringRef;
class QXmlStreamReader;
class QXmlStreamWriter;

// The project file's body read into and written from one project. The
// project's own file methods hand their work to it; it keeps nothing between
// calls, so one is made for each.
class CZentrova5ProjectFile
{
public:
    explicit CZentrova5ProjectFile(CZentrova5Project &project) : m_project(project) {}

    bool save(QXmlStreamWriter &writer);
    bool load(QXmlStreamReader &reader);

    bool writeFixtureGroupsSection(QXmlStreamWriter &writer);
    bool writeScenesSection(QXmlStreamWriter &writer);
    bool writeShortcutsSection(QXmlStreamWriter &writer);
    bool writeTouchSection(QXmlStreamWriter &writer);
    bool writeDevicesSection(QXmlStreamWriter &writer);
    bool readShortcutsSection(QXmlStreamReader &reader);
    bool readFixtureGroupsSection(QXmlStreamReader &reader);
    bool readScenesSection(QXmlStreamReader &reader);
    bool readTouchSection(QXmlStreamReader &reader);
    bool readDevicesSection(QXmlStreamReader &reader);
    bool readPackedPatch(QXmlStreamReader &reader);
    static bool inflatePackedPatch(const QStringRef &data, QByteArray *document);
    bool importScenes(QXmlStreamReader &reader);

private:
    CZentrova5Project &m_project;
};
