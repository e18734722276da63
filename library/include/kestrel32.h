/*
 * kestrel32: exchange one XML message with a GNRE web service.
 *
 * Twelve exports, four per service (GnreLoteRecepcao, GnreResultadoLote,
 * GnreConfigUF), and as additions eight more of the same forms for the guide-query
 * services GnreLoteRecepcaoConsulta and GnreResultadoLoteConsulta (end of this header):
 *
 *   text form             fncGNRE<Service>(sMensagem, iUF, iTipo, sVersaoDados,
 *                                          bRetornoCompleto, bIgnoraCertInvalido)
 *   text form with index  fncGNRE<Service>idx(..., iIndiceCertificado)
 *   file form             fncGNRE<Service>Path(sArquivoEntrada, sArquivoSaida, iUF, iTipo,
 *                                              sVersaoDados, bRetornoCompleto,
 *                                              bIgnoraCertInvalido)
 *   file form with index  fncGNRE<Service>Pathidx(..., iIndiceCertificado)
 *
 * Every call is synchronous on the caller's thread. Nothing is thrown across
 * this interface: failures come back as texts (text forms) or codes (file forms).
 *
 * Threads: the exports may be called from several threads at once.
 *   - Each thread has its own result text. The pointer a text form returns stays
 *     valid until the same thread calls any of the service exports again, the
 *     thread ends or the library is unloaded; other threads' calls never touch it.
 *     A host that calls from one thread sees what it always saw.
 *   - The certificate index is one for the process. An index form presents the row
 *     it was given, whatever other threads set meanwhile, and leaves that row set
 *     for the later plain and file calls of every thread; each of those takes the
 *     row once, when it starts.
 *   - On Linux the library stays loaded once loaded: dlclose() leaves it, and a
 *     later dlopen() finds its kept connections and token modules as they were.
 *   - Kept connections and the store's cached reading are shared safely between
 *     threads. The library's windows (selection dialog, messages) are shown one at
 *     a time; with Qt, only on the thread of the application's event loop (other
 *     threads get the behaviour without a display, on standard error).
 * fork(): a child process never uses the connections it inherited (they stay the
 * parent's); its first call opens its own.
 *
 * Parameters shared by every form:
 *   iUF                  IBGE code of the state (11..17, 21..29, 31..33, 35, 41..43, 50..53).
 *   iTipo                1 production, 2 homologation.
 *   sVersaoDados         text of the versaoDados header element, passed on unchanged.
 *   bRetornoCompleto     non-zero: return the whole response instead of the payload.
 *   bIgnoraCertInvalido  non-zero: accept a server certificate whose dates or host
 *                        name are wrong (an unknown issuer is still refused).
 *   iIndiceCertificado   row of the client certificate to present; -1 restores the
 *                        usual choice (default file or selection dialog). The value
 *                        stays in force for every later call of any form, on any
 *                        thread (see Threads above).
 *
 * Booleans are single bytes: any non-zero value is true. NULL for sMensagem or
 * sVersaoDados counts as an empty text.
 *
 * The message in the envelope: a leading byte-order mark and XML declaration of
 * sMensagem (or of the input file) are left out of gnreDadosMsg, whose envelope
 * already declares UTF-8. A message that is valid UTF-8 is sent byte for byte; any
 * other is taken as text of the ANSI code page and converted to UTF-8 first.
 *
 * Results of the text forms:
 *   "<?xml version="1.0" encoding="utf-8"?>" + payload element   the answer's payload
 *        in the ANSI code page, its accent entities (&atilde; ...) undone; the XML escapes
 *        (&amp; &lt; ...) are undone too when the answer carries the payload escaped inside
 *        another element, and kept when it carries it as markup (the payload stays XML);
 *   the whole answer as received (UTF-8)      bRetornoCompleto, or no payload in it
 *        (a SOAP fault, an empty body);
 *   "-3 ERRO: ..." / "-4 ERRO: ..."           iTipo / iUF refused, nothing sent;
 *   "-1 ERRO: Exception disparada durante transmissão. Mensagem: ..."  the exchange failed.
 * Texts are byte strings in the ANSI code page: on Windows the system's (GetACP);
 * elsewhere the setting KESTREL32_CODEPAGE, default Windows-1252.
 *
 * Settings (environment variables, read at every call):
 *   KESTREL32_HOST_PORTAL, KESTREL32_HOST_PRODUCAO, KESTREL32_HOST_HOMOLOGACAO
 *       GNRE hosts ("host" or "host:port"); defaults www.gnre.pe.gov.br,
 *       www.gnre.pe.gov.br and www.testegnre.pe.gov.br.
 *   KESTREL32_CA_FILE          PEM file of CA certificates trusted besides the system's.
 *   KESTREL32_CODEPAGE         iconv name of the ANSI code page (default WINDOWS-1252);
 *                              not read on Windows.
 *   KESTREL32_APP_DIR          folder of proxy_config.res and DefCertificado.res
 *                              (default: the folder of the host program's executable).
 *   KESTREL32_CONNECT_TIMEOUT  seconds to connect, proxy and TLS handshake included
 *                              (default 60).
 *   KESTREL32_RECEIVE_TIMEOUT  seconds without any byte sent or received once connected
 *                              (default 30); an answer still arriving is never cut.
 *   KESTREL32_TOTAL_TIMEOUT    seconds for the whole exchange (default 300).
 *   KESTREL32_MAX_RESPONSE_MB  largest answer taken, in MiB, 1 to 4095 (default 64); a
 *                              larger one ends the call with the -1 text.
 * proxy_config.res (optional, in that folder): line 1 proxy "host:port", line 2 user,
 * line 3 password; without it the system's proxy settings apply (the usual proxy
 * environment variables; on Windows the user's Internet settings).
 */
