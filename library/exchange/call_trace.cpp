#include "exchange/call_trace.h"

#include "system/locked_append.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kestrel {
namespace {

using Clock = std::chrono::steady_clock;

std::string utcTime(std::chrono::system_clock::time_point when) {
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(when);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when - seconds).count();
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(seconds - day);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(millis));
    return text;
}

std::string seconds(std::chrono::microseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(duration.count()) / 1e6);
    return text;
}

void appendBlock(std::string& record, const std::string& title, const std::string& bytes) {
    record += title + " (" + std::to_string(bytes.size()) + " bytes):\n" + bytes;
    if (!bytes.empty() && bytes.back() != '\n') {
        record += '\n';
    }
}

class TracedTransport : public Transport {
public:
    TracedTransport(std::unique_ptr<Transport> inner, std::filesystem::path file)
        : inner_(std::move(inner)), file_(std::move(file)) {}

    std::string post(const PostRequest& request) override {
        TraceEntry entry;
        entry.start = std::chrono::system_clock::now();
        entry.processId = system::currentProcessId();
        entry.url = request.url;
        entry.soapAction = request.soapAction;
        entry.proxyServer = request.proxy ? request.proxy->proxy : std::string();
        entry.envelope = request.body;
        const auto start = Clock::now();
        auto elapsed = [&] {
            return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        };

        PostRequest observed = request;
        observed.statusObserver = [&, outer = request.statusObserver](long status) {
            entry.httpStatus = status;
            entry.untilStatus = elapsed();
            if (outer) {
                outer(status);
            }
        };
        try {
            std::string answer = inner_->post(observed);
            entry.answer = answer;
            entry.total = elapsed();
            appendTraceRecord(file_, formatTraceRecord(entry));
            return answer;
        } catch (const std::exception& failure) {
            entry.failure = failure.what();
            entry.total = elapsed();
            appendTraceRecord(file_, formatTraceRecord(entry));
            throw;
        }
    }

private:
    std::unique_ptr<Transport> inner_;
    std::filesystem::path file_;
};

}  // namespace

std::string formatTraceRecord(const TraceEntry& entry) {
    std::string record =
        "=== kestrel32 " + utcTime(entry.start) + " pid " + std::to_string(entry.processId) + "\n";
    record += "URL: " + entry.url + "\n";
    record += "SOAPAction: \"" + entry.soapAction + "\"\n";
    record +=
        "proxy: " + (entry.proxyServer.empty() ? std::string("(do sistema)") : entry.proxyServer) + "\n";
    appendBlock(record, "envelope", entry.envelope);
    if (entry.httpStatus) {
        record += "status HTTP: " + std::to_string(*entry.httpStatus) + " (após " +
                  seconds(entry.untilStatus) + ")\n";
    } else {
        record += "status HTTP: nenhum\n";
    }
    if (entry.answer) {
        appendBlock(record, "resposta", *entry.answer);
    }
    if (entry.failure) {
        record += "falha: " + *entry.failure + "\n";
    }
    record += "tempo total: " + seconds(entry.total) + "\n\n";
    return record;
}

void appendTraceRecord(const std::filesystem::path& file, const std::string& record) {
    system::appendLocked(file, record);
}

std::optional<std::filesystem::path> traceFileFromSettings() {
    const char* value = std::getenv("KESTREL32_LOG");
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::unique_ptr<Transport> tracedTransport(std::unique_ptr<Transport> inner, std::filesystem::path file) {
    return std::make_unique<TracedTransport>(std::move(inner), std::move(file));
}

}  // namespace kestrel
