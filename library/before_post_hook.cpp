#include "before_post_hook.h"

namespace kestrel {

void HTTPReqRespBeforePost(OutgoingRequest& request) {
    // 1. Content type of SOAP 1.2. The service reads the action from the SOAPAction header.
    request.replaceHeader("Content-Type", kSoap12ContentType);

    // 2. Client certificate: the row chosen by iIndiceCertificado, DefCertificado.res or the
    //    user goes to request.attachClientCertificate() here.
}

}  // namespace kestrel
