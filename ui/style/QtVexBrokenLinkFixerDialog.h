#pragma once

#include "QVexDialog.h"

#include <QString>

#include <functional>

class CEffectParameter;
class CSuperSceneTLBlockMedia;
class CTouchControl;
class QtVexBrokenLinkFixerView;
struct SBrokenLink;

// "Missing Media Files": the files a project refers to that are not where it
// says, each found by the user (Browse) or by a search through a folder
// tree. The caller adds only files that are missing and runs the dialog when
// anything was added; repairs change the project at once.
class QtVexBrokenLinkFixerDialog : public QVexDialog
{
    Q_OBJECT

public:
    // Stands in for the user: given a missing path, the file to use instead,
    // or an empty text to leave it missing. While one is set, exec shows
    // nothing and returns once every record was answered.
    using Answer = std::function<QString(const QString &missingPath)>;

    explicit QtVexBrokenLinkFixerDialog(QWidget *parent = nullptr);

    void addBackgroundImage(const QString &path);
    void addTouchControl(const QString &path, CTouchControl *control);
    void addEffectParameter(const QString &path, CEffectParameter *parameter);
    void addMediaBlock(const QString &path, CSuperSceneTLBlockMedia *block);
    // Nothing was added since construction.
    bool isEmpty() const { return m_nothingAdded; }

    QtVexBrokenLinkFixerView *view() const { return m_view; }

    int exec() override;

    static void setAnswer(Answer answer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A record of no kind yet, in the list.
    SBrokenLink *add(const QString &path);

    QtVexBrokenLinkFixerView *m_view;
    bool m_nothingAdded = true;
};
