#pragma once

#include "QVexDialog.h"

#include <QList>
#include <QString>

#include <functional>

class QListWidget;

// Lists media files that could not be found and lets the user point each one
// at a file of their choosing. What a link belongs to (a media block of a
// super scene, for instance) is reached through the relink function given
// with it, so the dialog needs to know nothing of the model.
class QtVexBrokenLinkFixerDialog : public QVexDialog
{
    Q_OBJECT

public:
    using Relink = std::function<void(const QString &newPath)>;
    // Stands in for the user: given a missing path, the file to use instead,
    // or an empty text to leave it missing. While one is set, exec shows
    // nothing and accepts at once.
    using Answer = std::function<QString(const QString &missingPath)>;

    explicit QtVexBrokenLinkFixerDialog(QWidget *parent);

    void addLink(const QString &missingPath, Relink relink);
    int linkCount() const { return m_links.size(); }

    int exec() override;

    static void setAnswer(Answer answer);

private:
    struct Link
    {
        QString path;
        Relink relink;
    };

    void locate(int row);
    void relink(int row, const QString &path);

    QList<Link> m_links;
    QListWidget *m_list = nullptr;
};
