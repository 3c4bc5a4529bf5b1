// The services as the scene relies on them, written once, over the text
// screen and the ports of a platform: the real one on a POSIX terminal, the
// tests' fake and the benchmarks' own. What a fatal error writes, when
// Ctrl-C ends the program, that the end turns break checking on and what a
// missing COMSPEC does are the rules here; a platform supplies only what
// lies outside them: the next key, the clock, the pace, running an
// interpreter and the end with a status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/screen/text_encoder.h"
#include "platform/screen/text_screen.h"

namespace rumo {

class PlatformServices : public Platform {
 public:
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  void bios_set_cursor_mode(std::uint32_t mode) override { screen_.set_cursor_mode(mode); }
  void bios_locate(std::int32_t row, std::int32_t col) override { screen_.bios_locate(row, col); }
  void bios_write(SjisText text) override { screen_.bios_write(text); }
  void console_clear() override { screen_.console_clear(); }
  void console_locate(std::int32_t row, std::int32_t col) override { screen_.console_locate(row, col); }
  void write_stdout(SjisText text) override { screen_.write_stdout(text); }

  void enable_break_checking() override;
  bool poll_key() override;
  std::uint16_t last_key() const override { return last_key_; }
  // Break checking is on after every end, whatever a command left it as.
  [[noreturn]] void exit_program() override;
  [[noreturn]] void fatal_error(SjisText message) override;

  SjisText command_tail() const override { return command_tail_; }
  // Without an interpreter named by COMSPEC, the fatal error of its own.
  void run_command(SjisText command) override;

 protected:
  // A look at the keyboard: a key, none, or Ctrl-C while break checking is
  // on, which is never a key.
  struct KeyLook {
    enum class Kind { kNone, kKey, kBreak };
    Kind kind = Kind::kNone;
    std::uint16_t code = 0;
  };

  // A screen in the locale's codeset `codeset`, as nl_langinfo(CODESET)
  // names it; `stdout_is_screen`: standard output leads to the screen itself.
  PlatformServices(std::string_view codeset, bool is_terminal, bool stdout_is_screen, std::string command_tail);
  ~PlatformServices() override = default;

  TextEncoder& encoder() { return encoder_; }
  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  bool break_checking() const { return break_checking_; }
  void set_command_tail(std::string tail) { command_tail_ = std::move(tail); }
  // Ctrl-C once break checking is on: "^C", and the end with status 0.
  [[noreturn]] void end_by_break();

  // --- the ports -------------------------------------------------------------
  // Never waits but for the rest of a key that has begun.
  virtual KeyLook look_for_key(bool break_checking) = 0;
  // The Ctrl-C handler the program was started with back in force.
  virtual void turn_break_checking_on() = 0;
  // The interpreter COMSPEC names, or nullptr.
  virtual const char* interpreter() = 0;
  // Runs `command` through `interpreter` and returns when it has ended.
  virtual void run_interpreter(const char* interpreter, SjisText command) = 0;
  // Ends the program with `status`, after what the screen holds and its last
  // words; `explanation`, when not empty, is a line for standard error.
  [[noreturn]] virtual void end(int status, std::string_view explanation) = 0;

 private:
  // exit_program's rules: break checking on, then the end with the status.
  [[noreturn]] void end_program();

  TextEncoder encoder_;
  TextScreen screen_;
  std::string command_tail_;
  bool break_checking_ = false;
  bool comspec_missing_ = false;
  std::uint16_t last_key_ = 0;
  int exit_status_ = 0;
};

}  // namespace rumo
