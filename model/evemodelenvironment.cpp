#include "model/evemodel.h"

#include <QProcess>
#include <QRegExp>
#include <QSettings>

void EveModel::loadEnvironment(VariableRows &target)
{
    target.clear();

    const QStringList environment = QProcess::systemEnvironment();
    target.reserve(environment.size());

    // Not anchored: the name is the first run of name characters right before an "=".
    const QRegExp entryPattern(
        QStringLiteral("([a-zA-Z0-9_]+)=(.*)"), Qt::CaseSensitive, QRegExp::RegExp);
    const QString system = systemMarker();

    // One settings object for the whole snapshot; nothing writes to it meanwhile.
    QSettings settings;
    const QString descriptionKey = QStringLiteral("/description");
    const QString vipKey = QStringLiteral("/vip");

    for (const QString &entry : environment) {
        if (entryPattern.indexIn(entry) < 0)
            continue;
        const QString name = entryPattern.cap(1);
        if (name.isEmpty())
            continue;
        const QString value = entryPattern.cap(2);

        detectUserAndShell(name, value);

        VariableRow row;
        row.reserve(Column::Count);
        row << name << value << system << QString() << Scope::local() << QString() << QString();
        applyCatalogue(row);

        // A stored key wins over the catalogue even when it is empty.
        const QString group = QLatin1String("variables/") + name;
        const QString description = group + descriptionKey;
        if (settings.contains(description))
            row[Column::Description] = settings.value(description).toString();
        const QString vip = group + vipKey;
        if (settings.contains(vip))
            row[Column::Vip] = settings.value(vip).toString();

        target.append(row);
    }
}

void EveModel::detectUserAndShell(const QString &name, const QString &value)
{
    if (name == QLatin1String("HOME")) {
        home = value;
    } else if (name == QLatin1String("LOGNAME")) {
        // Root status rests on LOGNAME alone and, once learnt, is kept.
        if (value.toUpper() == QLatin1String("ROOT"))
            isRoot = true;
    } else if (name == QLatin1String("SHELL")) {
        if (value.contains(QLatin1String("bash"), Qt::CaseInsensitive))
            shellType = Shell::Bash;
        else if (value.contains(QLatin1String("csh"), Qt::CaseInsensitive))
            shellType = Shell::CshFamily;
    }
}
