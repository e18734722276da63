// The sizes a batch of guides may have, checked at its reception: the guides a result
// can carry and the items a guide can hold, as the layouts bound them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "answers/status_codes.h"
#include "xml/xml_element.h"

namespace gnre_sim {

inline constexpr std::size_t kGuidesPerBatch = 200;  // guia in TResultLote_GNRE/resultado
inline constexpr std::size_t kItemsPerGuide = 100;   // item in TDadosGNRE/itensGNRE

struct LimitRefusal {
    const StatusCode* status = nullptr;  // 153 too many guides, 155 too many items in a guide
    std::string detail;                  // Portuguese, for the description
};

// Nothing when the batch (TLote_GNRE) is within the limits.
std::optional<LimitRefusal> batchLimitRefusal(const XmlElement& lote);

}  // namespace gnre_sim
