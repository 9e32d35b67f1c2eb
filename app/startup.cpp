#include "app/startup.h"

#include "app/deferredicons.h"
#include "app/eve.h"
#include "app/integration/vutraintegration.h"
#include "app/qtsingleapplication.h"
#include "app/translations.h"
#include "profiles/version.h"

#include <QIcon>
#include <QLocale>

#include <cstdio>

namespace {

// A start that ends without a window, or starts without its guard, says why.
void reportProblems(const QtSingleApplication &app)
{
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    for (const QString &problem : app.warnings())
        std::fprintf(stderr, "%s: %s\n", name.constData(), problem.toLocal8Bit().constData());
}

} // namespace

int runEditor(int &argc, char **argv, const std::function<void(Eve &window)> &withWindow)
{
    QtSingleApplication app(argc, argv);
    // Before the single-instance check, so that what it reports is in the user's
    // language; it reads no settings.
    installTranslations(&app, QLocale());
    const bool running = app.isRunning();
    if (running)
        app.sendMessage(QStringLiteral("raise"), 5000);
    reportProblems(app);
    if (running)
        return 1;

    // The Help menu's About box shows the description in the user's language.
    vutraInit(VUTRA_VERSION,
        QT_TRANSLATE_NOOP("VutraHelpMenu",
            "Korimel provides easy and convenient way to manage environment variables."));
    // Looked up when the window system asks for it (see Eve's actions).
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("utilities-terminal")));
    DeferredIcons::install();

    Eve window(nullptr);
    if (withWindow)
        withWindow(window);
    app.setActivationWindow(&window, true);
    window.show();
    return app.exec();
}
