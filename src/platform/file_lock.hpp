// One mutex per file for the files that several objects of the process write (error logs,
// connector logs, tracking logs, the settings file): a read-modify-write of a log under its
// file's lock never loses a line that another thread appended meanwhile.
#pragma once

#include <mutex>
#include <string>

namespace varnik::platform {

// Locks the mutex of the file at `path` (UTF-8). Two spellings of one path ("a/./b", a
// relative path from the current folder) share a mutex. The mutexes live as long as the
// process; the lock is held until the returned object goes.
std::unique_lock<std::mutex> lockFile(const std::string& path);

}  // namespace varnik::platform
