/*
 * Builds result documents of any size by joining byte strings, without an XML library.
 * ResultWithGuides writes the head of the batch, appends one NumberedGuide for each number from 1
 * and closes the root. Guides differ only where their number is spliced in, so a test can foresee
 * every value of any guide.
 */
#pragma once

// A TResultLote_GNRE as the library writes it (declaration, then the payload on one line), with
// as many complete guides as asked, for tests and benchmarks of opening large results.

#include <QByteArray>

namespace kestrel::tessera::testing {

// One processed guide whose c42_identificadorGuia, numeroControle and nossoNumero carry `number`.
inline QByteArray NumberedGuide(int number) {
    // The number also goes into c04_docOrigem, c15_convenio, the campoExtra valor and
    // documentoOrigem: guide 7 has "CONV-7" and "NF 7". Digits need no XML escaping.
    const QByteArray n = QByteArray::number(number);
    // Carries c-numbered fields and an item with the same revenue, due date and amount, so a
    // summary reads alike whichever it takes. The state stands only in c01_UfFavorecida, and there
    // is no qrcodePayload. The campoExtra codigo is an integer, as FillGuideGrids requires.
    return "<guia versao=\"2.00\"><situacaoGuia>0</situacaoGuia><c01_UfFavorecida>SP</c01_UfFavorecida>"
           "<c02_receita>100099</c02_receita><c25_detalhamentoReceita>000055</c25_detalhamentoReceita>"
           "<c26_produto>89</c26_produto><c27_tipoIdentificacaoEmitente>1</c27_tipoIdentificacaoEmitente>"
           "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
           "<c28_tipoDocOrigem>10</c28_tipoDocOrigem><c04_docOrigem>" +
           n +
           "</c04_docOrigem>"
           "<c06_valorPrincipal>150.75</c06_valorPrincipal><c10_valorTotal>150.75</c10_valorTotal>"
           "<c14_dataVencimento>2026-12-20</c14_dataVencimento><c15_convenio>CONV-" +
           n +
           "</c15_convenio>"
           "<c16_razaoSocialEmitente>Comercio de Pecas Modelo Ltda</c16_razaoSocialEmitente>"
           "<c18_enderecoEmitente>Rua das Flores, 100</c18_enderecoEmitente>"
           "<c19_municipioEmitente>3550308</c19_municipioEmitente><c20_ufEnderecoEmitente>SP</"
           "c20_ufEnderecoEmitente>"
           "<c21_cepEmitente>01001000</c21_cepEmitente><c22_telefoneEmitente>1133334444</"
           "c22_telefoneEmitente>"
           "<c34_tipoIdentificacaoDestinatario>1</c34_tipoIdentificacaoDestinatario>"
           "<c35_idContribuinteDestinatario><CNPJ>11444777000161</CNPJ></c35_idContribuinteDestinatario>"
           "<c37_razaoSocialDestinatario>Loja Modelo do Sertao Ltda</c37_razaoSocialDestinatario>"
           "<c38_municipioDestinatario>10800</c38_municipioDestinatario>"
           "<c05_referencia><periodo>0</periodo><mes>11</mes><ano>2026</ano></c05_referencia>"
           "<c39_camposExtras><campoExtra><codigo>52</codigo><tipo>T</tipo><valor>NF " +
           n +
           "</valor></campoExtra></c39_camposExtras>"
           "<c42_identificadorGuia>" +
           n +
           "</c42_identificadorGuia>"
           "<itensGNRE><item><receita>100099</receita><documentoOrigem tipo=\"10\">" +
           n +
           "</documentoOrigem>"
           "<referencia><periodo>0</periodo><mes>11</mes><ano>2026</ano></referencia>"
           "<dataVencimento>2026-12-20</dataVencimento><valor tipo=\"11\">150.75</valor>"
           "<contribuinteDestinatario><identificacao><CNPJ>11444777000161</CNPJ></identificacao>"
           "<razaoSocial>Loja Modelo do Sertao Ltda</razaoSocial><municipio>10800</municipio>"
           "</contribuinteDestinatario><numeroControle>" +
           n +
           "</numeroControle></item></itensGNRE>"
           "<valorGNRE>150.75</valorGNRE><nossoNumero>" +
           n +
           "</nossoNumero>"
           "<linhaDigitavel>85800000001507500000000000000000000000000000</linhaDigitavel></guia>";
}

// A processed result (situacaoProcess 402) with guides numbered 1 to `guides`.
inline QByteArray ResultWithGuides(int guides) {
    QByteArray result =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
        "<numeroRecibo>2100257819</numeroRecibo><situacaoProcess><codigo>402</codigo>"
        "<descricao>Lote processado</descricao></situacaoProcess><resultado>";
    // Reserves once so that a large result is not copied again and again while it grows. The last
    // guide has the most digits, so its size bounds all others: the number appears seven times,
    // which makes guide 9 seven bytes shorter than guide 10. The spare 64 bytes cover the 31 of
    // the closing tags.
    result.reserve(result.size() + qsizetype(guides) * (NumberedGuide(guides).size() + 1) + 64);
    // With 0 guides the loop does not run and an empty resultado remains.
    for (int number = 1; number <= guides; ++number) {
        result += NumberedGuide(number);
    }
    return result + "</resultado></TResultLote_GNRE>";
}

}  // namespace kestrel::tessera::testing
