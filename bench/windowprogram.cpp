// The editor's start-up as app/main.cpp runs it, with a probe on the table: the
// measured side of the start-up and memory benchmarks.

#include "firstpaintprobe.h"

#include "app/eve.h"
#include "app/startup.h"

#include <memory>

int main(int argc, char *argv[])
{
    // Lives past the window: the table drops the filter when it goes.
    std::unique_ptr<FirstPaintProbe> probe;
    return runEditor(argc, argv, [&probe](Eve &window) {
        probe = std::make_unique<FirstPaintProbe>(window.tableView->viewport());
    });
}
