/*
 * Builds the confirmation page as one string from literal pieces and two configured addresses, the
 * web site and the media server. page() reads and tidies the addresses, escapes them for the place
 * each takes in the markup, and joins everything in document order. The caller completes the
 * result with arg().
 */
#include "LoginConfirmationPage.h"

#include "QGlobalIni.h"

namespace LoginConfirmationPage {

// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would be private to this source file.
const char kMakerWebSiteKey[] = "Account/MakerWebSite";
const char kMakerMediaServerKey[] = "Account/MakerMediaServer";
const char kMakerWebSiteDefault[] = "https://www.zentrova.example";
const char kMakerMediaServerDefault[] = "https://media.zentrova.example";

namespace {

QString loginPageSetting(const QGlobalIni &ini, const char *key, const char *fallback)
{
    // A value of blanks only counts as absent, so the fallback applies to it too.
    const QString value = ini.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// A trailing slash in a hand-edited address would double the one below.
QString loginPageWithoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

QString page()
{
    QString web;
    QString media;
    {
        // The block ends the life of the settings object before the page is put together.
        const QGlobalIni ini;
        // Nothing is appended to this address, so its trailing slash may stay, unlike that of the
        // media server.
        web = loginPageSetting(ini, kMakerWebSiteKey, kMakerWebSiteDefault);
        media = loginPageWithoutTrailingSlash(loginPageSetting(ini, kMakerMediaServerKey, kMakerMediaServerDefault));
    }
    // Concatenated rather than filled in with arg(): an address may hold a
    // percent sign, and %1 has to reach the caller untouched.
    const QString webAttr = web.toHtmlEscaped();
    const QString mediaAttr = media.toHtmlEscaped();
    // The fallback logo sits inside a quoted script string of an attribute.
    QString fallbackLogo = media + QStringLiteral("/img/logo-alt.png");
    // toHtmlEscaped() leaves a single quote alone, and the browser undoes HTML entities before it
    // runs the script, so the characters that could end or escape the script string are
    // percent-encoded. The new %27 and %5C survive the caller's arg(), which replaces just the
    // lowest-numbered marker, %1.
    fallbackLogo.replace(QLatin1Char('\''), QStringLiteral("%27")).replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    QString page;
    page += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en-US\" xml:lang=\"en-US\">\n"
        "<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"/>\n"
        "<meta name=\"description\" content=\"Default template\"/>\n"
        "<meta name=\"author\" content=\"Zentrova\"/>\n"
        "<meta name=\"color-scheme\" content=\"dark\"/>\n"
        "<meta name=\"supported-color-schemes\" content=\"dark\"/>\n"
        "<meta name=\"theme-color\" content=\"#18191A\"/>\n"
        "<title>Authentification succeed</title>\n");
    page += QStringLiteral("<link rel=\"preconnect\" href=\"") + mediaAttr + QStringLiteral("\"/>\n");
    page += QStringLiteral("<link rel=\"stylesheet\" href=\"") + mediaAttr + QStringLiteral("/css/montserrat.css\"/>\n");
    page += QStringLiteral("<link rel=\"stylesheet\" href=\"") + mediaAttr + QStringLiteral("/css/login.css\"/>\n");
    // The handler clears itself before it switches to the fallback logo, so a fallback that fails
    // to load as well does not call it again and again.
    page += QStringLiteral("</head>\n"
                           "<body>\n"
                           "<div class=\"container-main\">\n"
                           "<div class=\"header\"><img src=\"%1\" alt=\"Software logo\" onerror=\"this.onerror=null;this.src='")
        + fallbackLogo.toHtmlEscaped()
        + QStringLiteral("';\"/></div>\n"
                         "<div class=\"container\">\n"
                         "<div class=\"title\">You are connected!</div>\n"
                         "<div class=\"translation\">You can close this tab and go back to the application</div>\n");
    // These lines hold letters outside ASCII, so their bytes are read explicitly as UTF-8.
    page += QString::fromUtf8("<p class=\"translation\" lang=\"fr\" xml:lang=\"fr\">Vous pouvez fermer cet onglet et revenir à l'application</p>\n"
                              "<p class=\"translation\" lang=\"de\" xml:lang=\"de\">Sie können diese Registerkarte schließen und zur "
                              "Anwendung zurückkehren</p>\n"
                              "<p class=\"translation\" lang=\"zh\" xml:lang=\"zh\">您可以关闭此选项卡并返回应用程序</p>\n"
                              "</div>\n");
    page += QStringLiteral("<div class=\"footer\">\n<a href=\"") + webAttr + QStringLiteral("\"><img src=\"") + mediaAttr
        + QStringLiteral("/img/maker-logo.png\" alt=\"Zentrova\"/></a>\n"
                         "<div class=\"copyright\">Zentrova. All rights reserved.</div>\n"
                         "</div>\n</div>\n</body>\n</html>\n");
    return page;
}

} // namespace LoginConfirmationPage
