#pragma once

// The user's kind of shell, as the model's `shellType` holds it: it decides which
// start-up files are read and written. The values are stored as they are (0, 1, 2).
namespace Shell {
enum : int {
    Other = 0, // any other shell: ~/.profile and /etc/profile
    Bash = 1,
    CshFamily = 2, // csh and tcsh
};
} // namespace Shell
