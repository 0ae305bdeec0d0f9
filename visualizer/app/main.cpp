#include "CKoConfiguration.h"
#include "CQtLogger.h"
#include "Ko2_Style.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

// A stand-in until the application object and the main window exist: it
// brings up what the shell has so far (log sink, style, settings and
// language) and ends.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvo2"));
    CQtLogger logger;
    // The application owns its style.
    auto *style = new Ko2_Style;
    Ko2_Style::setInstance(style);
    style->textFont();

    std::unique_ptr<CKoConfiguration> configuration(CKoConfiguration::load());
    if (!configuration)
        configuration.reset(CKoConfiguration::createDefault());
    CKoConfiguration::setInstance(configuration.get());
    configuration->initLanguage();

    QTextStream(stdout) << configuration->productTitle() << ": the main window is not built yet.\n";
    return 0;
}
