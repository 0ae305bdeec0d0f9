#pragma once

#include "IComparable.h"

#include <QString>

// A file in normal form: absolute, '/' separators. Name and extension are
// worked out when first asked for and forgotten when the path changes.
class CFilePath : public IComparable<CFilePath>
{
public:
    CFilePath() = default;
    // A relative text is taken from the program's folder.
    explicit CFilePath(const QString &text);
    ~CFilePath() override = default;

    // A fixture profile as a project names it: the file as named when it
    // exists, else under the profile library; ".fpx2" when it has no
    // extension.
    static CFilePath fromProfileReference(const QString &text);

    int compare(const CFilePath &other) const override;

    void setPath(const QString &text, const QString &base);
    const QString &fullPath() const { return m_fullPath; }
    bool isEmpty() const { return m_fullPath.isEmpty(); }

    const QString &fileName() const;
    // Lower case, without the '.'.
    const QString &extension() const;
    bool hasNoExtension() const;

private:
    QString m_fullPath;
    mutable QString m_extension;
    mutable QString m_fileName;
};

// The visualizer's settings file, "_global.ini" in its own folder; empty
// when that folder is unknown.
CFilePath configurationFile();
