#pragma once

#include <QMetaType>
#include <QString>

// A profile of the cloud lists, as the service describes it; stored on its
// tree row.
struct RemoteFPXInfo
{
    // The service's name; the file name of the download.
    QString name;
    QString brand;
    // May be empty.
    QString category;
    QString uid;
    // From the user's own list rather than the public one.
    bool userProfile = false;
};

Q_DECLARE_METATYPE(RemoteFPXInfo)
