#include "model/evemodel.h"

#include "model/settingskeys.h"
#include "profiles/catalogue.h"

#include <QProcess>
#include <QSettings>

namespace {

bool isNameCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Finds what the unanchored pattern "([a-zA-Z0-9_]+)=(.*)" finds: the name is the
// first run of name characters directly followed by "=", the value everything after
// that "=". A hand-written scan, since a regular expression costs more than the rest
// of the snapshot together, once per entry of sessions with thousands of them.
bool splitEntry(const QString &entry, QString *name, QString *value)
{
    const int size = entry.size();
    int start = 0;
    for (;;) {
        while (start < size && !isNameCharacter(entry.at(start)))
            ++start;
        if (start == size)
            return false;
        int end = start;
        while (end < size && isNameCharacter(entry.at(end)))
            ++end;
        if (end < size && entry.at(end) == QLatin1Char('=')) {
            *name = entry.mid(start, end - start);
            *value = entry.mid(end + 1);
            return true;
        }
        start = end;
    }
}

} // namespace

void EveModel::loadEnvironment(VariableRows &target)
{
    target.clear();

    const QStringList environment = QProcess::systemEnvironment();
    target.reserve(environment.size());

    const QString system = systemMarker();

    QString name;
    QString value;
    for (const QString &entry : environment) {
        if (!splitEntry(entry, &name, &value))
            continue;

        detectUserAndShell(name, value);

        VariableRow row;
        row.reserve(Column::Count);
        row << name << value << system << QString() << Scope::local() << QString() << QString();
        applyCatalogue(row);
        target.append(row);
    }
}

void EveModel::applyStoredEntries(VariableRows &target, const QSettings &settings)
{
    for (VariableRow &row : target) {
        const QString &name = row.at(Column::Variable);
        const QString description = SettingsKeys::description(name);
        if (settings.contains(description))
            row[Column::Description] = settings.value(description).toString();
        const QString vip = SettingsKeys::vip(name);
        if (settings.contains(vip))
            row[Column::Vip] = settings.value(vip).toString();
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

void EveModel::applyCatalogue(VariableRow &row) const
{
    const Catalogue::Entry *entry = Catalogue::find(row.at(Column::Variable));
    if (!entry)
        return;
    row[Column::Description] = tr(entry->description);
    if (entry->critical)
        row[Column::Vip] = vipTrue();
}
