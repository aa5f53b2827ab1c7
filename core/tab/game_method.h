// Text utilities for player-facing lists: the initial-letter key of a name
// (names in Chinese characters sort and filter by the first letter of their
// pinyin reading), the digits of an input, and counting a key in a text.
#pragma once

#include <string>

class CGameMethod {
public:
    // U+4E00..U+9FA5: the reading's initial; "A".."Z" lower-cased; "a".."z"
    // and "0".."9" unchanged; anything else "#".
    static char _pinyinFirstLetter(unsigned short code);
    // The reading's initial for U+4E00..U+9FA5, "#" otherwise.
    static char _matchHanzi(unsigned short code);

    // One character per character of the UTF-8 text: codes up to 255 stay
    // that byte, others become their `_pinyinFirstLetter`. A sequence cut
    // short by the end of the text ends the walk. Null gives "".
    static std::string GetAlphanumericFront(const char* text);
    // The text with everything but "0".."9" removed.
    static std::string GetPureNumericString(const char* text);
    // Non-overlapping occurrences of `key` in `text`; 0 for an empty key.
    static int GetKeyCountByString(const char* text, const char* key);

    // Location is not available in this game: all three give 0.
    static double GetSelfLongitude();
    static double GetSelfLatitude();
    static double DistanceBetweenOrderBy(double longitude1, double latitude1, double longitude2, double latitude2);
};
