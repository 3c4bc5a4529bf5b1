// The text screen the scene draws on, and the record of what it shows,
// which tells a change from a rewrite and draws the picture again. Its
// bytes are held until their owner sends them. With no terminal, the screen
// is a stream: every write goes into it as it comes, in the codeset, with
// the console's sequences on standard output. On a terminal, the terminal
// is sent, frame by frame, only what makes it show what the record holds,
// the picture standing where its placement in the window puts it, and only
// what fits the window drawn; the record holds all of it. Standard output
// may lead elsewhere than the screen, and gets the console's sequences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen/output_buffer.h"
#include "platform/screen/picture_placement.h"
#include "platform/screen/screen_record.h"
#include "platform/screen/screen_update.h"
#include "platform/screen/text_encoder.h"

namespace rumo {

class TextScreen {
 public:
  // `stdout_is_screen`: standard output leads to the screen itself.
  TextScreen(TextEncoder& encoder, bool is_terminal, bool stdout_is_screen);
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // The window the picture is drawn in from now on.
  void place_in(WindowSize window);

  void set_cursor_mode(std::uint32_t mode);
  // Called the most of all, sixteen times each a ride step: inline, so that
  // the platform's forward is the only call.
  void bios_locate(std::int32_t row, std::int32_t col) {
    row &= 0xFF;
    col &= 0xFF;
    if (!is_terminal_) append_position(row, col);
    record_.locate(row, col);
  }
  void bios_write(SjisText text) {
    draw(text);
    text_only_ = false;
  }
  // On a terminal that is standard output, the cursor goes home with the
  // clear, as it did on the console the scene was made for.
  void console_clear();
  void console_locate(std::int32_t row, std::int32_t col) {
    // Not on a terminal that is the screen: there is no window to place it in.
    if (!stdout_is_screen() || !is_terminal_) append_position(row, col);
    if (stdout_is_screen()) record_.locate(row, col);
  }
  // On a terminal that is standard output, text written on a cleared screen
  // is the program's last words: held, to be written after the terminal has
  // been given back, at the user's own cursor.
  void write_stdout(SjisText text);

  // The end of a frame: on a terminal, what it changed goes into what is
  // held for the screen.
  void end_frame();
  // Whether what was drawn since the last call changes what the screen
  // shows: on a terminal, whether anything is held for it after end_frame,
  // or whether the picture changed where the window does not show all of
  // it, since a larger window shows the picture as it is at once.
  bool take_changed() {
    const bool drawn = record_.take_changed();
    if (!is_terminal_) return drawn;
    return !screen_out_.empty() || (separate_stdout_ && !separate_stdout_->empty()) ||
           (drawn && !placement_.shows_whole_picture());
  }
  // On a terminal: what it shows is not known any more; the next frame
  // clears it and draws the record again.
  void repaint();
  // On a terminal: another program may have written to it; the next frame
  // that changes anything writes every cell of the window over instead.
  void repair_with_next_change() { update_.repair_with_next_change(); }
  // Bytes for the screen that draw nothing of the picture: the width probe's.
  void send_raw(std::string_view bytes) { screen_out_.append(bytes); }
  // The bytes, for a terminal screen, that leave its cursor at column 1 of a
  // line holding nothing of the picture.
  std::string_view prompt_line() const;
  // Those bytes below the scene, wherever the picture is placed.
  std::string_view prompt_below_scene() const { return prompt_below_scene_; }
  // The last words, followed by a line end unless they end with one.
  std::string_view last_words();

  // What the screen shows, in the picture's cells.
  const ScreenRecord& record() const { return record_; }
  // What is held for the screen, and for a standard output that is not the
  // screen (nullptr when it is); the latter goes out first.
  OutputBuffer& screen_output() { return screen_out_; }
  OutputBuffer* separate_stdout() { return separate_stdout_.get(); }

 private:
  bool stdout_is_screen() const { return !separate_stdout_; }
  OutputBuffer& stdout_buffer() { return separate_stdout_ ? *separate_stdout_ : screen_out_; }
  // At the cursor; in the stream too.
  void draw(SjisText text) {
    if (!is_terminal_) encoder_.append(text, screen_out_);
    record_.write(text);
  }
  // ESC "[" row ";" col "H" into the stream, or to a standard output that
  // is not the screen.
  void append_position(std::int32_t row, std::int32_t col);

  TextEncoder& encoder_;
  bool is_terminal_;
  OutputBuffer screen_out_;
  std::unique_ptr<OutputBuffer> separate_stdout_;
  ScreenRecord record_;
  ScreenUpdate update_;
  PicturePlacement placement_;
  std::string prompt_below_scene_;
  OutputBuffer last_words_{0};
  bool last_line_has_text_ = false;
  // A clear reached the screen and nothing of the picture has been drawn since.
  bool text_only_ = false;
};

}  // namespace rumo
