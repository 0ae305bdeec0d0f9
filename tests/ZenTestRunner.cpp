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

// "--shard k/n": of the test's functions as QtTest lists them, those whose
// place in the list is k modulo n (from 1), so that a long test runs as n
// CTest tests side by side; each runs initTestCase and cleanupTestCase.
// "--shard-rows k/n" deals out the rows of the functions instead
// ("function:row"), for a test of few functions whose rows stand alone.
bool shardFunctions(const char *program, const char *test, const char *shard, bool rows,
                    std::vector<std::string> *functions)
{
    int index = 0;
    int count = 0;
    if (std::sscanf(shard, "%d/%d", &index, &count) != 2 || count < 1 || index < 1 || index > count) {
        std::fprintf(stderr, "--shard wants k/n with 1 <= k <= n, not %s\n", shard);
        return false;
    }
    const std::string command = std::string("'") + program + "' '" + test + (rows ? "' -datatags" : "' -functions");
    FILE *list = ::popen(command.c_str(), "r");
    if (!list) {
        std::perror("popen");
        return false;
    }
    char line[512];
    int place = 0;
    while (std::fgets(line, sizeof line, list)) {
        std::string function(line);
        if (rows) {
            // "Class function row name": the row's name may hold spaces.
            while (!function.empty() && (function.back() == '\n' || function.back() == '\r'))
                function.pop_back();
            const size_t afterClass = function.find(' ');
            if (afterClass == std::string::npos)
                continue;
            function.erase(0, afterClass + 1);
            const size_t afterFunction = function.find(' ');
            if (afterFunction != std::string::npos)
                function[afterFunction] = ':';
        } else {
            const size_t open = function.find("()");
            if (open == std::string::npos)
                continue;
            function.resize(open);
        }
        if (function.empty())
            continue;
        if (place++ % count == index - 1)
            functions->push_back(function);
    }
    if (::pclose(list) != 0) {
        std::fprintf(stderr, "%s %s -functions failed\n", program, test);
        return false;
    }
    return true;
}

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

    // The shared-memory names of a test take this run's process number
    // (zen_netns adds it under ctest), which the programs the test starts
    // inherit: a run beside another of the same test (a second clone, a run
    // by hand) or after one that never ended (its semaphore still taken)
    // meets neither, and a test run by hand never meets the programs a
    // person runs.
    const char *suffix = std::getenv("ZEN_SHM_SUFFIX");
    if (!std::getenv("ZEN_SHM_RUN")) {
        const std::string own = std::string(suffix && *suffix ? suffix : argv[1]) + "_" + std::to_string(getpid());
        setenv("ZEN_SHM_SUFFIX", own.c_str(), 1);
        setenv("ZEN_SHM_RUN", "1", 1);
    }

    // A question asked with the engine lock held stops the test at once, in
    // whichever program of the test asks it.
    setenv("ZEN_LOCKED_QUESTION_FATAL", "1", 1);

    // QtTest reads the arguments after the test's name as its own.
    std::vector<char *> arguments{argv[0]};
    std::vector<std::string> shardFunctions;
    const bool rows = argc >= 4 && std::strcmp(argv[2], "--shard-rows") == 0;
    if (argc >= 4 && (rows || std::strcmp(argv[2], "--shard") == 0)) {
        if (!zentest::shardFunctions(argv[0], argv[1], argv[3], rows, &shardFunctions))
            return 2;
        if (shardFunctions.empty()) {
            std::printf("shard %s of %s holds no test function\n", argv[3], argv[1]);
            return 0;
        }
        for (std::string &function : shardFunctions)
            arguments.push_back(&function[0]);
        argv += 2;
        argc -= 2;
    }
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;
    return found->second(count, arguments.data());
}
