// Powers of ten in extended precision, built from two small tables.
#pragma once

namespace tavrix {

// 10^n for n >= 0: 10^(n mod 8) from a table of exact integers, times the large constants
// 10^8 ... 10^4096 for the set bits of n div 8, lowest first, and once more 10^4096 when n exceeds
// 4096. Every product is rounded to extended precision; exact up to n = 27, infinite from 10^4933.
long double PowerOfTen(int n);

}  // namespace tavrix
