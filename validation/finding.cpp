/*
 * Turns libxml2's English messages into Portuguese and formats findings for display. A message is
 * trimmed, for schema errors freed of the lead that names the element, and then tried against a
 * table of patterns, one table for schema errors and one for parse errors. The first pattern that
 * matches the whole text builds the sentence from its groups. A message that matches none is
 * passed on in English after a Portuguese lead-in, so nothing is lost when libxml2 words something
 * differently.
 */
#include "kestrel/validation/finding.h"

#include <regex>
#include <string>
#include <vector>

#include "pattern_phrase.h"

namespace kestrel::validation {
namespace {

// Needed before matching: libxml2 ends its messages with a newline, and the patterns must cover
// the whole text. Only spaces, line feeds and carriage returns are removed. A blank text ends with
// both positions equal and gives an empty string.
std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\n' || text[begin] == '\r')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r')) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// "{http://www.gnre.pe.gov.br}receita" -> "receita"; lists keep their commas.
std::string withoutNamespaces(const std::string& text) {
    // Static, so the expression is compiled once and not at each call.
    static const std::regex kNamespace(R"(\{[^}]*\})");
    return std::regex_replace(text, kNamespace, "");
}

// One pattern with the function that words its translation. It is a plain function pointer, so the
// lambdas in the tables cannot capture anything and take all they need from the match.
struct Rule {
    std::regex pattern;
    // Builds the Portuguese text from the groups.
    std::string (*portuguese)(const std::smatch&);
};

// For groups that hold element, attribute or type names. Values and patterns are taken with str()
// instead, because this would cut whatever stands in braces: the pattern [0-9]{14} would become
// [0-9].
std::string group(const std::smatch& match, std::size_t index) {
    return withoutNamespaces(match[index].str());
}

