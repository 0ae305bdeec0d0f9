#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers every message dialog of the given class that comes up modal with
// Ok, as the user would, noting its title and text.
template<typename Dialog>
class OkAnswer : public QObject
{
public:
    OkAnswer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            titles << dialog->windowTitle();
            auto *label = dialog->template findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            texts << (label ? label->text() : QString());
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start();
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};
