// One result guide (TResultLote_GNRE/resultado/guia) made from a guide of a batch:
// the guide's data as sent, its situation, and the payment data the portal adds
// (nossoNumero, payment deadline, typeable line and bar code).
#pragma once

#include <string>

#include "state/scenario.h"
#include "xml/xml_element.h"

namespace gnre_sim {

struct GuideContext {
    std::string receipt;       // receipt number of the batch, 14 (or 10) digits
    int position = 1;          // 1-based position of the guide in the batch
    std::string receivedDate;  // "YYYY-MM-DD", the deadline when the guide names no date
    bool pix = false;          // the state accepts PIX for the guide's revenues: add a qrcodePayload
};

// 16 digits: the receipt number and the guide's position.
std::string nossoNumeroOf(const GuideContext& context);

// A processed guide (situacaoGuia 0) carries the payment data, and with context.pix a
// fictitious PIX payload (tables/pix_payload.h) for its amount. A refused one (the
// scenario's situation 1 to 4) carries its data and motivosRejeicao instead. A layout
// 2.00 guide without valorGNRE gets the computed amount, which the result layout requires.
XmlElement resultGuide(const XmlElement& sentGuide, const GuideContext& context,
                       const GuideOutcome* refusal = nullptr);

}  // namespace gnre_sim
