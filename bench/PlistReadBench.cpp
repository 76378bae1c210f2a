// Reads property-list files of hostile shapes (binary: many keys, repeated entries of the
// offset table, one string shared many times, deep nesting, keys with a NUL inside; XML:
// many keys, deep nesting, long strings, many integers), 1 KiB to 4 MiB, through the settings
// reader, PropertyList::parse. Prints for each file whether it read, the time per parse and
// per byte, and the peak growth of the resident set; then how far the slowest time per byte
// is from the fastest of the files that read (the target: within 3x), and whether every peak
// growth stays within 8x the file's size plus 64 MiB. Each file is parsed in its own child
// process under a memory cap and an alarm, so one that runs away shows in its row and the
// bench goes on.
//
//   plist_read_bench [--max-size BYTES] [--timeout SECONDS] [--only TEXT]
#include "bench/ForkedParse.h"
#include "bench/PlistShapes.h"
#include "platform/foundation/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using pf::bench::ParseMeasurement;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kTimeTarget = 3.0;        // slowest ns/byte against the fastest
constexpr double kMemoryMultiple = 8.0;    // of the file's size,
constexpr double kMemoryFixed = 64 * kMiB; // plus this

constexpr const char* kRowFormat = "%-22s %-6s %9s  %-21s %10s %10s %11s %12s\n";

struct Row {
    std::string shape;
    std::string format;
    size_t bytes = 0;
    ParseMeasurement measured;

    bool finished() const { return measured.ending == ParseMeasurement::Ending::Finished; }
    // Per parse when finished; otherwise the child's whole run, which it took at least.
    double nanosecondsPerByte() const {
        return measured.seconds * 1e9 / static_cast<double>(bytes);
    }
};

// 1 KiB, 16 KiB, 256 KiB, 1 MiB, 4 MiB, then on by fours; the largest as given.
std::vector<size_t> fileSizes(size_t largest) {
    std::vector<size_t> sizes;
    for (size_t size = 1024; size < largest; size *= size < 256 * 1024 ? 16 : 4) {
        sizes.push_back(size);
    }
    sizes.push_back(largest);
    return sizes;
}

std::string duration(double seconds) {
    char text[32];
    if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    } else if (seconds < 1) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    }
    return text;
}

std::string outcome(const ParseMeasurement& measured, int timeoutSeconds) {
    switch (measured.ending) {
    case ParseMeasurement::Ending::Finished:
        if (measured.read) {
            return "read";
        }
        return measured.nearCap ? "refused at memory cap" : "refused";
    case ParseMeasurement::Ending::TimedOut:
        return "did not finish (" + std::to_string(timeoutSeconds) + " s)";
    case ParseMeasurement::Ending::OutOfMemory:
        return "killed: out of memory";
    case ParseMeasurement::Ending::Signal:
        return "killed: signal " + std::to_string(measured.signal);
    case ParseMeasurement::Ending::Failed:
        break;
    }
    return "no child process";
}

void printRow(const Row& row, int timeoutSeconds) {
    // Figures of a child that did not finish are what it reached before it ended.
    const char* atLeast = row.finished() ? "" : ">";
    char perByte[32] = "-", growth[32] = "-", multiple[32] = "-";
    std::string time = "-";
    if (row.measured.ending != ParseMeasurement::Ending::Failed) {
        time = atLeast + duration(row.measured.seconds);
        std::snprintf(perByte, sizeof perByte, "%s%.1f", atLeast, row.nanosecondsPerByte());
    }
    if (row.measured.peakKnown) {
        std::snprintf(growth, sizeof growth, "%s%.1f", atLeast,
                      row.measured.peakGrowthBytes / kMiB);
        std::snprintf(multiple, sizeof multiple, "%s%.1fx", atLeast,
                      row.measured.peakGrowthBytes / static_cast<double>(row.bytes));
    }
    std::printf(kRowFormat, row.shape.c_str(), row.format.c_str(),
                std::to_string(row.bytes).c_str(), outcome(row.measured, timeoutSeconds).c_str(),
                time.c_str(), perByte, growth, multiple);
    std::fflush(stdout);
}

std::string whichFile(const Row& row) {
    return row.format + " " + row.shape + ", " + std::to_string(row.bytes) + " bytes";
}

void printTimeVerdict(const std::vector<Row>& rows) {
    const Row* slowest = nullptr;
    const Row* fastest = nullptr;
    size_t unfinished = 0;
    for (const Row& row : rows) {
        if (row.measured.ending == ParseMeasurement::Ending::Failed) {
            continue;
        }
        unfinished += row.finished() ? 0 : 1;
        if (!slowest || row.nanosecondsPerByte() > slowest->nanosecondsPerByte()) {
            slowest = &row;
        }
        // A refusal may stop early, so the fastest is the fastest file that read.
        if (row.finished() && row.measured.read &&
            (!fastest || row.nanosecondsPerByte() < fastest->nanosecondsPerByte())) {
            fastest = &row;
        }
    }
    if (!slowest || !fastest) {
        std::printf("time: no file was read to the end\n");
        return;
    }
    const double ratio = slowest->nanosecondsPerByte() / fastest->nanosecondsPerByte();
    // A file whose child did not finish misses the target whatever its figure so far.
    const bool met = ratio <= kTimeTarget && unfinished == 0;
    std::printf("time: slowest %s%.1f ns/byte (%s) against the fastest file read, %.1f ns/byte "
                "(%s): %s%.1fx; did not finish: %zu; target within %.0fx: %s\n",
                slowest->finished() ? "" : "at least ", slowest->nanosecondsPerByte(),
                whichFile(*slowest).c_str(), fastest->nanosecondsPerByte(),
                whichFile(*fastest).c_str(), slowest->finished() ? "" : "at least ", ratio,
                unfinished, kTimeTarget, met ? "met" : "missed");
}

