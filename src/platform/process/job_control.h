// The job this program runs in, as a shell with job control sees it.
#pragma once

namespace rumo {

// No process of this program's group has a parent in another group of the
// same session, as far as the program's own ancestors in the group tell:
// no shell would continue the group, and the kernel discards the stops
// sent to it (a tmux pane's `exec rumo`).
bool group_orphaned();

}  // namespace rumo
