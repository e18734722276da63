// The decision log as Portuguese text: one row per decision, columns aligned, for a terminal or a
// report file; then the choices still needed, the invoices that make no guide due and those
// given again.
#pragma once

#include <string>

#include "kestrel/nfe_import/guide_import.h"

namespace kestrel::nfe_import {

std::string decisionReport(const ImportResult& result);

}  // namespace kestrel::nfe_import
