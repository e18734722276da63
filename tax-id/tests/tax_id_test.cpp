#include "kestrel/tax_id.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::tax_id {
namespace {

struct Typed {
    const char* typed;
    const char* normalized;
    Kind kind;
};

TEST(TaxIdNormalize, RemovesTheMaskUpperCasesAndKeepsEveryOtherCharacter) {
    const Typed cases[] = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35", Kind::Cnpj},
        {"12.abc.345/01de-35", "12ABC34501DE35", Kind::Cnpj},
        {" 11.222.333/0001-81\t", "11222333000181", Kind::Cnpj},
        {"529.982.247-25", "52998224725", Kind::Cpf},
        {"529 982 247\r\n25", "52998224725", Kind::Cpf},
        {"", "", Kind::Unknown},
        {"./- ", "", Kind::Unknown},
        // A stray character stays and keeps the text from passing for a number.
        {"12ABC34501DE3_5", "12ABC34501DE3_5", Kind::Unknown},
        {"12\xC3\x81"
         "BC34501DE35",
         "12\xC3\x81"
         "BC34501DE35",
         Kind::Unknown},
        {"1222333000181", "1222333000181", Kind::Unknown},      // 13 characters
        {"112223330001810", "112223330001810", Kind::Unknown},  // 15 characters
        {"12ABC34501DE3A", "12ABC34501DE3A", Kind::Unknown},    // check digits are digits
        {"5299822472A", "5299822472A", Kind::Unknown},          // a CPF has no letters
        {"529982247255", "529982247255", Kind::Unknown},        // 12 digits: neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto normalized = normalize(c.typed);
        EXPECT_EQ(normalized, c.normalized);
        EXPECT_EQ(kindOf(normalized), c.kind);
    }
}

struct Checked {
    const char* normalized;
    bool valid;
};

TEST(TaxIdCnpj, AlphanumericAndNumericCnpjsFollowOneRule) {
    const Checked cases[] = {
        {"12ABC34501DE35", true},  // the Receita Federal's own example
        {"00000000E08G12", true},
        {"11222333000181", true},  // numeric CNPJs keep the digits they always had
        {"33000167000101", true},  // remainder below 2 gives 0
        {"12345678000195", true},
        {"12ABC34501DE36", false},
        {"12ABC34501DE53", false},
        {"12ABD34501DE35", false},  // one body letter changed
        {"11222333000182", false},
        {"12abc34501de35", false},  // not normalised
        {"52998224725", false},     // a CPF
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalized);
        EXPECT_EQ(isValidCnpj(c.normalized), c.valid);
    }
}

TEST(TaxIdCnpj, CheckDigitsOfABody) {
    EXPECT_EQ(cnpjCheckDigits("12ABC34501DE"), "35");
    EXPECT_EQ(cnpjCheckDigits("12ABC34501DE99"), "35");  // what follows the body is not read
    EXPECT_EQ(cnpjCheckDigits("330001670001"), "01");
    EXPECT_EQ(cnpjCheckDigits("12ABC34501D"), std::nullopt);
    EXPECT_EQ(cnpjCheckDigits("12abc34501de"), std::nullopt);
    EXPECT_EQ(cnpjCheckDigits("12ABC34501D*"), std::nullopt);
}

TEST(TaxIdCpf, KeepsItsRule) {
    const Checked cases[] = {
        {"52998224725", true},     {"12345678909", true},  // first digit from a remainder below 2
        {"11144477735", true},     {"52998224724", false}, {"12345678990", false},
        {"11222333000181", false}, {"5299822472", false},  {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalized);
        EXPECT_EQ(isValidCpf(c.normalized), c.valid);
    }
    EXPECT_EQ(cpfCheckDigits("529982247"), "25");
    EXPECT_EQ(cpfCheckDigits("52998224A"), std::nullopt);
}

}  // namespace
}  // namespace kestrel::tax_id
