// The manual pages as the tests read them: a section, the options it tags and the exit
// statuses it lists, so that each can be checked against the program's own tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The page dist/NAME of the source tree, as written (before CMake fills it in).
std::string ReadManualPage(std::string_view name);

// The text of section `title` (".SH TITLE" up to the next ".SH"); empty when none.
std::string ManualSection(const std::string& page, std::string_view title);

// The options a section's tagged paragraphs (".TP" and the line after it) name, in order:
// "--dir", "-h", ... as a player types them.
std::vector<std::string> TaggedOptions(const std::string& section);

// The numbers a section's tagged paragraphs give (".TP" then ".B 4"), in order.
std::vector<int> TaggedNumbers(const std::string& section);

}  // namespace qm
