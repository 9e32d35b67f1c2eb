/*
 * Works out whether a variable's definition in a start-up file takes effect for a shell started in
 * a given context, by walking the files that shell reads, in order, without running them.
 * Model::verdict() picks the shell and its files, and one Walker reads them one after another,
 * following source commands. Inside a file, Reachability is handed down from command to command
 * and a Step comes back up with the exit status and any stop. What cannot be evaluated turns the
 * reach to Unknown instead of being guessed. The first verdict stored in Walker::result ends the
 * walk. Files of csh and tcsh go to Csh::verdict() instead.
 */
#include "profiles/reach.h"

#include "profiles/fileeditor.h"
#include "profiles/reachcsh.h"
#include "profiles/reachlogic.h"
#include "profiles/scriptoutline.h"
#include "profiles/shellscanner.h"
#include "profiles/startupfile.h"
#include "profiles/systempaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace Reach {
namespace {

using Node = ScriptOutline::Node;
using Kind = Node::Kind;
using Why = Reason::Kind;
using namespace Logic;

// What the walker knows of a word's value.
struct Value
{
    // Text carries the exact value and Unset has none. NonEmpty says just that something is there.
    // Flags stands for $-, whose letters are not kept: matches() can still answer whether "i" is
    // among them.
    enum Kind { Unknown, Unset, Text, NonEmpty, Flags } kind = Unknown;
    QByteArray text;

    static Value of(Kind k, const QByteArray &t = {}) { return Value {k, t}; }
    // Answers what "-z" asks, so an unset parameter and an empty text both give True.
    Tri empty() const
    {
        switch (kind) {
        case Unset:
            return Tri::True;
        case Text:
            return fromBool(text.isEmpty());
        case NonEmpty:
        case Flags:
            return Tri::False;
        case Unknown:
            break;
        }
        return Tri::Unknown;
    }
};

// How a command leaves the flow of the script. Return ends the file being read, Exit the whole
// shell. The Maybe forms come from commands that may not have run. ShellChanged means that the
// shell was replaced or now picks its later files differently, so what follows can no longer be
// foretold.
enum class Flow { Continue, Return, Exit, MaybeReturn, MaybeExit, ShellChanged };

// The two certain stops; the Maybe forms do not count, as the walk must go on after them.
bool stops(Flow f)
{
    return f == Flow::Return || f == Flow::Exit;
}

// What the walk learns from one command: its exit status for && || and if, and where and how it
// may have stopped the shell.
struct Step
{
    // Unknown is the answer for every command that is not evaluated, so conditions built on it
    // become Unknown as well.
    Tri status = Tri::Unknown;
    bool interactivity = false; // the status depends on whether the shell is interactive
    Flow flow = Flow::Continue;
    QString flowFile;
    int flowLine = 0;
    // Picks the reason AfterGuard over AfterReturn, for example after [ -z "$PS1" ] && return.
    bool guard = false; // the flow happens for non-interactive shells only
};

// The shell being imitated. The kind and the two modes stay fixed during a walk, while ps1 follows
// the assignments and unsets met on the way, across all files.
struct ShellState
{
    Shell shell = Shell::Other;
    bool interactive = false;
    bool login = false;
    Value ps1;
};

// The definition that is looked for, and the file it stands in.
struct Target
{
    // Compared as a string with cleaned paths, so it has to be cleaned with cleanPath() too.
    QString file;
    QByteArray name;
    QList<int> lines; // empty: the line a save adds at the top
    // The file name without its directory; mentionsTarget() searches for it in words whose full
    // path cannot be worked out.
    QString baseName;
    const QByteArray *content = nullptr; // the file as a save leaves it, if given
};

bool isBash(Shell s)
{
    return s == Shell::Bash || s == Shell::BashAsSh;
}

// One walk over the files of one shell start. The same object has to read all of them, because the
// PS1 state, the exit place and the result carry over from file to file.
class Walker
{
public:
    Walker(const Target &target, const QString &home, ShellState state)
        : target(target), home(home), state(std::move(state))
    {
    }

    // Stays empty until the question is settled. found() and foundNo() keep a verdict that is
    // already there, and the loops test it after each nested walk so as to stop early.
    std::optional<Verdict> result;

    // One file the shell reads, itself or through a source command.
    Flow readFile(const QString &path, Reachability reach)
    {
        const QString clean = cleanPath(path);
        const bool isTarget = clean == target.file;
        // Ends files that source each other in a circle, and chains that already have 17 files
        // open. Such a file is passed over as if it did nothing.
        if (stack.contains(clean) || stack.size() > 16)
            return Flow::Continue;
        QFile file(path);
        QByteArray text;
        // With content given, the disk is not asked at all, so a file that does not exist yet can
        // be judged as well.
        if (isTarget && target.content) {
            text = *target.content;
        } else if (file.exists()) {
            // Opened as loading opens start-up files: a FIFO or a device sourced by a
            // file would hold up the editor for ever, or fill the memory.
            if (ShellFile::openStartupFile(file) != ShellFile::StartupFileOpen::Opened) {
                // For a reach that is certain the answer becomes Unknown, since the definition
                // cannot be seen; otherwise found() reports why the reach was in doubt.
                if (isTarget)
                    found(reach, Reason {Why::Unreadable, target.file, firstLine(), 0, {}});
                return Flow::Continue;
            }
            text = ShellFile::readStartupFile(file);
        } else if (!isTarget) {
            // A missing file contributes nothing. A missing target goes on with an empty text,
            // because a save would create it.
            return Flow::Continue;
        }
        const ScriptOutline outline(text);
        // Pushed before the walk, since source() comes back into readFile() and needs to see this
        // file as open.
        stack.append(clean);
        Frame frame {clean, isTarget, &outline};
        // A line added at the top runs before any return or exit of this file, so being read at
        // all is enough and the commands need no walk.
        if (isTarget && target.lines.isEmpty())
            found(reach, {});
        Step step = list(outline.script(), reach, frame);
        stack.removeLast();
        if (result)
            return Flow::Continue;
        // Tested after the walk: a definition before the place where parsing failed has got its
        // verdict by then.
        if (outline.brokenAt()) {
            if (isTarget) {
                found(reach, Reason {Why::Unreadable, clean, firstLine(), outline.brokenAt(), {}});
                return Flow::Continue;
            }
            // The part that was not parsed might end the shell, so later commands and files are
            // reached just possibly.
            return Flow::MaybeExit;
        }
        // The file ends here for this shell, before the definition.
        if (isTarget && step.flow == Flow::Return && reach.tri == Tri::True)
            foundNo(step.guard ? Why::AfterGuard : Why::AfterReturn, clean, step.flowLine);
        // The return value tells that the shell ended but not where. The place is kept here for
        // source() and Model::verdict().
        if (step.flow == Flow::Exit && reach.tri == Tri::True) {
            exitFile = step.flowFile;
            exitLine = step.flowLine;
        }
        return step.flow;
    }

