#include "ZenTestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace zentest {

namespace {

// Filled by static initialisers of the test files: a function-local map is
// built before the first of them needs it, whatever the link order.
std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

const char *runningName = nullptr;

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests in this program:\n", program);
    for (const auto &entry : registry())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace

Registration::Registration(const char *name, Entry entry)
{
    if (!registry().emplace(name, entry).second) {
        // Two files of one folder under one name would make one of them
        // unreachable: stop before any test runs.
        std::fprintf(stderr, "test %s is registered twice\n", name);
        std::abort();
    }
}

QStringList childArguments(const QStringList &arguments)
{
    return QStringList{QString::fromUtf8(runningName)} + arguments;
}

} // namespace zentest

int main(int argc, char **argv)
{
    if (argc < 2)
        return zentest::usage(argv[0]);
    const auto found = zentest::registry().find(argv[1]);
    if (found == zentest::registry().end())
        return zentest::usage(argv[0]);
    zentest::runningName = found->first.c_str();

    // The shared-memory names ctest gives a test take this run's process
    // number too, which the programs the test starts inherit: a run beside
    // another of the same test (a second clone, a run by hand) or after one
    // that never ended (its semaphore still taken) meets neither.
    const char *suffix = std::getenv("ZEN_SHM_SUFFIX");
    if (suffix && *suffix && !std::getenv("ZEN_SHM_RUN")) {
        const std::string own = std::string(suffix) + "_" + std::to_string(getpid());
        setenv("ZEN_SHM_SUFFIX", own.c_str(), 1);
        setenv("ZEN_SHM_RUN", "1", 1);
    }

    // QtTest reads the arguments after the test's name as its own.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = argc - 1;
    return found->second(count, arguments.data());
}
