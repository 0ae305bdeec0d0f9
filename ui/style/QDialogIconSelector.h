#pragma once

#include "QVexDialog.h"

class QListWidget;
class QPushButton;

// The gobo icons of the profile library ("G*.ico" in its "icon" folder), in a
// list of pictures. It gives no result: choosing an icon and importing a gobo
// are not offered yet, so "Import Gobo" does nothing.
class QDialogIconSelector : public QVexDialog
{
    Q_OBJECT

public:
    explicit QDialogIconSelector(QWidget *parent = nullptr);

    QListWidget *iconList() const { return m_icons; }

private:
    QPushButton *m_importGobo;
    QListWidget *m_icons;
};
