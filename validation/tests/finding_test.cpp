/*
 * Pins the exact Portuguese wording given to libxml2's schema and parser messages, and the
 * one-line description of a finding. The English inputs are typed in as libxml2 writes them, with
 * namespaces in braces and sometimes a closing line break, so these tests do not notice if the
 * library changes its own wording. A message the translation does not recognise must still come
 * out, with its original words after a Portuguese opening.
 */
#include "kestrel/validation/finding.h"

#include <gtest/gtest.h>

namespace kestrel::validation {
namespace {

TEST(Finding, SchemaMessagesReadInPortuguese) {
    // The element named at the start of a message is dropped, since describeFinding prints it from
    // its own field, while the name of an attribute is kept because a finding has no field for it.
    // Names in the expected lists lose their namespace, so the braces before itensGNRE disappear.
    // The first pattern, [A-Z]{2}, is one patternPhrase has no words for, so the message shows the
    // bare pattern.
    const std::pair<std::string, std::string> cases[] = {
        {"Element '{http://www.gnre.pe.gov.br}ufFavorecida': [facet 'pattern'] The value 'XX1' is not "
         "accepted by "
         "the pattern '[A-Z]{2}'.\n",
         "o valor 'XX1' não está no formato exigido (padrão [A-Z]{2})"},
        // A pattern of the schemas says in words what it wants; the pattern stays as a detail.
        {"Element '{http://www.gnre.pe.gov.br}valor': [facet 'pattern'] The value '150' is not accepted by "
         "the "
         "pattern '0|0\\.[0-9]{2}|([1-9]{1}[0-9]{0,9})\\.[0-9]{2}'.",
         "o valor '150' não está no formato exigido: valor com duas casas decimais, por exemplo 150.00 "
         "(padrão 0|0\\.[0-9]{2}|([1-9]{1}[0-9]{0,9})\\.[0-9]{2})"},
        {"Element '{http://www.gnre.pe.gov.br}tipoGnre': [facet 'enumeration'] The value '7' is not an "
         "element of "
         "the set {'0', '1', '2'}.",
         "o valor '7' não é um dos aceitos: '0', '1', '2'"},
        {"Element '{http://www.gnre.pe.gov.br}razaoSocial': [facet 'maxLength'] The value 'ABC' has a length "
         "of "
         "'3'; this exceeds the allowed maximum length of '2'.",
         "o valor 'ABC' tem 3 caracteres; o máximo é 2"},
        {"Element '{http://www.gnre.pe.gov.br}valorGNRE': This element is not expected. Expected is one of ( "
         "{http://www.gnre.pe.gov.br}itensGNRE, {http://www.gnre.pe.gov.br}x ).",
         "elemento fora do lugar ou não previsto aqui; esperado: itensGNRE, x"},
        {"Element '{http://www.gnre.pe.gov.br}TDadosGNRE': Missing child element(s). Expected is ( "
         "{http://www.gnre.pe.gov.br}tipoGnre ).",
         "falta elemento obrigatório dentro deste: tipoGnre"},
        {"Element '{http://www.gnre.pe.gov.br}TDadosGNRE': The attribute 'versao' is required but missing.",
         "falta o atributo obrigatório versao"},
        {"Element '{http://www.gnre.pe.gov.br}TLote_GNRE', attribute 'versao': The value '3.00' does not "
         "match "
         "the fixed value constraint '2.00'.",
         "atributo versao: o valor '3.00' deveria ser '2.00'"},
        {"Element '{http://www.gnre.pe.gov.br}valor': 'abc' is not a valid value of the atomic type "
         "'{http://www.gnre.pe.gov.br}TDec_1302'.",
         "o valor 'abc' não é válido para o tipo TDec_1302"},
        // A text it does not know keeps libxml2's words.
        {"Element 'x': Something new happened.", "o esquema recusa: Something new happened."},
    };
    for (const auto& [english, portuguese] : cases) {
        EXPECT_EQ(portugueseSchemaMessage(english), portuguese) << english;
    }
}

TEST(Finding, ParseMessagesReadInPortuguese) {
    // libxml2 names the opening tag first and the closing tag second; the Portuguese sentence
    // turns them round, so guias and TLote_GNRE must not be swapped.
    EXPECT_EQ(portugueseParseMessage("Opening and ending tag mismatch: guias line 3 and TLote_GNRE\n"),
              "o fechamento </TLote_GNRE> não corresponde à abertura <guias> da linha 3");
    EXPECT_EQ(portugueseParseMessage("xmlParseEntityRef: no name\n"), "'&' solto no texto (escreva &amp;)");
    EXPECT_EQ(portugueseParseMessage("Weird failure\n"), "XML mal formado: Weird failure");
}

TEST(Finding, DescriptionNamesLineElementAndPath) {
    EXPECT_EQ(describeFinding({12, "receita", "guias/TDadosGNRE[2]/itensGNRE/item/receita", "o valor..."}),
              "linha 12, elemento receita (guias/TDadosGNRE[2]/itensGNRE/item/receita): o valor...");
    EXPECT_EQ(describeFinding({3, "", "", "arquivo vazio"}), "linha 3: arquivo vazio");
    EXPECT_EQ(describeFinding({0, "", "", "arquivo vazio"}), "arquivo vazio");
}

}  // namespace
}  // namespace kestrel::validation
