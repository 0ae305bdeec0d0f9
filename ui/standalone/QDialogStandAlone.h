#pragma once

#include "QVexDialog.h"

// The stand-alone memory dialog, run modally from the Tools menu while the
// show is paused. It holds no export yet: it tells so and closes.
class QDialogStandAlone : public QVexDialog
{
    Q_OBJECT

public:
    explicit QDialogStandAlone(QWidget *parent = nullptr);
};