#ifndef KESTREL32_H
#define KESTREL32_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define KESTREL_CALL __stdcall
#else
#define KESTREL_CALL
#endif

#if defined(_WIN32)
#define KESTREL_EXTERN
#elif defined(__GNUC__)
#define KESTREL_EXTERN __attribute__((visibility("default")))
#else
#define KESTREL_EXTERN
#endif

/* Text forms: return a pointer to the calling thread's result text. The library
 * owns it; it stays valid until that thread's next call of any of the service
 * exports, the thread's end or the unloading of the library. */
KESTREL_EXTERN const char* KESTREL_CALL fncGNRELoteRecepcao(const char* sMensagem, int iUF, int iTipo,
                                                            const char* sVersaoDados,
                                                            unsigned char bRetornoCompleto,
                                                            unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN const char* KESTREL_CALL fncGNREResultadoLote(const char* sMensagem, int iUF, int iTipo,
                                                             const char* sVersaoDados,
                                                             unsigned char bRetornoCompleto,
                                                             unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN const char* KESTREL_CALL fncGNREConfigUF(const char* sMensagem, int iUF, int iTipo,
                                                        const char* sVersaoDados,
                                                        unsigned char bRetornoCompleto,
                                                        unsigned char bIgnoraCertInvalido);

/* Text forms with a certificate index. */
KESTREL_EXTERN const char* KESTREL_CALL fncGNRELoteRecepcaoidx(const char* sMensagem, int iUF, int iTipo,
                                                               const char* sVersaoDados,
                                                               unsigned char bRetornoCompleto,
                                                               unsigned char bIgnoraCertInvalido,
                                                               int iIndiceCertificado);
KESTREL_EXTERN const char* KESTREL_CALL fncGNREResultadoLoteidx(const char* sMensagem, int iUF, int iTipo,
                                                                const char* sVersaoDados,
                                                                unsigned char bRetornoCompleto,
                                                                unsigned char bIgnoraCertInvalido,
                                                                int iIndiceCertificado);
KESTREL_EXTERN const char* KESTREL_CALL fncGNREConfigUFidx(const char* sMensagem, int iUF, int iTipo,
                                                           const char* sVersaoDados,
                                                           unsigned char bRetornoCompleto,
                                                           unsigned char bIgnoraCertInvalido,
                                                           int iIndiceCertificado);

/* File forms: read the message from sArquivoEntrada, write the outcome to
 * sArquivoSaida (deleted first; when both name the same file, the message is read
 * first and the file then holds the outcome). Result codes:
 *    0  success: the file holds the result as UTF-8 with a byte-order mark;
 *   -1  the input file does not exist (or sArquivoEntrada is NULL); no output file;
 *   -2  the result is an error text ("-..."); the file holds it unconverted;
 *   -3  reading the input or writing the output failed (or sArquivoSaida is NULL): the
 *       input is not a regular file (a FIFO or a device is never waited for) or holds
 *       more than 20 MB, or sArquivoSaida names a folder (which is left as it is).
 *
 * The message is the input file's bytes up to its first NUL byte, unconverted (a
 * byte-order mark included), with every line ended by CR LF. The output file is
 * written with CR LF after every line, the last included:
 *   - an extracted payload (ANSI code page) is converted to UTF-8;
 *   - a whole response (bRetornoCompleto, or an answer without the payload) already
 *     holds the service's bytes and is written as received, never converted twice;
 *     the byte-order mark is added unless the answer starts with one;
 *   - an empty result (an empty answer) is not an error text: code 0, and the file
 *     holds the byte-order mark alone;
 *   - an error text is written as it is, without a byte-order mark. */
KESTREL_EXTERN int KESTREL_CALL fncGNRELoteRecepcaoPath(const char* sArquivoEntrada,
                                                        const char* sArquivoSaida, int iUF, int iTipo,
                                                        const char* sVersaoDados,
                                                        unsigned char bRetornoCompleto,
                                                        unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN int KESTREL_CALL fncGNREResultadoLotePath(const char* sArquivoEntrada,
                                                         const char* sArquivoSaida, int iUF, int iTipo,
                                                         const char* sVersaoDados,
                                                         unsigned char bRetornoCompleto,
                                                         unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN int KESTREL_CALL fncGNREConfigUFPath(const char* sArquivoEntrada, const char* sArquivoSaida,
                                                    int iUF, int iTipo, const char* sVersaoDados,
                                                    unsigned char bRetornoCompleto,
                                                    unsigned char bIgnoraCertInvalido);

/* File forms with a certificate index. */
KESTREL_EXTERN int KESTREL_CALL fncGNRELoteRecepcaoPathidx(
    const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo, const char* sVersaoDados,
    unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido, int iIndiceCertificado);
KESTREL_EXTERN int KESTREL_CALL fncGNREResultadoLotePathidx(
    const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo, const char* sVersaoDados,
    unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido, int iIndiceCertificado);
KESTREL_EXTERN int KESTREL_CALL fncGNREConfigUFPathidx(const char* sArquivoEntrada, const char* sArquivoSaida,
                                                       int iUF, int iTipo, const char* sVersaoDados,
                                                       unsigned char bRetornoCompleto,
                                                       unsigned char bIgnoraCertInvalido,
                                                       int iIndiceCertificado);

/* Additions: the guide-query services of manual 2.07 and later, with the same four forms,
 * parameters, result texts, result codes and library-wide state as the twelve above.
 *
 *   GnreLoteRecepcaoConsulta   sends a batch of guide queries (TLote_ConsultaGNRE, up to 50
 *                              "consulta", sVersaoDados "2.00"); answers TRetLote_GNRE with the
 *                              receipt number of the query batch.
 *   GnreResultadoLoteConsulta  asks for the result of such a batch by its receipt number
 *                              (TConsLote_GNRE, sVersaoDados "2.00"); answers TResultLote_GNRE
 *                              with the guides found.
 * Paths /gnreWS/services/<Service> on the environment's host, namespace
 * http://<portal host>/webservice/<Service>, SOAP actions ".../processar" and ".../consultar". */
KESTREL_EXTERN const char* KESTREL_CALL fncGNRELoteRecepcaoConsulta(const char* sMensagem, int iUF, int iTipo,
                                                                    const char* sVersaoDados,
                                                                    unsigned char bRetornoCompleto,
                                                                    unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN const char* KESTREL_CALL fncGNRELoteRecepcaoConsultaidx(const char* sMensagem, int iUF,
                                                                       int iTipo, const char* sVersaoDados,
                                                                       unsigned char bRetornoCompleto,
                                                                       unsigned char bIgnoraCertInvalido,
                                                                       int iIndiceCertificado);
KESTREL_EXTERN int KESTREL_CALL fncGNRELoteRecepcaoConsultaPath(const char* sArquivoEntrada,
                                                                const char* sArquivoSaida, int iUF, int iTipo,
                                                                const char* sVersaoDados,
                                                                unsigned char bRetornoCompleto,
                                                                unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN int KESTREL_CALL fncGNRELoteRecepcaoConsultaPathidx(
    const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo, const char* sVersaoDados,
    unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido, int iIndiceCertificado);

KESTREL_EXTERN const char* KESTREL_CALL fncGNREResultadoLoteConsulta(const char* sMensagem, int iUF,
                                                                     int iTipo, const char* sVersaoDados,
                                                                     unsigned char bRetornoCompleto,
                                                                     unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN const char* KESTREL_CALL fncGNREResultadoLoteConsultaidx(const char* sMensagem, int iUF,
                                                                        int iTipo, const char* sVersaoDados,
                                                                        unsigned char bRetornoCompleto,
                                                                        unsigned char bIgnoraCertInvalido,
                                                                        int iIndiceCertificado);
KESTREL_EXTERN int KESTREL_CALL fncGNREResultadoLoteConsultaPath(const char* sArquivoEntrada,
                                                                 const char* sArquivoSaida, int iUF,
                                                                 int iTipo, const char* sVersaoDados,
                                                                 unsigned char bRetornoCompleto,
                                                                 unsigned char bIgnoraCertInvalido);
KESTREL_EXTERN int KESTREL_CALL fncGNREResultadoLoteConsultaPathidx(
    const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo, const char* sVersaoDados,
    unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido, int iIndiceCertificado);

#ifdef __cplusplus
}
#endif

#endif /* KESTREL32_H */