// Each shape's sizes against each other: the cost of a byte read stays the same
// however large the file grows.
void printFlatnessVerdict(const std::vector<Row>& rows) {
    double worstRatio = 0;
    std::string worstShape;
    for (const Row& row : rows) {
        if (!row.finished() || !row.measured.read)
            continue;
        double slowest = 0, fastest = 0;
        for (const Row& other : rows) {
            if (other.shape != row.shape || other.format != row.format || !other.finished() ||
                !other.measured.read)
                continue;
            const double perByte = other.nanosecondsPerByte();
            slowest = std::max(slowest, perByte);
            fastest = fastest == 0 ? perByte : std::min(fastest, perByte);
        }
        if (fastest > 0 && slowest / fastest > worstRatio) {
            worstRatio = slowest / fastest;
            worstShape = row.format + " " + row.shape;
        }
    }
    if (worstShape.empty()) {
        std::printf("flatness: no file was read to the end\n");
        return;
    }
    std::printf("flatness: within each shape, the slowest size per byte against the fastest is at "
                "most %.1fx (%s); target within %.0fx: %s\n",
                worstRatio, worstShape.c_str(), kTimeTarget,
                worstRatio <= kTimeTarget ? "met" : "missed");
}

void printMemoryVerdict(const std::vector<Row>& rows) {
    const Row* largest = nullptr;
    const Row* worst = nullptr; // needs the largest multiple over the fixed bound
    size_t beyond = 0, known = 0;
    const auto multipleOverFixed = [](const Row& row) {
        return std::max(0.0, row.measured.peakGrowthBytes - kMemoryFixed) /
               static_cast<double>(row.bytes);
    };
    for (const Row& row : rows) {
        if (!row.measured.peakKnown) {
            continue;
        }
        ++known;
        if (!largest || row.measured.peakGrowthBytes > largest->measured.peakGrowthBytes) {
            largest = &row;
        }
        if (!worst || multipleOverFixed(row) > multipleOverFixed(*worst)) {
            worst = &row;
        }
        beyond += multipleOverFixed(row) > kMemoryMultiple ? 1 : 0;
    }
    if (!largest) {
        std::printf("memory: no peak was measured\n");
        return;
    }
    const double bound = kMemoryMultiple * static_cast<double>(largest->bytes) + kMemoryFixed;
    std::printf("memory: largest peak growth %s%.1f MiB (%s) against %.0fx the file + %.0f MiB "
                "= %.1f MiB; %zu of %zu files beyond %.0fx + %.0f MiB: %s; the worst needs "
                "%s%.1fx the file + %.0f MiB (%s)\n",
                largest->finished() ? "" : "at least ", largest->measured.peakGrowthBytes / kMiB,
                whichFile(*largest).c_str(), kMemoryMultiple, kMemoryFixed / kMiB, bound / kMiB,
                beyond, known, kMemoryMultiple, kMemoryFixed / kMiB, beyond == 0 ? "met" : "missed",
                worst->finished() ? "" : "at least ", multipleOverFixed(*worst),
                kMemoryFixed / kMiB, whichFile(*worst).c_str());
}

} // namespace

int main(int argc, char** argv) {
    long long maxSize = 4 * 1024 * 1024;
    pf::bench::ParseLimits limits;
    std::string only;
    pf::CommandLine line("plist_read_bench",
                         "plist_read_bench [--max-size BYTES] [--timeout SECONDS] [--only TEXT]\n"
                         "  --max-size   the largest file, from 1024 (4194304)\n"
                         "  --timeout    seconds one file's parses may take (60)\n"
                         "  --only       the shapes whose name (\"binary many keys\") holds TEXT");
    line.addWholeNumber("--max-size", maxSize, 1024, 1LL << 30);
    line.addWholeNumber("--timeout", limits.timeoutSeconds, 1, 86400);
    line.addText("--only", only);
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    std::vector<pf::bench::PlistShape> shapes;
    std::vector<std::string> names;
    for (pf::bench::PlistShape& shape : pf::bench::plistShapes()) {
        names.push_back(shape.format + " " + shape.name);
        if (names.back().find(only) != std::string::npos) {
            shapes.push_back(std::move(shape));
        }
    }
    if (shapes.empty()) {
        return line.refuse("no shape's name holds \"" + only + "\"; the shapes are " +
                           pf::commaSeparated(names));
    }

    std::printf("PropertyList::parse, each file in its own process (address space capped at "
                "%.0f GiB, %d s alarm), parsed again until %.1f s have passed\n",
                static_cast<double>(limits.addressSpaceBytes) / (kMiB * 1024),
                limits.timeoutSeconds, limits.leastSeconds);
    std::printf(kRowFormat, "shape", "format", "bytes", "result", "time/parse", "ns/byte",
                "growth MiB", "growth/file");
    std::vector<Row> rows;
    for (const pf::bench::PlistShape& shape : shapes) {
        const std::vector<uint8_t> smallest = shape.make(0);
        for (size_t size : fileSizes(static_cast<size_t>(maxSize))) {
            const std::vector<uint8_t> file = shape.make(size);
            Row row{shape.name, shape.format, file.size(),
                    pf::bench::measureParseInChild(file, smallest, limits)};
            printRow(row, limits.timeoutSeconds);
            rows.push_back(std::move(row));
        }
    }
    printTimeVerdict(rows);
    printFlatnessVerdict(rows);
    printMemoryVerdict(rows);
    return 0;
}
