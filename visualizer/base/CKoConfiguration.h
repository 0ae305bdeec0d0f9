#pragma once

#include "CFilePath.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

class COem;
class QLocale;
class QWidget;

// Every user setting of the visualizer, kept in "_global.ini" in its own
// folder (not the controller's). The groups are written once, at exit, and
// only when something changed; the top-level keys when they change.
class CKoConfiguration
{
public:
    ~CKoConfiguration();

    CKoConfiguration(const CKoConfiguration &) = delete;
    CKoConfiguration &operator=(const CKoConfiguration &) = delete;

    // Null when the program's folder is unknown.
    static CKoConfiguration *load();
    // Defaults, marked modified so that the file gets written.
    static CKoConfiguration *createDefault();

    static CKoConfiguration *instance() { return s_instance; }
    static void setInstance(CKoConfiguration *configuration) { s_instance = configuration; }

    bool save();
    void resetToDefaults();

    bool alwaysImportPatch() const;
    void setAlwaysImportPatch(bool on);
    unsigned quality() const;
    void setQuality(int quality);

    void setImportPositions(bool on);
    void setSelectFixtures(bool on);
    void setOpenSavePath(const QString &path);
    void setLastProject(const CFilePath &project);
    void setAlwaysOnTop(bool on);
    void setRenderMode(int mode);
    void setUnitSystem(bool metric);
    void setStartWithLastShow(bool on);
    // Renderer options that take effect at once and are not worth a rewrite.
    void setAntiAliasing(bool on);
    void setShadow(bool on);
    void setGridSize(float width, float height);
    void setSnappingGrid(float snapping);
    void setSnappingMeshes(float snapping);
    void setModified(bool on) { modified = on; }
    // False only without a frame.
    bool saveGeometry(const QWidget *frame);

    void initLanguage();
    void setLanguage(const QLocale &locale, int index, const QString &name);
    void setLanguage(int index);
    void setLanguage(const QString &name);
    // The locale's name up to its first '.' or '@'.
    static QString shortLocaleName(const QLocale &locale);

    QString oemCode();
    // Null, and asked again next time, when the branding refuses the code.
    COem *getVisualizerBranding();
    QString productTitle();
    QString controllerTitle();
    void dropBranding();

    bool importPositions = false;
    bool selectImportedFixtures = true;
    bool solidProjects = false;
    float gridWidth = 100.0f;
    float gridHeight = 100.0f;
    // Per dock (light beams, scene tree, properties, positions wizard): X, Y,
    // area (0 floating), visible, and the bits of the docks tabified with it.
    int dockLayout[4][5] = {};
    CFilePath lastProject;
    bool startWithLastShow = false;
    QString openSavePath;
    bool alwaysOnTop = false;
    QByteArray geometry;
    bool modified = false;
    int renderMode = 1;
    QString screenshotName = QStringLiteral("ScreenShot");
    QString screenshotPath;
    int screenshotQuality = 100;
    QString screenshotType = QStringLiteral("bmp");
    float snappingGrid = 25.0f;
    float snappingMeshes = 25.0f;
    bool unitSystem = true;
    bool shadow = false;
    bool antiAliasing = false;
    QSettings settings;
    QLocale *locale = nullptr;
    int languageIndex = -1;
    QString languageName;
    QString oemCodeCache;
    COem *controllerBranding = nullptr;
    // A branding code the build does not know, warned about once.
    int unknownBrandingCode = 0;
    COem *visualizerBranding = nullptr;

private:
    CKoConfiguration();

    static CKoConfiguration *s_instance;
};
