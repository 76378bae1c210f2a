// One save point of the game as the controller makes it: the ~72 keys of the
// saved record set one by one into the user defaults beside the settings, then
// synchronize. Reports the main thread's cost per save (median and 90th
// percentile). The defaults live in a memory-backed folder, as in the
// simulations, so what is measured is the program's work, not the disk.
#include "game/rules/SavedRecord.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Prefers /dev/shm when it is a directory, else /tmp; mkdtemp overwrites the XXXXXX in the
// string's own buffer, so on success the pattern is the new folder's path, and on failure the base
// folder itself is returned.
std::string memoryFolder() {
    std::error_code error;
    std::string base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/pawnfare-save-bench-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : base;
}

// Seat 2 is the only human seat. For seat 3, token 2 gets {3, 42, false}: tokens 0 and 1 get 0 in
// the first field, the others n + 1; the second field is 12 * seat + 3 * n; only token 0 gets
// true.
SavedRecord gameUnderWay() {
    SavedRecord record;
    record.gameState = 3;
    record.selectedThemeIndex = 2;
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.name = "Computer " + std::to_string(seat);
        saved.isActive = true;
        saved.isHuman = seat == 2;
        saved.lastDice = seat;
        for (int n = 0; n < 4; ++n)
            saved.tokens[static_cast<size_t>(n)] = {n < 2 ? 0 : n + 1, 12 * seat + 3 * n, n == 0};
    }
    record.currentPlayer = 1;
    record.dice = 6;
    return record;
}

// What one turn changes between two save points.
void playOn(SavedRecord& record, int step) {
    // The dice cycle 1 to 6 and the game state cycles 2, 3, 4. The current player changes every
    // third step: steps 3, 4 and 5 give player 2, and step 12 wraps back to player 1.
    record.dice = 1 + step % 6;
    record.currentPlayer = 1 + step / 3 % 4;
    record.gameState = 2 + step % 3;
    SavedToken& token = record.seat(record.currentPlayer).tokens[static_cast<size_t>(step % 4)];
    // Moves the chosen token on by the dice, modulo 48: 45 + 6 gives 3. Flipping the glow means
    // every step changes at least one saved boolean.
    token.krogecIndex = (token.krogecIndex + record.dice) % 48;
    token.isGlowing = !token.isGlowing;
}

// Writes each key with its own setObject call, then synchronizes once per save. MalformedInteger
// and Other values are never written.
void save(pf::UserDefaults& defaults, const SavedRecord& record) {
    for (const auto& [key, value] : savedRecordValues(record)) {
        switch (value.type) {
        case SavedValue::Type::Bool:
            defaults.setObject(pf::PlistValue(value.boolean), key);
            break;
        case SavedValue::Type::Integer:
            defaults.setObject(pf::PlistValue(value.integer), key);
            break;
        case SavedValue::Type::String:
            defaults.setObject(pf::PlistValue(value.text), key);
            break;
        case SavedValue::Type::MalformedInteger:
        case SavedValue::Type::Other:
            break;
        }
    }
    defaults.synchronize();
}

// Sorts in place. With the 20000 iterations the median is index 10000 and the 90th percentile
// index 18000; with no samples, no counters are set.
void reportPercentiles(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p90_us"] = microseconds[microseconds.size() * 9 / 10];
}

// The settings and a first save come before the loop, so each timed save overwrites keys that
// already sit in the file beside the settings.
void SavePoint(benchmark::State& state) {
    const std::string folder = memoryFolder();
    std::vector<double> microseconds;
    {
        pf::UserDefaults defaults(folder + "/defaults.plist");
        defaults.setBool(true, "runAlready");
        defaults.setInteger(1, "pawnfare3diceMode");
        defaults.setInteger(0, "pawnfare3throwSixChanceFactor");
        defaults.setBool(false, "pawnfare3disableThreeThrows");
        defaults.setBool(false, "pawnfare3continueWhenSomeoneWins");
        defaults.setString("5F0C1A52-8E0B-4C39-9A59-6B1D1E0B7C11", "identifierForVendor");
        SavedRecord record = gameUnderWay();
        save(defaults, record);
        int step = 0;
        // Reserving one slot per iteration keeps vector growth out of the loop.
        microseconds.reserve(static_cast<size_t>(state.max_iterations));
        for (auto _ : state) {
            playOn(record, ++step);
            // Only save is timed; playOn runs outside the interval.
            const auto began = std::chrono::steady_clock::now();
            save(defaults, record);
            const auto ended = std::chrono::steady_clock::now();
            microseconds.push_back(
                std::chrono::duration<double, std::micro>(ended - began).count());
        }
    }
    // Runs after the inner block, so the defaults object is destroyed before its folder is
    // removed; the error_code overload keeps a failed removal from throwing.
    reportPercentiles(state, microseconds);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(SavePoint)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The text of the whole file, as each write lays it out.
void DefaultsAsXml(benchmark::State& state) {
    pf::PlistDictionary values;
    // String maps to text and Bool to boolean; every other type, MalformedInteger and Other
    // included, becomes the integer field, unlike save, which skips those two.
    for (const auto& [key, value] : savedRecordValues(gameUnderWay()))
        values[key] = value.type == SavedValue::Type::String ? pf::PlistValue(value.text)
                      : value.type == SavedValue::Type::Bool ? pf::PlistValue(value.boolean)
                                                             : pf::PlistValue(value.integer);
    const pf::PlistValue root(std::move(values));
    for (auto _ : state)
        benchmark::DoNotOptimize(pf::PropertyList::toXml(root));
}
BENCHMARK(DefaultsAsXml)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
