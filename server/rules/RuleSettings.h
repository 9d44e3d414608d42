#pragma once

namespace server::rules {

// The house rules of the table, each with its default.
struct RuleSettings {
    // Runs of mixed colours (帥士象 ...) and mixed soldiers (兵兵卒, 兵卒卒).
    bool mixedRuns = false;
    // 帥 with 將 counts as a pair.
    bool generalsPair = true;
    // Four equal codes count as two pairs of 四對子.
    bool fourAsTwoPairs = false;
    // Every player who claims a win on the same discard wins; otherwise only
    // the one nearest after the discarder.
    bool severalWinners = false;
    // 一條龍 also scores 清一色 (by default it replaces it).
    bool dragonAddsOneColour = false;
};

} // namespace server::rules
