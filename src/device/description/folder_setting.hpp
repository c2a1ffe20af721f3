// The folder rule of the settings that name a folder (descriptions, sniffer log and
// settings): the value, taken as given, with a trailing "/" when that folder exists or
// can be created with its missing parents; otherwise no folder (empty).
#pragma once

#include <string>
#include <string_view>

namespace varnik::device {

// Trims characters up to the blank (control characters and blanks) at both ends.
std::u16string trimBlanks(std::u16string_view text);
// The folder with a trailing "/" when it exists or was created; empty otherwise.
std::u16string existingOrCreatedFolder(std::u16string_view value);
bool folderExists(std::u16string_view folder);

}  // namespace varnik::device
