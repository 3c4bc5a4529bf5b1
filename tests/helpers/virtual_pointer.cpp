// Gives the seat of the Wayland compositor that WAYLAND_DISPLAY names a
// pointer device, as a headless compositor has none, and keeps it there
// until it is ended:
//
//   virtual_pointer
//
// It writes "ready" and a line end once the compositor has the device; the
// compositor then moves its cursor (swaymsg seat - cursor move), and a
// client under it gets the pointer's events. The device is the wlroots
// virtual pointer, made by the one request of its protocol used here,
// marshalled by hand.
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// zwlr_virtual_pointer_manager_v1.create_virtual_pointer(seat, id).
constexpr std::uint32_t kCreateVirtualPointer = 0;
const wl_interface* kNoTypes[] = {nullptr, nullptr};
extern const wl_interface kVirtualPointer;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManager = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
// Nothing is ever asked of the pointer itself; it is there to be moved.
const wl_message kPointerRequests[] = {{"motion", "uff", kNoTypes}};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 1, kPointerRequests, 0, nullptr};

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, kManager.name) == 0) {
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
  }
}

void global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener = {global, global_remove};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::perror("virtual_pointer: cannot connect to the compositor");
    return 1;
  }
  Globals globals;
  wl_registry_add_listener(wl_display_get_registry(display), &kListener, &globals);
  wl_display_roundtrip(display);
  if (globals.manager == nullptr) {
    std::fputs("virtual_pointer: the compositor has no virtual pointers\n", stderr);
    return 1;
  }
  wl_proxy_marshal_constructor(globals.manager, kCreateVirtualPointer, &kVirtualPointer, globals.seat, nullptr);
  if (wl_display_roundtrip(display) < 0) return 1;
  std::puts("ready");
  std::fflush(stdout);
  // Until the compositor goes or the test ends it.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
