// A stand-in for libkestrel32 that lets the CLI tests reach every outcome of the
// exports, including those the real library gives only on rare failures (-3 file
// codes). It appends one line per call to $FAKE_KESTREL32_LOG:
//   export|message-or-input|iUF|iTipo|sVersaoDados|bRetornoCompleto|bIgnoraCertInvalido[|index]
// and answers from the message text:
//   contains "FAKE:ERRO-1", "FAKE:ERRO-3" or "FAKE:ERRO-4": the matching error text;
//   contains "FAKE:FALHA-ARQUIVO": the file forms write half a file and return -3;
//   (a file form whose output cannot be written, a full disk, returns -3 as the library does)
//   contains "FAKE:FALHA-SOAP": a SOAP fault envelope, as the library hands one back;
//   anything else: "<?xml version="1.0" encoding="utf-8"?><ns1:Eco>" + message + "</ns1:Eco>",
//   where Eco is the service's answer message (TRetLote_GNRE, TResultLote_GNRE, TConfigUf).
#include <kestrel32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Owns the text behind the pointer that answer() returns. The pointer holds only until the next
// call of answer(), which overwrites this string, so a caller must copy the text before calling
// again.
std::string result;

// The variable is read on every call, and without it nothing is logged. The file is opened in
// append mode and closed again for each line, so the calls of several kestrel runs gather in one
// log in order.
void record(const std::string& line) {
    if (const char* log = std::getenv("FAKE_KESTREL32_LOG")) {
        std::ofstream(log, std::ios::app) << line << "\n";
    }
}

std::string describeCall(const char* name, const char* first, int uf, int tipo, const char* versao,
                         unsigned char complete, unsigned char ignore) {
    // At most 100 bytes of the message or path are logged. A test that expects a whole input path
    // in the log relies on the path being no longer than that.
    std::string first100 = std::string(first).substr(0, 100);
    for (auto& c : first100) {
        // Line breaks and the separator become spaces, so that a call stays on one line and its
        // fields can be told apart.
        c = (c == '\n' || c == '\r' || c == '|') ? ' ' : c;
    }
    // std::to_string promotes the unsigned char flags to int, so a flag of 0 is logged as the
    // digit 0 and not as a NUL character.
    return std::string(name) + "|" + first100 + "|" + std::to_string(uf) + "|" + std::to_string(tipo) + "|" +
           versao + "|" + std::to_string(complete) + "|" + std::to_string(ignore);
}

// The markers are tried in order and the first match wins. The message is put into the default
// answer unescaped, so <Mensagem/> comes back as an element inside the root.
const char* answer(const std::string& message, const std::string& answerRoot) {
    if (message.find("FAKE:ERRO-1") != std::string::npos) {
        result = "-1 ERRO: Exception disparada durante transmissão. Mensagem: Couldn't connect to server";
    } else if (message.find("FAKE:ERRO-3") != std::string::npos) {
        result = "-3 ERRO: Valor do parâmetro iTipo desconhecido pela kestrel32.dll";
    } else if (message.find("FAKE:ERRO-4") != std::string::npos) {
        result = "-4 ERRO: Valor do parâmetro iUF desconhecido pela kestrel32.dll";
    } else if (message.find("FAKE:FALHA-SOAP") != std::string::npos) {
        result =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope><soapenv:Body><soapenv:Fault/>"
            "</soapenv:Body></soapenv:Envelope>";
    } else {
        result = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:" + answerRoot + ">" + message +
                 "</ns1:" + answerRoot + ">";
    }
    return result.c_str();
}

int fileForm(const char* input, const char* output, const std::string& answerRoot) {
    std::remove(output);
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        return -1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const auto message = content.str();
    std::ofstream out(output, std::ios::binary);
    if (message.find("FAKE:FALHA-ARQUIVO") != std::string::npos) {
        out << "<?xml vers";
        return -3;
    }
    const std::string text = answer(message, answerRoot);
    const bool errorText = text.starts_with('-');
    out << (errorText ? "" : "\xEF\xBB\xBF") << text << "\r\n";
    if (!out.flush()) {  // a full disk: the library's write failure
        return -3;
    }
    return errorText ? -2 : 0;
}

}  // namespace

// Defines the four exports of a service. FAKE_SERVICE(ConfigUF, TConfigUf), for example, gives
// fncGNREConfigUF, fncGNREConfigUFidx, fncGNREConfigUFPath and fncGNREConfigUFPathidx. extern "C"
// keeps the names unmangled, so they can be looked up as written. The idx forms log the index as
// an eighth field, and the Path forms log the input path and not the content.
#define FAKE_SERVICE(Service, Answer)                                                                       \
    extern "C" KESTREL_EXTERN const char* fncGNRE##Service(const char* m, int uf, int tipo, const char* v,  \
                                                           unsigned char c, unsigned char i) {              \
        record(describeCall("fncGNRE" #Service, m, uf, tipo, v, c, i));                                     \
        return answer(m, #Answer);                                                                          \
    }                                                                                                       \
    extern "C" KESTREL_EXTERN const char* fncGNRE##Service##idx(                                            \
        const char* m, int uf, int tipo, const char* v, unsigned char c, unsigned char i, int index) {      \
        record(describeCall("fncGNRE" #Service "idx", m, uf, tipo, v, c, i) + "|" + std::to_string(index)); \
        return answer(m, #Answer);                                                                          \
    }                                                                                                       \
    extern "C" KESTREL_EXTERN int fncGNRE##Service##Path(const char* in, const char* out, int uf, int tipo, \
                                                         const char* v, unsigned char c, unsigned char i) { \
        record(describeCall("fncGNRE" #Service "Path", in, uf, tipo, v, c, i));                             \
        return fileForm(in, out, #Answer);                                                                  \
    }                                                                                                       \
    extern "C" KESTREL_EXTERN int fncGNRE##Service##Pathidx(const char* in, const char* out, int uf,        \
                                                            int tipo, const char* v, unsigned char c,       \
                                                            unsigned char i, int index) {                   \
        record(describeCall("fncGNRE" #Service "Pathidx", in, uf, tipo, v, c, i) + "|" +                    \
               std::to_string(index));                                                                      \
        return fileForm(in, out, #Answer);                                                                  \
    }

// The second argument becomes the root element of the default answer and must match what kestrel
// expects of that service, or a normal answer would count as one without its message.
FAKE_SERVICE(LoteRecepcao, TRetLote_GNRE)
FAKE_SERVICE(ResultadoLote, TResultLote_GNRE)
FAKE_SERVICE(ConfigUF, TConfigUf)
