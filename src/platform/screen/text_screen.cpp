#include "platform/screen/text_screen.h"

#include "platform/screen/escape_sequences.h"

namespace rumo {

TextScreen::TextScreen(TextEncoder& encoder, bool is_terminal, bool stdout_is_screen)
    : encoder_(encoder),
      is_terminal_(is_terminal),
      separate_stdout_(stdout_is_screen ? nullptr : std::make_unique<OutputBuffer>()) {}

void TextScreen::set_cursor_mode(std::uint32_t mode) {
  const bool shown = mode != kAnimationCursorMode;
  screen_out_.append(shown ? kShowCursor : kHideCursor);
  record_.show_cursor(shown);
}

void TextScreen::bios_locate(std::int32_t row, std::int32_t col) {
  row &= 0xFF;
  col &= 0xFF;
  screen_out_.append(CursorPosition(row, col).bytes());
  record_.locate(row, col);
}

void TextScreen::bios_write(SjisText text) {
  encoder_.append(text, screen_out_);
  record_.write(text);
  text_only_ = false;
}

void TextScreen::console_clear() {
  stdout_buffer().append(kClearScreen);
  if (!stdout_is_screen()) return;
  record_.clear();
  text_only_ = true;
  if (is_terminal_) {
    screen_out_.append(kCursorHome);
    record_.locate(1, 1);
  }
}

void TextScreen::console_locate(std::int32_t row, std::int32_t col) {
  stdout_buffer().append(CursorPosition(row, col).bytes());
  if (stdout_is_screen()) record_.locate(row, col);
}

void TextScreen::write_stdout(SjisText text) {
  encoder_.append(text, stdout_buffer());
  if (stdout_is_screen()) record_.write(text);
}

void TextScreen::repaint() {
  if (!is_terminal_) return;
  screen_out_.append(kClearScreen);
  for (int row = 1; row <= ScreenRecord::kRows; ++row) {
    const std::string_view cells = record_.row(row);
    const std::size_t first = cells.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    const std::size_t last = cells.find_last_not_of(' ');
    screen_out_.append(CursorPosition(row, static_cast<std::int64_t>(first) + 1).bytes());
    encoder_.append(cells.substr(first, last - first + 1), screen_out_);
  }
  screen_out_.append(CursorPosition(record_.cursor_row(), record_.cursor_col()).bytes());
}

std::string_view TextScreen::prompt_line() const {
  if (!is_terminal_) return {};
  if (text_only_) return record_.cursor_col() == 1 ? std::string_view() : "\r\n";
  return kPromptBelowScene;
}

}  // namespace rumo
