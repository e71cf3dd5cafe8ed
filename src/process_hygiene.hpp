#pragma once

namespace lumora {

// Reopens a closed stdin, stdout or stderr on /dev/null, so reads see end of input and
// writes go nowhere instead of landing in some file opened later on that number; and
// ignores SIGPIPE, so a controller that stops reading costs records, not the process.
// Call first thing, before any thread or file exists.
void prepare_standard_streams();

}  // namespace lumora
