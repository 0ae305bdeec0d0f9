#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

class QObject;

// Branding of the programs: the OEM code named in "_global.ini" picks the
// product title, web address, window icon and splash image from a fixed
// table. "ZENTROVA" is the controller's own brand; "HALVANE" is the one the
// visualizer falls back on when nothing names a code.
class COem
{
public:
    // The software kinds that accept a code; the visualizer asks as Korvo2.
    // The other three are the programs that may drive the visualizer through
    // its link, which names them by these codes.
    enum SoftwareKind {
        PreviousController = 11,
        Controller = 12,
        Visualizer = 13,
        StandAloneProduct = 19,
        Korvo2 = 21,
        SiblingSuite = 22
    };

    explicit COem(QObject *application = nullptr);
    ~COem();

    COem(const COem &) = delete;
    COem &operator=(const COem &) = delete;

    // Takes the code when the table knows it (exact spelling) for that kind
    // of program; a refused code leaves the object as it was.
    bool InitSoftwareType(const QString &code, int softwareKind);
    bool isInitialised() const { return m_entry >= 0; }

    // Empty texts and images until a code was accepted.
    QString GetTitle() const;
    QString GetWeb() const;
    QString GetStringCodeOem() const;
    QIcon GetIcon() const;
    QImage GetImageSplash() const;

    // The branding object of the running program (the last one made), for
    // code that has no way to reach the application object; null when none.
    static COem *instance();
    static QStringList knownCodes();

private:
    QObject *m_application;
    int m_entry = -1;
    int m_softwareKind = 0;
};
