/*
 * Turns reach verdicts into translated text for display, without working out any reach itself. The
 * two list builders, summary() and spoken(), walk the context and verdict pairs in the order given
 * and join one part per pair. Each part takes its context name and its answer from small lookups,
 * and its explanation from reason(), which shortens file paths through displayPath() before
 * placing them in a sentence. Nothing is stored between calls, so the home directory is passed
 * down each time.
 */
#include "profiles/reachtext.h"

#include "profiles/systempaths.h"

using Reach::Answer;
using Reach::Context;
using Why = Reach::Reason::Kind;

QString ReachText::contextName(Context context)
{
    switch (context) {
    case Context::NewTerminal:
        return tr("new terminals");
    case Context::LoginShell:
        return tr("login shells");
    case Context::ShLogin:
        return tr("sh login shells");
    case Context::DesktopSession:
        return tr("desktop session");
    }
    return {};
}

// Unknown leaves the switch and shares the last return with values outside the enum, so an
// unexpected answer shows as a question mark and not as a yes or no.
QString ReachText::mark(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("\u2713");
    case Answer::No:
        return QStringLiteral("\u2717");
    case Answer::Unknown:
        break;
    }
    return QStringLiteral("?");
}

QString ReachText::word(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return tr("yes");
    case Answer::No:
        return tr("no");
    case Answer::Unknown:
        break;
    }
    return tr("unknown");
}

// The home directory is tried before the system root, so a home that lies below that root still
// becomes a tilde. The slash added to each prefix keeps whole directory names apart: with home
// /home/ann, /home/ann/.bashrc becomes ~/.bashrc, but /home/anna/.bashrc stays as it is.
QString ReachText::displayPath(const QString &path, const QString &home)
{
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    // Only the prefix goes and its slash stays: with root /tmp/r, /tmp/r/etc/profile is shown as
    // /etc/profile. An empty root changes nothing.
    const QString root = SystemPaths::root();
    if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size());
    return path;
}

QString ReachText::reason(const Reach::Reason &r, const QString &home)
{
    const QString file = displayPath(r.file, home);
    // For these two kinds the field is put into the sentence as it stands; for the rest it is a
    // path and is shortened like the file.
    const QString other = r.kind == Why::UnknownShell || r.kind == Why::DesktopManager
        ? r.other
        : displayPath(r.other, home);
    // There is no default case: a kind without its own sentence ends at the empty return below,
    // and both callers then leave the explanation out.
    switch (r.kind) {
    case Why::Read:
        return {};
    case Why::ReadThrough:
        return tr("through %1, line %2").arg(other).arg(r.atLine);
    case Why::NotRead:
        return tr("%1 is not read").arg(file);
    case Why::HiddenBy:
        return tr("%1 is read instead of %2").arg(other, file);
    case Why::AfterGuard:
        return tr("line %1 is after the non-interactive return in %2").arg(r.line).arg(file);
    case Why::AfterReturn:
        return tr("line %1 is after the return at line %2 of %3")
            .arg(r.line)
            .arg(r.atLine)
            .arg(file);
    case Why::AfterExit:
        return tr("the shell ends at line %1 of %2").arg(r.atLine).arg(file);
    case Why::ConditionFalse:
        return tr("the condition at line %1 of %2 is false here").arg(r.atLine).arg(file);
    case Why::InSubshell:
        return tr("line %1 of %2 runs in a subshell").arg(r.atLine).arg(file);
    case Why::CshExport:
        return tr("csh and tcsh do not understand export lines");
    case Why::AfterCshGuard:
        return tr("line %1 is after the exit for non-interactive shells in %2")
            .arg(r.line)
            .arg(file);
    case Why::AfterCshExit:
        return tr("line %1 is after the exit at line %2 of %3").arg(r.line).arg(r.atLine).arg(file);
    case Why::CshError:
        return tr("the error at line %1 of %2 ends the reading of the start-up files")
            .arg(r.atLine)
            .arg(file);
    case Why::ChangedAfter:
        return tr("line %1 of %2 unsets or sets it again").arg(r.atLine).arg(file);
    case Why::MayChangeAfter:
        return tr("line %1 of %2 may unset or set it again").arg(r.atLine).arg(file);
    case Why::Jump:
        return tr("after the jump at line %1 of %2, the order of the lines is not known")
            .arg(r.atLine)
            .arg(file);
    case Why::InFunction:
        return tr("inside the function at line %1 of %2: applies only where it is called")
            .arg(r.atLine)
            .arg(file);
    case Why::InConditional:
        return tr("depends on the condition at line %1 of %2").arg(r.atLine).arg(file);
    case Why::InLoop:
        return tr("inside the loop at line %1 of %2").arg(r.atLine).arg(file);
    case Why::MayStop:
        return tr("line %1 of %2 may stop the reading before").arg(r.atLine).arg(file);
    case Why::ShellChanged:
        return tr("line %1 of %2 changes which files are read").arg(r.atLine).arg(file);
    case Why::SourceUnknown:
        return tr("line %1 of %2 may read it in a way that cannot be told").arg(r.atLine).arg(file);
    case Why::Unreadable:
        // An atLine of 0 means that no line is known, so the whole file is reported as unreadable.
        return r.atLine ? tr("%1 cannot be read past line %2").arg(file).arg(r.atLine)
                        : tr("%1 cannot be read").arg(file);
    case Why::UnknownShell:
        if (other.isEmpty())
            return tr("the session names no login shell (SHELL is not set)");
        return tr("the start-up rules of %1 are not known").arg(other);
    case Why::DesktopUnknown:
        return tr("the kind of desktop session is not known");
    case Why::DesktopSystemd:
        return tr("this desktop reads ~/.config/environment.d; whether it also reads "
                  "start-up files depends on the desktop");
    case Why::DesktopManager:
        return other.isEmpty() ? tr("whether the display manager reads it is not known")
                               : tr("whether %1 reads it is not known").arg(other);
    }
    return {};
}

QString ReachText::summary(const Verdicts &verdicts, const QString &home)
{
    QStringList parts;
    for (const auto &v : verdicts) {
        QString part = contextName(v.first) + QLatin1Char(' ') + mark(v.second.answer);
        // A yes drops its reason here, even one such as ReadThrough that has text; spoken() keeps
        // it.
        const QString why
            = v.second.answer == Answer::Yes ? QString() : reason(v.second.reason, home);
        if (!why.isEmpty())
            part += QStringLiteral(" (") + why + QLatin1Char(')');
        parts.append(part);
    }
    return tr("Will apply to: %1").arg(parts.join(QStringLiteral(" \u00b7 ")));
}

QString ReachText::spoken(const Verdicts &verdicts, const QString &home)
{
    QStringList parts;
    for (const auto &v : verdicts) {
        QString part = tr("%1: %2").arg(contextName(v.first), word(v.second.answer));
        const QString why = reason(v.second.reason, home);
        if (!why.isEmpty())
            part += QStringLiteral(", ") + why;
        parts.append(part);
    }
    return tr("Will apply to: %1").arg(parts.join(QStringLiteral("; ")));
}
