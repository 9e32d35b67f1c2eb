#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// After its deadline a modal widget gets this long to close before the process gives up.
constexpr int closeGraceMs = 2000;
// An open modal widget with an event loop that stopped running: nothing can answer it.
constexpr auto stallLimit = std::chrono::seconds(10);

QString describe(const QWidget *widget)
{
    QString name
        = QStringLiteral("%1 \"%2\"")
              .arg(QLatin1String(widget->metaObject()->className()), widget->windowTitle());
    if (const auto *box = qobject_cast<const QMessageBox *>(widget))
        name += QStringLiteral(" (%1)").arg(box->text());
    return name;
}

void fault(const QString &message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

// The message as the process's last words, with the test function it ends.
QByteArray lastWords(const QString &message)
{
    const char *function = QTest::currentTestFunction();
    return (function ? QByteArray(function) + "(): " : QByteArray()) + message.toUtf8();
}

[[noreturn]] void giveUp(const QByteArray &message)
{
    std::fprintf(stderr, "FAIL!  : %s\n", message.constData());
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// Later, from the event loop: closing may open another modal widget, and the watch must
// stay free to see it.
void closeLater(QWidget *modal)
{
    QMetaObject::invokeMethod(
        modal,
        [modal = QPointer<QWidget>(modal)] {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            // Hiding ends a dialog's event loop even when it refuses to close.
            if (modal && modal->isVisible())
                modal->hide();
        },
        Qt::QueuedConnection);
}

} // namespace

// Looks at the active modal widget from a timer whose slot never blocks: answers and
// closing are queued to the event loop. A thread ends the process when the event loop
// stops running while a watched modal widget is open, the one hang no timer can see.
class ModalWatch : public QObject
{
public:
    static ModalWatch *instance()
    {
        static QPointer<ModalWatch> watch;
        if (!watch) {
            if (!qApp)
                qFatal("the modal watch needs the application object");
            watch = new ModalWatch(qApp);
        }
        return watch;
    }

    void add(ModalAnswers *answers) { answerers.append(answers); }
    void remove(ModalAnswers *answers) { answerers.removeOne(answers); }

private:
    struct Watched
    {
        QPointer<QWidget> widget;
        QString name;
        qint64 deadline;
        bool closing;
    };

    explicit ModalWatch(QObject *parent) : QObject(parent)
    {
        clock.start();
        lastTick = std::chrono::steady_clock::now();
        connect(&timer, &QTimer::timeout, this, &ModalWatch::tick);
        timer.start(10);
        watchdog = std::thread([this] { guardEventLoop(); });
    }

    ~ModalWatch() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watchdog.join();
    }

    bool isWatched(const QWidget *widget) const
    {
        return std::any_of(watched.cbegin(), watched.cend(),
            [widget](const Watched &w) { return w.widget == widget; });
    }

    void watch(QWidget *modal, qint64 deadline, bool closing)
    {
        watched.append({modal, describe(modal), deadline, closing});
        // Seen at once, not at the next tick: the event loop may not run again soon.
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, &ModalWatch::dropClosed, Qt::UniqueConnection);
        publish();
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Hidden by the program, not by the window system (minimized, say).
        if (event->type() == QEvent::Hide && object->isWidgetType()
            && !static_cast<QWidget *>(object)->isVisible()) {
            auto *widget = static_cast<QWidget *>(object);
            widget->removeEventFilter(this);
            watched.erase(std::remove_if(watched.begin(), watched.end(),
                              [widget](const Watched &w) { return w.widget == widget; }),
                watched.end());
            publish();
        }
        return false;
    }

    void dropClosed()
    {
        for (int i = watched.size() - 1; i >= 0; --i) {
            QWidget *widget = watched.at(i).widget;
            if (!widget || !widget->isVisible()) {
                if (widget)
                    widget->removeEventFilter(this);
                watched.removeAt(i);
            }
        }
        publish();
    }

    void publish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastTick = std::chrono::steady_clock::now();
        openModal = watched.isEmpty() ? QByteArray() : lastWords(watched.first().name);
    }

    void tick()
    {
        dropClosed();
        const qint64 now = clock.elapsed();
        for (Watched &w : watched) {
            if (now < w.deadline)
                continue;
            if (w.closing)
                giveUp(lastWords(w.name + QStringLiteral(" could not be closed")));
            fault(QStringLiteral("%1 still open %2 ms after it appeared")
                      .arg(w.name)
                      .arg(ModalAnswers::deadlineMs));
            w.closing = true;
            w.deadline = now + closeGraceMs;
            closeLater(w.widget);
        }

        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || isWatched(modal))
            return;
        ModalAnswers *answers = answerers.isEmpty() ? nullptr : answerers.last();
        if (answers && answers->openBefore(modal))
            return;
        if (answers && answers->answer(modal)) {
            watch(modal, now + ModalAnswers::deadlineMs, false);
        } else if (answers || QThread::currentThread()->loopLevel() > 0) {
            // A test that shows a modal widget itself and drives it directly runs no
            // event loop of the widget's; one that does was opened by the code under
            // test, and nothing would answer it.
            fault(QStringLiteral("unexpected %1").arg(describe(modal)));
            watch(modal, now + closeGraceMs, true);
            closeLater(modal);
        }
    }

    void guardEventLoop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping; })) {
            if (!openModal.isEmpty() && std::chrono::steady_clock::now() - lastTick > stallLimit)
                giveUp(openModal + " is open and the event loop has stopped running");
        }
    }

    QList<ModalAnswers *> answerers;
    QList<Watched> watched;
    QTimer timer;
    QElapsedTimer clock;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::chrono::steady_clock::time_point lastTick;
    QByteArray openModal;
    std::thread watchdog;
};

