#include <charconv>

#include "scene/double_byte_characters.h"
#include "scene/scene.h"

namespace rumo {
namespace {

// As many blanks as the longest clock line the screen can be left showing.
constexpr SjisText kBlanks = "                                                                                ";
static_assert(kBlanks.size() == 80);

template <std::size_t N>
void append_decimal(FixedText<N>& text, std::uint16_t value) {
  char digits[5];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append({digits, static_cast<std::size_t>(end - digits)});
}

template <std::size_t N>
void append_two_digits(FixedText<N>& text, std::uint16_t value) {
  if (value < 10) text.append("0");
  append_decimal(text, value);
}

// The fields a clock line shows: all but the second.
bool same_line(const ClockFields& a, const ClockFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday && a.hour == b.hour &&
         a.minute == b.minute;
}

}  // namespace

// The new line covers only its own columns, so a line shorter than the one
// shown is followed by blanks over the rest of the old one. The text is
// built only when what it shows may differ from what was shown: the line
// shown was built from the fields kept with it.
void Scene::update_clock() {
  ClockFields now;
  platform_.get_date(now);
  platform_.get_time(now);
  if (!shown_clock.empty() && same_line(now, shown_clock_fields_)) return;
  shown_clock_fields_ = now;
  work_line.clear();
  append_decimal(work_line, now.year);
  work_line.append("/");
  append_decimal(work_line, now.month);
  work_line.append("/");
  append_decimal(work_line, now.day);
  work_line.append("(");
  if (now.weekday >= 1 && now.weekday <= kWeekdayNames.size()) work_line.append(kWeekdayNames[now.weekday - 1]);
  work_line.append(") ");
  append_two_digits(work_line, now.hour);
  work_line.append(":");
  append_two_digits(work_line, now.minute);

  if (work_line.view() == shown_clock.view()) return;
  platform_.bios_locate(1, 1);
  platform_.bios_write(work_line.view());
  if (work_line.size() < shown_clock.size()) {
    platform_.bios_write(kBlanks.substr(0, shown_clock.size() - work_line.size()));
  }
  shown_clock.assign(work_line);
}

}  // namespace rumo
