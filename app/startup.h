#pragma once

#include <functional>

class Eve;

// The program's start, shared by main() and the benchmarks' window program: the single
// instance (a second start asks the running copy to raise its window and ends with 1),
// the translations, the desktop registration, the icon and the window. `withWindow`
// runs on the window before it is shown. Returns the exit code.
int runEditor(int &argc, char **argv, const std::function<void(Eve &window)> &withWindow = {});
