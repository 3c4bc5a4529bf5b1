/*
 * Sends the program's text and cursor changes either into the record of the picture or straight
 * into byte buffers. On a terminal the picture goes out in end_frame(), as the difference between
 * the record and what is shown; without one, end_frame() adds nothing. Once console_clear() has
 * cleared a terminal that stdout writes to, text is gathered for last_words() instead of drawn.
 */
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
  // Without a terminal end_frame() would not send the mode, so it goes into the stream here.
  if (!is_terminal_) screen_out_.append(shown ? kShowCursor : kHideCursor);
  record_.show_cursor(shown);
}

void TextScreen::append_position(std::int32_t row, std::int32_t col) {
  stdout_buffer().append(CursorPosition(row, col).bytes());
}

void TextScreen::console_clear() {
  if (!stdout_is_screen() || !is_terminal_) stdout_buffer().append(kClearScreen);
  if (!stdout_is_screen()) return;
  // Leaves the cursor where it was, hence the locate() below, in the picture's coordinates: where
  // window_row(0) is 3, the window's row 1 is the picture's row -2.
  record_.clear();
  text_only_ = true;
  if (is_terminal_) {
    update_.cleared();
    // Home is the window's top left, where another program begins.
    record_.locate(1 - placement_.window_row(0), 1 - placement_.window_col(0));
  }
}

void TextScreen::write_stdout(SjisText text) {
  if (!stdout_is_screen()) {
    encoder_.append(text, *separate_stdout_);
  } else if (is_terminal_ && text_only_) {
    encoder_.append(text, last_words_);
    for (char c : text) {
      // Other control characters leave the flag alone: "abc" and a carriage return still count as
      // a line with text, until the line feed.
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

void TextScreen::end_frame() {
  if (is_terminal_) update_.append(record_, placement_, encoder_, screen_out_);
}

void TextScreen::repaint() {
  // Sends nothing itself; the next end_frame() does.
  if (is_terminal_) update_.forget(record_);
}

std::string_view TextScreen::prompt_line() const {
  if (!is_terminal_ || text_only_) return {};
  return prompt_below_scene_;
}

std::string_view TextScreen::last_words() {
  if (last_line_has_text_) {
    last_words_.append("\r\n");
    // Reset so that a second call does not add another line end.
    last_line_has_text_ = false;
  }
  return last_words_.pending();
}

}  // namespace rumo
