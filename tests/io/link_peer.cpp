// A Link peer for the tempo manager's tests: joins the session at the tempo
// given as its argument, playing, and prints on standard output
//   ready
//   peers <count>            whenever the session's peer count changes
//   beat <micros>            for every beat, the Link clock time it falls on
// Commands on standard input, one a line: "tempo <bpm>", "quit". It ends by
// itself after 60 s, or when its input closes.
#include <ableton/Link.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex outputMutex;

void say(const std::string &line)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const double bpm = argc > 1 ? std::atof(argv[1]) : 120.0;
    ableton::Link link(bpm);
    link.setNumPeersCallback([](std::size_t count) { say("peers " + std::to_string(count)); });
    link.enableStartStopSync(true);
    link.enable(true);
    {
        auto state = link.captureAppSessionState();
        state.setIsPlaying(true, link.clock().micros());
        link.commitAppSessionState(state);
    }

    std::atomic<bool> done{false};
    std::thread input([&] {
        std::string line;
        while (!done && std::getline(std::cin, line)) {
            if (line.rfind("tempo ", 0) == 0) {
                auto state = link.captureAppSessionState();
                state.setTempo(std::atof(line.c_str() + 6), link.clock().micros());
                link.commitAppSessionState(state);
            } else if (line == "quit") {
                break;
            }
        }
        done = true;
    });

    say("ready");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    double lastBeat = std::floor(link.captureAppSessionState().beatAtTime(link.clock().micros(), 1.0));
    while (!done && std::chrono::steady_clock::now() < end) {
        const auto state = link.captureAppSessionState();
        const double beat = std::floor(state.beatAtTime(link.clock().micros(), 1.0));
        if (beat > lastBeat) {
            lastBeat = beat;
            say("beat " + std::to_string(state.timeAtBeat(beat, 1.0).count()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done = true;
    link.enable(false);
    // The input thread may still wait for a line that never comes.
    input.detach();
    std::fflush(stdout);
    std::_Exit(0);
}
