#pragma once

#include <QString>

class CEffectParameter;
class CSuperSceneTLBlockMedia;
class CTouchControl;

// What a repaired link changes in the project. The project, its scenes,
// effects, touch pages and plan view sit above the style, so the program
// installs these (SBrokenLink::setTargets). Each is called on the GUI thread
// with the engine lock held, for a file that exists.
class BrokenLinkTargets
{
public:
    virtual ~BrokenLinkTargets() = default;
    virtual void setBackgroundImage(const QString &path) = 0;
    virtual void setTouchControlIcon(CTouchControl *control, const QString &path) = 0;
    virtual void setEffectFile(CEffectParameter *parameter, const QString &path) = 0;
    virtual void setMediaFile(CSuperSceneTLBlockMedia *block, const QString &path) = 0;
    // The open-file dialog filter of an effect's file parameter.
    virtual QString effectFileFilter(CEffectParameter *parameter) const = 0;
    // The audio player's formats as open-file patterns (" *.MP3 ...").
    virtual QString audioFilePatterns() const = 0;
};

// One missing file of the project and what it belongs to: exactly one of a
// touch control's icon, an effect's file parameter, the plan's background
// image or a super scene's media block.
struct SBrokenLink
{
    explicit SBrokenLink(const QString &path);

    // The last part of the path, as the search looks for it.
    QString fileName;
    // As the project stores it.
    QString path;
    CTouchControl *touchControl = nullptr;
    CEffectParameter *effectParameter = nullptr;
    bool backgroundImage = false;
    CSuperSceneTLBlockMedia *mediaBlock = nullptr;

    // Points the target at the file; false, and nothing changes, when there
    // is no file at that path or no targets are installed. GUI thread only.
    bool repair(const QString &path);

    // Not owned; null removes them.
    static void setTargets(BrokenLinkTargets *targets);
    static BrokenLinkTargets *targets();
};
