#include "QDialogMessage.h"

#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *parentOrMainWindow(QWidget *parent)
{
    if (parent)
        return parent;
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

} // namespace

QDialogMessage::QDialogMessage(QWidget *parent, const QString &title, const QString &text,
                               QDialogButtonBox::StandardButtons buttons,
                               QDialogButtonBox::StandardButton defaultButton)
    : QDialog(parentOrMainWindow(parent))
{
    setObjectName(QStringLiteral("QDialogMessage"));
    setWindowTitle(title.toUpper());
    setMinimumWidth(QVexStyle::scaledLength(250));

    m_layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    m_layout->addWidget(m_text);

    m_buttons = new QDialogButtonBox(buttons, this);
    if (defaultButton != QDialogButtonBox::NoButton) {
        if (QPushButton *b = m_buttons->button(defaultButton))
            b->setDefault(true);
    }
    m_layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton *button) { done(int(m_buttons->buttonRole(button))); });
}

void QDialogMessage::addDoNotShowAgainBox()
{
    if (m_doNotShowAgain)
        return;
    m_doNotShowAgain = new QCheckBox(QtVexWord::tr("Do not show again"), this);
    m_doNotShowAgain->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    const int below = m_layout->indexOf(m_text) + 1;
    m_layout->insertSpacing(below, QVexStyle::scaledLength(12));
    m_layout->insertWidget(below + 1, m_doNotShowAgain);
}

int QDialogMessage::doNotShowAgainState() const
{
    if (!m_doNotShowAgain) {
        qWarning("No CheckBox");
        return 0;
    }
    return int(m_doNotShowAgain->checkState());
}

#include "moc_QDialogMessage.cpp"
