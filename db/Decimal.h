#pragma once

#include <cstdint>

namespace lz {

// num / den rounded to the nearest integer, ties to even (den != 0).
inline __int128 roundDivEven(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) { // make the remainder non-negative: num = q*den + r, 0 <= r < den
        r += den;
        q -= 1;
    }
    const __int128 twice = 2 * r;
    if (twice > den || (twice == den && (q & 1) != 0))
        q += 1;
    return q;
}

inline __int128 pow10i(int n) {
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace lz
