#include "QDialogStandAlone.h"

#include "QtVexWord.h"

#include <QLabel>

QDialogStandAlone::QDialogStandAlone(QWidget *parent) : QVexDialog(parent, QDialogButtonBox::Close)
{
    setTitle(QtVexWord::tr("Stand Alone"));
    auto *text = new QLabel(QtVexWord::tr("No stand-alone interface can receive the show yet."), this);
    text->setWordWrap(true);
    setContentWidget(text);
}

#include "moc_QDialogStandAlone.cpp"