    QString exitFile;
    int exitLine = 0;

private:
    // The file a command belongs to, passed along so that reasons can name it and definesTarget()
    // knows whether it is in the right file.
    struct Frame
    {
        QString path;
        bool isTarget = false;
        const ScriptOutline *outline = nullptr;
    };

    int firstLine() const { return target.lines.isEmpty() ? 1 : target.lines.first(); }

    // Turns the reach at a definition into the verdict. True gives Yes, unless the reason is
    // Unreadable, which gives Unknown. False gives No and Unknown gives Unknown, both with the
    // reason stored in the reach. The first call wins, so the earliest definition met in reading
    // order decides.
    void found(const Reachability &reach, Reason reason)
    {
        if (result)
            return;
        Verdict v;
        if (reach.tri == Tri::True && reason.kind != Why::Unreadable) {
            v.answer = Answer::Yes;
            if (via.isEmpty()) {
                v.reason = Reason {Why::Read, target.file, firstLine(), 0, {}};
            } else {
                // Names the source command that read the target directly. When .bashrc sources a
                // file a and a sources the target, the line in a is reported.
                v.reason = Reason {Why::ReadThrough, target.file, firstLine(), via.last().second,
                    via.last().first};
            }
        } else if (reach.tri == Tri::True) {
            v.answer = Answer::Unknown;
            v.reason = reason;
        } else {
            v.answer = reach.tri == Tri::False ? Answer::No : Answer::Unknown;
            v.reason = reach.why;
        }
        // Reasons made during the walk leave this line at 0, as they know just the place of the
        // obstacle; it is filled in here.
        if (v.reason.line == 0)
            v.reason.line = firstLine();
        result = v;
    }

    // A plain No for a definition that is cut off; the caller has to make sure that the reach was
    // certain.
    void foundNo(Why why, const QString &file, int atLine)
    {
        if (!result)
            result = Verdict {Answer::No, Reason {why, file, firstLine(), atLine, {}}};
    }

    // Weakens a certain reach to Unknown. A reach that is already Unknown or False is returned
    // unchanged, so the first obstacle on the way stays the reported reason.
    static Reachability maybe(const Reachability &reach, Why why, const QString &file, int line)
    {
        if (reach.tri != Tri::True)
            return reach;
        return Reachability {Tri::Unknown, Reason {why, file, 0, line, {}}};
    }

    // Whether the command, or any command nested in it, is one of the target's definitions,
    // matched by name and by line. Without definition lines the answer is false, because
    // readFile() has already dealt with a line to be added at the top.
    bool definesTarget(const Node &node, const Frame &frame) const
    {
        if (!frame.isTarget || target.lines.isEmpty())
            return false;
        if (node.kind == Kind::Simple) {
            if (node.words.isEmpty())
                return false;
            const bool exports = node.words.first() == "export";
            bool onlyAssignments = true;
            for (const QByteArray &w : node.words)
                onlyAssignments = onlyAssignments && ScriptOutline::isAssignment(w);
            // In A=1 make the assignment lasts for make alone, so the shell itself gains no
            // definition.
            if (!exports && !onlyAssignments)
                return false;
            // wordLines runs parallel to words. The line is that of the word, not of the command,
            // as one export may spread over several lines.
            for (int i = 0; i < node.words.size(); ++i) {
                QByteArray name;
                if (ScriptOutline::isAssignment(node.words.at(i), &name) && name == target.name
                    && target.lines.contains(node.wordLines.at(i)))
                    return true;
            }
            return false;
        }
        for (const Node &child : node.children) {
            if (definesTarget(child, frame))
                return true;
        }
        return false;
    }

    // A command that could read the target file in a way this walk does not follow.
    bool mentionsTarget(const Node &node) const
    {
        // A plain substring search in the unexpanded words. It finds ". $DIR/.profile" although
        // the value of DIR is not known.
        for (const QByteArray &w : node.words) {
            if (w.contains(target.baseName.toUtf8()))
                return true;
        }
        for (const Node &child : node.children) {
            if (mentionsTarget(child))
                return true;
        }
        return false;
    }

    // Walks commands in order. The reach is a copy: a doubt raised by one command holds for the
    // rest of this list, and the caller hears of it through the returned flow alone. An empty list
    // counts as successful.
    Step list(const Node &node, Reachability reach, const Frame &frame)
    {
        Step last;
        last.status = Tri::True;
        for (const Node &child : node.children) {
            if (result)
                break;
            // A background command runs in a subshell, so its stops and its status do not touch
            // this shell and it is not walked.
            if (child.background) {
                if (definesTarget(child, frame))
                    found(reach.tri == Tri::False
                            ? reach
                            : Reachability {Tri::Unknown,
                                Reason {Why::InSubshell, frame.path, 0, child.firstLine, {}}},
                        {});
                continue;
            }
            Step step = command(child, reach, frame);
            if (result)
                break;
            if (stops(step.flow)) {
                // A stop that is reached for certain ends the list here, and nothing after it is
                // looked at.
                if (reach.tri == Tri::True)
                    return step;
                // Where it is uncertain that this list runs at all, the stop is just as uncertain
                // and the walk goes on.
                step.flow = step.flow == Flow::Exit ? Flow::MaybeExit : Flow::MaybeReturn;
            }
            switch (step.flow) {
            case Flow::MaybeReturn:
            case Flow::MaybeExit:
                reach = maybe(reach, Why::MayStop, step.flowFile, step.flowLine);
                if (step.flow == Flow::MaybeExit)
                    last.flow = Flow::MaybeExit;
                break;
            // After an exec or a change of zsh's start-up options the rest may still run, but no
            // Yes can be given for it any more.
            case Flow::ShellChanged:
                reach = maybe(reach, Why::ShellChanged, step.flowFile, step.flowLine);
                last.flow = Flow::ShellChanged;
                break;
            default:
                break;
            }
            last.status = step.status;
            last.interactivity = step.interactivity;
            // Ordinary commands carry no place of their own, so the place of the earlier stop
            // survives them.
            if (last.flow != Flow::Continue) {
                last.flowFile = step.flowFile.isEmpty() ? last.flowFile : step.flowFile;
                last.flowLine = step.flowLine ? step.flowLine : last.flowLine;
            }
        }
        return last;
    }

