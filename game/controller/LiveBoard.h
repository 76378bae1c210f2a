#pragma once

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/rules/BoardView.h"

#include <memory>
#include <string>
#include <vector>

// The rules' view of the controller's board: each answer is read from the circles and
// tokens themselves at the moment it is asked, so the rules and the board never differ.
// It borrows the controller's lists and lives only as long as one question.
class LiveBoard final : public rules::BoardView {
public:
    LiveBoard(const std::vector<std::shared_ptr<KrogecView>>& circles,
              const std::vector<std::shared_ptr<PlayerRecord>>& players)
        : circles_(circles), players_(players) {}

    int circleCount() const override { return static_cast<int>(circles_.size()); }

    const std::string& circleId(int index) const override {
        static const std::string none;
        return isCircleIndex(index) ? circles_[static_cast<size_t>(index)]->_id : none;
    }

    // A seat or token the board lacks (no board yet) stands nowhere.
    TokenPlace place(int seat, int token) const override {
        if (seat < 1 || seat > static_cast<int>(players_.size()) || token < 0) {
            return {};
        }
        const auto& figures = players_[static_cast<size_t>(seat - 1)]->figures;
        if (token >= static_cast<int>(figures.size())) {
            return {};
        }
        const FigurcaView& view = *figures[static_cast<size_t>(token)];
        return {view.krogecIndex, view.startPosition};
    }

private:
    const std::vector<std::shared_ptr<KrogecView>>& circles_;
    const std::vector<std::shared_ptr<PlayerRecord>>& players_;
};
