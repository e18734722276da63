// How the values of a guide are written on paper: amounts and dates as Brazilians read
// them, tax numbers and postal codes with their usual punctuation, the typeable line in
// its four blocks. Each function gives back what it cannot recognise unchanged, so a
// value the portal sends in an unexpected form is still printed, never lost.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::guide_pdf {

// "85800000001-2 34560902131-5 00000000000-0 12345678901-2": the four blocks of the
// 48-digit line, each with its check digit after a hyphen.
std::string formatTypeableLine(std::string_view linhaDigitavel);

// "1234.56" -> "1.234,56"; "12" -> "12,00".
std::string formatAmount(std::string_view amount);

// "2021-06-15" -> "15/06/2021".
std::string formatDate(std::string_view isoDate);

// A CNPJ of 14 characters (the first twelve may be letters since 2026) as
// "12.ABC.345/01DE-35", a CPF of 11 digits as "123.456.789-09".
std::string formatTaxNumber(std::string_view cnpjOrCpf);

// "01310100" -> "01310-100".
std::string formatCep(std::string_view cep);

// The layout carries a municipality as the five digits of its IBGE code without the
// state's two: printed "código IBGE 50308", since the code alone reads like a number
// of something else.
std::string formatMunicipality(std::string_view municipio);

// The printed name of an amount by its type in the layout (valor tipo="11" ...):
// "Principal ICMS", "Multa FECP"...; an unknown type as "Valor tipo 99".
std::string amountLabel(std::string_view tipo);

}  // namespace kestrel::guide_pdf