    // Sends each kind of command to its own walk and deals itself with loops, subshells and
    // functions.
    Step command(const Node &node, const Reachability &reach, const Frame &frame)
    {
        switch (node.kind) {
        case Kind::List:
        // A group in braces runs in the shell itself and holds its commands as one list child.
        case Kind::Group:
            return node.kind == Kind::List ? list(node, reach, frame)
                                           : list(node.children.front(), reach, frame);
        case Kind::AndOr:
            return andOr(node, reach, frame);
        case Kind::Pipeline:
            return pipeline(node, reach, frame);
        case Kind::Simple:
            return simple(node, reach, frame);
        case Kind::If:
            return conditional(node, reach, frame);
        case Kind::Case:
            return caseCommand(node, reach, frame);
        // The body may run many times or not at all. Everything in it is therefore reached just
        // possibly, and merge() turns its stops into possible ones.
        case Kind::Loop: {
            Step step;
            for (const Node &child : node.children)
                step = merge(step,
                    list(child, maybe(reach, Why::InLoop, frame.path, node.firstLine), frame));
            step.status = Tri::Unknown;
            return step;
        }
        case Kind::Subshell:
            // What a subshell sets is gone when it ends, so a definition in it is a certain No if
            // the subshell itself is reached. A subshell in another file that merely mentions the
            // target gives Unknown, since its commands are not followed.
            if (definesTarget(node, frame) || (!frame.isTarget && mentionsTarget(node)))
                found(reach.tri == Tri::False
                        ? reach
                        : Reachability {reach.tri == Tri::True && definesTarget(node, frame)
                                ? Tri::False
                                : Tri::Unknown,
                            Reason {Why::InSubshell, frame.path, 0, node.firstLine, {}}},
                    {});
            // An exit in a subshell ends the subshell alone, so no flow is passed on.
            return {};
        case Kind::Function:
            // Calls of functions are not followed, so whether a definition in a body ever runs
            // stays open.
            if (definesTarget(node, frame))
                found(reach.tri == Tri::False
                        ? reach
                        : Reachability {Tri::Unknown,
                            Reason {Why::InFunction, frame.path, 0, node.firstLine, {}}},
                    {});
            // Declaring a function succeeds and runs nothing of its body.
            return Step {Tri::True, false, Flow::Continue, {}, 0, false};
        }
        return {};
    }

    // A step that may or may not have run: its stops become possible ones.
    static Step merge(Step into, Step maybeStep)
    {
        Flow f = maybeStep.flow;
        if (f == Flow::Return)
            f = Flow::MaybeReturn;
        else if (f == Flow::Exit)
            f = Flow::MaybeExit;
        // The first possible stop is kept, with one exception: a possible exit replaces it,
        // because it affects the files after this one too.
        if (f != Flow::Continue && (into.flow == Flow::Continue || f == Flow::MaybeExit)) {
            into.flow = f;
            into.flowFile = maybeStep.flowFile;
            into.flowLine = maybeStep.flowLine;
            into.guard = maybeStep.guard;
        }
        // The status is still that of the first step; callers that need another set it themselves.
        return into;
    }

    // Both operators bind equally and are taken from left to right, with result holding the status
    // of everything so far. In "false && a || b" the status False skips a and stays False, then
    // the || turns it around and b runs.
    Step andOr(const Node &node, Reachability reach, const Frame &frame)
    {
        Step result = pipeline(node.children.front(), reach, frame);
        // The local result hides the member of the same name, so the verdict has to be tested
        // through this->.
        for (size_t i = 1; i < node.children.size() && !this->result; ++i) {
            const Tri proceed
                = node.operators.at(int(i) - 1) == "&&" ? result.status : tnot(result.status);
            const Node &next = node.children.at(i);
            // A skipped command leaves the status as it is, which is what the next operator has to
            // see.
            if (proceed == Tri::False) {
                if (definesTarget(next, frame))
                    found(reach.tri == Tri::True ? Reachability {Tri::False,
                              Reason {Why::ConditionFalse, frame.path, 0, node.firstLine, {}}}
                                                 : reach,
                        {});
                continue;
            }
            // Remembered from the left side, because the stop on the right side has no condition
            // of its own to tell it from.
            const bool byInteractivity = result.interactivity;
            Reachability nextReach = proceed == Tri::True
                ? reach
                : maybe(reach, Why::InConditional, frame.path, node.firstLine);
            Step step = pipeline(next, nextReach, frame);
            // Returned as a certain stop even if the reach is in doubt; list() turns it into a
            // possible one in that case.
            if (stops(step.flow) && proceed == Tri::True) {
                step.guard = step.guard || byInteractivity;
                return step;
            }
            if (proceed == Tri::True) {
                result = step;
            } else {
                // The status may come from either side now, so it cannot be known.
                Step merged = merge(result, step);
                merged.status = Tri::Unknown;
                result = merged;
            }
        }
        return result;
    }

    // Several children form a real pipe, a single one is just an ordinary command that may have a
    // "!" in front.
    Step pipeline(const Node &node, const Reachability &reach, const Frame &frame)
    {
        // The parts of a pipe run in subshells, but zsh runs the last one in the shell itself. A
        // definition there is answered with Unknown, not No.
        if (node.children.size() > 1) {
            for (const Node &child : node.children) {
                if (definesTarget(child, frame) || (!frame.isTarget && mentionsTarget(child))) {
                    found(reach.tri == Tri::False
                            ? reach
                            : Reachability {Tri::Unknown,
                                Reason {Why::InSubshell, frame.path, 0, node.firstLine, {}}},
                        {});
                }
            }
            return {};
        }
        Step step = command(node.children.front(), reach, frame);
        // The "!" belongs to the whole pipeline, so it is applied after the command.
        if (node.negated)
            step.status = tnot(step.status);
        return step;
    }

    // The children alternate between condition and body, and a last one without a partner is the
    // else. With one elif and an else there are five: 0 and 1, 2 and 3, and child 4, for which i +
    // 1 equals n.
    Step conditional(const Node &node, Reachability reach, const Frame &frame)
    {
        Step out;
        // An if of which no branch runs ends with status 0.
        out.status = Tri::True;
        const size_t n = node.children.size();
        for (size_t i = 0; i < n && !result; i += 2) {
            const bool isElse = i + 1 == n;
            const Node &body = node.children.at(isElse ? i : i + 1);
            Tri run = Tri::True;
            bool interactivity = false;
            int conditionLine = node.firstLine;
            if (!isElse) {
                const Node &condition = node.children.at(i);
                conditionLine = condition.firstLine;
                // The condition is walked like any other list, since it can source files or change
                // PS1.
                const Step c = list(condition, reach, frame);
                if (result)
                    break;
                run = c.status;
                interactivity = c.interactivity;
            }
            // The body is ruled out, so a definition in it gives No if the if itself is reached;
            // the next condition is tried.
            if (run == Tri::False) {
                if (definesTarget(body, frame))
                    found(reach.tri == Tri::True ? Reachability {Tri::False,
                              Reason {Why::ConditionFalse, frame.path, 0, conditionLine, {}}}
                                                 : reach,
                        {});
                continue;
            }
            if (run == Tri::True) {
                Step step = list(body, reach, frame);
                // Marks a stop in the body as a guard when the condition asked about
                // interactivity.
                step.guard = step.guard || interactivity;
                // An earlier branch that may have run could have stopped the shell; without this
                // its possible stop would be lost.
                if (step.flow == Flow::Continue && out.flow != Flow::Continue) {
                    step.flow = out.flow;
                    step.flowFile = out.flowFile;
                    step.flowLine = out.flowLine;
                }
                return step;
            }
            // With an unknown condition the body may or may not run.
            const Reachability bodyReach
                = maybe(reach, Why::InConditional, frame.path, conditionLine);
            Step step = list(body, bodyReach, frame);
            step.guard = step.guard || interactivity;
            out = merge(out, step);
            out.status = Tri::Unknown;
            // The branches below run just if this one did not, so the doubt extends to them, an
            // else included.
            reach = bodyReach;
        }
        return out;
    }