void TestSupport::watchModals()
{
    ModalWatch::instance();
}

void TestSupport::endOrphanedAnimations()
{
    // A line edit fades its clear button in and out with an animation that has no parent
    // (Qt 5.15); it is freed only at a tick of the event loop after the button is gone.
    // When the last test cleared a field, that tick would never come and LeakSanitizer
    // would count the animation. A few ticks end it; the animation frames are 16 ms.
    QTest::qWait(200);
}

ModalAnswers::ModalAnswers()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isModal())
            testsOwn << widget;
    }
    ModalWatch::instance()->add(this);
}

ModalAnswers::ModalAnswers(const QList<QMessageBox::StandardButton> &buttons) : ModalAnswers()
{
    for (QMessageBox::StandardButton b : buttons)
        press(b);
}

ModalAnswers::~ModalAnswers()
{
    ModalWatch::instance()->remove(this);
}

namespace {

ModalAnswers::Action pressing(QMessageBox::StandardButton button)
{
    return [button](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (button == QMessageBox::Escape || !b)
            QTest::keyClick(widget, Qt::Key_Escape);
        else
            b->click();
    };
}

} // namespace

ModalAnswers &ModalAnswers::press(QMessageBox::StandardButton button)
{
    return then(pressing(button));
}

ModalAnswers &ModalAnswers::then(Action action)
{
    pending.append(std::move(action));
    return *this;
}

ModalAnswers &ModalAnswers::pressEvery(QMessageBox::StandardButton button)
{
    fallback = pressing(button);
    return *this;
}

bool ModalAnswers::openBefore(const QWidget *modal) const
{
    return std::any_of(testsOwn.cbegin(), testsOwn.cend(),
        [modal](const QPointer<QWidget> &own) { return own == modal; });
}

bool ModalAnswers::answer(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    seenTitles << modal->windowTitle();
    seenTexts << (box ? box->text() : QString());

    const Action action = pending.isEmpty() ? fallback : pending.takeFirst();
    if (!action) {
        ++unexpectedCount;
        return false;
    }
    QMetaObject::invokeMethod(
        modal,
        [action, modal = QPointer<QWidget>(modal), owner = QPointer<ModalAnswers>(this)] {
            // The action may refer to the test's locals: never after the test let go.
            if (owner && modal && modal->isVisible())
                action(modal);
        },
        Qt::QueuedConnection);
    return true;
}

QStringList TestSupport::unreachableCommands(const QList<QMenu *> &menus)
{
    QStringList faults;
    for (const QMenu *menu : menus) {
        QList<QKeySequence> mnemonics;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (!mnemonic.isEmpty() && mnemonics.contains(mnemonic))
                faults << QStringLiteral("shared mnemonic: ") + action->text();
            mnemonics << mnemonic;
            if (mnemonic.isEmpty() && action->shortcut().isEmpty())
                faults << QStringLiteral("no key: ") + action->text();
        }
    }
    return faults;
}

