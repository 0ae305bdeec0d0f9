#pragma once

#include <QString>

// The current visualizer project. Until the scene model lands it holds the
// file path and the busy flag and runs the patch import's frame: the locks,
// the question and the notification.
class CKoProject
{
public:
    // Made on first use, so never null; deleting it ends the current project.
    static CKoProject *instance();
    ~CKoProject();

    CKoProject(const CKoProject &) = delete;
    CKoProject &operator=(const CKoProject &) = delete;

    // Builds the default scene and clears the application's modified mark.
    void newProject();
    // Takes the controller's patch from the link. Unless the configuration
    // always imports, asks first on the main window; the question runs a
    // nested event loop, during which both scene locks and the busy flag are
    // held.
    void ImportPatch();
    // Takes the controller's beam positions, when the controller is present
    // and sends one entry per fixture of the project.
    void applyControllerBeamPositions();

    // Set while a patch import or a file read runs; the render tick skips the
    // renderer then.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    int fixtureCount() const { return 0; }

    // Set by motors that turned; the renderer recomputes the transforms and
    // clears it.
    bool transformsDirty() const { return m_transformsDirty; }
    void setTransformsDirty(bool dirty) { m_transformsDirty = dirty; }

private:
    CKoProject() = default;

    QString m_filePath;
    bool m_loading = false;
    bool m_transformsDirty = false;
    static CKoProject *s_instance;
};