    // Tries the branches in order, as the shell does. For case $- in *i*) ;; *) return ;; esac in
    // a non-interactive shell, *i* gives False and is skipped, * gives True, and the return comes
    // back marked as a guard.
    Step caseCommand(const Node &node, Reachability reach, const Frame &frame)
    {
        bool interactivity = false;
        // The subject of a case is not subject to file name expansion, so * and ? in it stay
        // literal.
        const Value subject = expand(node.words.value(0), true, &interactivity);
        Step out;
        out.status = Tri::True;
        for (size_t i = 0; i < node.children.size() && !result; ++i) {
            Tri match = Tri::False;
            // Patterns joined with | need one match between them, hence the three-valued "or" over
            // all of them.
            for (const QByteArray &pattern : node.patterns.at(int(i)))
                match = tor(match, matches(subject, pattern));
            const Node &body = node.children.at(i);
            if (match == Tri::False) {
                if (definesTarget(body, frame))
                    found(reach.tri == Tri::True ? Reachability {Tri::False,
                              Reason {Why::ConditionFalse, frame.path, 0, node.firstLine, {}}}
                                                 : reach,
                        {});
                continue;
            }
            // The first certain match ends the case; the later branches do not run.
            if (match == Tri::True) {
                Step step = list(body, reach, frame);
                step.guard = step.guard || interactivity;
                return step;
            }
            const Reachability bodyReach
                = maybe(reach, Why::InConditional, frame.path, node.firstLine);
            Step step = list(body, bodyReach, frame);
            step.guard = step.guard || interactivity;
            out = merge(out, step);
            out.status = Tri::Unknown;
            // If this branch may have matched, the later ones are reached just possibly.
            reach = bodyReach;
        }
        return out;
    }

    // Handles the commands whose effect on the shell is known, and leaves the status of the others
    // Unknown.
    Step simple(const Node &node, const Reachability &reach, const Frame &frame)
    {
        Step step;
        // Comes before everything else, so that an export or a bare assignment of the target
        // settles the question at once.
        if (definesTarget(node, frame)) {
            found(reach, {});
            return step;
        }
        int first = 0;
        // Skips the assignments in front of a command; first then points at the command's name, or
        // past the end if there is none.
        while (first < node.words.size() && ScriptOutline::isAssignment(node.words.at(first))) {
            QByteArray name;
            ScriptOutline::isAssignment(node.words.at(first), &name);
            const QByteArray value = node.words.at(first).mid(name.size() + 1);
            // PS1=x cmd sets it for cmd alone, so the assignment is recorded just where no word
            // follows.
            if (name == "PS1" && first + 1 == node.words.size()) {
                const Value v = expand(value, true, nullptr);
                // If it is uncertain that the assignment runs, the value is unknown afterwards,
                // neither the old nor the new one.
                state.ps1 = reach.tri == Tri::True
                    ? (v.kind == Value::Text && v.text.isEmpty() ? Value::of(Value::Unset) : v)
                    : Value {};
            }
            // ZDOTDIR tells zsh where to look for its remaining start-up files, so the list made
            // by startFor() may not hold any more.
            if (name == "ZDOTDIR" && state.shell == Shell::Zsh)
                return changed(frame, node.firstLine);
            ++first;
        }
        if (first >= node.words.size()) {
            step.status = Tri::True;
            return step;
        }
        const QByteArray cmd = node.words.at(first);
        const QList<QByteArray> args = node.words.mid(first + 1);
        // logout ends login shells alone; elsewhere it is an error and the shell goes on.
        if (cmd == "return" || cmd == "exit" || (cmd == "logout" && state.login)) {
            step.flow = cmd == "return" ? Flow::Return : Flow::Exit;
            step.flowFile = frame.path;
            step.flowLine = node.firstLine;
            return step;
        }
        if (cmd == "exec") {
            // With a command, exec replaces the shell. Without one it merely applies redirections,
            // and the script continues.
            if (!args.isEmpty())
                return changed(frame, node.firstLine);
            step.status = Tri::True;
            return step;
        }
        if (cmd == "." || cmd == "source")
            return source(node, args.value(0), reach, frame);
        if (cmd == "[" || cmd == "test" || cmd == "[[") {
            QList<QByteArray> operands = args;
            if (cmd != "test") {
                // Without its closing bracket the test is malformed, so the status stays Unknown.
                if (operands.isEmpty() || operands.last() != (cmd == "[" ? "]" : "]]"))
                    return step;
                operands.removeLast();
            }
            // The last argument turns on the rules of [[ ]]: no file name expansion, and a right
            // side that is a pattern.
            TestParser test {this, operands, cmd == "[["};
            step.status = test.parse();
            step.interactivity = test.interactivity;
            return step;
        }
        if (cmd == "true" || cmd == ":") {
            step.status = Tri::True;
            return step;
        }
        if (cmd == "false") {
            step.status = Tri::False;
            return step;
        }
        // Like an assignment, an unset that may not have run makes the value unknown.
        if (cmd == "unset" && args.contains("PS1"))
            state.ps1 = reach.tri == Tri::True ? Value::of(Value::Unset) : Value {};
        // zsh ignores case and underscores in option names, so NO_RCS becomes "norcs" and is
        // recognised by its ending. These options decide whether later start-up files are read.
        if ((cmd == "setopt" || cmd == "unsetopt") && state.shell == Shell::Zsh) {
            for (QByteArray a : args) {
                a = a.toLower().replace('_', "");
                if (a.endsWith("rcs"))
                    return changed(frame, node.firstLine);
            }
        }
        // These can name the target without reading it, as in echo "see .profile", so a mention in
        // them proves nothing.
        static const QList<QByteArray> harmless = {"echo", "printf", "alias", "export", "local",
            "unset", "shopt", "set", "umask", "command", "type", "hash"};
        // Any other command that names the target, such as an eval, might read it. That is enough
        // for Unknown, but not for Yes.
        if (!harmless.contains(cmd) && mentionsTarget(node) && !frame.isTarget)
            found(reach.tri == Tri::False
                    ? reach
                    : Reachability {Tri::Unknown,
                        Reason {Why::SourceUnknown, frame.path, 0, node.firstLine, {}}},
                {});
        return step;
    }

    Step changed(const Frame &frame, int line)
    {
        Step step;
        step.flow = Flow::ShellChanged;
        step.flowFile = frame.path;
        step.flowLine = line;
        return step;
    }

