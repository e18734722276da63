// The library's before-post hook: runs once per service call, after the transport has set the
// request's headers and before any byte of the body goes out.
#pragma once

#include "transport/outgoing_request.h"

namespace kestrel {

inline constexpr const char* kSoap12ContentType = "application/soap+xml; charset=utf-8";

// Sets the SOAP 1.2 content type in place of the transport's "text/xml" one (the SOAPAction
// header stays) and attaches the client certificate of `certificateRow` (the call's
// iIndiceCertificado; -1: DefCertificado.res or the selection dialog). Never stops the request.
void HTTPReqRespBeforePost(OutgoingRequest& request, int certificateRow);

}  // namespace kestrel
