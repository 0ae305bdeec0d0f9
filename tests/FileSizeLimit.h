#pragma once

// A full disk for the length of a scope: no file of this process may grow
// past `bytes`, so a write beyond that fails as it fails on a disk with no
// room left, and the signal the kernel sends for it is ignored meanwhile.
// Files already larger stay readable; nothing else of the machine is
// touched.

#include <csignal>
#include <sys/resource.h>

namespace zentest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_active = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_active = m_active && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace zentest
