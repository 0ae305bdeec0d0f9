/*
 * Turns marked-up log messages into plain text and sends them to Qt's debug output or to a modal
 * box, depending on the level. Each message passes through plainText first, so no branch sees the
 * markup.
 */
#include "CQtLogger.h"

#include "CKorvo2AppBase.h"
#include "Ko2_MainWindowBase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>

QString CQtLogger::plainText(const QString &text)
{
    QString plain;
    QString tag;
    bool inTag = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            inTag = true;
        } else if (c == QLatin1Char('}')) {
            // "{b}Load{spc}ok" becomes "Load", a tab and "ok": the tag "b" matches nothing here
            // and vanishes, "spc" leaves the tab. Text after a brace that is not closed is
            // dropped.
            if (tag == QLatin1String("spc") || tag == QLatin1String("spacer") || tag == QLatin1String("tab")
                || tag.startsWith(QLatin1String("pad")))
                plain += QLatin1Char('\t');
            tag.clear();
            inTag = false;
        } else if (inTag) {
            tag += c.toLower();
        } else {
            plain += c;
        }
    }
    return plain;
}

void CQtLogger::log(const QString &text, int level)
{
    const QString plain = plainText(text);
    switch (level) {
    case LogLevel::Debug:
        // QDebug puts quotes around a QString but not around a C string, hence the conversion.
        QMessageLogger().debug() << "[Debug] " << plain.toUtf8().constData();
        break;
    case LogLevel::Warning:
        QMessageLogger().debug() << "[Warning] " << plain.toUtf8().constData();
        break;
    case LogLevel::Error:
        QMessageBox::warning(Ko2_MainWindowBase::instance(), QCoreApplication::applicationName(), plain,
                             QMessageBox::Ok);
        break;
    case LogLevel::FatalError:
        QMessageBox::critical(Ko2_MainWindowBase::instance(), QCoreApplication::applicationName(), plain,
                              QMessageBox::Ok);
        // The end comes through the event loop: the caller gets control back
        // first and must not count on what the failed step was to produce.
        // Nothing asks to save on the way out.
        CKorvo2AppBase::quit(true, false);
        break;
    default:
        QMessageLogger().debug() << "[Info] " << plain.toUtf8().constData();
        break;
    }
}