    // Follows "." and source into the named file and brings back what matters to the shell that
    // reads it.
    Step source(
        const Node &node, const QByteArray &argument, const Reachability &reach, const Frame &frame)
    {
        Step step;
        // File name expansion applies to this argument, so a * in it makes the path unknown.
        const Value v = expand(argument, false, nullptr);
        // A name without a leading slash is searched in PATH or taken from the current directory,
        // neither of which the walk knows.
        if (v.kind != Value::Text || !v.text.startsWith('/')) {
            if (mentionsTarget(node))
                found(reach.tri == Tri::False
                        ? reach
                        : Reachability {Tri::Unknown,
                            Reason {Why::SourceUnknown, frame.path, 0, node.firstLine, {}}},
                    {});
            return step;
        }
        const QString path = systemPath(QFile::decodeName(v.text));
        // The target is exempt from the test for existence, as it will exist once it is saved.
        if (!QFileInfo::exists(path) && cleanPath(path) != target.file) {
            // A missing file ends a non-interactive POSIX sh; bash and zsh go on.
            if (state.shell == Shell::Dash && !state.interactive) {
                step.flow = Flow::MaybeExit;
                step.flowFile = frame.path;
                step.flowLine = node.firstLine;
            }
            return step;
        }
        // Pushed around the call so that found() can name the command that led into the file.
        via.append({frame.path, node.firstLine});
        const Flow f = readFile(path, reach);
        via.removeLast();
        // Return is left out on purpose: it ends the sourced file alone, and the commands after
        // the source still run.
        if (f == Flow::Exit || f == Flow::MaybeExit || f == Flow::ShellChanged) {
            step.flow = f;
            // Possible exits and changes of the shell may leave no exit place behind, so the
            // source command itself is named instead.
            step.flowFile = exitFile.isEmpty() ? frame.path : exitFile;
            step.flowLine = exitLine ? exitLine : node.firstLine;
        }
        return step;
    }

public:
    // A path the shell names, as this program sees it: system files under the root.
    QString systemPath(const QString &path) const
    {
        // The slash is added to the prefix so that /home/ab is not taken for a part of /home/a.
        if (path == home || path.startsWith(home + QLatin1Char('/')))
            return path;
        return SystemPaths::under(path);
    }

    // False means that the operator is not handled and out is untouched. The target passes -e, -r,
    // -f and -s whatever the disk says, because the file is judged as it will be after a save.
    bool fileTest(char op, const QByteArray &operand, Tri *out) const
    {
        const QString path = systemPath(QFile::decodeName(operand));
        const bool isTarget = cleanPath(path) == target.file;
        const QFileInfo info(path);
        switch (op) {
        case 'e':
        case 'r':
            *out = fromBool(isTarget || info.exists());
            return true;
        case 'f':
            *out = fromBool(isTarget || info.isFile());
            return true;
        case 'd':
            *out = fromBool(info.isDir());
            return true;
        case 's':
            *out = isTarget ? Tri::True : fromBool(info.size() > 0);
            return true;
        default:
            return false;
        }
    }

    // The value of the few parameters that follow from the kind of shell and the walk so far.
    // Anything else is Unknown, not Unset, as the user's environment is not consulted.
    // interactivity is set but not cleared here, so one flag can collect the answer for several
    // words.
    Value parameter(const QByteArray &name, bool *interactivity) const
    {
        if (name == "PS1" || name == "-") {
            if (interactivity)
                *interactivity = true;
            return name == "-" ? Value::of(Value::Flags) : state.ps1;
        }
        if (name == "HOME")
            return Value::of(Value::Text, QFile::encodeName(home));
        // bash sets these when it is called as sh, too, which is why BashAsSh counts.
        if (name == "BASH_VERSION" || name == "BASH")
            return Value::of(isBash(state.shell) ? Value::NonEmpty : Value::Unset);
        if (name == "ZSH_VERSION" || name == "ZSH_NAME")
            return Value::of(state.shell == Shell::Zsh ? Value::NonEmpty : Value::Unset);
        return {};
    }

    // The value of one word, for the few parameters the walk knows. Globs make the
    // value unknown, except where the word is a pattern or in [[ ]].
    Value expand(const QByteArray &word, bool noGlob, bool *interactivity) const
    {
        // Alone in the word, $- keeps its kind Flags, so that matches() can test it. Joined with
        // other text it becomes NonEmpty below.
        if (word == "$-" || word == "\"$-\"")
            return parameter("-", interactivity);
        QByteArray text;
        bool known = true;
        bool nonEmpty = false;
        // Adds one piece to the word. Once a piece has no known text the whole text is lost, but
        // it may still be certain that the word is not empty: "x$FOO" is NonEmpty because of the
        // x.
        auto add = [&](const Value &v) {
            switch (v.kind) {
            case Value::Text:
                text += v.text;
                nonEmpty = nonEmpty || !v.text.isEmpty();
                break;
            case Value::Unset:
                break;
            case Value::NonEmpty:
            case Value::Flags:
                known = false;
                nonEmpty = true;
                break;
            case Value::Unknown:
                known = false;
                break;
            }
        };
        auto literal = [&](char c) {
            add(Value::of(Value::Text, QByteArray(1, c)));
        };
        const qsizetype n = word.size();
        bool quoted = false;
        for (qsizetype i = 0; i < n; ++i) {
            const char c = word.at(i);
            // Double quotes are dropped and just switch the mode. A single quote between them is
            // an ordinary character.
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\'' && !quoted) {
                const qsizetype end = word.indexOf('\'', i + 1);
                if (end < 0)
                    return {};
                add(Value::of(Value::Text, word.mid(i + 1, end - i - 1)));
                i = end;
            } else if (c == '\\' && i + 1 < n) {
                literal(word.at(++i));
            } else if (c == '`') {
                return {};
            } else if (c == '$') {
                qsizetype used = 0;
                const Value v = dollar(word.mid(i + 1), &used, interactivity);
                // A length of 0 means that the end of the expansion was not found, as for $(...),
                // so the rest of the word cannot be read either.
                if (used == 0)
                    return {};
                add(v);
                // Moves to the last character of the expansion; the loop's own step then goes past
                // it.
                i += used;
            } else if (c == '~' && i == 0 && (n == 1 || word.at(1) == '/')) {
                // A tilde stands for the home directory at the start of a word, alone or before a
                // slash; ~name is left as literal text.
                add(Value::of(Value::Text, QFile::encodeName(home)));
            } else if (!quoted && !noGlob && (c == '*' || c == '?' || c == '[')) {
                // An unquoted wildcard may turn into file names, which are not looked up.
                return {};
            } else {
                literal(c);
            }
        }
        // A word made of unset parameters alone arrives here as an empty Text, not as Unset.
        if (known)
            return Value::of(Value::Text, text);
        return nonEmpty ? Value::of(Value::NonEmpty) : Value {};
    }

