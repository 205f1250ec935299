// Misuse of a platform service stops the program through one exception, so that the
// error report is shown by the top of the program and files close on the way out.
#include "platform/errors.h"

namespace qm {

void Fail(std::string message, std::string place) {
  throw PlatformError{std::move(message), std::move(place)};
}

}  // namespace qm
