// The call trace: with KESTREL32_LOG=FILE, every exchange appends one record to FILE: when, the
// URL, the SOAPAction, the proxy server (never its user name or password), the envelope sent, the
// HTTP status, the answer received or the failure, and how long it took. Client certificates and
// keys never reach the transport's request, so they cannot reach the trace either.
//
// Several processes may trace into one file: each record is written with one write() on a
// descriptor opened with O_APPEND, under an exclusive flock(), so records never interleave. A file
// the trace creates is readable by its owner only (0600), since envelopes hold taxpayers' data.
#pragma once

#include "transport/transport.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

// What one record holds.
struct TraceEntry {
    std::chrono::system_clock::time_point start;
    int processId = 0;
    std::string url;
    std::string soapAction;
    std::string proxyServer;  // empty: the system's proxy settings
    std::string envelope;
    std::optional<long> httpStatus;  // none when no answer came (connection, TLS, time-out)
    std::optional<std::string> answer;
    std::optional<std::string> failure;
    std::chrono::microseconds untilStatus{0};  // from the start of the post to the status line
    std::chrono::microseconds total{0};
};

// The record's text, ending with a blank line. Pure: no clock, no I/O.
std::string formatTraceRecord(const TraceEntry& entry);

// Appends one record; failures to write are ignored (a trace never fails a call).
void appendTraceRecord(const std::filesystem::path& file, const std::string& record);

// KESTREL32_LOG, when set and not empty.
std::optional<std::filesystem::path> traceFileFromSettings();

// Wraps a transport so that each post leaves a record in `file`.
std::unique_ptr<Transport> tracedTransport(std::unique_ptr<Transport> inner, std::filesystem::path file);

}  // namespace kestrel
