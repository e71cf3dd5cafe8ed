// The replay journal's memory and the cost of reading lines into it.
//
// A candlestick series is created, loaded with N candles in one line (handed over in
// parts of 1 MB, as the reader hands over a long line) and streamed U updates, T to a
// bar (T revisions of each new bar; T = 1: every update a new bar). The journal's heap
// (glibc's bytes in use, before and after) is set against the bytes of the lines that
// define the state it ends in: the creation, the load and each bar's last revision.
// The cost of the full load's line: the journal's intake (copy and facts), its scanner
// alone, a copy alone, and, beside them, what reading the line with a JSON library costs
// (nlohmann::json::accept, which parses without building anything). Times are the
// thread's CPU time.
//
//   build/journal_memory [N=1000000] [U=200000] [T=10]

#include <malloc.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_facts.hpp"
#include "replay_journal.hpp"

namespace {

// This thread's CPU time, user and system: steadier than the wall clock on a machine
// other work shares.
struct Clock {
    using time_point = double;
    static double now() {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
    }
};
constexpr std::size_t kPartBytes = 1 << 20;
constexpr long kStart = 1'600'000'000;

// Bytes allocated: in the heap's arenas, and in blocks of their own (large ones).
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double ms_since(Clock::time_point start) {
    return Clock::now() - start;
}

void append_candle(std::string& out, long k) {
    const double open = 100.0 + static_cast<double>(k % 50) * 0.1;
    const double close = open + (k % 3 ? 0.3 : -0.2);
    char buffer[128];
    const int length = std::snprintf(buffer, sizeof buffer, R"({"time":%ld,"open":%.2f,"high":%.2f,"low":%.2f,"close":%.2f})",
                                      kStart + 60 * k, open, std::max(open, close) + 0.1, std::min(open, close) - 0.1,
                                      close);
    out.append(buffer, static_cast<std::size_t>(length));
}

std::string load_line(long candles) {
    std::string line = R"({"action":"set_series_data","chartId":"chart-0","id":"bench","data":[)";
    line.reserve(static_cast<std::size_t>(candles) * 80);
    for (long k = 0; k < candles; ++k) {
        if (k > 0) line += ',';
        append_candle(line, k);
    }
    line += "]}";
    return line;
}

std::string update_line(long bar, long tick) {
    std::string line = R"({"action":"update_series_data","chartId":"chart-0","id":"bench","data":)";
    append_candle(line, bar + tick);
    // The bar's time, whatever the tick: a revision of that bar.
    const std::size_t time = line.find("\"time\":") + 7;
    line.replace(time, line.find(',', time) - time, std::to_string(kStart + 60 * bar));
    line += '}';
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    const long candles = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const long updates = argc > 2 ? std::atol(argv[2]) : 200'000;
    const long ticks = argc > 3 ? std::max(1L, std::atol(argv[3])) : 10;

    const std::string create = R"({"action":"create_candlestick_series","chartId":"chart-0","id":"bench","options":{}})";
    std::string load = load_line(candles);

    // The full load's line: the scanner alone, then a JSON library's parse.
    auto start = Clock::now();
    lumora::FactScanner scanner;
    for (std::size_t at = 0; at < load.size(); at += kPartBytes) scanner.feed(std::string_view(load).substr(at, kPartBytes));
    const bool read = scanner.finish().is_object;
    const double scan_ms = ms_since(start);
    start = Clock::now();
    const bool parsed = nlohmann::json::accept(load);
    const double parse_ms = ms_since(start);

    // What copying the line in its parts costs by itself, which the journal's intake does.
    start = Clock::now();
    {
        std::vector<std::string> copies;
        for (std::size_t at = 0; at < load.size(); at += kPartBytes) copies.emplace_back(std::string_view(load).substr(at, kPartBytes));
    }
    const double copy_ms = ms_since(start);

    std::size_t heap_before = heap_in_use();
    std::size_t intake_line = 0;
    double intake_ms = 0;
    {
        lumora::ReplayJournal journal;
        journal.take_line(1, create);
        journal.commit_through(1);
        start = Clock::now();
        const std::size_t rest = (load.size() - 1) / kPartBytes * kPartBytes;
        for (std::size_t at = 0; at < rest; at += kPartBytes) journal.take_part(lumora::SharedText(load.substr(at, kPartBytes)));
        journal.take_line(2, std::string_view(load).substr(rest));
        intake_ms = ms_since(start);
        journal.commit_through(2);
        intake_line = load.size();
        // The line's own text is not the journal's.
        const std::size_t with_line = heap_in_use();
        std::string().swap(load);
        heap_before -= with_line - heap_in_use();

        std::size_t state_bytes = create.size() + intake_line;
        std::uint64_t number = 3;
        for (long k = 0; k < updates; ++k) {
            const std::string line = update_line(candles + k / ticks, k % ticks);
            journal.take_line(number, line);
            journal.commit_through(number++);
            if (k % ticks == ticks - 1 || k == updates - 1) state_bytes += line.size();
        }
        const std::size_t heap = heap_in_use() - heap_before;

        std::printf("journal: %ld candles in one line (%.1f MB) + %ld updates, %ld to a bar\n", candles,
                    static_cast<double>(intake_line) / 1e6, updates, ticks);
        std::printf("  lines kept %zu, their bytes %.1f MB\n", journal.size(), static_cast<double>(journal.bytes()) / 1e6);
        std::printf("  bytes of the lines that define the state %.1f MB\n", static_cast<double>(state_bytes) / 1e6);
        std::printf("  journal heap %.1f MB = %.3f x the state's lines (goal: at most 1.5)\n",
                    static_cast<double>(heap) / 1e6, static_cast<double>(heap) / static_cast<double>(state_bytes));
    }
    std::printf("the full load's line, %.1f MB:\n", static_cast<double>(intake_line) / 1e6);
    std::printf("  journal intake (copy and facts) %.1f ms, %.0f MB/s\n", intake_ms,
                static_cast<double>(intake_line) / 1e3 / intake_ms);
    std::printf("  copy alone %.1f ms, %.0f MB/s\n", copy_ms, static_cast<double>(intake_line) / 1e3 / copy_ms);
    std::printf("  facts alone %.1f ms, %.0f MB/s (read: %s)\n", scan_ms, static_cast<double>(intake_line) / 1e3 / scan_ms,
                read ? "an object" : "NOT AN OBJECT");
    std::printf("  nlohmann::json::accept %.1f ms, %.0f MB/s (valid: %s)\n", parse_ms,
                static_cast<double>(intake_line) / 1e3 / parse_ms, parsed ? "yes" : "NO");
    return read && parsed ? 0 : 1;
}