// The table is built at the first call and the reference stays valid until the program ends. The
// patterns are anchored at both ends and the final full stop is optional, so a short form does not
// catch the longer message that begins the same way.
const std::vector<Rule>& schemaRules() {
    static const std::vector<Rule> rules = {
        {std::regex(R"(^This element is not expected\. Expected is (?:one of )?\( (.*) \)\.?$)"),
         [](const std::smatch& m) {
             // The list keeps its commas: "Expected is one of ( {ns}a, {ns}b )." ends as
             // "esperado: a, b".
             return "elemento fora do lugar ou não previsto aqui; esperado: " + group(m, 1);
         }},
        {std::regex(R"(^This element is not expected\.?$)"),
         [](const std::smatch&) { return std::string("elemento não previsto aqui"); }},
        {std::regex(R"(^Missing child element\(s\)\. Expected is (?:one of )?\( (.*) \)\.?$)"),
         [](const std::smatch& m) { return "falta elemento obrigatório dentro deste: " + group(m, 1); }},
        {std::regex(R"(^Missing child element\(s\)\.?$)"),
         [](const std::smatch&) { return std::string("faltam elementos obrigatórios dentro deste"); }},
        {std::regex(R"(^\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)'\.?$)"),
         [](const std::smatch& m) {
             // The phrase is optional. Without one the message gives only the raw pattern, as in
             // "o valor '12' não está no formato exigido (padrão [0-9]{14})".
             const auto phrase = patternPhrase(m[2].str());
             // explainAlphanumericCnpjRefusals in validation/content_checks.cpp recognises this
             // sentence by a regular expression, so a change of wording here needs the same change
             // there.
             return "o valor '" + m[1].str() + "' não está no formato exigido" +
                    (phrase ? ": " + *phrase : "") + " (padrão " + m[2].str() + ")";
         }},
        {std::regex(R"(^\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.?$)"),
         [](const std::smatch& m) {
             // The accepted values are shown as libxml2 lists them, with their quotes and commas.
             return "o valor '" + m[1].str() + "' não é um dos aceitos: " + m[2].str();
         }},
        {std::regex(
             R"(^\[facet 'maxLength'\] The value '(.*)' has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.?$)"),
         [](const std::smatch& m) {
             // Group 2 is the length found and group 3 the limit: '12345' with lengths 5 and 3
             // gives "o valor '12345' tem 5 caracteres; o máximo é 3". The two length rules that
             // follow use the groups in the same way.
             return "o valor '" + m[1].str() + "' tem " + m[2].str() + " caracteres; o máximo é " +
                    m[3].str();
         }},
        {std::regex(
             R"(^\[facet 'minLength'\] The value '(.*)' has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.?$)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' tem " + m[2].str() + " caracteres; o mínimo é " +
                    m[3].str();
         }},
        {std::regex(
             R"(^\[facet 'length'\] The value '(.*)' has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.?$)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' tem " + m[2].str() + " caracteres; devem ser " + m[3].str();
         }},
        {std::regex(
             R"(^\[facet 'totalDigits'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.?$)"),
         [](const std::smatch& m) {
             // The English message carries only the limit here, not the number of digits found, so
             // the translation cannot give it either.
             return "o valor '" + m[1].str() + "' tem mais dígitos que os " + m[2].str() + " aceitos";
         }},
        {std::regex(
             R"(^\[facet 'fractionDigits'\] The value '(.*)' has more fractional digits than are allowed \('(\d+)'\)\.?$)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' tem mais casas decimais que as " + m[2].str() + " aceitas";
         }},
        {std::regex(
             R"(^\[facet 'minInclusive'\] The value '(.*)' is less than the minimum value allowed \('(.*)'\)\.?$)"),
         [](const std::smatch& m) {
             // The limit is matched as free text and not as digits, since it may have a sign, a
             // decimal point or the form of a date.
             return "o valor '" + m[1].str() + "' é menor que o mínimo aceito (" + m[2].str() + ")";
         }},
        {std::regex(
             R"(^\[facet 'maxInclusive'\] The value '(.*)' is greater than the maximum value allowed \('(.*)'\)\.?$)"),
         [](const std::smatch& m) {
             return "o valor '" + m[1].str() + "' é maior que o máximo aceito (" + m[2].str() + ")";
         }},
        {std::regex(R"(^'(.*)' is not a valid value of the local (?:atomic|union|list) type\.?$)"),
         [](const std::smatch& m) { return "o valor '" + m[1].str() + "' não é válido para este campo"; }},
        {std::regex(R"(^'(.*)' is not a valid value of the (?:atomic|union|list) type '(.*)'\.?$)"),
         [](const std::smatch& m) {
             // A type name may carry its namespace in braces, which is removed. A built-in name
             // such as xs:decimal has no braces and stays whole.
             return "o valor '" + m[1].str() + "' não é válido para o tipo " + group(m, 2);
         }},
        {std::regex(R"(^The attribute '(.*)' is required but missing\.?$)"),
         [](const std::smatch& m) { return "falta o atributo obrigatório " + group(m, 1); }},
        {std::regex(R"(^The attribute '(.*)' is not allowed\.?$)"),
         [](const std::smatch& m) { return "o atributo " + group(m, 1) + " não é aceito aqui"; }},
        {std::regex(R"(^The value '(.*)' does not match the fixed value constraint '(.*)'\.?$)"),
         [](const std::smatch& m) {
             // Both values are quoted exactly as they came, as any change would mislead someone
             // comparing them with the XML.
             return "o valor '" + m[1].str() + "' deveria ser '" + m[2].str() + "'";
         }},
        {std::regex(
             R"(^Character content other than whitespace is not allowed because the content type is 'element-only'\.?$)"),
         [](const std::smatch&) {
             // The explicit std::string matters: returning the bare literal would make the lambda
             // return const char*, and it would no longer convert to the function pointer in Rule.
             return std::string(
                 "texto solto não é aceito aqui: este elemento contém apenas outros elementos");
         }},
        {std::regex(
             R"(^Element content is not allowed, because the content type is (?:a simple type definition|empty)\.?$)"),
         [](const std::smatch&) {
             return std::string("este elemento aceita só um valor, não outros elementos dentro dele");
         }},
        {std::regex(R"(^No matching global declaration available for the validation root\.?$)"),
         [](const std::smatch&) {
             return std::string("o esquema não prevê este elemento como raiz da mensagem");
         }},
    };
    return rules;
}

