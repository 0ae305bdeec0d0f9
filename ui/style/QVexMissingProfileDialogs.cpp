#include "QVexMissingProfileDialogs.h"

#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "QtVexWord.h"

#include <QFileDialog>
#include <QMessageBox>

void installMissingProfileDialogs()
{
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &fileName) {
        QMessageBox::warning(nullptr, QtVexWord::tr("Warning"),
                             QStringLiteral("Unable to find the %1 library").arg(fileName), QMessageBox::Ok);
        return QFileDialog::getOpenFileName(nullptr, fileName, profileLibraryPath(),
                                            QStringLiteral("fpx2 Files (*.fpx2)"));
    });
}
