/*
 * Translates interface texts through one shared object and a Qt translation file chosen by
 * language index. A text passed to tr goes to the shared object's translate, and comes back
 * unchanged when there is no object, no loaded file or no entry for it. One mutex covers the
 * object, its translator and the file location, so texts can be looked up while another thread
 * switches language.
 */
#include "QtVexWord.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct LanguageInfo
{
    const char *name;
    QLocale::Language language;
    QLocale::Country country;
};

// The index is stored in settings and sent to the visualizer: never reorder.
const LanguageInfo kLanguages[] = {
    {"English", QLocale::English, QLocale::UnitedStates},
    {"Français", QLocale::French, QLocale::France},
    {"Español", QLocale::Spanish, QLocale::Spain},
    {"Deutsch", QLocale::German, QLocale::Germany},
    {"Italiano", QLocale::Italian, QLocale::Italy},
};
// Taken from the table, so a row appended there widens every index check below.
constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

QMutex g_mutex;
QtVexWord *g_instance = nullptr;
QString g_folder = QStringLiteral(":/translations");
QString g_prefix = QStringLiteral("zentrova");

} // namespace

QtVexWord *QtVexWord::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        g_instance = new QtVexWord;
    return g_instance;
}

void QtVexWord::deleteInstance()
{
    QMutexLocker lock(&g_mutex);
    // Pointers handed out earlier by instance() dangle from here on; tr falls back to the source
    // text.
    delete g_instance;
    g_instance = nullptr;
}

// Affects later loads only: a translation already loaded stays in use until setLanguage runs
// again.
void QtVexWord::setTranslationFolder(const QString &folder, const QString &prefix)
{
    QMutexLocker lock(&g_mutex);
    g_folder = folder;
    g_prefix = prefix;
}

QString QtVexWord::tr(const char *text)
{
    return tr(QString::fromUtf8(text));
}

QString QtVexWord::tr(const QString &text)
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        return text;
    return g_instance->translate(text);
}

// Takes no lock, because tr calls it with g_mutex held and that mutex is not recursive.
QString QtVexWord::translate(const QString &text) const
{
    if (!m_loaded || text.isEmpty())
        return text;
    const QString translated = m_translator.translate("QtVexWord", text.toUtf8().constData());
    return translated.isEmpty() ? text : translated;
}

bool QtVexWord::setLanguage(int index)
{
    if (index < 0 || index >= kLanguageCount)
        return false;
    QMutexLocker lock(&g_mutex);
    // The index is kept and true returned even if no file loads; m_loaded is then false and texts
    // pass through untranslated.
    m_language = index;
    // English is the source language: no file, the texts stand as written.
    m_loaded = index != English
        && m_translator.load(convert(index), g_prefix, QStringLiteral("_"), g_folder, QStringLiteral(".qm"));
    return true;
}

int QtVexWord::getNumberOfLanguages()
{
    return kLanguageCount;
}

QString QtVexWord::getNameOfLanguage(int index)
{
    if (index < 0 || index >= kLanguageCount)
        return QString();
    return QString::fromUtf8(kLanguages[index].name);
}

bool QtVexWord::hasTranslation(int index)
{
    if (index == English)
        return true;
    if (index < 0 || index >= kLanguageCount)
        return false;
    QString folder;
    QString prefix;
    {
        QMutexLocker lock(&g_mutex);
        folder = g_folder;
        prefix = g_prefix;
    }
    // A separate translator leaves the active one untouched, and loading after the lock is
    // released keeps tr from waiting on file access.
    QTranslator probe;
    return probe.load(convert(index), prefix, QStringLiteral("_"), folder, QStringLiteral(".qm"));
}

QLocale QtVexWord::convert(int index)
{
    if (index < 0 || index >= kLanguageCount)
        index = English;
    return QLocale(kLanguages[index].language, kLanguages[index].country);
}

// Compares the language and ignores the country: de_AT gives 3, the Deutsch row, while a
// Portuguese locale falls back to English.
int QtVexWord::convert(const QLocale &locale)
{
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[i].language == locale.language())
            return i;
    }
    return English;
}

// The entry point code that does not link the library looks up by name:
// (source text, disambiguation, plural count, keep mnemonics). Only the
// text selects the translation.
extern "C" Q_DECL_EXPORT QString tr(const char *text, const char *, int, bool)
{
    return QtVexWord::tr(text ? text : "");
}
