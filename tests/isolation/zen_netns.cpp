// Starts a test in a network namespace of its own, where the
// loopback is the test's alone: whatever ports the test or the programs it
// starts bind there, a controller or visualizer running on the machine keeps
// its own, and two test runs side by side never meet. The user id stays the
// caller's, so that names made from it read as outside.
//
// Also gives the link segments of the test and of every program it starts a
// name of this run's own (ZEN_SHM_SUFFIX, with this process's number), and
// records the machine's own network namespace (ZEN_HOST_NETNS) for the port
// guard.
//
//   zen_netns [--need] command [arguments...]
//
// Where the system refuses namespaces the command runs on the machine's
// network, with a line saying so, and the port guard refuses it the
// programs' default ports; with --need, a command that cannot run without
// its namespace is skipped instead (exit code 77, ctest's SKIP_RETURN_CODE),
// and fails where test.sh found that this machine makes network namespaces
// ("netns" in ZEN_MACHINE_HAS).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

std::string ownNetworkNamespace()
{
    char link[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/net", link, sizeof link - 1);
    return n > 0 ? std::string(link, size_t(n)) : std::string();
}

// One of the words of ZEN_MACHINE_HAS (see tests/TestRequirements.h).
bool machineHas(const std::string &requirement)
{
    const char *has = std::getenv("ZEN_MACHINE_HAS");
    const std::string words = std::string(" ") + (has ? has : "") + " ";
    return words.find(" " + requirement + " ") != std::string::npos;
}

bool loopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return ok;
}

// A caller allowed to make a network namespace (root) makes it alone, and
// keeps every other id (a test may hand a daemon to a user of its own);
// anyone else makes a user namespace too, with the caller's ids mapped to
// themselves, whose capabilities last until the exec, long enough to bring
// up the loopback.
std::string enterNamespace()
{
    if (::unshare(CLONE_NEWNET) == 0)
        return loopbackUp() ? std::string() : std::string("cannot bring up the loopback: ") + std::strerror(errno);
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (!writeFile("/proc/self/setgroups", "deny"))
        return "cannot deny setgroups";
    if (!writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n"))
        return "cannot map the user id";
    if (!writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
        return "cannot map the group id";
    if (!loopbackUp())
        return std::string("cannot bring up the loopback: ") + std::strerror(errno);
    return std::string();
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    const bool need = argc > 1 && std::strcmp(argv[1], "--need") == 0;
    if (need)
        ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: zen_netns [--need] command [arguments...]\n");
        return 2;
    }

    // The first launcher of a run sees the machine's namespace; one started
    // inside a test keeps what it was given.
    if (!std::getenv("ZEN_HOST_NETNS"))
        ::setenv("ZEN_HOST_NETNS", ownNetworkNamespace().c_str(), 1);
    if (!std::getenv("ZEN_SHM_RUN")) {
        const char *suffix = std::getenv("ZEN_SHM_SUFFIX");
        std::string own = suffix && *suffix ? std::string(suffix) : std::string("test");
        own += "_" + std::to_string(::getpid());
        ::setenv("ZEN_SHM_SUFFIX", own.c_str(), 1);
        ::setenv("ZEN_SHM_RUN", "1", 1);
    }

    const std::string refused = enterNamespace();
    if (refused.empty()) {
        ::setenv("ZEN_NETNS", "1", 1);
    } else {
        ::unsetenv("ZEN_NETNS");
        if (need && machineHas("netns")) {
            std::printf("no network namespace of its own (%s), although this machine makes them: failed\n",
                        refused.c_str());
            return 1;
        }
        if (need) {
            std::printf("no network namespace of its own here (%s): skipped\n", refused.c_str());
            return 77;
        }
        std::fprintf(stderr, "zen_netns: no network namespace of its own here (%s); the test runs on the machine's network\n",
                     refused.c_str());
    }
    ::execvp(argv[first], argv + first);
    std::fprintf(stderr, "zen_netns: cannot start %s: %s\n", argv[first], std::strerror(errno));
    return 127;
}
