/*
 * Checks that source texts are translated when a language and its file are present, and come back
 * as written otherwise. The translator is a single instance that tests create, switch and delete,
 * while the static tr() can be called at any time, with or without it. The translation folder is
 * set before the language is chosen. Because instance and folder are shared by the whole process,
 * tests that depend on either set them up themselves.
 */
#include <QtTest>

#include "QtVexWord.h"
#include "ZenTestMain.h"

#include <QLibrary>

class TestQtVexWord : public QObject
{
    Q_OBJECT
private slots:
    void trWithoutInstanceAnswersTheText()
    {
        // An earlier test may have left an instance, so it is removed first to reach the case
        // without one.
        QtVexWord::deleteInstance();
        QCOMPARE(QtVexWord::tr("Cannot open device"), QStringLiteral("Cannot open device"));
    }

    void languageIndexAndLocaleRoundTrip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << 0 << QStringLiteral("English");
        QTest::newRow("french") << 1 << QStringLiteral("Français");
        QTest::newRow("german") << 3 << QStringLiteral("Deutsch");
    }
    void languageIndexAndLocaleRoundTrip()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(QtVexWord::getNameOfLanguage(index), name);
        // The inner call turns the index into a locale and the outer one turns that back, so the
        // pair must be exact inverses for these languages.
        QCOMPARE(QtVexWord::convert(QtVexWord::convert(index)), index);
    }

    void unknownLanguageIsRefused()
    {
        QtVexWord *w = QtVexWord::instance();
        // A valid language is set first, so that the refused calls below have a known value, 1,
        // which they must not disturb.
        QVERIFY(w->setLanguage(1));
        // Indexes start at 0, so the number of languages is itself the first index out of range.
        QVERIFY(!w->setLanguage(QtVexWord::getNumberOfLanguages()));
        QVERIFY(!w->setLanguage(-1));
        QCOMPARE(w->getLanguage(), 1);
        QCOMPARE(QtVexWord::getNameOfLanguage(99), QString());
    }

    void translatesFromCompiledFile()
    {
        QtVexWord::setTranslationFolder(QStringLiteral(ZEN_TEST_BUILD));
        QtVexWord *w = QtVexWord::instance();
        QVERIFY(w->setLanguage(QtVexWord::French));
        QCOMPARE(QtVexWord::tr("Could not open"), QStringLiteral("Impossible d'ouvrir"));
        QCOMPARE(QtVexWord::tr(QStringLiteral("Warning")), QStringLiteral("Attention"));
        // A text the file does not know stands as written.
        QCOMPARE(QtVexWord::tr("Cannot open device"), QStringLiteral("Cannot open device"));

        // Going back to English has to drop the French texts at once, on the same instance.
        QVERIFY(w->setLanguage(QtVexWord::English));
        QCOMPARE(QtVexWord::tr("Could not open"), QStringLiteral("Could not open"));

        // Released at exit: texts keep coming, untranslated.
        QVERIFY(QtVexWord::instance()->setLanguage(QtVexWord::French));
        QtVexWord::deleteInstance();
        QCOMPARE(QtVexWord::tr("Could not open"), QStringLiteral("Could not open"));
    }

    // Code that does not link the library finds the same translator through
    // the exported C function.
    void exportedTrByName()
    {
        using TrFunction = QString (*)(const char *, const char *, int, bool);
        // resolve() loads the library and looks the function up by its plain name, answering null
        // on failure. The cast is unchecked, so TrFunction has to match the exported signature
        // exactly.
        const auto tr = TrFunction(QLibrary::resolve(QStringLiteral("QtVexWord"), "tr"));
        QVERIFY(tr);
        QCOMPARE(tr("Warning", nullptr, -1, false), QStringLiteral("Warning"));
        QtVexWord::setTranslationFolder(QStringLiteral(ZEN_TEST_BUILD));
        QVERIFY(QtVexWord::instance()->setLanguage(QtVexWord::French));
        // The same pointer now gives French, so the function asks for the current instance at each
        // call instead of keeping the first answer.
        QCOMPARE(tr("Warning", nullptr, -1, false), QStringLiteral("Attention"));
        QtVexWord::deleteInstance();
        QCOMPARE(tr("Warning", nullptr, -1, false), QStringLiteral("Warning"));
    }

    // Source texts in the code are UTF-8: decoded any other way, a text with a
    // degree sign or an accent shows garbled and is never found in the file.
    void nonAsciiSourceTextIsUtf8_data()
    {
        // -1 stands for no instance at all; the test then never calls instance().
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("expected");
        // The bytes C2 B0 are one character in UTF-8, U+00B0. Read as Latin-1 they would become
        // two.
        QTest::newRow("no library") << -1 << QByteArray("Pan range (\xC2\xB0)") << QStringLiteral("Pan range (\u00B0)");
        QTest::newRow("english") << int(QtVexWord::English) << QByteArray("Pan range (\xC2\xB0)")
                                 << QStringLiteral("Pan range (\u00B0)");
        QTest::newRow("french, in the file") << int(QtVexWord::French) << QByteArray("Pan range (\xC2\xB0)")
                                             << QStringLiteral("Amplitude pan (\u00B0)");
        // Covers sequences of two and three bytes in one text, and the way back when the file has
        // no entry: the text must be decoded properly even if it is not translated.
        QTest::newRow("french, not in the file") << int(QtVexWord::French) << QByteArray("Zo\xC3\xAB's \xE2\x82\xAC")
                                                 << QStringLiteral("Zo\u00EB's \u20AC");
    }
    void nonAsciiSourceTextIsUtf8()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        QtVexWord::deleteInstance();
        QtVexWord::setTranslationFolder(QStringLiteral(ZEN_TEST_BUILD));
        if (language >= 0)
            QVERIFY(QtVexWord::instance()->setLanguage(language));
        QCOMPARE(QtVexWord::tr(source.constData()), expected);
        QtVexWord::deleteInstance();
    }

    void missingTranslationFileFallsBackToText()
    {
        QtVexWord::setTranslationFolder(QStringLiteral("/nonexistent"));
        QtVexWord *w = QtVexWord::instance();
        // Choosing a language succeeds without its file. The missing file shows only in that texts
        // stay untranslated.
        QVERIFY(w->setLanguage(QtVexWord::German));
        QCOMPARE(QtVexWord::tr("Could not open"), QStringLiteral("Could not open"));
        QtVexWord::deleteInstance();
        QCOMPARE(QtVexWord::tr("Could not open"), QStringLiteral("Could not open"));
    }
};

ZEN_TEST_GUILESS_MAIN(TestQtVexWord)
#include "tst_QtVexWord.moc"
