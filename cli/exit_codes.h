// kestrel's exit codes, one per kind of outcome, so that scripts can tell them apart.
#pragma once

namespace kestrel::cli {

enum ExitCode : int {
    kSuccess = 0,             // the service answered; the result was printed or written
    kInternalError = 1,       // an unexpected failure of kestrel itself
    kUsageError = 2,          // kestrel refused its own parameters (missing, not a number...)
    kParameterRefused = 3,    // the library refused iTipo or iUF (its -3 and -4 texts)
    kTransportFailure = 4,    // the exchange failed (the library's -1 text): connection, TLS, HTTP, time-out
    kFileError = 5,           // an input file missing or unreadable, an output file not writable
    kLibraryUnavailable = 6,  // libkestrel32 not found or missing an export
    kNoServiceMessage = 7,    // the service answered without its message (a SOAP fault, another page)
    kServiceRefusal = 8,      // the service answered with a refusal code (situacaoRecepcao other than 100,
                              // situacaoProcess outside 400-403, situacaoConsulta other than 450)
    kDiagnosisFailed = 9,     // kestrel diagnosticar found a step that fails
    kInvalidMessage = 10,     // validation found problems (schema or the state's rules); nothing was sent
    kSchemasMissing = 11,     // no installed schema for the message: kestrel esquemas instalar
    kUnknownSituation = 12,   // enviar: the call may have reached the portal; nothing was resent
    kStillProcessing = 13,    // enviar --aguardar: the batch was still being processed when waiting ended
    kChoiceNeeded = 14,  // guias-da-nfe: a field only the user can fill (which, for which state, is printed)
    kNoGuideDue = 15,    // guias-da-nfe: none of the NF-e makes a guide due (the reason per NF-e is printed)
};

}  // namespace kestrel::cli
