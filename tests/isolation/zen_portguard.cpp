// Preloaded into every test process (LD_PRELOAD): refuses a bind to one of
// the programs' default ports on the loopback or on every address while the
// process is in the machine's own network namespace, and writes the
// offender to the guard's log (ZEN_PORT_GUARD_LOG), which the suite's
// port_guard_report test reads at the end. Such a bind would take the port
// from a controller running on the machine, or join it: a test binds port 0
// and reads it back, or runs in a namespace of its own (zen_netns).
//
// Built without the sanitizers: it is loaded into every program a test
// starts, the shells, Python and the X server among them.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// OSC input and output, Art-Net, the remote app's discovery and requests.
constexpr unsigned short kGuardedPorts[] = {7000, 7001, 6454, 2430, 2431};

bool guardedPort(unsigned short port)
{
    for (unsigned short guarded : kGuardedPorts) {
        if (port == guarded)
            return true;
    }
    return false;
}

// Loopback or every address, in either family (a v4-mapped address too).
bool reachesLoopback(const sockaddr *address, socklen_t length, unsigned short *port)
{
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        *port = ntohs(v4->sin_port);
        const uint32_t host = ntohl(v4->sin_addr.s_addr);
        return host == INADDR_ANY || (host >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        *port = ntohs(v6->sin6_port);
        const in6_addr &a = v6->sin6_addr;
        if (IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&a) && (a.s6_addr[12] == 127 || (a.s6_addr[12] | a.s6_addr[13] | a.s6_addr[14] | a.s6_addr[15]) == 0);
    }
    return false;
}

bool inMachineNamespace()
{
    const char *machine = std::getenv("ZEN_HOST_NETNS");
    char own[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/net", own, sizeof own - 1);
    if (n <= 0)
        return true;
    // Started outside a launcher: this process's own namespace is the
    // machine's as far as the guard can tell.
    if (machine == nullptr || *machine == '\0')
        return true;
    return std::strcmp(machine, own) == 0;
}

void report(int fd, const sockaddr *address, unsigned short port)
{
    int type = 0;
    socklen_t typeLength = sizeof type;
    ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength);
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    else
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
    char program[256] = "?";
    const int cmdline = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (cmdline >= 0) {
        const ssize_t n = ::read(cmdline, program, sizeof program - 1);
        program[n > 0 ? n : 0] = '\0';
        ::close(cmdline);
    }
    const char *test = std::getenv("ZEN_SHM_SUFFIX");
    char line[768];
    const int length = std::snprintf(line, sizeof line,
                                     "port guard: %s (pid %d, run %s) binds %s %s port %u in the machine's own network; "
                                     "refused (bind port 0, or run in a namespace of the test's own)\n",
                                     program, int(::getpid()), test ? test : "-", type == SOCK_STREAM ? "TCP" : "UDP",
                                     text, unsigned(port));
    if (length <= 0)
        return;
    const size_t size = size_t(length) < sizeof line ? size_t(length) : sizeof line - 1;
    (void)!::write(STDERR_FILENO, line, size);
    if (const char *log = std::getenv("ZEN_PORT_GUARD_LOG")) {
        const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (out >= 0) {
            (void)!::write(out, line, size);
            ::close(out);
        }
    }
}

} // namespace

extern "C" int bind(int fd, const sockaddr *address, socklen_t length)
{
    using Bind = int (*)(int, const sockaddr *, socklen_t);
    static Bind next = reinterpret_cast<Bind>(::dlsym(RTLD_NEXT, "bind"));
    unsigned short port = 0;
    if (reachesLoopback(address, length, &port) && guardedPort(port) && inMachineNamespace()) {
        report(fd, address, port);
        errno = EADDRINUSE;
        return -1;
    }
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, address, length);
}
