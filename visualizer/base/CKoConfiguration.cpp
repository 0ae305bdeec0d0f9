/*
 * Loads, holds and saves the user's settings, and builds the language and branding objects that
 * depend on them. load() copies the grouped keys into members and save() writes them back; setters
 * mark a change in the modified flag, on which the destructor decides whether to save. Quality,
 * AlwaysImportPatch, Language and OEM are top-level keys that go through the QSettings object
 * directly. Branding objects are built on first use and kept until dropBranding() or destruction.
 */
#include "CKoConfiguration.h"

#include "CDirectoryPath.h"
#include "COem.h"
#include "CZov3E2.h"
#include "ILogger.h"
#include "ITranslatable.h"
#include "QtVexWord.h"
#include "Zov3E2_SharedSettings.h"

#include <QDebug>
#include <QLocale>
#include <QWidget>

CKoConfiguration *CKoConfiguration::s_instance = nullptr;

namespace {

// load() compares this with the stored version; a difference marks the configuration modified, so
// the file is rewritten in the current form.
const char *const kConfigurationVersion = "2.0.3";
const char *const kDefaultOemCode = "HALVANE";

struct KoFolderKey
{
    eFileKind kind;
    const char *key;
};
// load() and save() both walk this table, so a folder kind added here is read and written alike.
const KoFolderKey kKoFolderKeys[] = {{Image, "ImagesDir"}, {Model3D, "ModelsDir"}, {Project, "ProjectsDir"}};

void logInvalidConfigurationPath()
{
    ILogger::logToAll(LogLevel::Error, QtVexWord::tr("Invalid configuration file path."));
}

} // namespace

// Both folder and file are fixed here, so the application folder must be known before
// construction; load() checks that first.
CKoConfiguration::CKoConfiguration()
    : screenshotPath(applicationFolder().path())
    , settings(configurationFile().fullPath(), QSettings::IniFormat)
{
}

CKoConfiguration::~CKoConfiguration()
{
    // Must come first, while the members still hold their values.
    if (modified)
        save();
    delete locale;
    delete controllerBranding;
    delete visualizerBranding;
    // A different configuration installed in the meantime stays in place.
    if (s_instance == this)
        s_instance = nullptr;
}

CKoConfiguration *CKoConfiguration::load()
{
    const CFilePath file = configurationFile();
    if (file.isEmpty()) {
        logInvalidConfigurationPath();
        return nullptr;
    }
    auto *c = new CKoConfiguration;
    const QString base = applicationFolder().path();
    // A second QSettings on the same file. Within one process such objects share their data, so
    // the removal of "TopMost" below is seen by the settings member too.
    QSettings stored(file.fullPath(), QSettings::IniFormat);

    stored.beginGroup(QStringLiteral("Application"));
    // A file without a version reads as an empty string and so counts as old.
    const bool oldVersion = stored.value(QStringLiteral("Version")).toString() != QLatin1String(kConfigurationVersion);
    c->openSavePath = stored.value(QStringLiteral("OpenSavePath")).toString();
    const QString project = stored.value(QStringLiteral("Project")).toString();
    // Without a stored project lastProject stays empty, rather than having the empty text resolved
    // against the base folder.
    if (!project.isEmpty())
        c->lastProject.setPath(project, base);
    c->startWithLastShow = stored.value(QStringLiteral("StartWithLastShow"), false).toBool();
    c->antiAliasing = stored.value(QStringLiteral("AAliasing"), false).toBool();
    c->shadow = stored.value(QStringLiteral("Shadow"), false).toBool();
    c->renderMode = stored.value(QStringLiteral("RenderMode"), 1).toInt();
    for (const KoFolderKey &folderKey : kKoFolderKeys) {
        const QString text = stored.value(QLatin1String(folderKey.key)).toString();
        // A missing or empty entry leaves that kind's default folder as it is.
        if (text.isEmpty())
            continue;
        CDirectoryPath folder;
        folder.setPath(text, base);
        setDefaultFolder(folderKey.kind, folder);
    }
    c->solidProjects = stored.value(QStringLiteral("SolidProjects"), false).toBool();
    // The fallback is the program folder, set by the constructor.
    c->screenshotPath = stored.value(QStringLiteral("ScreenShotPath"), c->screenshotPath).toString();
    c->screenshotQuality = stored.value(QStringLiteral("ScreenShotQuality"), 100).toInt();
    c->screenshotType = stored.value(QStringLiteral("ScreenShotType"), QStringLiteral("bmp")).toString();
    stored.endGroup();

    stored.beginGroup(QStringLiteral("MainWindow"));
    // Older versions called the setting "TopMost".
    const bool topMost = stored.contains(QStringLiteral("TopMost"));
    // The old key wins when present and is removed at once. Its value then lives only in
    // alwaysOnTop, which is why topMost also sets modified below: save() has to write it under the
    // new name.
    if (topMost) {
        c->alwaysOnTop = stored.value(QStringLiteral("TopMost"), false).toBool();
        stored.remove(QStringLiteral("TopMost"));
    } else {
        c->alwaysOnTop = stored.value(QStringLiteral("AlwaysOnTop"), false).toBool();
    }
    c->geometry = stored.value(QStringLiteral("Geometry")).toByteArray();
    stored.endGroup();

    stored.beginGroup(QStringLiteral("Patch"));
    c->importPositions = stored.value(QStringLiteral("ImportPos"), false).toBool();
    c->selectImportedFixtures = stored.value(QStringLiteral("SelectFixtures"), true).toBool();
    c->unitSystem = stored.value(QStringLiteral("UnitSystem"), true).toBool();
    stored.endGroup();

    // Set last, from the two cases where the file needs rewriting; simply reading the values is no
    // change.
    c->modified = oldVersion || topMost;
    return c;
}

