// Which token certificate a row number meant when a caller's index last presented it. Token rows
// come after the store folder's, so importing or removing a certificate of the folder moves them:
// the index a host keeps (and iIndiceCertificado, which the plain forms reuse) would then name
// another certificate. With this memory the same number keeps presenting the token certificate it
// named, wherever it is listed now, or the call says plainly that it is not there.
//
// One memory per process, shared by every thread; it holds no secret, only token serials and key IDs.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "certificates/certificate.h"

namespace kestrel {

class TokenRowMemory {
public:
    void remember(int row, const certificates::TokenIdentity& token);
    void forget(int row);
    std::optional<certificates::TokenIdentity> tokenOfRow(int row) const;

private:
    mutable std::mutex mutex_;
    std::map<int, certificates::TokenIdentity> rows_;
};

// The process's memory, used by the before-post hook.
TokenRowMemory& processTokenRowMemory();

}  // namespace kestrel
