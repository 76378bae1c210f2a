#pragma once

#include <cstdint>
#include <vector>

namespace pf::bench {

struct ParseLimits {
    int timeoutSeconds = 60;
    uint64_t addressSpaceBytes = uint64_t(6) << 30;
    double leastSeconds = 0.2; // parses repeat until this long has passed
};

// How one file's parses went in their own process.
struct ParseMeasurement {
    enum class Ending { Finished, TimedOut, OutOfMemory, Signal, Failed };
    Ending ending = Ending::Failed;
    int signal = 0;     // the one that ended the child, for Signal
    bool read = false;  // the parse gave a value
    int parses = 0;     // when finished
    double seconds = 0; // per parse when finished; else the child's whole run (a lower bound)
    bool peakKnown = false;
    // The resident set at its peak minus before parsing: over the first parse when
    // finished, over the whole run otherwise (a lower bound).
    double peakGrowthBytes = 0;
    // The resident set came near the cap: a refusal may then be the allocator's failure.
    bool nearCap = false;
};

// Parses `bytes` with PropertyList::parse in a forked child under an address-space cap and
// an alarm, repeating until `leastSeconds` have passed, so that a parse that runs away
// ends only its child. `warmUp` (a small file of the same kind) is parsed first, before the
// resident set is noted, so that the reader's code and the allocator's first arena do not
// count as the file's memory.
ParseMeasurement measureParseInChild(const std::vector<uint8_t>& bytes,
                                     const std::vector<uint8_t>& warmUp, const ParseLimits& limits);

} // namespace pf::bench
