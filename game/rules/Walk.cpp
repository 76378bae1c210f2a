#include "game/rules/Walk.h"

#include "game/rules/IdText.h"

namespace rules {

namespace {

constexpr int kRingSize = 48;

} // namespace

std::string seatCircleId(int seat, const char* suffix) {
    return "p" + std::to_string(seat) + suffix;
}

std::optional<int> nextCircle(const BoardLayout& layout, int seat, int index) {
    if (!layout.isCircleIndex(index)) {
        return std::nullopt;
    }
    const std::string& id = layout.idAt(index);
    if (id == seatCircleId(seat, ".turn")) {
        const int homeStart = layout.indexOfId(seatCircleId(seat, ".end.1"));
        if (homeStart < 0) {
            return std::nullopt;
        }
        return homeStart;
    }
    if (endsWith(id, "end.4")) {
        return std::nullopt;
    }
    int next = index == kRingSize - 1 ? 0 : index + 1;
    if (next >= layout.circleCount()) {
        next = 0;
    }
    return next;
}

std::optional<std::vector<int>> walk(const BoardLayout& layout, int seat, int index, int steps) {
    if (!layout.isCircleIndex(index)) {
        return std::nullopt;
    }
    std::vector<int> path;
    int at = index;
    for (int step = 0; step < steps; ++step) {
        const std::optional<int> next = nextCircle(layout, seat, at);
        if (!next) {
            return std::nullopt;
        }
        at = *next;
        path.push_back(at);
    }
    return path;
}

TokenRef tokenOn(const TokenPlaces& places, int index) {
    for (int seat = 1; seat <= 4; ++seat) {
        for (int token = 0; token < 4; ++token) {
            if (places.at(seat, token).index == index) {
                return {seat, token};
            }
        }
    }
    return {};
}

int ownTokenOn(const TokenPlaces& places, int seat, int index) {
    for (int token = 0; token < 4; ++token) {
        if (places.at(seat, token).index == index) {
            return token;
        }
    }
    return -1;
}

std::optional<std::vector<int>> legalWalk(const BoardLayout& layout, const TokenPlaces& places,
                                          int seat, int token, int steps) {
    const TokenPlace& place = places.at(seat, token);
    if (place.inYard()) {
        return std::nullopt;
    }
    std::optional<std::vector<int>> path = walk(layout, seat, place.index, steps);
    if (!path || path->empty() || ownTokenOn(places, seat, path->back()) >= 0) {
        return std::nullopt;
    }
    return path;
}

bool canTakeOut(const BoardLayout& layout, const TokenPlaces& places, int seat) {
    const std::string entry = seatCircleId(seat, ".start");
    int inYard = 0;
    for (int token = 0; token < 4; ++token) {
        const TokenPlace& place = places.at(seat, token);
        if (!place.inYard() && layout.idAt(place.index) == entry) {
            return false;
        }
        if (place.inYard()) {
            ++inYard;
        }
    }
    return inYard > 0;
}

bool allHome(const BoardLayout& layout, const TokenPlaces& places, int seat) {
    const std::string home = seatCircleId(seat, ".end");
    for (int token = 0; token < 4; ++token) {
        const TokenPlace& place = places.at(seat, token);
        if (place.inYard() || !startsWith(layout.idAt(place.index), home)) {
            return false;
        }
    }
    return true;
}

} // namespace rules
