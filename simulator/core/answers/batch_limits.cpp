/*
 * Compares the number of guides in a batch, and of items in each guide, with two fixed maximums
 * and returns the first excess found; the guide count is tested before any items.
 */
#include "answers/batch_limits.h"

namespace gnre_sim {

std::optional<LimitRefusal> batchLimitRefusal(const XmlElement& lote) {
    const auto* guias = lote.child("guias");
    const auto guides = guias ? guias->childrenNamed("TDadosGNRE") : std::vector<const XmlElement*>{};
    // Exactly 200 guides pass and 201 are refused; a batch without guias gives an empty list and
    // passes.
    if (guides.size() > kGuidesPerBatch) {
        return LimitRefusal{&status::kTooManyGuides, std::to_string(guides.size()) + " guias; o limite é " +
                                                         std::to_string(kGuidesPerBatch)};
    }
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const auto* items = guides[i]->child("itensGNRE");
        const auto count = items ? items->childrenNamed("item").size() : 0;
        if (count > kItemsPerGuide) {
            // The text counts guides from 1, so index 0 is reported as "guia 1".
            return LimitRefusal{&status::kTooManyItems, "guia " + std::to_string(i + 1) + " com " +
                                                            std::to_string(count) + " itens; o limite é " +
                                                            std::to_string(kItemsPerGuide)};
        }
    }
    return std::nullopt;
}

}  // namespace gnre_sim
