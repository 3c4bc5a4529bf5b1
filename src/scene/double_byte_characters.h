// Every double-byte character the scene writes, each as its two Shift-JIS
// bytes. The screen measures how wide the terminal draws each of these.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "platform/platform.h"

namespace rumo {

// Some second bytes fall in the ASCII range, such as 0x5A, which is Z, and 0x40, which is @, so a
// byte-wise search for an ASCII character can match inside one of these.
inline constexpr SjisText kWhiteCircle = "\x81\x9B";        // "○"
inline constexpr SjisText kIdeographicZero = "\x81\x5A";    // "〇"
// The pedal writes this, the white square and two blanks over one another; all are two bytes long,
// so each replaces the last one whole.
inline constexpr SjisText kBlackSquare = "\x81\xA1";        // "■"
inline constexpr SjisText kWhiteSquare = "\x81\xA0";        // "□"
inline constexpr SjisText kHeavyLeftT = "\x84\xB2";         // "┫"
inline constexpr SjisText kUpT = "\x84\xA8";                // "┴"
inline constexpr SjisText kFullwidthLess = "\x81\x83";      // "＜"
inline constexpr SjisText kFullwidthGreater = "\x81\x84";   // "＞"
inline constexpr SjisText kTherefore = "\x81\x88";          // "∴"
inline constexpr SjisText kIntersection = "\x81\xBF";       // "∩"
inline constexpr SjisText kIdeographicSpace = "\x81\x40";   // "　"
inline constexpr SjisText kWhiteStar = "\x81\x99";          // "☆"
inline constexpr SjisText kFullwidthAsterisk = "\x81\x96";  // "＊"
inline constexpr SjisText kTwoDotLeader = "\x81\x64";       // "‥"
inline constexpr SjisText kSunday = "\x93\xFA";             // "日"
inline constexpr SjisText kMonday = "\x8C\x8E";             // "月"
inline constexpr SjisText kTuesday = "\x89\xCE";            // "火"
inline constexpr SjisText kWednesday = "\x90\x85";          // "水"
inline constexpr SjisText kThursday = "\x96\xD8";           // "木"
inline constexpr SjisText kFriday = "\x8B\xE0";             // "金"
inline constexpr SjisText kSaturday = "\x93\x79";           // "土"

// Indexed by weekday number less one: Sunday first.
inline constexpr std::array<SjisText, 7> kWeekdayNames = {
    kSunday, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday};

// A character added above must be listed here too, or its width is not measured. The count guards
// the list: too many entries do not compile, and too few leave empty ones that fail the assertion
// below.
inline constexpr std::array<SjisText, 21> kSceneDoubleByteCharacters = {
    kWhiteCircle,       kIdeographicZero,  kBlackSquare, kWhiteSquare,  kHeavyLeftT,       kUpT,
    kFullwidthLess,     kFullwidthGreater, kTherefore,   kIntersection, kIdeographicSpace, kWhiteStar,
    kFullwidthAsterisk, kTwoDotLeader,     kSunday,      kMonday,       kTuesday,          kWednesday,
    kThursday,          kFriday,           kSaturday};

// Also catches a character typed as itself instead of as escapes: in UTF-8 source a black square
// would be three bytes.
static_assert(std::ranges::all_of(kSceneDoubleByteCharacters, [](SjisText c) { return c.size() == 2; }));

// The span refers to an array that lives as long as the program, so a caller may keep it.
inline std::span<const SjisText> scene_double_byte_characters() { return kSceneDoubleByteCharacters; }

}  // namespace rumo
