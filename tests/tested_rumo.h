// The program the process cases run.
#pragma once

namespace rumo::testing {

// The rumo that RUMO_BINARY names, as the sanitizer tier gives its cases the
// checked build, or else the one built beside the cases.
const char* tested_rumo();

}  // namespace rumo::testing
