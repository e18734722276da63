#include "exchange/envelope.h"

namespace kestrel {

std::string fncMontaEnvelope(std::string_view namespaceUri, int iUF, std::string_view sVersaoDados,
                             std::string_view sMensagem) {
    std::string envelope;
    envelope.reserve(512 + 2 * namespaceUri.size() + sVersaoDados.size() + sMensagem.size());
    envelope += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    envelope +=
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
    envelope += "<soap12:Header>";
    envelope.append("<gnreCabecMsg xmlns=\"").append(namespaceUri).append("\">");
    envelope.append("<cUF>").append(std::to_string(iUF)).append("</cUF>");
    envelope.append("<versaoDados>").append(sVersaoDados).append("</versaoDados>");
    envelope += "</gnreCabecMsg>";
    envelope += "</soap12:Header>";
    envelope += "<soap12:Body>";
    envelope.append("<gnreDadosMsg xmlns=\"").append(namespaceUri).append("\">");
    envelope += sMensagem;
    envelope += "</gnreDadosMsg>";
    envelope += "</soap12:Body>";
    envelope += "</soap12:Envelope>";
    return envelope;
}

}  // namespace kestrel
