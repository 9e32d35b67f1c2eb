#include "profiles/targetfiles.h"

#include "profiles/safefile.h"
#include "profiles/systempaths.h"
#include "profiles/usershell.h"

#include <QFileInfo>

namespace TargetFiles {
namespace {

// Would bringing `path` into being hide a file that a shell reads now? A bash login
// reads only the first of ~/.bash_profile, ~/.bash_login and ~/.profile, and tcsh
// reads ~/.tcshrc in place of ~/.cshrc.
bool wouldHide(const QString &path, const QString &home)
{
    QStringList readInstead;
    if (path == home + QLatin1String("/.bash_profile"))
        readInstead << home + QLatin1String("/.bash_login") << home + QLatin1String("/.profile");
    else if (path == home + QLatin1String("/.tcshrc"))
        readInstead << home + QLatin1String("/.cshrc");
    if (readInstead.isEmpty() || QFileInfo::exists(path))
        return false;
    for (const QString &other : qAsConst(readInstead)) {
        if (QFileInfo::exists(other))
            return true;
    }
    return false;
}

// Whether a save could write the file: checked without creating it, since merely
// starting the program must leave the home as it is.
bool isUsable(const QString &path, const QString &home)
{
    return SafeFile::isUsable(path) && !wouldHide(path, home);
}

} // namespace

void defaults(int shellType, const QString &home, QString &globalFile, QString &localFile)
{
    switch (shellType) {
    case Shell::Bash:
        localFile = home + QLatin1String("/.bashrc");
        globalFile = SystemPaths::bashBashrc();
        break;
    case Shell::CshFamily:
        localFile = home + QLatin1String("/.cshrc");
        globalFile = SystemPaths::cshCshrc();
        break;
    default:
        localFile = home + QLatin1String("/.profile");
        globalFile = SystemPaths::profile();
        break;
    }
}

void select(int shellType, const QString &home, QString &globalFile, QString &localFile)
{
    if (!isUsable(globalFile, home)) {
        if (isUsable(SystemPaths::profile(), home))
            globalFile = SystemPaths::profile();
        else
            globalFile = SystemPaths::globalFallback(); // proven by the first save
    }

    if (isUsable(localFile, home))
        return;
    QString second;
    switch (shellType) {
    case Shell::Bash:
        second = home + QLatin1String("/.bash_profile");
        break;
    case Shell::CshFamily:
        second = home + QLatin1String("/.tcshrc");
        break;
    default:
        second = home + QLatin1String("/.profile");
        break;
    }
    const QString profile = home + QLatin1String("/.profile");
    if (isUsable(second, home))
        localFile = second;
    else if (isUsable(profile, home))
        localFile = profile;
    else
        localFile = SystemPaths::localFallback();
}

} // namespace TargetFiles
