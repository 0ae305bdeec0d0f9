/*
 * Checks the page that tells the user the login succeeded: its texts, its attributes, the order of
 * its blocks and its XML form. LoginConfirmationPage::page() returns a template with one %1 left
 * for the logo address, which the tests fill in with arg before they parse it. readPage turns the
 * markup into lists, so the comparisons see decoded values and not escapes. Because init removes
 * the settings file, content sees the default addresses, while addressesFromTheSettings stores its
 * own first.
 */
#include "LoginConfirmationPage.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The texts of the page's elements in document order, and every attribute
// value, from a strict XML read: the page must stay well formed.
struct PageContent
{
    QStringList texts;
    // Entries read name=value and do not tell which element they came from.
    QStringList attributes;
    QString dtd;
    // Stays empty if the page was read to its end; otherwise the parser's message or the name of
    // an unresolved entity.
    QString error;
};

PageContent readPage(const QString &page)
{
    PageContent content;
    QXmlStreamReader xml(page);
    // atEnd() also turns true after an error, so a malformed page ends the loop as well;
    // hasError() below tells the two cases apart.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD()) {
            content.dtd = xml.text().toString();
        } else if (xml.isStartElement()) {
            for (const QXmlStreamAttribute &a : xml.attributes())
                content.attributes << a.name().toString() + QLatin1Char('=') + a.value().toString();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Indentation between tags is skipped, but a kept text is not trimmed, so stray blanks
            // inside an element would fail the comparison.
            content.texts << xml.text().toString();
        } else if (xml.isEntityReference()) {
            // The reader does not load the external DTD, so an entity defined there, such as
            // &nbsp;, arrives as a token of its own and not as a parse error. It is noted here so
            // that the tests fail on it.
            content.error = QStringLiteral("entity ") + xml.name().toString();
        }
    }
    if (xml.hasError())
        content.error = xml.errorString();
    return content;
}

} // namespace

class tst_LoginConfirmationPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("_global.ini"));
        // Addresses stored by addressesFromTheSettings must not reach the slot after it.
        QFile::remove(path);
        QGlobalIni::setFilePath(path);
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void content()
    {
        const QString page = LoginConfirmationPage::page();
        // QString::arg fills in every copy of the lowest placeholder, so a second %1 would receive
        // the logo address too.
        QCOMPARE(page.count(QStringLiteral("%1")), 1);
        const PageContent content = readPage(page.arg(QStringLiteral("https://logo.test/app.png")));
        QVERIFY2(content.error.isEmpty(), qPrintable(content.error));
        QVERIFY(content.dtd.contains("-//W3C//DTD XHTML 1.0 Transitional//EN"));
        // This list is compared as a whole, so an extra, missing or moved text fails. The
        // attributes further down are looked up one by one and may have others beside them.
        const QStringList texts = {
            "Authentification succeed",
            "You are connected!",
            "You can close this tab and go back to the application",
            QString::fromUtf8("Vous pouvez fermer cet onglet et revenir à l'application"),
            QString::fromUtf8("Sie können diese Registerkarte schließen und zur Anwendung zurückkehren"),
            QString::fromUtf8("您可以关闭此选项卡并返回应用程序"),
            "Zentrova. All rights reserved.",
        };
        QCOMPARE(content.texts, texts);
        const QString media = QString::fromLatin1(LoginConfirmationPage::kMakerMediaServerDefault);
        const QStringList attributes = {
            "src=https://logo.test/app.png",
            "alt=Software logo",
            "onerror=this.onerror=null;this.src='" + media + "/img/logo-alt.png';",
            "lang=en-US",
            "content=width=device-width,initial-scale=1",
            "content=Default template",
            "name=author",
            "name=supported-color-schemes",
            "content=#18191A",
            "content=dark",
            "rel=preconnect",
            "href=" + media,
            "href=" + media + "/css/montserrat.css",
            "href=" + media + "/css/login.css",
            QStringLiteral("href=") + LoginConfirmationPage::kMakerWebSiteDefault,
        };
        for (const QString &attribute : attributes)
            QVERIFY2(content.attributes.contains(attribute), qPrintable(attribute));
        // The blocks of the layout, in document order.
        int at = 0;
        // Each search starts at the block found before, and a missing block gives -1, which fails
        // the comparison with at. The closing quote in the pattern keeps "container" from matching
        // "container-main".
        for (const char *name : {"container-main", "header", "container", "title", "translation", "footer", "copyright"}) {
            const int next = page.indexOf(QStringLiteral("class=\"%1\"").arg(QLatin1String(name)), at);
            QVERIFY2(next > at, name);
            at = next;
        }
        // The logo comes ahead of the message. A missing placeholder would give -1 and pass here,
        // but the count above has ruled that out.
        QVERIFY(page.indexOf("%1") < page.indexOf("You are connected!"));
    }

    void addressesFromTheSettings()
    {
        {
            // The inner scope ends this object before page() runs, so the addresses reach the page
            // through the settings alone.
            QGlobalIni ini;
            // The ampersand has to be escaped in the page and comes back as a plain one from
            // readPage. The %2 would be taken for a placeholder if the address went through arg in
            // the wrong order.
            ini.setValue(LoginConfirmationPage::kMakerWebSiteKey, "https://maker.test/?a=1&b=%2");
            // The address ends in a slash, yet the expected results have a single one before css
            // and img, so the parts must be joined without doubling it.
            ini.setValue(LoginConfirmationPage::kMakerMediaServerKey, "https://cdn.test/it's/");
        }
        const QString page = LoginConfirmationPage::page();
        // A percent sign in an address leaves the one placeholder alone.
        QCOMPARE(page.count(QStringLiteral("%1")), 1);
        const PageContent content = readPage(page.arg(QStringLiteral("logo.png")));
        QVERIFY2(content.error.isEmpty(), qPrintable(content.error));
        QVERIFY(content.attributes.contains("href=https://maker.test/?a=1&b=%2"));
        QVERIFY(content.attributes.contains("href=https://cdn.test/it's/css/login.css"));
        // A quote in the address cannot end the fallback's script string.
        QVERIFY(content.attributes.contains("onerror=this.onerror=null;this.src='https://cdn.test/it%27s/img/logo-alt.png';"));
        QVERIFY(content.attributes.contains("src=logo.png"));
        QVERIFY(!page.contains(LoginConfirmationPage::kMakerWebSiteDefault));
    }

    // libxml2's own reader, without the DTD, finds the page well formed.
    void wellFormedForXmllint()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty())
            QSKIP("xmllint is not installed");
        const QString path = m_dir.filePath(QStringLiteral("page.xhtml"));
        {
            // The scope closes the file, and so flushes it, before xmllint opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(LoginConfirmationPage::page().arg(QStringLiteral("https://logo.test/a.png")).toUtf8());
        }
        QProcess process;
        // With --nonet the DTD named in the page is not fetched from the network, so the result
        // does not depend on a connection.
        process.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
        QVERIFY(process.waitForFinished(20000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }
};

ZEN_TEST_MAIN(tst_LoginConfirmationPage)
#include "tst_LoginConfirmationPage.moc"