CKoConfiguration *CKoConfiguration::createDefault()
{
    auto *c = new CKoConfiguration;
    c->modified = true;
    return c;
}

bool CKoConfiguration::save()
{
    // On this failure modified stays set, so the changes still count as unsaved.
    if (configurationFile().isEmpty()) {
        logInvalidConfigurationPath();
        return false;
    }
    settings.beginGroup(QStringLiteral("Application"));
    settings.setValue(QStringLiteral("Version"), QLatin1String(kConfigurationVersion));
    settings.setValue(QStringLiteral("OpenSavePath"), openSavePath);
    settings.setValue(QStringLiteral("Project"), lastProject.fullPath());
    settings.setValue(QStringLiteral("StartWithLastShow"), startWithLastShow);
    settings.setValue(QStringLiteral("Shadow"), shadow);
    settings.setValue(QStringLiteral("AAliasing"), antiAliasing);
    settings.setValue(QStringLiteral("RenderMode"), renderMode);
    settings.setValue(QStringLiteral("ScreenShotPath"), screenshotPath);
    settings.setValue(QStringLiteral("ScreenShotQuality"), screenshotQuality);
    settings.setValue(QStringLiteral("ScreenShotType"), screenshotType);
    // The folders are not members: they are read back from the default folders that load() set,
    // including changes made to them since.
    for (const KoFolderKey &folderKey : kKoFolderKeys)
        settings.setValue(QLatin1String(folderKey.key), defaultFolder(folderKey.kind).path());
    settings.setValue(QStringLiteral("SolidProjects"), solidProjects);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("AlwaysOnTop"), alwaysOnTop);
    settings.setValue(QStringLiteral("Geometry"), geometry);
    settings.endGroup();

    // Called between two groups, because inside one the key would be taken relative to that group.
    settings.remove(QStringLiteral("OpenGL/Version"));

    settings.beginGroup(QStringLiteral("Patch"));
    settings.setValue(QStringLiteral("ImportPos"), importPositions);
    settings.setValue(QStringLiteral("SelectFixtures"), selectImportedFixtures);
    settings.setValue(QStringLiteral("UnitSystem"), unitSystem);
    settings.endGroup();
    // Writes to the file now instead of leaving it to QSettings' own delayed write.
    settings.sync();

    modified = false;
    return true;
}

void CKoConfiguration::resetToDefaults()
{
    // QSettings::remove() also drops what lies beneath a key, so "Patch" clears the whole group.
    // Quality and AlwaysImportPatch have no member; with the key gone their getters return 8 and
    // false.
    for (const char *key : {"StartWithLastShow", "Quality", "AlwaysImportPatch", "AAliasing", "Shadow", "TopMost", "Patch"})
        settings.remove(QLatin1String(key));
    importPositions = false;
    shadow = false;
    antiAliasing = false;
    startWithLastShow = false;
    alwaysOnTop = false;
}