    // $NAME, ${NAME}, ${NAME-word}, ${NAME:-word}: `used` is the length after "$".
    Value dollar(const QByteArray &rest, qsizetype *used, bool *interactivity) const
    {
        auto nameLength = [](const QByteArray &s, qsizetype from) {
            qsizetype i = from;
            while (i < s.size() && ShellFile::isNameChar(s.at(i)))
                ++i;
            return i - from;
        };
        // The parameter named "-" comes first, since the dash is not a name character.
        if (rest.startsWith('-')) {
            *used = 1;
            return parameter("-", interactivity);
        }
        if (!rest.isEmpty() && ShellFile::isNameStart(rest.at(0))) {
            *used = nameLength(rest, 0);
            return parameter(rest.left(*used), interactivity);
        }
        if (!rest.startsWith('{'))
            return {};
        const qsizetype close = rest.indexOf('}');
        const qsizetype len = nameLength(rest, 1);
        if (close < 0 || len == 0)
            return {};
        *used = close + 1;
        const Value v = parameter(rest.mid(1, len), interactivity);
        // What stands between the name and the brace. For ${PS1:-x}, rest is "{PS1:-x}", len is 3
        // and close is 7, so op is the 3 characters ":-x" and the fallback below is "x".
        const QByteArray op = rest.mid(1 + len, close - 1 - len);
        if (op.isEmpty())
            return v;
        const bool colon = op.startsWith(':');
        const QByteArray form = colon ? op.mid(1) : op;
        // Other operators, such as % or +, are not evaluated and give Unknown.
        if (!form.startsWith('-'))
            return {};
        const QByteArray fallback = form.mid(1);
        if (fallback.contains('$') || fallback.contains('`') || fallback.contains('\''))
            return {};
        // With the colon an empty value counts like an unset one; without it just an unset one
        // takes the fallback.
        const Tri useFallback = colon ? v.empty() : fromBool(v.kind == Value::Unset);
        if (v.kind == Value::Unknown)
            return {};
        if (useFallback == Tri::True)
            return Value::of(Value::Text, fallback);
        if (useFallback == Tri::False)
            return v;
        return fallback.isEmpty() ? Value {} : Value::of(Value::NonEmpty);
    }

    // Matches a value against a pattern of case or [[ ]].
    Tri matches(const Value &subject, const QByteArray &pattern) const
    {
        // Quotes and expansions change what a pattern means, and they are not worked out here.
        if (pattern.contains('$') || pattern.contains('"') || pattern.contains('\'')
            || pattern.contains('\\') || pattern.contains('`'))
            return Tri::Unknown;
        // Tested before the subject is looked at, so that a final *) branch matches even an
        // unknown value.
        if (pattern == "*")
            return Tri::True;
        switch (subject.kind) {
        case Value::Flags:
            // The usual test for an interactive shell: $- contains an i exactly then.
            if (pattern == "*i*")
                return fromBool(state.interactive);
            return Tri::Unknown;
        case Value::Unset:
        case Value::Text:
            // An unset value has an empty text and so is matched like the empty string.
            return fromBool(globMatches(pattern, subject.text));
        case Value::NonEmpty:
            // "?*" asks for at least one character, which is just what is known.
            return pattern == "?*" ? Tri::True : Tri::Unknown;
        case Value::Unknown:
            break;
        }
        return Tri::Unknown;
    }

private:
    // test / [ / [[ expressions: !, -a, -o, &&, ||, unary and binary primaries.
    struct TestParser
    {
        // Reads the operands by recursive descent: orExpr() calls andExpr(), that calls notExpr(),
        // and primary() takes the words, so "or" binds most loosely. All levels advance the shared
        // index i. An object serves one parse() alone.
        const Walker *w;
        QList<QByteArray> t;
        bool doubleBracket;
        int i = 0;
        // Becomes true as soon as any operand asks for PS1, $- or the option "interactive".
        bool interactivity = false;

        Tri parse()
        {
            // A test without operands is false in the shell.
            if (t.isEmpty())
                return Tri::False;
            const Tri r = orExpr();
            // Words left over mean that the expression was not understood. In "( a )" the first
            // bracket is taken for a word and i stops at 1 of 3, so the answer is Unknown.
            return i == t.size() ? r : Tri::Unknown;
        }
        bool at(const char *s) const { return i < t.size() && t.at(i) == s; }
        Tri orExpr()
        {
            Tri r = andExpr();
            while (at("-o") || at("||")) {
                ++i;
                // The right side is parsed even if the left one already decides, because its words
                // have to be consumed.
                r = tor(r, andExpr());
            }
            return r;
        }
        Tri andExpr()
        {
            Tri r = notExpr();
            while (at("-a") || at("&&")) {
                ++i;
                r = tand(r, notExpr());
            }
            return r;
        }
        Tri notExpr()
        {
            // A "!" with nothing after it is an ordinary word, and a test of one non-empty word is
            // true.
            if (at("!") && i + 1 < t.size()) {
                ++i;
                return tnot(notExpr());
            }
            return primary();
        }
        Value operand(const QByteArray &word)
        {
            return w->expand(word, doubleBracket, &interactivity);
        }
        Tri primary()
        {
            static const QList<QByteArray> binary
                = {"=", "==", "!=", "-eq", "-ne", "-lt", "-gt", "-le", "-ge", "<", ">", "=~"};
            if (i >= t.size())
                return Tri::Unknown;
            // Looked for before the unary operators, so that [ -n = x ] compares the text "-n"
            // with x.
            if (i + 2 < t.size() && binary.contains(t.at(i + 1))) {
                const QByteArray lhs = t.at(i), op = t.at(i + 1), rhs = t.at(i + 2);
                i += 3;
                return compare(operand(lhs), op, rhs);
            }
            const QByteArray first = t.at(i);
            if (first.size() == 2 && first.at(0) == '-' && i + 1 < t.size()
                && !(i + 2 < t.size() && binary.contains(t.at(i + 2)))) {
                const char op = first.at(1);
                const QByteArray arg = t.at(i + 1);
                i += 2;
                // In [[ ]] this asks for a shell option, and the argument is the option's name,
                // not a word to expand.
                if (op == 'o' && doubleBracket) {
                    if (arg == "interactive") {
                        interactivity = true;
                        return fromBool(w->state.interactive);
                    }
                    return arg == "login" ? fromBool(w->state.login) : Tri::Unknown;
                }
                const Value v = operand(arg);
                if (op == 'z')
                    return v.empty();
                if (op == 'n')
                    return tnot(v.empty());
                Tri out = Tri::Unknown;
                // Files are looked up just for a path that is known in full.
                if (v.kind == Value::Text && w->fileTest(op, v.text, &out))
                    return out;
                return Tri::Unknown;
            }
            // A single word is true when it is not empty.
            ++i;
            return tnot(operand(first).empty());
        }
        Tri compare(const Value &lhs, const QByteArray &op, const QByteArray &rhsWord)
        {
            if (op == "=" || op == "==" || op == "!=") {
                Tri equal;
                if (doubleBracket) {
                    // The right side is passed unexpanded, because it is a pattern here and
                    // matches() refuses the quotes and expansions it cannot judge.
                    equal = w->matches(lhs, rhsWord);
                } else {
                    // In [ ] both sides are plain text. Even if one text is not known, an empty
                    // side and a non-empty one differ for certain: for an interactive bash, [
                    // "$PS1" = "" ] compares NonEmpty with an empty Text and gives False.
                    const Value rhs = operand(rhsWord);
                    if (lhs.kind == Value::Flags || rhs.kind == Value::Flags)
                        equal = Tri::Unknown;
                    else if ((lhs.kind == Value::Text || lhs.kind == Value::Unset)
                        && (rhs.kind == Value::Text || rhs.kind == Value::Unset))
                        equal = fromBool(lhs.text == rhs.text);
                    else if (lhs.empty() != Tri::Unknown && rhs.empty() != Tri::Unknown
                        && lhs.empty() != rhs.empty())
                        equal = Tri::False;
                    else
                        equal = Tri::Unknown;
                }
                return op == "!=" ? tnot(equal) : equal;
            }
            // Numbers, order and regular expressions are not compared. The right side is expanded
            // merely to note whether it depends on interactivity.
            operand(rhsWord);
            return Tri::Unknown;
        }
    };

