// The simulated GNRE portal as a function from one HTTP request to its answer,
// free of sockets so that tests reach every rule directly. The server around it
// adds TLS, fault switches and the request log.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "answers/status_codes.h"
#include "state/batch_store.h"
#include "state/scenario.h"
#include "xml/service.h"
#include "xml/soap_request.h"
#include "xml/xsd_schema.h"

namespace gnre_sim {

// Bodies above this size are refused with code 103, before any parsing.
inline constexpr std::size_t kMessageSizeLimit = 600 * 1024;

struct ServiceSettings {
    std::string ambiente = "2";  // environment named in batch receipts
    // Time a batch stays "in processing" (401) after it is received.
    std::chrono::seconds processingTime{0};
    // When set, each request message is validated against its XSD.
    std::shared_ptr<const RequestSchemas> schemas;
    // How requests are answered by their data; when null, nothing is refused. (Its
    // processing time is for the program to weigh against its own option.)
    std::shared_ptr<const Scenario> scenario;
};

// What the transport knows about a request besides its body.
struct RequestContext {
    std::string certificateCnpj;  // of the client certificate, when it names one
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string summary;  // what happened, for the request log
};

class GnreService {
public:
    using Now = std::function<Clock::time_point()>;

    GnreService(std::shared_ptr<BatchStore> store, ServiceSettings settings, Now now = Clock::now);

    // A POST to one of the service paths (or any other path, which gets 404).
    HttpAnswer post(std::string_view path, std::string_view contentType, std::string_view body,
                    const RequestContext& context = {}) const;
    // A GET: the service paths answer with a short page, as a SOAP stack does.
    HttpAnswer get(std::string_view path) const;

    // How long a new batch stays in processing.
    std::chrono::seconds processingTime() const;

private:
    HttpAnswer handleService(Service service, std::string_view contentType, std::string_view body,
                             const RequestContext& context) const;
    HttpAnswer answerMessage(Service service, const SoapRequest& request,
                             const RequestContext& context) const;
    HttpAnswer receiveBatch(const SoapRequest& request, const RequestContext& context) const;
    // A result by receipt (of `store`): 602 for an unknown one, 401 while the batch is in
    // processing, then what `processed` makes of it.
    using ProcessedAnswer = std::function<XmlElement(const std::string& ambiente, const StoredBatch& batch)>;
    HttpAnswer answerByReceipt(Service service, const SoapRequest& request, const BatchStore& store,
                               const ProcessedAnswer& processed) const;
    HttpAnswer answerResultQuery(const SoapRequest& request) const;
    HttpAnswer answerConfigQuery(const SoapRequest& request) const;
    HttpAnswer receiveGuideQueries(const SoapRequest& request, const RequestContext& context) const;
    HttpAnswer answerGuideQueryResult(const SoapRequest& request) const;
    bool stillProcessing(const StoredBatch& batch) const;
    // The batches of guides received up to that moment whose processing has ended
    // with guides (not in 404).
    std::vector<StoredBatch> processedBatches(const std::string& ambiente, Clock::time_point until) const;
    HttpAnswer refusedMessage(Service service, const SoapRequest* request, const StatusCode& status,
                              const std::string& detail, SoapVersion version) const;

    const Scenario& scenario() const;

    std::shared_ptr<BatchStore> store_;
    // Guide-query batches, in memory only; their receipts have ten digits.
    std::shared_ptr<BatchStore> queries_;
    ServiceSettings settings_;
    Now now_;
};

// An answer of the SOAP stack itself to a broken request: HTTP 500 with a SOAP fault.
HttpAnswer faultAnswer(std::string_view faultValue, const std::string& reason);
HttpAnswer notFoundAnswer(std::string_view path);

}  // namespace gnre_sim
