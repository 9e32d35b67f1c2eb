// The editor's start-up, step by step as app/main.cpp does it, with a probe on the
// table: the measured side of the start-up and memory benchmarks. Keep it in step
// with app/main.cpp.

#include "firstpaintprobe.h"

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
    vutraInit("1.1.1", "Korimel provides easy and convenient way to manage environment variables.");
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("utilities-terminal"), QIcon()));

    Eve window(nullptr);
    FirstPaintProbe probe(window.tableView->viewport());
    app.setActivationWindow(&window, true);
    window.show();
    return app.exec();
}
