#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installTranslations(QCoreApplication *app, const QLocale &locale)
{
    // The resource lives in the static library; without this reference the linker
    // drops it and no translation is ever found.
    Q_INIT_RESOURCE(translations);

    // English comes as a file without a message, which would only slow down every tr().
    auto *qt = new QTranslator(app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        && !qt->isEmpty())
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    // Compiled into the program, so it needs no installed data files.
    auto *own = new QTranslator(app);
    if (own->load(locale, QStringLiteral("vutra-env-editor"), QStringLiteral("_"),
            QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}
