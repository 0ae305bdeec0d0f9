#pragma once

// Profile files and message answers for the library panel's tests.

#include "ProfileLibrary.h"
#include "QDialogMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace setuplibrary {

// A profile document with one mode per entry, each of that many channels.
inline QByteArray profileDocument(const QList<int> &modeChannels)
{
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\""
                     + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()
                     + "\" FPXNAME=\"x\"><FPXPROPERTIES FPXFIXTTYPE=\"3\"/>"
                     + "<FPXMODES FPXNBMODE=\"" + QByteArray::number(modeChannels.size()) + "\">";
    for (int mode = 0; mode < modeChannels.size(); ++mode) {
        xml += "<FPXMODE FPXMODEINDEX=\"" + QByteArray::number(mode) + "\" FPXNBCHANNEL=\""
               + QByteArray::number(modeChannels.at(mode)) + "\">";
        for (int channel = 0; channel < modeChannels.at(mode); ++channel)
            xml += "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Ch" + QByteArray::number(channel)
                   + "\" FPXCHANNELTYPEINDEX=\"0\" FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\""
                     " FPXCHANNEL2PRESETS=\"0\"><FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>";
        xml += "</FPXMODE>";
    }
    return xml + "</FPXMODES></FPXLIBRARY></HVXFILE>";
}

// path is relative to root; missing folders are made.
inline bool writeProfile(const QString &root, const QString &path, const QList<int> &modeChannels = {16})
{
    const QString full = root + QLatin1Char('/') + path;
    if (!QDir().mkpath(QFileInfo(full).absolutePath()))
        return false;
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(profileDocument(modeChannels)) > 0;
}

// An empty profile library for one test; the library folder points back
// at the program's own when it goes.
class TemporaryLibrary
{
public:
    TemporaryLibrary() { setProfileLibraryPathOverride(m_dir.path()); }
    ~TemporaryLibrary() { setProfileLibraryPathOverride(QString()); }
    TemporaryLibrary(const TemporaryLibrary &) = delete;
    TemporaryLibrary &operator=(const TemporaryLibrary &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Answers every message dialog that opens with one button and notes what it
// said.
class MessageAnswer : public QObject
{
public:
    explicit MessageAnswer(QDialogButtonBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->buttonBox())
                return;
            titles << dialog->windowTitle();
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            texts << (label ? label->text() : QString());
            QAbstractButton *button = dialog->buttonBox()->button(m_answer);
            if (!button)
                button = dialog->buttonBox()->buttons().value(0);
            if (button)
                button->click();
        });
        m_timer.start();
    }

    QStringList titles;
    QStringList texts;

private:
    QDialogButtonBox::StandardButton m_answer;
    QTimer m_timer;
};

// Runs while a modal dialog is up: hands it to the callback once.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !m_answer)
                return;
            auto answer = std::move(m_answer);
            m_answer = nullptr;
            answer(dialog);
        });
        m_timer.start();
    }

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
};

} // namespace setuplibrary
