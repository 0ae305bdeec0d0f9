/*
 * Gives the core hub a function to call when a profile is missing, so the question is asked
 * through Qt dialogs without the hub having to build them.
 */
#include "QVexMissingProfileDialogs.h"

#include "ProfileLibrary.h"
#include "QDialogMessage.h"
#include "QtVexCore.h"
#include "QtVexWord.h"

#include <QFileDialog>

void installMissingProfileDialogs()
{
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &fileName) {
        QDialogMessage::information(nullptr, QtVexWord::tr("Warning"),
                                    QStringLiteral("Unable to find the %1 library").arg(fileName));
        // The missing file's name is the dialog's caption, not a preselected file.
        return QFileDialog::getOpenFileName(nullptr, fileName, profileLibraryPath(),
                                            QStringLiteral("fpx2 Files (*.fpx2)"));
    });
}
