#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>

#include <time.h>

// Shared by the two window programs that the start-up and memory benchmarks run:
// when the table's first paint has finished, prints the time (CLOCK_MONOTONIC, the
// clock of the parent that started the process) and the peak resident memory so
// far, then ends the event loop. Header-only, so that the minimal program links
// nothing but Qt.
class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(QWidget *table) { table->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || reported || painting)
            return QObject::eventFilter(watched, event);
        // The table paints its rows first: the figure ends when the filled table
        // has been drawn, not when its drawing begins.
        painting = true;
        QCoreApplication::sendEvent(watched, event);
        painting = false;
        reported = true;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint-ns %lld peak-rss-kb %lld\n",
            (long long)now.tv_sec * 1000000000 + now.tv_nsec, peakResidentKb());
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return true; // painted already
    }

private:
    static long long peakResidentKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    bool painting = false;
    bool reported = false;
};
