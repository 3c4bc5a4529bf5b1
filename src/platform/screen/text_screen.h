// The text screen the scene draws on: its writes in the terminal's codeset,
// held until the tick sends them; the console's sequences on standard output,
// which may lead elsewhere than the screen; and the record of what the screen
// shows, which tells a change from a rewrite and draws the picture again.
// It only holds bytes: its owner sends them. On a terminal the picture
// stands where its placement in the window puts it, and only what fits the
// window is drawn; the record holds all of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen/output_buffer.h"
#include "platform/screen/picture_placement.h"
#include "platform/screen/screen_record.h"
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
  bool cursor_hidden() const { return !record_.cursor_shown(); }
  void bios_locate(std::int32_t row, std::int32_t col);
  void bios_write(SjisText text);
  // On a terminal that is standard output, the cursor goes home with the
  // clear, as it did on the console the scene was made for.
  void console_clear();
  void console_locate(std::int32_t row, std::int32_t col);
  // On a terminal that is standard output, text written on a cleared screen
  // is the program's last words: held, to be written after the terminal has
  // been given back, at the user's own cursor.
  void write_stdout(SjisText text);

  // Whether what was written since the last call changed what the screen shows.
  bool take_changed() { return record_.take_changed(); }
  // On a terminal: clears it, draws the record again and puts the cursor
  // back where it stood.
  void repaint();
  // Bytes for the screen that draw nothing of the picture: the width probe's.
  void send_raw(std::string_view bytes) { screen_out_.append(bytes); }
  // The bytes, for a terminal screen, that leave its cursor at column 1 of a
  // line holding nothing of the picture.
  std::string_view prompt_line() const;
  // Those bytes below the scene, wherever the picture is placed.
  std::string_view prompt_below_scene() const { return prompt_below_scene_; }
  // The last words, followed by a line end unless they end with one.
  std::string_view last_words();

  bool is_terminal() const { return is_terminal_; }
  // What the screen shows, in the picture's cells.
  const ScreenRecord& record() const { return record_; }
  // What is held for the screen, and for a standard output that is not the
  // screen (nullptr when it is); the latter goes out first.
  OutputBuffer& screen_output() { return screen_out_; }
  OutputBuffer* separate_stdout() { return separate_stdout_.get(); }

 private:
  bool stdout_is_screen() const { return !separate_stdout_; }
  OutputBuffer& stdout_buffer() { return separate_stdout_ ? *separate_stdout_ : screen_out_; }
  // Positions at the picture's (row, col) in the window.
  void locate(OutputBuffer& out, std::int64_t row, std::int64_t col);
  // What of `text` fits the window, at the cursor.
  void draw(SjisText text);

  TextEncoder& encoder_;
  bool is_terminal_;
  OutputBuffer screen_out_;
  std::unique_ptr<OutputBuffer> separate_stdout_;
  ScreenRecord record_;
  PicturePlacement placement_;
  std::string prompt_below_scene_;
  OutputBuffer last_words_{0};
  bool last_line_has_text_ = false;
  // A clear reached the screen and nothing of the picture has been drawn since.
  bool text_only_ = false;
};

}  // namespace rumo