// The counterpart for text that is not well-formed XML. These messages show tag names as typed,
// with any prefix but no namespace in braces, so the groups are used directly.
const std::vector<Rule>& parseRules() {
    static const std::vector<Rule> rules = {
        {std::regex(R"(^Opening and ending tag mismatch: (\S+) line (\d+) and (\S+)$)"),
         [](const std::smatch& m) {
             return "o fechamento </" + m[3].str() + "> não corresponde à abertura <" + m[1].str() +
                    "> da linha " + m[2].str();
         }},
        {std::regex(R"(^Premature end of data in tag (\S+) line (\d+)$)"),
         [](const std::smatch& m) {
             // The line is where the unclosed element was opened, which is more use to the reader
             // than the end of the file where the parser stopped.
             return "o arquivo termina antes de fechar <" + m[1].str() + "> (aberto na linha " + m[2].str() +
                    ")";
         }},
        {std::regex(R"(^EndTag: '</' not found$)"),
         [](const std::smatch&) {
             return std::string("o arquivo termina antes de fechar os elementos abertos");
         }},
        {std::regex(R"(^Start tag expected, '<' not found$)"),
         [](const std::smatch&) { return std::string("não é um documento XML (esperava '<')"); }},
        {std::regex(R"(^Document is empty$)"),
         [](const std::smatch&) { return std::string("arquivo vazio"); }},
        {std::regex(R"(^Extra content at the end of the document$)"),
         [](const std::smatch&) { return std::string("há conteúdo depois do fim do elemento raiz"); }},
        {std::regex(R"(^(?:xmlParseEntityRef: no name|EntityRef: expecting ';')$)"),
         [](const std::smatch&) { return std::string("'&' solto no texto (escreva &amp;)"); }},
        {std::regex(R"(^Entity '(.*)' not defined$)"),
         [](const std::smatch& m) { return "entidade &" + m[1].str() + "; desconhecida"; }},
        {std::regex(R"(^Input is not proper UTF-8, indicate encoding !.*$)"),
         [](const std::smatch&) {
             return std::string(
                 "o texto não está em UTF-8: salve o arquivo em UTF-8 ou declare a codificação usada no "
                 "<?xml ... encoding=\"...\"?>");
         }},
        {std::regex(R"(^Couldn't find end of Start Tag (\S+).*$)"),
         [](const std::smatch& m) { return "a abertura <" + m[1].str() + " não termina com '>'"; }},
        {std::regex(R"(^Unescaped '<' not allowed in attributes values$)"),
         [](const std::smatch&) { return std::string("'<' dentro do valor de um atributo (escreva &lt;)"); }},
        {std::regex(R"(^AttValue: \" or ' expected$)"),
         [](const std::smatch&) { return std::string("valor de atributo sem aspas"); }},
        {std::regex(R"(^Attribute (\S+) redefined$)"),
         [](const std::smatch& m) { return "o atributo " + m[1].str() + " aparece duas vezes"; }},
    };
    return rules;
}

// Gives the sentence of the first rule that matches, so where two patterns could cover the same
// text the earlier one wins. The lead-in is used only when none does.
std::string translate(std::string_view libxml2Message, const std::vector<Rule>& rules, const char* leadIn) {
    // Must stay a named string for the whole loop, because match holds iterators into it that the
    // rule's function reads.
    const std::string text = trimmed(libxml2Message);
    std::smatch match;
    for (const auto& rule : rules) {
        if (std::regex_match(text, match, rule.pattern)) {
            return rule.portuguese(match);
        }
    }
    return std::string(leadIn) + withoutNamespaces(text);
}

}  // namespace

// Builds "linha 12, elemento CNPJ (path): message" from the parts that are known. A line of 0 or
// less counts as unknown and is left out, as is an empty element name.
std::string describeFinding(const Finding& finding) {
    std::string text;
    if (finding.line > 0) {
        text = "linha " + std::to_string(finding.line);
    }
    if (!finding.element.empty()) {
        text += (text.empty() ? "" : ", ") + std::string("elemento ") + finding.element;
        // The path is left out when it would only repeat the element's name. It is shown only
        // together with an element.
        if (!finding.path.empty() && finding.path != finding.element) {
            text += " (" + finding.path + ")";
        }
    }
    // With neither line nor element there is no place to name, so the message stands without a
    // colon before it.
    return text.empty() ? finding.message : text + ": " + finding.message;
}

// Takes the lead off before translating, because the rules are anchored at the start of the bare
// message. The element's name is dropped with it, as Finding has its own field for that, but an
// attribute's name is kept.
std::string portugueseSchemaMessage(std::string_view libxml2Message) {
    // "Element '{ns}name': ..." and "Element '{ns}name', attribute 'a': ..." lead the text.
    static const std::regex kLead(R"(^Element '[^']*'(?:, attribute '([^']*)')?: (.*)$)");
    const std::string text = trimmed(libxml2Message);
    std::smatch match;
    if (std::regex_match(text, match, kLead)) {
        const std::string body = translate(match[2].str(), schemaRules(), "o esquema recusa: ");
        // Group 1 takes part only if the lead names an attribute. "Element 'a', attribute 'tipo':
        // [facet 'length'] The value '123' has a length of '3'; this differs from the allowed
        // length of '2'." gives "atributo tipo: o valor '123' tem 3 caracteres; devem ser 2".
        return match[1].matched ? "atributo " + match[1].str() + ": " + body : body;
    }
    // Messages about no particular element come without the lead and are matched whole.
    return translate(text, schemaRules(), "o esquema recusa: ");
}

// Parser messages have no element lead to remove, so they go straight to their own table.
std::string portugueseParseMessage(std::string_view libxml2Message) {
    return translate(libxml2Message, parseRules(), "XML mal formado: ");
}

}  // namespace kestrel::validation