bool CKoConfiguration::alwaysImportPatch() const
{
    // Read from the settings at each call, so a change applies at once and needs no save().
    return settings.value(QStringLiteral("AlwaysImportPatch"), false).toBool();
}

void CKoConfiguration::setAlwaysImportPatch(bool on)
{
    // Off is stored as the absence of the key, which the getter reads as false.
    if (on)
        settings.setValue(QStringLiteral("AlwaysImportPatch"), true);
    else
        settings.remove(QStringLiteral("AlwaysImportPatch"));
}

unsigned CKoConfiguration::quality() const
{
    return settings.value(QStringLiteral("Quality"), 8u).toUInt();
}

void CKoConfiguration::setQuality(int quality)
{
    settings.setValue(QStringLiteral("Quality"), quality);
}

namespace {

template<class T>
void changeKoSetting(T &member, const T &value, bool &modified)
{
    if (member == value)
        return;
    member = value;
    modified = true;
}

} // namespace

void CKoConfiguration::setImportPositions(bool on)
{
    changeKoSetting(importPositions, on, modified);
}

void CKoConfiguration::setSelectFixtures(bool on)
{
    changeKoSetting(selectImportedFixtures, on, modified);
}

void CKoConfiguration::setOpenSavePath(const QString &path)
{
    changeKoSetting(openSavePath, path, modified);
}

void CKoConfiguration::setLastProject(const CFilePath &project)
{
    changeKoSetting(lastProject, project, modified);
}

void CKoConfiguration::setAlwaysOnTop(bool on)
{
    changeKoSetting(alwaysOnTop, on, modified);
}

void CKoConfiguration::setRenderMode(int mode)
{
    changeKoSetting(renderMode, mode, modified);
}

void CKoConfiguration::setUnitSystem(bool metric)
{
    changeKoSetting(unitSystem, metric, modified);
}

void CKoConfiguration::setStartWithLastShow(bool on)
{
    if (on != startWithLastShow) {
        startWithLastShow = on;
        settings.setValue(QStringLiteral("StartWithLastShow"), on);
    } else {
        settings.remove(QStringLiteral("StartWithLastShow"));
    }
    modified = true;
}

void CKoConfiguration::setAntiAliasing(bool on)
{
    // modified is left alone, so the value reaches the file only when save() runs for another
    // reason.
    antiAliasing = on;
}

void CKoConfiguration::setShadow(bool on)
{
    shadow = on;
}

void CKoConfiguration::setGridSize(float width, float height)
{
    // save() writes neither the grid size nor the snapping distances; they last as long as this
    // object.
    gridWidth = width;
    gridHeight = height;
}

void CKoConfiguration::setSnappingGrid(float snapping)
{
    snappingGrid = snapping;
}

void CKoConfiguration::setSnappingMeshes(float snapping)
{
    snappingMeshes = snapping;
}

bool CKoConfiguration::saveGeometry(const QWidget *frame)
{
    if (!frame)
        return false;
    // The window state is an opaque byte array. Comparing it with the last one keeps an unmoved
    // window from marking the configuration modified.
    const QByteArray current = frame->saveGeometry();
    changeKoSetting(geometry, current, modified);
    return true;
}

void CKoConfiguration::initLanguage()
{
    // Zero is a valid language index, so -1 stands for "nothing stored".
    const int stored = settings.value(QStringLiteral("Language"), -1).toInt();
    if (stored >= 0) {
        const QLocale chosen = QtVexWord::convert(stored);
        setLanguage(chosen, stored, shortLocaleName(chosen));
        return;
    }
    const QString name = Zov3E2_SharedSettings::defaultLanguage();
    const QLocale system(name);
    // This also stores the index, so the next start finds it and skips the shared default,
    // provided the index is not negative.
    setLanguage(system, QtVexWord::convert(system), name);
}

// All language changes end here. newLocale must not refer to the locale member, which is deleted
// before the copy is made.
void CKoConfiguration::setLanguage(const QLocale &newLocale, int index, const QString &name)
{
    delete locale;
    locale = new QLocale(newLocale);
    languageIndex = index;
    languageName = name;
    settings.setValue(QStringLiteral("Language"), index);
    // The translator switches first, since retranslateAll() makes the widgets fetch their texts
    // again and they would otherwise get the old language.
    QtVexWord::instance()->setLanguage(index);
    ITranslatable::retranslateAll();
}

