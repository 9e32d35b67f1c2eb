#include "model/evemodel.h"

#include "profiles/reach.h"

#include <QProcessEnvironment>

ReachText::Verdicts EveModel::reachOf(
    const PendingChange &change, const QList<Reach::Context> &contexts) const
{
    // The file and its content as the save would leave them. The shells' judgement
    // is left to the save: this runs at every keystroke in the editor and for every
    // tool tip of a changed row.
    SavePlanner plan({change}, {}, isRoot, globalFile, localFile);
    for (const FileChange &file : plan.dryRun(SavePlanner::Judging::Skip).files) {
        if (file.written.contains(change.name))
            return reachIn(file, change.name, contexts);
    }
    return {};
}

ReachText::Verdicts EveModel::reachIn(
    const FileChange &file, const QString &name, const QList<Reach::Context> &contexts) const
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const Reach::Model reach(
        home, environment.value(QStringLiteral("SHELL")), Reach::Session::detect(environment));
    ReachText::Verdicts verdicts;
    for (Reach::Context context : contexts)
        verdicts.append({context, reach.verdict(context, file.path, name, &file.after)});
    return verdicts;
}

// Leaves valueChanged and asWritten unset, since they depend on the model's edit records;
// planner() fills them in afterwards.
PendingChange EveModel::pendingChangeOf(const VariableRow &row)
{
    // The system marker is not a path, so it becomes an empty origin.
    const QString origin = row.at(Column::Origin);
    return {row.at(Column::Variable), row.at(Column::Value),
        origin == systemMarker() ? QString() : origin, row.at(Column::Scope) == Scope::global()};
}
