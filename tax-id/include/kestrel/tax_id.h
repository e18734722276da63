// CNPJ and CPF: what a user typed, made into the form the GNRE messages carry, told apart and
// checked. Pure functions of their arguments.
//
// Since July 2026 the Receita Federal issues CNPJs whose first twelve characters may be
// upper-case letters ("12.ABC.345/01DE-35"); the two check digits stay digits. One rule covers
// both forms: each body character is worth its ASCII code minus 48 ('0' = 0 ... '9' = 9,
// 'A' = 17 ... 'Z' = 42), so an all-digit CNPJ gets exactly the check digits it always had.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::tax_id {

// The mask and blanks a user or a printed form puts in ('.', '/', '-', space, tab, line
// breaks) are removed and ASCII letters upper-cased. Every other character is kept as it is,
// so that a stray one makes the number fail its kind instead of vanishing unseen.
std::string normalize(std::string_view typed);

enum class Kind {
    Cnpj,     // 12 characters [0-9A-Z] and 2 digits
    Cpf,      // 11 digits
    Unknown,  // anything else, the empty text included
};

// The kind of an already normalised number, by its form alone (check digits not looked at).
Kind kindOf(std::string_view normalized);

// The two check digits the body asks for: the first 12 characters of a CNPJ, the first 9
// digits of a CPF (longer input is read up to those). std::nullopt when the body is too short
// or holds a character its kind does not allow.
std::optional<std::string> cnpjCheckDigits(std::string_view body);
std::optional<std::string> cpfCheckDigits(std::string_view body);

// A normalised number of the given form whose last two digits are the ones its body asks for.
// No other test is made: sequences such as "00000000000000" pass, as the arithmetic has it.
bool isValidCnpj(std::string_view normalized);
bool isValidCpf(std::string_view normalized);

}  // namespace kestrel::tax_id
