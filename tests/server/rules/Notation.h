/*
 * Translates between strings of piece faces and piece numbers 1 to 14, so that tests can write
 * hands, single pieces and melds as text and print them back for comparison.
 */
#pragma once

// Hands written with the faces themselves: P("帥仕相兵兵").

#include "server/rules/Meld.h"
#include "server/rules/Piece.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rules_test {

using server::rules::Piece;

inline const std::array<std::string_view, 15> kFaces = {"",   "帥", "仕", "相", "俥", "傌", "炮", "兵",
                                                        "將", "士", "象", "車", "馬", "包", "卒"};

// Strips one matching face after another from the front, so pieces keep the order of the text and
// an empty text gives no pieces. The search starts at 1 because the empty kFaces[0] would match
// everywhere and remove nothing.
inline std::vector<Piece> P(std::string_view s) {
    std::vector<Piece> out;
    while (!s.empty()) {
        bool found = false;
        for (Piece p = 1; p <= 14 && !found; ++p) {
            if (s.starts_with(kFaces[p])) {
                out.push_back(p);
                s.remove_prefix(kFaces[p].size());
                found = true;
            }
        }
        if (!found) {
            throw std::invalid_argument("not a face: " + std::string(s));
        }
    }
    return out;
}

inline Piece F(std::string_view face) {
    return P(face).at(0);
}

inline std::string faces(const std::vector<Piece>& v) {
    std::string s;
    for (Piece p : v) {
        s += p >= 1 && p <= 14 ? std::string(kFaces[p]) : "?";
    }
    return s;
}

inline server::rules::Meld meld(server::rules::MeldType type, std::string_view s) {
    return {type, P(s)};
}

} // namespace rules_test
