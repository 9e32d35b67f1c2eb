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

    // The program's texts and Qt's are written in English: a user who puts English
    // first reads them as they are, even with a translated language further down the
    // list, and the search for files that would say so costs a start more than the
    // rest of its own work before the window.
    const QStringList languages = locale.uiLanguages();
    if (languages.isEmpty())
        return;
    const QString first = languages.first();
    if (first == QLatin1String("C") || first == QLatin1String("en")
        || first.startsWith(QLatin1String("en-")) || first.startsWith(QLatin1String("en_")))
        return;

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
