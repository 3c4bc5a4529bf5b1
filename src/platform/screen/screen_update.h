// What a terminal shows of the picture, and the bytes that bring it to what
// the record holds: only the cells that differ, each run of them after one
// cursor move, a short stretch of unchanged cells between two runs sent
// along where that takes fewer bytes than another move. A run covers whole
// characters of what is shown as well as of the record, so that the
// terminal never blanks half of one on its own. A repaint is the same
// against a cleared terminal; a repair writes every cell of the window over
// instead, with no clear. Nothing is sent for a record that shows what the
// terminal does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/screen/output_buffer.h"
#include "platform/screen/picture_placement.h"
#include "platform/screen/screen_record.h"
#include "platform/screen/text_encoder.h"

namespace rumo {

class ScreenUpdate {
 public:
  ScreenUpdate() { blank(); }

  // The terminal was cleared, by a clear in the record: the next update
  // begins with a clear, which homes the cursor, and what was drawn after it
  // is what it sends.
  void cleared();
  // Nothing is known of what the terminal shows any more (it was taken again,
  // resized, wiped): the next update sets the modes the picture is drawn
  // with, clears the terminal and draws all of the picture, with the cursor
  // mode.
  void forget(ScreenRecord& record);
  // What the terminal shows may not be what was sent (another program may
  // have written to it): the next update that changes anything writes every
  // cell of the window over instead, with the modes and the cursor mode, and
  // no clear, so that nothing of the picture flashes.
  void repair_with_next_change() { repair_pending_ = true; }
  // Appends to `out` what makes the terminal show `record` as `placement`
  // places it in the window: the clear, the cursor mode where it differs,
  // then every run of cells that changed, of which only what fits the window
  // is sent. Takes what the record says was written.
  void append(ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder, OutputBuffer& out);

 private:
  enum class Cursor { kUnknown, kShown, kHidden };

  void blank();
  void append_cursor_mode(const ScreenRecord& record, OutputBuffer& out);
  // The cursor mode where it differs, and the changes among the cells
  // written.
  void append_changes(ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder, OutputBuffer& out);
  // The changes among the cells of `row` that were written.
  void append_row(const ScreenRecord& record, int row, ScreenRecord::Written written, const PicturePlacement& placement,
                  TextEncoder& encoder, OutputBuffer& out);
  // Every cell of the window, the picture's as the record holds them and
  // blanks around it.
  void append_window(const ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder,
                     OutputBuffer& out);
  // The cells from `first` to `last` of the picture's `row`, as they fit
  // the window, after a cursor move to the first.
  static void send(const ScreenRecord& record, int row, int first, int last, const PicturePlacement& placement,
                   TextEncoder& encoder, OutputBuffer& out);

  std::array<std::array<char, ScreenRecord::kCols>, ScreenRecord::kRows> shown_;
  std::array<std::array<bool, ScreenRecord::kCols>, ScreenRecord::kRows> shown_halves_;
  Cursor cursor_ = Cursor::kUnknown;
  bool clear_pending_ = false;
  bool modes_pending_ = false;
  bool repair_pending_ = false;
};

}  // namespace rumo
