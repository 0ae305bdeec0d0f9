#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The translation service of every user-visible text. Languages are known by
// a small index that settings files and the link segment store; the texts
// themselves come from Qt translation files "<prefix>_<locale>.qm" found in
// the translation folder, and fall back to the untranslated text.
class QtVexWord
{
public:
    enum Language { English = 0, French = 1, Spanish = 2, German = 3, Italian = 4 };

    static QtVexWord *instance();
    // Releases the library; tr() keeps answering with the untranslated text.
    static void deleteInstance();

    static QString tr(const char *text);
    static QString tr(const QString &text);

    // Where .qm files are looked for and their file-name prefix.
    static void setTranslationFolder(const QString &folder, const QString &prefix = QStringLiteral("zentrova"));

    bool setLanguage(int index);
    int getLanguage() const { return m_language; }
    static int getNumberOfLanguages();
    static QString getNameOfLanguage(int index);
    // Whether the texts of the language can be shown: English always, any
    // other only with its translation file in the translation folder.
    static bool hasTranslation(int index);
    static QLocale convert(int index);
    static int convert(const QLocale &locale);

private:
    QtVexWord() = default;
    QString translate(const QString &text) const;

    int m_language = English;
    bool m_loaded = false;
    QTranslator m_translator;
};
