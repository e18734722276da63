// What the schemas cannot see in a message the user sends (a batch, TLote_GNRE, or a guide
// query, TLote_ConsultaGNRE): CNPJs and CPFs whose check digits are wrong, and an NF-e access key
// with letters (the key of an alphanumeric-CNPJ issuer) given where the layout takes digits only. An answer
// of the portal is not looked at: its numbers are the portal's, nothing the user could mend.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "kestrel/validation/finding.h"

namespace kestrel::validation {

// Findings in document order; none for a message of another kind. A number whose form is
// wrong (length, characters) is left to the schema, which names the pattern it breaks.
std::vector<Finding> checkRequestContent(const xmlNode* message);

// A schema of a layout older than 2.13 types the CNPJ as fourteen digits; its refusal of an
// alphanumeric one gets the reason and the way out added, since the number itself is right.
void explainAlphanumericCnpjRefusals(std::vector<Finding>& schemaFindings);

}  // namespace kestrel::validation
