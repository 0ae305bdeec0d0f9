#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

// What the palette tests share: a home of their own and a look at the files
// under it.

// Points HOME and the XDG data and configuration folders into the test's
// own folder, so that the documents folder and the trash a test uses are
// never the user's. Answers the home's canonical path, empty when the
// folder could not be made.
inline QString useOwnHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return QString();
    const QString path = QDir(home.path()).canonicalPath();
    QDir().mkpath(path + QStringLiteral("/share"));
    QDir().mkpath(path + QStringLiteral("/config"));
    qputenv("HOME", QFile::encodeName(path));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path + QStringLiteral("/config")));
    return path;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Every file and folder below root with its contents, to show that an
// operation left the tree alone.
inline QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(path, it.fileInfo().isDir() ? QByteArray("<dir>") : readAll(path));
    }
    return tree;
}
