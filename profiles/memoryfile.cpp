/*
 * Fills an anonymous file through a mapping and seals it; the caller owns the returned descriptor.
 */
#include "profiles/memoryfile.h"

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ShellFile {

int sealedMemoryFile(const char *name, const QByteArray &text)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    // Filled through a mapping, so that not one write() is made for it.
    bool filled = ::ftruncate(fd, off_t(text.size())) == 0;
    // mmap() fails for a length of zero, so an empty text skips it.
    if (filled && !text.isEmpty()) {
        void *map = ::mmap(nullptr, size_t(text.size()), PROT_WRITE, MAP_SHARED, fd, 0);
        filled = map != MAP_FAILED;
        if (filled) {
            std::memcpy(map, text.constData(), size_t(text.size()));
            ::munmap(map, size_t(text.size()));
        }
    }
    // The mapping must be gone by now: F_SEAL_WRITE fails while a writable shared mapping exists.
    if (!filled
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL)
            != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace ShellFile
