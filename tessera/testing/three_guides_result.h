#pragma once

// A result as the portal answers a processed batch in layout 2.13, valid against its schemas:
// three guides with what each pays (two payable by PIX, one not), two news items and a payment
// file. For the tests of the guides tab and of the round trip.

#include <QByteArray>

namespace kestrel::tessera::testing {

// A processed batch of three guides: two payable by PIX, one without; two news; a payment file.
inline const QByteArray kThreeGuidesResult =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TResultLote_GNRE "
    "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><numeroRecibo>26000000000001</"
    "numeroRecibo><situacaoProcess><codigo>402</codigo><descricao>Lote "
    "processado</descricao></situacaoProcess><resultado>"
    "<guia "
    "versao=\"2.00\"><situacaoGuia>0</situacaoGuia><ufFavorecida>BA</ufFavorecida><tipoGnre>0</"
    "tipoGnre><contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></"
    "identificacao><razaoSocial>Comercio Modelo "
    "Ltda</razaoSocial></contribuinteEmitente><itensGNRE><item><receita>100099</receita><documentoOrigem "
    "tipo=\"10\">4512</documentoOrigem><dataVencimento>2026-12-20</dataVencimento><valor "
    "tipo=\"11\">150.00</valor></item></itensGNRE><valorGNRE>150.00</valorGNRE><dataPagamento>2026-12-20</"
    "dataPagamento><nossoNumero>2600000000000101</"
    "nossoNumero><linhaDigitavel>856200000011500000292028606302600006000000010108</"
    "linhaDigitavel><codigoBarras>85620000001500000292020861230260000600000001</"
    "codigoBarras><qrcodePayload>00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/"
    "0a1b2c3d4e5f60718293a4b5c6520400005303986540615.005802BR5920SEFAZ EXEMPLO "
    "GNRE6008SALVADOR62070503***6304ABCD</qrcodePayload></guia>"
    "<guia "
    "versao=\"2.00\"><situacaoGuia>0</situacaoGuia><ufFavorecida>RJ</ufFavorecida><tipoGnre>0</"
    "tipoGnre><contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></identificacao></"
    "contribuinteEmitente><itensGNRE><item><receita>100102</receita><documentoOrigem "
    "tipo=\"10\">4513</documentoOrigem><dataVencimento>2026-12-21</dataVencimento><valor "
    "tipo=\"11\">89.90</valor></item></itensGNRE><valorGNRE>89.90</valorGNRE><nossoNumero>2600000000000102</"
    "nossoNumero><linhaDigitavel>856200000003899000332028606302600006000000010207</"
    "linhaDigitavel><codigoBarras>85620000000899000332020861230260000600000001</codigoBarras></guia>"
    "<guia "
    "versao=\"2.00\"><situacaoGuia>0</situacaoGuia><ufFavorecida>PE</ufFavorecida><tipoGnre>0</"
    "tipoGnre><contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></identificacao></"
    "contribuinteEmitente><itensGNRE><item><receita>100048</receita><documentoOrigem "
    "tipo=\"10\">4514</documentoOrigem><dataVencimento>2026-12-22</dataVencimento><valor "
    "tipo=\"21\">12.34</valor></item></itensGNRE><valorGNRE>12.34</valorGNRE><nossoNumero>2600000000000103</"
    "nossoNumero><linhaDigitavel>856200000000123400332028606302600006000000010306</"
    "linhaDigitavel><codigoBarras>85620000000123400332020861230260000600000001</"
    "codigoBarras><qrcodePayload>00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/"
    "ffeeddccbbaa99887766554433520400005303986540512.345802BR5920SEFAZ EXEMPLO "
    "GNRE6006RECIFE62070503***63041234</qrcodePayload></guia>"
    "<arquivoPagamento>QVJRVUlWTyBERSBQQUdBTUVOVE8K</"
    "arquivoPagamento><noticias><noticia><dhPublicacao>2026-12-01 "
    "09:00:00</dhPublicacao><titulo>Primeira</titulo><texto>Texto "
    "um</texto></noticia><noticia><dhPublicacao>2026-12-02 "
    "10:30:00</dhPublicacao><titulo>Segunda</titulo><texto>Texto &amp; "
    "dois</texto></noticia></noticias></resultado></TResultLote_GNRE>";

}  // namespace kestrel::tessera::testing
