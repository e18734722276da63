#include "certificates/openssl_handles.h"

#include <openssl/err.h>

namespace kestrel::certificates {

std::string takeOpenSslError() {
    unsigned long code = ERR_peek_last_error();
    std::string text;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = buffer;
    }
    ERR_clear_error();
    return text;
}

}  // namespace kestrel::certificates
