#pragma once

#include "model/variablerow.h"
#include "profiles/usershell.h"

#include <QString>

// Every group and key of the application settings (the default QSettings store), so
// that the window, the dialogs and the model read and write one schema.
namespace SettingsKeys {

// The stored description and critical flag of one variable: "variables/NAME/...".
inline QString description(const QString &name)
{
    return QLatin1String("variables/") + name + QLatin1String("/description");
}
inline QString vip(const QString &name)
{
    return QLatin1String("variables/") + name + QLatin1String("/vip");
}

// The lists of start-up files to read: "configFiles/system", and the user's list for
// bash or the csh family; other shells have none stored.
inline QString configFilesGroup()
{
    return QStringLiteral("configFiles");
}
inline QString systemFiles()
{
    return QStringLiteral("system");
}
inline QString userFiles(int shellType)
{
    switch (shellType) {
    case Shell::Bash:
        return QStringLiteral("bash");
    case Shell::CshFamily:
        return QStringLiteral("tcsh");
    default:
        return QString();
    }
}

// The window: its size and tool bar state, and the widths of the shown columns.
inline QString mainWindowGroup()
{
    return QStringLiteral("MainWindow");
}
inline QString tableViewGroup()
{
    return QStringLiteral("tableView");
}
inline QString columnWidth(int column)
{
    switch (column) {
    case Column::Variable:
        return QStringLiteral("cVariableWidth");
    case Column::Value:
        return QStringLiteral("cValueWidth");
    case Column::Origin:
        return QStringLiteral("cOriginWidth");
    case Column::Description:
        return QStringLiteral("cDescriptionWidth");
    default:
        return QString();
    }
}

// The dialogs keep their sizes in groups named after them.
inline QString uEditorGroup()
{
    return QStringLiteral("uEditor");
}
inline QString preferencesDialogGroup()
{
    return QStringLiteral("preferencesDialog");
}
inline QString restoreDialogGroup()
{
    return QStringLiteral("RestoreDialog");
}

// Keys within the groups of the window and the dialogs.
inline QString size()
{
    return QStringLiteral("size");
}
inline QString state()
{
    return QStringLiteral("state");
}
inline QString pos()
{
    return QStringLiteral("pos");
}

} // namespace SettingsKeys
