#pragma once

class QCoreApplication;
class QLocale;

// Installs the program's own translation for `locale` and Qt's, so that standard
// buttons (Yes, No, Cancel...) speak the same language as the rest.
void installTranslations(QCoreApplication *app, const QLocale &locale);
