#include "WholeSave.h"

#include <QSaveFile>

bool commitWholeSave(QSaveFile &file)
{
    return file.flush() && file.commit();
}