namespace {

QString described(const QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty()
        ? QString::fromLatin1(widget->metaObject()->className())
        : widget->objectName();
    return name + QStringLiteral(": ") + text;
}

// Whether a field as wide as `edit` shows `text` whole. Painted with the cursor at its
// end, a text wider than the field scrolls, and its start then lies left of where the
// empty field has it. The text needs a pixel more than a hint, for the cursor.
bool fieldShowsWhole(const QLineEdit *edit, const QString &text)
{
    QLineEdit probe;
    probe.setFont(edit->font());
    probe.setFrame(edit->hasFrame());
    probe.setTextMargins(edit->textMargins());
    probe.setClearButtonEnabled(edit->isClearButtonEnabled());
    probe.resize(edit->size());
    const auto cursorLeft = [&probe] {
        return probe.inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    probe.grab();
    const int start = cursorLeft();
    probe.setText(text);
    probe.grab();
    probe.setCursorPosition(0);
    return cursorLeft() == start;
}

} // namespace

QStringList TestSupport::cutTexts(QWidget *top)
{
    QApplication::processEvents();
    QStringList faults;
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                faults << described(button, button->text());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const bool fits = label->wordWrap()
                ? label->height() >= label->heightForWidth(label->width())
                : label->width() >= label->minimumSizeHint().width();
            if (!fits)
                faults << described(label, label->text());
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (edit->text().isEmpty() && !edit->placeholderText().isEmpty()
                && !fieldShowsWhole(edit, edit->placeholderText()))
                faults << described(edit, edit->placeholderText());
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            for (int section = 0; section < header->count(); ++section) {
                if (!header->isSectionHidden(section)
                    && header->sectionSize(section) < header->sectionSizeHint(section))
                    faults << described(
                        header, header->model()->headerData(section, Qt::Horizontal).toString());
            }
        } else if (auto *view = qobject_cast<QPlainTextEdit *>(widget)) {
            // A diff may run wide; a message of one paragraph has to wrap.
            if (view->isReadOnly() && view->blockCount() == 1
                && view->horizontalScrollBar()->maximum() > 0)
                faults << described(view, view->toPlainText());
        } else if (auto *bar = qobject_cast<QToolBar *>(widget)) {
            for (QAction *action : bar->actions()) {
                QWidget *entry = bar->widgetForAction(action);
                if (!action->isSeparator() && entry && !entry->isVisible())
                    faults << described(bar, action->text());
            }
        }
    }
    return faults;
}

QStringList TestSupport::cutStatusTips(QMainWindow *window)
{
    QStatusBar *bar = window->statusBar();
    QStringList faults;
    for (const QAction *action : window->findChildren<QAction *>()) {
        const QString tip = action->statusTip();
        if (tip.isEmpty())
            continue;
        bar->showMessage(tip);
        // Where QStatusBar draws a message: from 6 px in to 12 px before its end, or up
        // to the size grip, or to 2 px before the first permanent widget it shows.
        int right = bar->width() - 12;
        for (const QWidget *child : bar->findChildren<QWidget *>()) {
            if (child->isVisible())
                right = qMin(
                    right, qobject_cast<const QSizeGrip *>(child) ? child->x() : child->x() - 2);
        }
        if (bar->fontMetrics().horizontalAdvance(tip) > right - 6)
            faults << described(bar, tip);
    }
    bar->clearMessage();
    return faults;
}

QStringList TestSupport::sharedMnemonics(QWidget *top)
{
    QStringList texts;
    for (const QWidget *widget : top->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        else if (auto *label = qobject_cast<const QLabel *>(widget); label && label->buddy())
            texts << label->text();
        else if (auto *bar = qobject_cast<const QMenuBar *>(widget)) {
            for (const QAction *action : bar->actions())
                texts << action->text();
        }
    }
    QStringList faults;
    QHash<QKeySequence, QString> owners;
    for (const QString &text : qAsConst(texts)) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (mnemonic.isEmpty())
            continue;
        if (owners.contains(mnemonic))
            faults << owners.value(mnemonic) + QStringLiteral(" and ") + text;
        owners.insert(mnemonic, text);
    }
    return faults;
}
