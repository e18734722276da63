/*
 * Answers HTTP requests the way the GNRE portal does, one method per service. post maps the path
 * to a service, handleService checks the message step by step, and answerMessage hands it to the
 * service's own method. Batches are asynchronous: a reception stores the message and returns a
 * receipt, and a later result query with that receipt computes the answer from the stored batch,
 * once the processing time has passed. Guide batches live in store_ and guide-query batches in
 * queries_, each with its own receipts. Business refusals travel as HTTP 200 with a status code,
 * while a broken envelope gets a SOAP fault with 500.
 */
#include "gnre_service.h"

#include "answers/answers.h"
#include "answers/batch_limits.h"
#include "answers/guide_query.h"
#include "answers/uf_config_answer.h"
#include "kestrel/gnre_xml/xml_escape.h"
#include "xml/soap_envelope.h"
#include "xml/xml_document.h"
#include "xml/xml_writer.h"

namespace gnre_sim {
namespace {

constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";
// The result layout of the guide queries takes ten-digit receipts only.
constexpr std::size_t kQueryReceiptDigits = 10;

const StatusCode& schemaFailureOf(Service service) {
    switch (service) {
        case Service::LoteRecepcao:
        case Service::LoteRecepcaoConsulta:
            return status::kBatchSchemaFailure;
        case Service::ResultadoLote:
        case Service::ResultadoLoteConsulta:
            return status::kQuerySchemaFailure;
        case Service::ConfigUF:
            return status::kConfigSchemaFailure;
    }
    // Reached only by a value outside the enumerators; keeping the switch without a default lets
    // the compiler point out a service that was not given a case.
    return status::kBatchSchemaFailure;
}

// Gives an empty string when there is no request, no such field or an empty field alike, so
// callers cannot tell these apart and treat empty as not given.
std::string messageField(const SoapRequest* request, std::string_view name) {
    if (request == nullptr) {
        return {};
    }
    const xmlNode* field = findChildElement(request->message, kGnreNamespace, name);
    return field ? directText(field) : std::string();
}

// The environment named in the request message; the configured one when the message
// names none that the answer layouts accept.
std::string ambienteOf(const SoapRequest* request, const std::string& fallback) {
    auto ambiente = messageField(request, "ambiente");
    return (ambiente == "1" || ambiente == "2") ? ambiente : fallback;
}

// The status is 200 for refusals too: the outcome is in the payload's code. The service name is
// put in front of the summary here, so callers pass only the rest.
HttpAnswer soapAnswer(Service service, const XmlElement& payload, std::string summary, SoapVersion version) {
    return {200, std::string(answerContentType(version)), answerEnvelope(service, payload, version),
            std::string(traitsOf(service).name) + " " + std::move(summary)};
}

// 301 without gnreCabecMsg, 302 without versaoDados, 303 for a layout the service
// does not answer; nothing when the header is in order.
const StatusCode* headerRefusal(Service service, const SoapRequest& request) {
    // Has to come before the version test, since a missing header also leaves no version to read
    // and would otherwise be reported as 302.
    if (!request.headerFound) {
        return &status::kHeaderMissing;
    }
    if (request.versaoDados.empty()) {
        return &status::kVersionMissing;
    }
    return acceptsVersion(service, request.versaoDados) ? nullptr : &status::kVersionNotSupported;
}

// For the log of a request refused for want of its header: what the header held instead, so that
// whoever runs the simulator sees why a header that is there was not taken.
std::string headerNote(Service service, const SoapRequest& request) {
    if (request.headerFound) {
        return {};
    }
    // Two levels of absence: no value means that no header of that name was seen, while an empty
    // string means that one was there without a namespace.
    if (!request.refusedHeaderNamespace) {
        return "(o Header não traz gnreCabecMsg)";
    }
    const auto& found = *request.refusedHeaderNamespace;
    return "(gnreCabecMsg " +
           (found.empty() ? std::string("sem namespace") : "no namespace '" + found + "'") +
           ", que este serviço não aceita; use '" + serviceNamespace(service) + "')";
}

// Maps the code a scenario gives to a full status. Any code other than 101 and 154 ends up as
// kCnpjNotEnabled, so a new refusal code needs its own case here.
const StatusCode& receptionStatus(const std::string& codigo) {
    if (codigo == "101") {
        return status::kInvalidCertificate;
    }
    return codigo == "154" ? status::kCnpjBlocked : status::kCnpjNotEnabled;
}

// Reads the code back from the finished payload, so the log names what was really answered. The
// element's name differs by service: situacaoProcess for results, situacaoConsulta for the
// configuration.
std::string codeOf(const XmlElement& payload, std::string_view situation) {
    const auto* element = payload.child(situation);
    return element ? element->childText("codigo") : std::string();
}

// The fault of a request whose batch could not be kept (a full disk, a folder gone).
HttpAnswer storeFailure(std::string_view what, const std::exception& error) {
    return faultAnswer("soapenv:Server.userException", "java.rmi.RemoteException: could not store " +
                                                           std::string(what) + ": " + error.what());
}

}  // namespace

HttpAnswer faultAnswer(std::string_view faultValue, const std::string& reason) {
    return {500, std::string(kAnswerContentType), faultEnvelope(faultValue, reason), "falha SOAP: " + reason};
}

HttpAnswer notFoundAnswer(std::string_view path) {
    return {404, std::string(kHtmlContentType),
            "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1><p>" +
                kestrel::gnre_xml::escapeXmlText(path, {.asciiOnly = true}) + "</p></body></html>",
            "caminho desconhecido"};
}

GnreService::GnreService(std::shared_ptr<BatchStore> store, ServiceSettings settings, Now now)
    : store_(std::move(store)),
      queries_(std::make_shared<BatchStore>(nullptr, kQueryReceiptDigits)),
      settings_(std::move(settings)),
      now_(std::move(now)) {}

HttpAnswer GnreService::get(std::string_view path) const {
    const auto service = serviceForPath(path);
    if (!service) {
        return notFoundAnswer(path);
    }
    const std::string name(traitsOf(*service).name);
    return {200, std::string(kHtmlContentType),
            "<html><body><h1>" + name +
                "</h1><p>Servi&#231;o simulado pelo gnre-sim: envie um envelope SOAP 1.2 por "
                "POST.</p></body></html>",
            name + " página do serviço"};
}

HttpAnswer GnreService::post(std::string_view path, std::string_view contentType, std::string_view body,
                             const RequestContext& context) const {
    const auto service = serviceForPath(path);
    if (!service) {
        return notFoundAnswer(path);
    }
    return handleService(*service, contentType, body, context);
}

// The default scenario is static so that the returned reference stays valid after the call; the
// other one is kept alive by settings_.
const Scenario& GnreService::scenario() const {
    static const Scenario kNothingRefused;
    return settings_.scenario ? *settings_.scenario : kNothingRefused;
}

std::chrono::seconds GnreService::processingTime() const {
    return settings_.processingTime;
}

// The order of the checks decides which refusal a message with several problems gets: size,
// content type, envelope, header, schema, and only then the service's own rules.
HttpAnswer GnreService::handleService(Service service, std::string_view contentType, std::string_view body,
                                      const RequestContext& context) const {
    const auto announced = soapVersionOfContentType(contentType);
    // The limit itself is still accepted: 614400 bytes pass and 614401 are refused. As this comes
    // before the content type is judged, an oversized body with an unknown type also gets the size
    // refusal, in SOAP 1.2. Nothing has been parsed yet, hence the null request.
    if (body.size() > kMessageSizeLimit) {
        return refusedMessage(service, nullptr, status::kMessageTooLarge,
                              std::to_string(body.size()) + " bytes recebidos",
                              announced.value_or(SoapVersion::Soap12));
    }
    if (!announced) {
        return faultAnswer("soapenv:Sender", "Content-Type '" + std::string(contentType) +
                                                 "' is not a SOAP content type: use application/soap+xml "
                                                 "(SOAP 1.2) or text/xml (SOAP 1.1)");
    }
    auto reading = readSoapRequest(service, body, *announced);
    if (const auto* refusal = std::get_if<RequestRefusal>(&reading)) {
        return {500, std::string(answerContentType(refusal->version)), faultEnvelope(*refusal),
                "falha SOAP: " + refusal->reason};
    }
    // Refers into reading, which therefore has to stay alive until the answer is built.
    const auto& request = std::get<SoapRequest>(reading);
    if (const auto* refusal = headerRefusal(service, request)) {
        auto answer = refusedMessage(service, &request, *refusal, {}, request.version);
        // The refusal was made with an empty detail, so its summary ends in a space and the note
        // can follow directly.
        answer.summary += headerNote(service, request);
        return answer;
    }
    // Without schemas the message goes on unchecked, so the methods behind this point must cope
    // with missing elements: messageField gives empty text, and receiveBatch tests guias for null.
    if (settings_.schemas) {
        if (const auto problem = settings_.schemas->validate(service, request.message)) {
            return refusedMessage(service, &request, schemaFailureOf(service), *problem, request.version);
        }
    }
    return answerMessage(service, request, context);
}

HttpAnswer GnreService::answerMessage(Service service, const SoapRequest& request,
                                      const RequestContext& context) const {
    switch (service) {
        case Service::LoteRecepcao:
            return receiveBatch(request, context);
        case Service::ResultadoLote:
            return answerResultQuery(request);
        case Service::ConfigUF:
            return answerConfigQuery(request);
        case Service::LoteRecepcaoConsulta:
            return receiveGuideQueries(request, context);
        case Service::ResultadoLoteConsulta:
            return answerGuideQueryResult(request);
    }
    return notFoundAnswer("");
}

HttpAnswer GnreService::receiveBatch(const SoapRequest& request, const RequestContext& context) const {
    auto lote = toXmlElement(request.message);
    // The scenario's refusals, by certificate and by the issuers in the batch, come before the
    // size limits, so a blocked issuer with too many guides is told about the block.
    if (const auto refusal = receptionOutcome(scenario(), context.certificateCnpj, emitenteCnpjs(lote))) {
        return refusedMessage(Service::LoteRecepcao, &request, receptionStatus(refusal->codigo), {},
                              request.version);
    }
    if (const auto tooLarge = batchLimitRefusal(lote)) {
        return refusedMessage(Service::LoteRecepcao, &request, *tooLarge->status, tooLarge->detail,
                              request.version);
    }
    const auto* guias = lote.child("guias");
    // Counted now because lote is moved into the store below, after which neither it nor the guias
    // pointer may be used.
    const auto guideCount = guias ? guias->childrenNamed("TDadosGNRE").size() : 0;
    BatchStore::Reception reception;
    try {
        // Storing can throw, and the client then gets a fault instead of a receipt for a batch
        // that was not kept.
        reception = store_->receive(settings_.ambiente, now_(), std::move(lote));
    } catch (const std::exception& error) {
        return storeFailure("the batch", error);
    }
    const auto& batch = reception.batch;
    // The estimate is in milliseconds: a processing time of 30 s is announced as 30000. A resent
    // batch is announced with 0.
    const long estimateMs = reception.resent ? 0 : static_cast<long>(processingTime().count() * 1000);
    // The reception time comes from the stored batch, not from a second look at the clock, so it
    // agrees with the moment stillProcessing counts from.
    ReceiptDetails details{batch.receipt, localDateTimeText(batch.receivedAt), estimateMs, std::nullopt};
    // guiaErro stays unset unless the scenario asks for the count; unset and zero are different
    // values for batchReceipt.
    if (scenario().receiptCountsRefusedGuides) {
        details.guiaErro = refusedGuideCount(scenario(), batch.lote);
    }
    const auto& status = reception.resent ? status::kBatchResent : status::kBatchReceived;
    return soapAnswer(Service::LoteRecepcao, batchReceipt(settings_.ambiente, status, details),
                      std::string(reception.resent ? "100 lote reenviado, recibo " : "100 recibo ") +
                          batch.receipt + " (" + std::to_string(guideCount) + " guias)",
                      request.version);
}

// Shared by both result services, which differ only in the store searched and in what they make of
// a finished batch. The lookup goes by receipt alone, and the environment is handed on for the
// answer. A message without numeroRecibo looks up an empty receipt and so is answered as unknown.
HttpAnswer GnreService::answerByReceipt(Service service, const SoapRequest& request, const BatchStore& store,
                                        const ProcessedAnswer& processed) const {
    const auto ambiente = ambienteOf(&request, settings_.ambiente);
    const auto receipt = messageField(&request, "numeroRecibo");
    const auto batch = store.find(receipt);
    XmlElement payload;
    if (!batch) {
        payload = batchResultStatus(ambiente, receipt, status::kUnknownReceipt);
    } else if (stillProcessing(*batch)) {
        payload = batchResultStatus(ambiente, receipt, status::kBatchProcessing);
    } else {
        // Called before this method returns, so the callbacks may capture the caller's locals by
        // reference.
        payload = processed(ambiente, *batch);
    }
    return soapAnswer(service, payload, codeOf(payload, "situacaoProcess") + " recibo " + receipt,
                      request.version);
}

HttpAnswer GnreService::answerResultQuery(const SoapRequest& request) const {
    // Only an exact S switches an extra on; an absent field reads as empty and leaves it off.
    const ResultExtras extras{messageField(&request, "incluirPDFGuias") == "S",
                              messageField(&request, "incluirArquivoPagamento") == "S",
                              messageField(&request, "incluirNoticias") == "S"};
    return answerByReceipt(Service::ResultadoLote, request, *store_,
                           [&](const std::string& ambiente, const StoredBatch& batch) {
                               // Decided anew at each query from the issuers in the batch; nothing
                               // about the failure is stored.
                               if (resultFails(scenario(), emitenteCnpjs(batch.lote))) {
                                   return batchResultStatus(ambiente, batch.receipt, status::kBatchFailed);
                               }
                               return processedBatchResult(ambiente, batch, extras, scenario());
                           });
}

bool GnreService::stillProcessing(const StoredBatch& batch) const {
    // Strictly less, so the end moment itself counts as finished. A batch received at 10:00:00
    // with 30 s of processing is pending at 10:00:29 and done at 10:00:30; with 0 s it is done at
    // once.
    return now_() < batch.receivedAt + processingTime();
}

std::vector<StoredBatch> GnreService::processedBatches(const std::string& ambiente,
                                                       Clock::time_point until) const {
    auto batches = store_->all();
    std::erase_if(batches, [&](const StoredBatch& batch) {
        // A batch received exactly at until is kept. Processing is measured against the present,
        // not against until. For a guide query this keeps the result stable: with 30 s, a guide
        // batch of 10:00:00 ends at 10:00:30, while a query of 10:00:10 is answered from 10:00:40
        // on, when all batches received before it have ended too.
        return batch.ambiente != ambiente || batch.receivedAt > until || stillProcessing(batch) ||
               resultFails(scenario(), emitenteCnpjs(batch.lote));
    });
    return batches;
}

HttpAnswer GnreService::receiveGuideQueries(const SoapRequest& request, const RequestContext& context) const {
    constexpr auto service = Service::LoteRecepcaoConsulta;
    // A query batch has no issuers to judge, so the scenario gets an empty list and only the
    // certificate can lead to a refusal.
    if (const auto refusal = receptionOutcome(scenario(), context.certificateCnpj, {})) {
        return refusedMessage(service, &request, receptionStatus(refusal->codigo), {}, request.version);
    }
    auto lote = toXmlElement(request.message);
    const auto count = lote.childrenNamed("consulta").size();
    // Exactly kConsultasPerBatch queries are still accepted; one more refuses the whole batch, and
    // nothing is stored.
    if (count > kConsultasPerBatch) {
        return refusedMessage(
            service, &request, status::kTooManyConsultas,
            std::to_string(count) + " consultas; o limite é " + std::to_string(kConsultasPerBatch),
            request.version);
    }
    std::string receipt;
    try {
        receipt = queries_->add(settings_.ambiente, now_(), std::move(lote));
    } catch (const std::exception& error) {
        return storeFailure("the query batch", error);
    }
    const ReceiptDetails details{receipt, localDateTimeText(now_()),
                                 static_cast<long>(processingTime().count() * 1000), std::nullopt};
    return soapAnswer(service, batchReceipt(settings_.ambiente, status::kBatchReceived, details),
                      "100 recibo " + receipt + " (" + std::to_string(count) + " consultas)",
                      request.version);
}

HttpAnswer GnreService::answerGuideQueryResult(const SoapRequest& request) const {
    return answerByReceipt(Service::ResultadoLoteConsulta, request, *queries_,
                           [&](const std::string& ambiente, const StoredBatch& batch) {
                               // Answered as it stood when received: later guides are not found.
                               const auto batches = processedBatches(batch.ambiente, batch.receivedAt);
                               return guideQueryResult(ambiente, batch, issuedGuides(batches, scenario()));
                           });
}

HttpAnswer GnreService::answerConfigQuery(const SoapRequest& request) const {
    // The only service without a store: the answer depends on the message, the settings and the
    // built-in table. A missing receita arrives as empty, which asks for all of the state's
    // revenues, while a missing uf matches no state.
    ConfigQuery query{ambienteOf(&request, settings_.ambiente), messageField(&request, "uf"),
                      messageField(&request, "receita")};
    const auto payload = configAnswer(query, builtInStateRules());
    return soapAnswer(Service::ConfigUF, payload, codeOf(payload, "situacaoConsulta") + " UF " + query.uf,
                      request.version);
}

// Gives a refusal the same payload type as the service's normal answer, so clients read both in
// one way. request is null when the body was never parsed; the environment then falls back to the
// configured one, and the receipt or uf is empty.
HttpAnswer GnreService::refusedMessage(Service service, const SoapRequest* request, const StatusCode& status,
                                       const std::string& detail, SoapVersion version) const {
    const auto ambiente = ambienteOf(request, settings_.ambiente);
    XmlElement payload;
    switch (service) {
        case Service::LoteRecepcao:
        case Service::LoteRecepcaoConsulta:
            // Receptions name the configured environment, as an accepted batch does, even if the
            // message names another. The other services echo the message's. The nullopt stands for
            // the receipt that a refused batch does not get.
            payload = batchReceipt(settings_.ambiente, status, std::nullopt, detail);
            break;
        case Service::ResultadoLote:
        case Service::ResultadoLoteConsulta:
            payload = batchResultStatus(ambiente, messageField(request, "numeroRecibo"), status, detail);
            break;
        case Service::ConfigUF:
            payload = configStatus(ambiente, messageField(request, "uf"), status, detail);
            break;
    }
    return soapAnswer(service, payload, std::string(status.codigo) + " " + detail, version);
}

}  // namespace gnre_sim
