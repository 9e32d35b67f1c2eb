#include "profiles/targetfiles.h"

#include "profiles/systempaths.h"
#include "profiles/usershell.h"

#include <QFile>

namespace TargetFiles {
namespace {

// Opening read-write is the test saves depend on; like any such open it creates a
// missing file, empty, where the directory allows it.
bool isUsable(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::Text);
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
    if (!isUsable(globalFile)) {
        if (isUsable(SystemPaths::profile()))
            globalFile = SystemPaths::profile();
        else
            globalFile = SystemPaths::globalFallback(); // proven by the first save
    }

    if (isUsable(localFile))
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
    if (isUsable(second))
        localFile = second;
    else if (isUsable(profile))
        localFile = profile;
    else
        localFile = SystemPaths::localFallback();
}

} // namespace TargetFiles
