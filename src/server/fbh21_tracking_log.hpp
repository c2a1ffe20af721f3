// The tracking log of a VARNIK_FBH21 object: a text file of the frames it exchanged, the
// errors it reported and the scripts it ran, kept to a row limit. Every entry rewrites the
// file through a temporary file and a rename, under the file's process-wide lock, so two
// objects that share one log lose no line and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/description/low_level.hpp"

namespace varnik::server {

struct TrackingTarget {
  bool engaged = false;
  std::u16string folder;  // with a trailing "/"
  std::u16string fileName;
  std::int32_t rowLimit = 100;
  std::uint32_t codePage = 1250;  // of the file's text
};

// Appends the entry (an entry with line breaks becomes several lines) and keeps the newest
// rowLimit - 1 lines once the file would hold more than rowLimit. Nothing happens unless
// tracking is engaged and the folder exists (the folder is never created here). A failure
// to write is told on standard error and in `failure` ("<file>: <reason>"); the command the
// entry records has already run, so it is never an exception. True when the entry was
// written.
bool log_Tracking(const TrackingTarget& target, std::u16string_view entry, std::string* failure = nullptr);

// Whether the tracking log may take the file at `path` (UTF-8) as its own: there is none
// yet, it is empty, or every line in it is one of the log's own entries (a frame, an error,
// the status bytes; empty lines). Any other file, or a folder of that name, is not the log's
// to cut to its row limit. The lines of a script entry are the client's own text and cannot
// be told from a foreign file's, so a log holding one is refused here as well.
bool trackingFileAdoptable(const std::string& path, std::uint32_t codePage);

// "[Request];[<date and time>];[<repeat>];[Command = <command>]" TAB header data footer;
// the answer's tag is "[Answer ]", nine characters like the request's.
std::u16string trafficEntry(bool request, std::u16string_view dateAndTime, std::u16string_view repeat,
                            std::u16string_view command, std::u16string_view hexHeader, std::u16string_view hexData,
                            std::u16string_view hexFooter);
// "[Error Code = <code>]" TAB message.
std::u16string errorEntry(std::int32_t code, std::u16string_view message);
// "[Status bytes]:" CR LF "English:" CR LF and one line "<description>[<byte>,<bit>]: True"
// CR LF for every bit of the last answer that is set and counts as an error for the end
// user; empty when there is none.
std::u16string statusEntry(const device::TLowLevel& lowLevel);

}  // namespace varnik::server
