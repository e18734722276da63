// Failures of the certificate store. The message is Portuguese: it reaches the user as it stands
// (an error box of the library, or the CLI's error line).
#pragma once

#include <stdexcept>

namespace kestrel::certificates {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestrel::certificates