    // Held by reference, so the Target must outlive the walker.
    const Target &target;
    QString home;
    // The source commands between the start-up file and the file being read, outermost first, as
    // file and line.
    QList<QPair<QString, int>> via;
    // The files being read at the moment, for the check against circles in readFile().
    QStringList stack;

public:
    ShellState state;
};

// What startFor() finds out about a shell: its files in reading order and the state it begins
// with.
struct Start
{
    QStringList files;
    ShellState state;
    QString hiddenBy; // for bash logins: the file read in place of the target
};

// Gives the path back if the file is there, and an empty string if not. The target counts as
// present, because saving it creates it.
QString exists(const QString &path, const QString &target)
{
    return QFileInfo::exists(path) || cleanPath(path) == target ? path : QString();
}

// The files a shell reads at start, in order, for one context.
std::optional<Start> startFor(
    Shell shell, bool interactive, bool login, const QString &home, const QString &target)
{
    Start start;
    start.state.shell = shell;
    start.state.interactive = interactive;
    start.state.login = login;
    const QString h = home + QLatin1Char('/');
    auto sys = [](const char *p) {
        return SystemPaths::under(QLatin1String(p));
    };
    switch (shell) {
    case Shell::Bash:
        start.state.ps1 = Value::of(interactive ? Value::NonEmpty : Value::Unset);
        // Model::verdict() sets exactly one of interactive and login, so the other branch is the
        // one for login shells.
        if (interactive && !login) {
            start.files = QStringList {SystemPaths::bashBashrc(), h + QLatin1String(".bashrc")};
        } else {
            start.files.append(SystemPaths::profile());
            // bash reads just the first of these three that exists, hence the break: with
            // .bash_login and .profile both present, .profile is left out.
            for (const char *name : {".bash_profile", ".bash_login", ".profile"}) {
                const QString path = exists(h + QLatin1String(name), target);
                if (!path.isEmpty()) {
                    start.files.append(path);
                    start.hiddenBy = path;
                    break;
                }
            }
        }
        return start;
    case Shell::BashAsSh:
    case Shell::Dash:
        // dash gives PS1 its default in every shell; bash only in interactive ones.
        start.state.ps1
            = Value::of(shell == Shell::Dash || interactive ? Value::NonEmpty : Value::Unset);
        if (login)
            start.files = QStringList {SystemPaths::profile(), h + QLatin1String(".profile")};
        return start; // an interactive sh reads only $ENV, which a new session lacks
    case Shell::Zsh:
        start.state.ps1 = Value::of(interactive ? Value::NonEmpty : Value::Unset);
        // zshenv is read by every zsh. The login files stand on both sides of zshrc, zprofile
        // before it and zlogin after it, and each system file comes before the one in the home
        // directory.
        start.files = QStringList {sys("/etc/zsh/zshenv"), h + QLatin1String(".zshenv")};
        if (login)
            start.files << sys("/etc/zsh/zprofile") << h + QLatin1String(".zprofile");
        if (interactive)
            start.files << sys("/etc/zsh/zshrc") << h + QLatin1String(".zshrc");
        if (login)
            start.files << sys("/etc/zsh/zlogin") << h + QLatin1String(".zlogin");
        return start;
    case Shell::Tcsh:
    case Shell::Csh: {
        start.files.append(SystemPaths::cshCshrc());
        if (login)
            start.files.append(sys("/etc/csh.login"));
        // tcsh falls back to .cshrc when there is no .tcshrc; it does not read both.
        const QString tcshrc = exists(h + QLatin1String(".tcshrc"), target);
        start.files.append(
            shell == Shell::Tcsh && !tcshrc.isEmpty() ? tcshrc : h + QLatin1String(".cshrc"));
        if (login)
            start.files.append(h + QLatin1String(".login"));
        return start;
    }
    case Shell::Other:
        break;
    }
    return std::nullopt;
}

Verdict unknown(Why why, const QString &file, int line, const QString &other = {})
{
    return Verdict {Answer::Unknown, Reason {why, file, line, 0, other}};
}

} // namespace

// Resolves symbolic links to find the real program, then looks at the name it was called by:
// /bin/sh leading to bash gives BashAsSh, and leading to dash gives Dash.
Shell shellOf(const QString &path)
{
    const QFileInfo info(path);
    const QString program = QFileInfo(info.canonicalFilePath()).fileName();
    // canonicalFilePath() is empty for a path that does not exist.
    if (program.isEmpty())
        return Shell::Other;
    if (program == QLatin1String("bash"))
        return info.fileName() == QLatin1String("sh") ? Shell::BashAsSh : Shell::Bash;
    if (program == QLatin1String("dash"))
        return Shell::Dash;
    // Accepts names with something after "zsh" as well, such as a version.
    if (program.startsWith(QLatin1String("zsh")))
        return Shell::Zsh;
    if (program == QLatin1String("tcsh"))
        return Shell::Tcsh;
    if (program == QLatin1String("csh") || program == QLatin1String("bsd-csh"))
        return Shell::Csh;
    return Shell::Other;
}

// Reads the kind of desktop session from the environment and from files under /etc/X11.
Session Session::detect(const QProcessEnvironment &environment)
{
    Session s;
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    // A Wayland session often has DISPLAY set too, for older programs. Without a session type,
    // DISPLAY counts just when WAYLAND_DISPLAY is absent.
    const bool x11 = type == QLatin1String("x11")
        || (type.isEmpty() && environment.contains(QStringLiteral("DISPLAY"))
            && !environment.contains(QStringLiteral("WAYLAND_DISPLAY")));
    if (x11 && QFileInfo::exists(SystemPaths::under(QStringLiteral("/etc/X11/Xsession")))) {
        s.kind = Kind::XSession;
        s.readsXsessionrc = QFileInfo::exists(
            SystemPaths::under(QStringLiteral("/etc/X11/Xsession.d/40x11-common_xsessionrc")));
        // The file holds the path of the program, so /usr/sbin/gdm3 gives the name "gdm3".
        QFile manager(SystemPaths::under(QStringLiteral("/etc/X11/default-display-manager")));
        if (manager.open(QIODevice::ReadOnly))
            s.displayManager = QFileInfo(QString::fromUtf8(manager.readAll().trimmed())).fileName();
        // Both source /etc/profile and ~/.profile from sh before the session starts.
        s.readsProfile = s.displayManager == QLatin1String("gdm3")
            || s.displayManager == QLatin1String("lightdm");
        return s;
    }
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // The user's systemd instance keeps this directory while it runs.
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/systemd")).isDir())
        s.kind = Kind::Systemd;
    return s;
}

