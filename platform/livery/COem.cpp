#include "COem.h"

#include <QAtomicPointer>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

struct OemEntry
{
    const char *code;
    const char *controllerTitle;
    const char *visualizerTitle;
    const char *web;
    QRgb colour; // the brand colour the icon and splash are drawn in
};

// Tiny on purpose: the codes the programs know of. "BRK" is a rebrand whose
// devices register with the hardware library under their own software code.
const OemEntry kTable[] = {
    {"ZENTROVA", "Zentrova5", "Korvo2", "www.zentrova.example", 0xFF0C8CCD},
    {"BRK", "BRK Lightdesk", "BRK Stage 3D", "www.brk-lightdesk.example", 0xFFD04A1E},
    {"HALVANE", "Halvane Zentrova", "Halvane Korvo 2", "www.halvane.example", 0xFF6B4FA0},
};
constexpr int kTableSize = int(sizeof(kTable) / sizeof(kTable[0]));

QAtomicPointer<COem> g_instance;

} // namespace

COem::COem(QObject *application)
    : m_application(application)
{
    g_instance.storeRelease(this);
}

COem::~COem()
{
    g_instance.testAndSetOrdered(this, nullptr);
}

COem *COem::instance()
{
    return g_instance.loadAcquire();
}

QStringList COem::knownCodes()
{
    QStringList codes;
    for (const OemEntry &e : kTable)
        codes << QString::fromLatin1(e.code);
    return codes;
}

bool COem::InitSoftwareType(const QString &code, int softwareKind)
{
    switch (softwareKind) {
    case PreviousController:
    case Controller:
    case Visualizer:
    case StandAloneProduct:
    case Korvo2:
    case SiblingSuite:
        break;
    default:
        return false;
    }
    for (int i = 0; i < kTableSize; ++i) {
        if (code == QLatin1String(kTable[i].code)) {
            m_entry = i;
            m_softwareKind = softwareKind;
            return true;
        }
    }
    return false;
}

QString COem::GetTitle() const
{
    if (m_entry < 0)
        return QString();
    const OemEntry &e = kTable[m_entry];
    // The other programs keep their own names whatever the brand.
    switch (m_softwareKind) {
    case PreviousController:
        return QStringLiteral("Zentrova 4");
    case StandAloneProduct:
        return QStringLiteral("Marrel 2");
    case SiblingSuite:
        return QStringLiteral("Halvane Suite 3");
    case Controller:
        return QString::fromLatin1(e.controllerTitle);
    default:
        return QString::fromLatin1(e.visualizerTitle);
    }
}

QString COem::GetWeb() const
{
    return m_entry < 0 ? QString() : QString::fromLatin1(kTable[m_entry].web);
}

QString COem::GetStringCodeOem() const
{
    return m_entry < 0 ? QString() : QString::fromLatin1(kTable[m_entry].code);
}

QIcon COem::GetIcon() const
{
    if (m_entry < 0)
        return QIcon();
    // Drawn rather than shipped: a rounded tile in the brand colour with the
    // title's first letter, at the sizes window managers ask for.
    const QColor colour = QColor::fromRgba(kTable[m_entry].colour);
    const QString letter = GetTitle().left(1);
    QIcon icon;
    for (int size : {16, 32, 64, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
        QFont font;
        font.setBold(true);
        font.setPixelSize(qMax(8, int(size * 0.7)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage COem::GetImageSplash() const
{
    if (m_entry < 0)
        return QImage();
    const QColor colour = QColor::fromRgba(kTable[m_entry].colour);
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, colour.darker(300));
    g.setColorAt(1, colour);
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(48);
    font.setBold(true);
    p.setFont(font);
    // The title sits below the band the splash screen writes its message and
    // version lines into (the picture's upper third), so the two never meet.
    p.drawText(QRect(0, 190, image.width(), 90), Qt::AlignCenter, GetTitle());
    font.setPixelSize(16);
    font.setBold(false);
    p.setFont(font);
    p.drawText(image.rect().adjusted(0, 0, 0, -24), Qt::AlignHCenter | Qt::AlignBottom, GetWeb());
    p.end();
    return image;
}
