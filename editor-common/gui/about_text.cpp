/*
 * Builds the HTML of the editors' about tab from fixed text and the build's version. The editor
 * window hands the result to a QTextBrowser with link opening turned off.
 */
#include "gui/about_text.h"

namespace kestrel::editor {

QString AboutText() {
    // The adjacent literals are joined at compile time into one string, so KESTREL_VERSION has to
    // be a macro that expands to a string literal; a variable would not compile here. Spaces at
    // the ends of the pieces separate the words.
    return QStringLiteral(
        "<h2>kestrel " KESTREL_VERSION
        "</h2>"
        "<p>Kit de ferramentas para os web services da GNRE (Guia Nacional de Recolhimento de Tributos "
        "Estaduais).</p>"
        "<ul>"
        "<li><b>kestrel32</b>: biblioteca com doze funções C que monta o envelope SOAP 1.2, envia a mensagem "
        "por HTTPS com o certificado do cliente e devolve a resposta do Portal GNRE;</li>"
        "<li><b>marimba</b>: editor do lote de guias (TLote_GNRE) e do recibo (TRetLote_GNRE);</li>"
        "<li><b>tessera</b>: editor da consulta do resultado do lote (TConsLote_GNRE) e do resultado "
        "(TResultLote_GNRE);</li>"
        "<li><b>quillon</b>: editor da consulta das configurações da UF (TConsultaConfigUf) e da resposta "
        "(TConfigUf).</li>"
        "</ul>"
        "<h3>Como obter</h3>"
        "<p>O kestrel é distribuído em código-fonte, junto com um simulador local do Portal GNRE para testes "
        "sem rede. Para usar no seu sistema, compile a biblioteca e os editores conforme o README do "
        "projeto.</p>"
        "<h3>Contato</h3>"
        "<p>Dúvidas, erros e sugestões: abra um chamado no repositório do projeto, informando a versão, o "
        "arquivo XML envolvido (sem dados reais de contribuintes) e a linha do registro da aba "
        "\"Informações\".</p>");
}

}  // namespace kestrel::editor
