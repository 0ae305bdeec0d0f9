#pragma once

#include "QZentrova5ProjectFileHandler.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

class QFile;
class QIODevice;
class QXmlStreamReader;
class QVexFileBuffer;

// The main window's project procedures: saving through a temporary file,
// opening with the device hand-over and the refresh afterwards, the file's
// header and CONFIGURATION around the project's own body, and the
// enciphered form older installations wrote. Installed into the window by
// the program (and by the tests).
class Zentrova5ProjectFileProcedures : public QZentrova5ProjectFileHandler
{
public:
    // Gives the window these procedures, routes the model's progress texts
    // to its busy indicator and lets pool waits hold the trigger inputs.
    static void install(QZentrova5MainWindow &window);

    bool saveProject(QZentrova5MainWindow &window, const QString &path) override;
    bool loadProject(QZentrova5MainWindow &window, const QString &path) override;
    // The project a device stored beside its show: as opening a file, from
    // bytes; false when they do not read (a new project is left then).
    bool loadProjectBytes(QZentrova5MainWindow &window, const QByteArray &bytes);
    bool writeProjectFile(QZentrova5MainWindow &window, QXmlStreamWriter &writer) override;
    bool readProjectFile(QZentrova5MainWindow &window, QXmlStreamReader &reader) override;
    bool createNewProject(QZentrova5MainWindow &window) override;
    bool loadPatch(QZentrova5MainWindow &window, const QString &path) override;
    bool loadScenes(QZentrova5MainWindow &window, const QString &path) override;

    // The partial readers of the imports: the patch and fixture groups, or
    // every SCENES element, wherever they stand in the document. A file of
    // an older generation is reported and counts as read.
    static bool readPatch(QZentrova5MainWindow &window, QXmlStreamReader &reader);
    // refused, when given, tells whether the document was turned down as
    // one of an older generation (reported, and nothing imported).
    static bool readScenes(QZentrova5MainWindow &window, QXmlStreamReader &reader, bool *refused = nullptr);

    // The bytes run through the text cipher with the project key; a fresh
    // cipher state for every call.
    static QByteArray applyProjectCipher(const QByteArray &bytes);
    // The first 10 bytes of a file, deciphered, read "VexCryptV4".
    static bool hasCipherTag(const QByteArray &firstBytes);
    // Copies what follows the tag from the file into the buffer in blocks of
    // 10000 bytes, each deciphered on its own unless plain. The file stands
    // just after the tag.
    static void copyBody(QIODevice &file, QVexFileBuffer &buffer, bool plain);

    // The plain document of the opened file: the file itself, or its
    // deciphered copy, put into `buffer`. The imports decipher whatever
    // follows the tag; only opening takes a plain document behind it.
    static QIODevice *openDocument(QFile &file, bool plainAfterTag, QVexFileBuffer &buffer);

    // What a whole pass over a document found, before anything is replaced:
    // a damaged file is refused while the open project plays on.
    struct DocumentCheck
    {
        bool wellFormed = false;
        // The root is HVXFILE.
        bool ours = false;
        int version = 0;
        int fileVersion = 0;
        // Every packed patch inflates within the bounds.
        bool patchesInflate = true;
        // The profile files its patches name by library path, packed or not
        // (LIBRARY's NAME), each once.
        QStringList libraries;
        bool whole() const { return wellFormed && ours && patchesInflate; }
        // Whole and of a generation this program opens.
        bool opens() const { return whole() && (version == 4 || (version == 5 && fileVersion <= 2)); }
    };
    // Reads the device to its end and back to its start.
    static DocumentCheck checkDocument(QIODevice &document);

    // The import of the previous generation's bodies (VERSION 4); none until
    // it is installed, and such files are then refused.
    using LegacyImport = std::function<bool(QZentrova5MainWindow &window, QXmlStreamReader &reader)>;
    static void setLegacyImport(LegacyImport import);

private:
    // Replaces the project by the document the reader takes in, handing the
    // open devices over and finishing the load; a failed read leaves a new
    // project. Called with the engine lock held.
    bool replaceWithDocument(QZentrova5MainWindow &window, const std::function<bool()> &readBody);


    // Replacing the project while one of these runs would pull it from
    // under the running one; a nested call is refused.
    bool m_running = false;
};
