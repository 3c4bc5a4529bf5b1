#include "platform/screen/text_screen.h"

#include "platform/screen/escape_sequences.h"

namespace rumo {

TextScreen::TextScreen(TextEncoder& encoder, bool is_terminal, bool stdout_is_screen)
    : encoder_(encoder),
      is_terminal_(is_terminal),
      separate_stdout_(stdout_is_screen ? nullptr : std::make_unique<OutputBuffer>()) {
  place_in({});
}

void TextScreen::place_in(WindowSize window) {
  // Without a terminal there is no window: the stream is the picture.
  placement_ = is_terminal_ ? PicturePlacement(window) : PicturePlacement();
  prompt_below_scene_ = CursorPosition(placement_.prompt_row(), 1).bytes();
  prompt_below_scene_ += "\r\n";
}

void TextScreen::set_cursor_mode(std::uint32_t mode) {
  const bool shown = mode != kAnimationCursorMode;
  screen_out_.append(shown ? kShowCursor : kHideCursor);
  record_.show_cursor(shown);
}

void TextScreen::locate(OutputBuffer& out, std::int64_t row, std::int64_t col) {
  out.append(CursorPosition(placement_.window_row(row), placement_.window_col(col)).bytes());
}

void TextScreen::draw(SjisText text) {
  const std::size_t fits = placement_.fitting(text, record_.cursor_row(), record_.cursor_col());
  encoder_.append(text.substr(0, fits), screen_out_);
  record_.write(text);
}

void TextScreen::bios_locate(std::int32_t row, std::int32_t col) {
  row &= 0xFF;
  col &= 0xFF;
  locate(screen_out_, row, col);
  record_.locate(row, col);
}

void TextScreen::bios_write(SjisText text) {
  draw(text);
  text_only_ = false;
}

void TextScreen::console_clear() {
  stdout_buffer().append(kClearScreen);
  if (!stdout_is_screen()) return;
  record_.clear();
  text_only_ = true;
  if (is_terminal_) {
    // Home is the window's top left, where another program begins.
    screen_out_.append(kCursorHome);
    record_.locate(1 - placement_.window_row(0), 1 - placement_.window_col(0));
  }
}

void TextScreen::console_locate(std::int32_t row, std::int32_t col) {
  if (!stdout_is_screen()) {
    // Not on the screen: there is no window to place it in.
    separate_stdout_->append(CursorPosition(row, col).bytes());
    return;
  }
  locate(screen_out_, row, col);
  record_.locate(row, col);
}

void TextScreen::write_stdout(SjisText text) {
  if (!stdout_is_screen()) {
    encoder_.append(text, *separate_stdout_);
  } else if (is_terminal_ && text_only_) {
    encoder_.append(text, last_words_);
    for (char c : text) {
      if (c == '\n') {
        last_line_has_text_ = false;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        last_line_has_text_ = true;
      }
    }
  } else {
    draw(text);
  }
}

void TextScreen::repaint() {
  if (!is_terminal_) return;
  screen_out_.append(kClearScreen);
  for (int row = 1; row <= ScreenRecord::kRows; ++row) {
    const std::string_view cells = record_.row(row);
    const std::size_t first = cells.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    const std::size_t last = cells.find_last_not_of(' ');
    const auto col = static_cast<std::int64_t>(first) + 1;
    const SjisText text = cells.substr(first, last - first + 1);
    locate(screen_out_, row, col);
    encoder_.append(text.substr(0, placement_.fitting(text, row, col)), screen_out_);
  }
  locate(screen_out_, record_.cursor_row(), record_.cursor_col());
}

std::string_view TextScreen::prompt_line() const {
  if (!is_terminal_ || text_only_) return {};
  return prompt_below_scene_;
}

std::string_view TextScreen::last_words() {
  if (last_line_has_text_) {
    last_words_.append("\r\n");
    last_line_has_text_ = false;
  }
  return last_words_.pending();
}

}  // namespace rumo
