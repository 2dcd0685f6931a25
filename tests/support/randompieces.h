// Texts for differential tests: a random number of pieces, drawn at random and joined.
#pragma once

#include <iterator>
#include <random>

// Between minCount and maxCount pieces of pieces (a container or an array), joined.
template <typename Text, typename Pieces>
Text JoinRandomPieces(std::mt19937 &random, const Pieces &pieces, int minCount, int maxCount)
{
    Text text;
    const int count = minCount + int(random() % unsigned(maxCount - minCount + 1));
    for (int i = 0; i < count; ++i)
        text += pieces[random() % std::size(pieces)];
    return text;
}