void CKoConfiguration::setLanguage(int index)
{
    // Negative indexes are ignored, and choosing the current language again does not retranslate
    // the whole interface.
    if (index < 0 || index == languageIndex)
        return;
    const QLocale chosen = QtVexWord::convert(index);
    setLanguage(chosen, index, shortLocaleName(chosen));
}

void CKoConfiguration::setLanguage(const QString &name)
{
    // Compares with the name as last set, so another spelling of the same language goes through
    // the full change.
    if (name.isEmpty() || name == languageName)
        return;
    const QLocale chosen(name);
    setLanguage(chosen, QtVexWord::convert(chosen), name);
}

QString CKoConfiguration::shortLocaleName(const QLocale &locale)
{
    const QString name = locale.name();
    int end = name.size();
    // The nearer stop wins. In "de_DE.UTF-8@euro" the '.' is at 5 and the '@' at 11, so "de_DE"
    // remains; a name with neither is returned whole.
    for (const QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
        const int at = name.indexOf(stop);
        if (at >= 0)
            end = qMin(end, at);
    }
    return name.left(end);
}

QString CKoConfiguration::oemCode()
{
    // The default applies only when the key is absent; a key with an empty value gives an empty
    // code.
    if (oemCodeCache.isEmpty()) {
        oemCodeCache = settings.contains(QStringLiteral("OEM")) ? settings.value(QStringLiteral("OEM")).toString()
                                                                 : QLatin1String(kDefaultOemCode);
    }
    return oemCodeCache;
}

COem *CKoConfiguration::getVisualizerBranding()
{
    if (!visualizerBranding) {
        auto *branding = new COem;
        // The object is stored only after it accepts the code, so a non-null visualizerBranding is
        // always initialized. It stays owned by this class, and callers must not keep it past
        // dropBranding().
        if (!branding->InitSoftwareType(oemCode(), COem::Korvo2)) {
            qDebug() << QtVexWord::tr("Invalid OEM !");
            delete branding;
            return nullptr;
        }
        visualizerBranding = branding;
    }
    return visualizerBranding;
}

QString CKoConfiguration::productTitle()
{
    const COem *branding = getVisualizerBranding();
    const QString title = branding ? branding->GetTitle().trimmed() : QString();
    // Covers both a refused branding and a blank title, so the result is never empty.
    return title.isEmpty() ? QStringLiteral("Korvo 2") : title;
}

QString CKoConfiguration::controllerTitle()
{
    // Only a present controller names itself, through the link: by the name
    // it gives, else by the title its branding code stands for.
    const CZov3E2 *link = CZov3E2::instance();
    const Zov3E2_SharedSettings *shared = link ? link->settings() : nullptr;
    if (!shared || !shared->isControllerPresent())
        return QString();
    // Asked on each call, so a name the controller sends later replaces the branding title.
    const QString name = shared->softwareName().trimmed();
    if (!name.isEmpty())
        return name;
    // Once built, the branding is reused without looking at the code again. After a switch to
    // another controller dropBranding() is needed for a new title.
    if (!controllerBranding) {
        const int code = shared->brandingSoftwareType();
        // Zero means no code was given. The remembered code was refused before and is not tried
        // again: if 7 is refused, further calls with 7 return an empty title silently, while 9 is
        // still tried.
        if (code == 0 || code == unknownBrandingCode)
            return QString();
        auto *branding = new COem;
        if (!branding->InitSoftwareType(oemCode(), code)) {
            // A peer with a code this build does not know leaves the
            // visualizer running on its own rather than ending it.
            ILogger::logToAll(LogLevel::Warning, QtVexWord::tr("Invalid OEM !"));
            unknownBrandingCode = code;
            delete branding;
            return QString();
        }
        controllerBranding = branding;
    }
    return controllerBranding->GetTitle().trimmed();
}

void CKoConfiguration::dropBranding()
{
    // Clears all that was derived from the codes, including the memory of a refused one, so the
    // next call reads the OEM key and tries again. The pointers must be nulled, because the
    // getters test them and the destructor deletes them.
    oemCodeCache.clear();
    unknownBrandingCode = 0;
    delete controllerBranding;
    controllerBranding = nullptr;
    delete visualizerBranding;
    visualizerBranding = nullptr;
}