// The home path is cleaned because later code appends a slash to it, and a second one would break
// the comparisons of prefixes.
Model::Model(const QString &home, const QString &shell, const Session &session, const QString &sh)
    : homeDir(QDir::cleanPath(home)), shellPath(shell), shPath(sh), desktop(session)
{
}

// Finds the definition's lines first, then the shell and its files for the context, and last walks
// those files. With content given, that text is judged in place of the file on disk.
Verdict Model::verdict(
    Context context, const QString &file, const QString &name, const QByteArray *content) const
{
    Target target;
    target.file = cleanPath(file);
    target.name = name.toUtf8();
    target.baseName = QFileInfo(target.file).fileName();
    target.content = content;
    QFile f(file);
    QByteArray text;
    if (content || f.exists()) {
        if (!content && ShellFile::openStartupFile(f) != ShellFile::StartupFileOpen::Opened)
            return unknown(Why::Unreadable, target.file, 0);
        text = content ? *content : ShellFile::readStartupFile(f);
    }
    // csh files are read by csh alone, with rules of their own.
    const bool cshFile = ShellFile::syntaxOf(target.file) == ShellFile::Syntax::Csh;
    ShellFile::FileEditor::Written setenv;
    if (cshFile) {
        setenv = ShellFile::FileEditor(text, ShellFile::Syntax::Csh).lastAssignment(name);
    } else if (!text.isEmpty()) {
        const ScriptOutline outline(text);
        target.lines = outline.definitionLines(target.name);
        // Where the file could not be read through, a definition may stand after.
        if (target.lines.isEmpty() && outline.brokenAt())
            return Verdict {
                Answer::Unknown, Reason {Why::Unreadable, target.file, 1, outline.brokenAt(), {}}};
    }
    const int line = cshFile ? (setenv.count > 0 ? setenv.line : 1)
                             : (target.lines.isEmpty() ? 1 : target.lines.first());

    Shell shell = shellOf(shellPath);
    // A new terminal runs an interactive shell that is not a login shell; the other contexts are
    // logins without interaction.
    bool interactive = context == Context::NewTerminal;
    bool login = context != Context::NewTerminal;
    QStringList extra;
    if (context == Context::ShLogin)
        shell = shellOf(shPath);
    if (context == Context::DesktopSession) {
        switch (desktop.kind) {
        case Session::Kind::Unknown:
            return unknown(Why::DesktopUnknown, target.file, line);
        case Session::Kind::Systemd:
            return unknown(Why::DesktopSystemd, target.file, line);
        case Session::Kind::XSession:
            break;
        }
        // The display manager and Xsession are sh scripts that source the files.
        shell = shellOf(shPath);
        interactive = false;
        login = true; // reads what a login of sh reads
        if (desktop.readsXsessionrc)
            extra.append(homeDir + QStringLiteral("/.xsessionrc"));
    }
    if (shell == Shell::Other)
        return unknown(Why::UnknownShell, target.file, line, QFileInfo(shellPath).fileName());

    // Can be dereferenced without a test, since the one shell without a list, Other, has returned
    // above.
    std::optional<Start> start = startFor(shell, interactive, login, homeDir, target.file);
    if (context == Context::DesktopSession) {
        // If the display manager is not known to read the profile files, .xsessionrc is all that
        // may be left to walk.
        if (!desktop.readsProfile)
            start->files.clear();
        start->files.append(extra);
    }
    if (shell == Shell::Tcsh || shell == Shell::Csh) {
        Csh::Query query;
        query.shell = shell;
        query.interactive = interactive;
        query.login = login;
        query.files = start->files;
        query.home = homeDir;
        query.target = target.file;
        query.name = target.name;
        query.line = setenv.count > 0 ? setenv.line : 0;
        query.text = text;
        const Verdict v = Csh::verdict(query);
        // An export line of a csh file, which csh does not understand; the outline of a
        // file of another syntax is read already.
        const auto exports = [&]() {
            return cshFile ? !ScriptOutline(text).definitionLines(target.name).isEmpty()
                           : !target.lines.isEmpty();
        };
        // NotRead goes first: in a file that csh does not read, the syntax of the line does not
        // matter.
        if (setenv.count == 0 && v.reason.kind != Why::NotRead && exports())
            return Verdict {Answer::No, Reason {Why::CshExport, target.file, line, 0, {}}};
        return v;
    }

    Walker walker(target, homeDir, start->state);
    Reachability reach;
    // The reach is carried from file to file, so a doubt raised in an early one holds for all
    // later ones. Flow::Return needs no case, as it ends just its own file.
    for (const QString &path : start->files) {
        const Flow flow = walker.readFile(path, reach);
        if (walker.result)
            return *walker.result;
        // After a certain exit the shell is gone and reads none of the remaining files.
        if (flow == Flow::Exit && reach.tri == Tri::True)
            return Verdict {
                Answer::No, Reason {Why::AfterExit, walker.exitFile, line, walker.exitLine, {}}};
        if (flow == Flow::MaybeExit || flow == Flow::Exit)
            reach = Reachability {Tri::Unknown,
                Reason {Why::MayStop, walker.exitFile.isEmpty() ? path : walker.exitFile, line,
                    walker.exitLine, {}}};
        else if (flow == Flow::ShellChanged && reach.tri == Tri::True)
            reach = Reachability {Tri::Unknown, Reason {Why::ShellChanged, path, line, 0, {}}};
    }
    // The target was not found in the files known to be read, but what else the display manager
    // reads is not known, so No would claim too much.
    if (context == Context::DesktopSession && !desktop.readsProfile)
        return unknown(Why::DesktopManager, target.file, line, desktop.displayManager);
    const QString h = homeDir + QLatin1Char('/');
    // Gives a better reason than NotRead: with .bash_profile present, a definition in .profile is
    // skipped because of that file, and the reason names it.
    if (shell == Shell::Bash && login && !start->hiddenBy.isEmpty()
        && cleanPath(start->hiddenBy) != target.file
        && (target.file == cleanPath(h + QLatin1String(".profile"))
            || target.file == cleanPath(h + QLatin1String(".bash_login"))))
        return Verdict {Answer::No, Reason {Why::HiddenBy, target.file, line, 0, start->hiddenBy}};
    return Verdict {Answer::No, Reason {Why::NotRead, target.file, line, 0, {}}};
}

} // namespace Reach
