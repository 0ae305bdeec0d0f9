#include "StaticData.h"

#include "CMidiMessage.h"
#include "CTriggerMappingControl.h"
#include "QGlobalIni.h"

namespace StaticData {

const char kMakerWebSiteKey[] = "Account/MakerWebSite";
const char kMakerMediaServerKey[] = "Account/MakerMediaServer";
const char kMakerWebSiteDefault[] = "https://www.zentrova.example";
const char kMakerMediaServerDefault[] = "https://media.zentrova.example";

// The trigger overlays paint with the same list; it is kept once, beside them.
const QList<QColor> &eventKindColors()
{
    return triggerKindColors();
}

QColor eventKindColor(int kind)
{
    const QList<QColor> &colors = eventKindColors();
    return colors.at(kind >= 0 && kind < colors.size() ? kind : 0);
}

const QVector<QPair<QString, int>> &featureTypes()
{
    static const QVector<QPair<QString, int>> types = {
        {QStringLiteral("DIMMER"), 1}, {QStringLiteral("COLOR"), 2}, {QStringLiteral("POSITION"), 3},
        {QStringLiteral("GOBO"), 4},   {QStringLiteral("BEAM"), 5},  {QStringLiteral("FOCUS"), 6},
        {QStringLiteral("OTHER"), 7},  {QStringLiteral("FADER"), 0},
    };
    return types;
}

const QStringList &midiNoteNames()
{
    static const QStringList names = {
        QStringLiteral("C"),  QStringLiteral("C#"), QStringLiteral("D"),  QStringLiteral("D#"),
        QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F#"), QStringLiteral("G"),
        QStringLiteral("G#"), QStringLiteral("A"),  QStringLiteral("A#"), QStringLiteral("B"),
    };
    return names;
}

QString midiNoteName(int note)
{
    // One naming rule for the whole program: the MIDI layer's.
    return CMidiMessage::noteName(note);
}

namespace {

QString settingOr(const QGlobalIni &ini, const char *key, const char *fallback)
{
    const QString value = ini.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// A trailing slash in a hand-edited address would double the one below.
QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

QString loginConfirmationPage()
{
    QString web;
    QString media;
    {
        const QGlobalIni ini;
        web = settingOr(ini, kMakerWebSiteKey, kMakerWebSiteDefault);
        media = withoutTrailingSlash(settingOr(ini, kMakerMediaServerKey, kMakerMediaServerDefault));
    }
    // Concatenated rather than filled in with arg(): an address may hold a
    // percent sign, and %1 has to reach the caller untouched.
    const QString webAttr = web.toHtmlEscaped();
    const QString mediaAttr = media.toHtmlEscaped();
    QString page;
    page += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE html>\n"
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en-US\" xml:lang=\"en-US\">\n"
                           "<head>\n"
                           "<meta charset=\"UTF-8\"/>\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                           "<meta name=\"color-scheme\" content=\"dark\"/>\n"
                           "<meta name=\"theme-color\" content=\"#18191A\"/>\n"
                           "<title>Authentification succeed</title>\n");
    page += QStringLiteral("<link rel=\"stylesheet\" href=\"") + mediaAttr + QStringLiteral("/css/reset.css\"/>\n");
    page += QStringLiteral("<link rel=\"stylesheet\" href=\"") + mediaAttr + QStringLiteral("/css/login.css\"/>\n");
    page += QStringLiteral("</head>\n"
                           "<body class=\"dark\">\n"
                           "<header><img class=\"logo\" src=\"%1\" alt=\"\"/></header>\n"
                           "<main>\n"
                           "<h1>You are connected!</h1>\n"
                           "<p>You can close this tab and go back to the application</p>\n");
    page += QString::fromUtf8("<p lang=\"fr\" xml:lang=\"fr\">Vous pouvez fermer cet onglet et revenir à l'application</p>\n"
                              "<p lang=\"de\" xml:lang=\"de\">Sie können diese Registerkarte schließen und zur Anwendung "
                              "zurückkehren</p>\n"
                              "<p lang=\"zh\" xml:lang=\"zh\">您可以关闭此选项卡并返回应用程序</p>\n");
    page += QStringLiteral("</main>\n<footer>\n<img class=\"maker\" src=\"") + mediaAttr
        + QStringLiteral("/img/maker-logo.png\" alt=\"Zentrova\"/>\n<a href=\"") + webAttr + QStringLiteral("\">")
        + webAttr
        + QStringLiteral("</a>\n<p class=\"legal\">Zentrova. All rights reserved.</p>\n</footer>\n</body>\n</html>\n");
    return page;
}

} // namespace StaticData
