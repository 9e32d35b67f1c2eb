/*
 * Puts a root, read from the environment at each call, before fixed paths, so a changed variable
 * counts from the next call on.
 */
#include "profiles/systempaths.h"

#include <QByteArray>
#include <QFile>

namespace SystemPaths {

QString root()
{
    // An empty root keeps the real paths exactly as written ("/etc/profile").
    QString r = QFile::decodeName(qgetenv("VUTRA_SYSTEM_ROOT"));
    // Added paths bring their own "/": "/t/" gives "/t/etc", and "/" becomes empty.
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QString etcDir()
{
    return root() + QLatin1String("/etc");
}

QString profile()
{
    return root() + QLatin1String("/etc/profile");
}

QString bashBashrc()
{
    return root() + QLatin1String("/etc/bash.bashrc");
}

QString cshCshrc()
{
    return root() + QLatin1String("/etc/csh.cshrc");
}

// `absolutePath` must start with "/", as nothing is put between.
QString under(const QString &absolutePath)
{
    return root() + absolutePath;
}

QString globalFallback()
{
    return root() + QLatin1String("/tmp/korimel-globalfile");
}

QString localFallback()
{
    return root() + QLatin1String("/tmp/korimel-localfile");
}

} // namespace SystemPaths
