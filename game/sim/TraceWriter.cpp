/*
 * Turns each game event into one JSON line on the stream given at construction. The game counter
 * rises on each start, and an end line follows a reset only while a game is open, so starts and
 * ends pair up. Lists print as comma-separated arrays.
 */
#include "game/sim/TraceWriter.h"

namespace {

// Prints values as a bracketed list with no spaces. For example {2,4} gives [2,4], and an empty
// vector gives [].
void writeList(std::ostream& out, const std::vector<int>& values) {
    out << '[';
    for (size_t i = 0; i < values.size(); ++i) {
        out << (i ? "," : "") << values[i];
    }
    out << ']';
}

} // namespace

void TraceWriter::gameStarted(const std::vector<int>& seats) {
    // Games are numbered from 1: game_ starts at 0 and is raised before the start line, so the
    // matching end line carries the same number.
    ++game_;
    inGame_ = true;
    out_ << "{\"ev\":\"start\",\"game\":" << game_ << ",\"seats\":";
    writeList(out_, seats);
    out_ << "}\n";
}

void TraceWriter::valueProcessed(int seat, int value, bool contest) {
    // The flag is written as the JSON literal true or false, not as 1 or 0.
    out_ << "{\"ev\":\"throw\",\"seat\":" << seat << ",\"value\":" << value
         << ",\"contest\":" << (contest ? "true" : "false") << "}\n";
}

void TraceWriter::contestDecided(int seat) {
    out_ << "{\"ev\":\"begins\",\"seat\":" << seat << "}\n";
}

void TraceWriter::tokensLit(int seat, const std::vector<int>& tokens) {
    out_ << "{\"ev\":\"lit\",\"seat\":" << seat << ",\"tokens\":";
    writeList(out_, tokens);
    out_ << "}\n";
}

void TraceWriter::noMove(int seat) { out_ << "{\"ev\":\"nomove\",\"seat\":" << seat << "}\n"; }

void TraceWriter::moveStarted(int seat, int token, int from, int to) {
    out_ << "{\"ev\":\"move\",\"seat\":" << seat << ",\"token\":" << token << ",\"from\":" << from
         << ",\"to\":" << to << "}\n";
}

void TraceWriter::tokenKicked(int seat, int token, int toYardIndex) {
    out_ << "{\"ev\":\"kick\",\"seat\":" << seat << ",\"token\":" << token
         << ",\"to\":" << toYardIndex << "}\n";
}

void TraceWriter::turnChanged(int seat) { out_ << "{\"ev\":\"turn\",\"seat\":" << seat << "}\n"; }

void TraceWriter::playerWon(int seat) { out_ << "{\"ev\":\"won\",\"seat\":" << seat << "}\n"; }

void TraceWriter::boardReset() {
    // A reset with no game open writes nothing, so repeated resets, or one before any start, give
    // no stray end line.
    if (inGame_) {
        inGame_ = false;
        out_ << "{\"ev\":\"end\",\"game\":" << game_ << "}\n";
    }
}
