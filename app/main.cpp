/*
 * Starts the editor, or, when a copy is already running, sends it a message and exits with 1
 * before any window is built.
 */
#include "app/eve.h"
#include "app/integration/vutraintegration.h"
#include "app/qtsingleapplication.h"
#include "app/translations.h"

#include <QIcon>
#include <QLocale>

int main(int argc, char *argv[])
{
    QtSingleApplication app(argc, argv, true);
    if (app.isRunning()) {
        app.sendMessage(QStringLiteral("raise"), 5000);
        return 1;
    }

    installTranslations(&app, QLocale());
    // The Help menu's About box shows the description in the user's language.
    vutraInit("1.1.1",
        QT_TRANSLATE_NOOP("VutraHelpMenu",
            "Korimel provides easy and convenient way to manage environment variables."));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("utilities-terminal"), QIcon()));

    // Built after the translations are installed, so texts translated during construction can use
    // them, and destroyed before `app`.
    Eve window(nullptr);
    app.setActivationWindow(&window, true);
    window.show();
    return app.exec();
}
