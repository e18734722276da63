/*
 * Checks the mapping from a message's identity (root name, namespace, version and whether its
 * result is positional text) to the schema file that validates it. One test walks a table of
 * accepted and refused identities; the other confirms that the roots and the main schemas the
 * module lists agree with each other.
 */
#include "kestrel/validation/message_kind.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrel::validation {
namespace {

const std::string kGnre(kGnreNamespace);

struct Case {
    MessageIdentity identity;
    std::string mainSchema;  // empty: not recognised
};

TEST(MessageKind, ChoosesTheMainSchemaByRootAndVersion) {
    const Case cases[] = {
        {{"TLote_GNRE", kGnre, "2.00", false}, "lote_gnre_v2.00.xsd"},
        {{"TLote_GNRE", kGnre, "", false}, "lote_gnre_v1.00.xsd"},  // versao absent means 1.00
        {{"TLote_GNRE", kGnre, "1.00", false}, "lote_gnre_v1.00.xsd"},
        {{"TLote_GNRE", kGnre, "3.00", false}, ""},
        {{"TRetLote_GNRE", kGnre, "", false}, "lote_gnre_recibo_v1.00.xsd"},
        {{"TConsLote_GNRE", kGnre, "", false}, "lote_gnre_consulta_v1.00.xsd"},
        {{"TResultLote_GNRE", kGnre, "", false}, "lote_gnre_result_v2.00.xsd"},
        {{"TResultLote_GNRE", kGnre, "", true}, "lote_gnre_result_v1.00.xsd"},  // positional text
        {{"TConsultaConfigUf", kGnre, "", false}, "consulta_config_uf_v1.00.xsd"},
        {{"TConfigUf", kGnre, "", false}, "config_uf_v1.00.xsd"},
        {{"TLote_ConsultaGNRE", kGnre, "2.00", false}, "lote_consulta_guia_v2.00.xsd"},
        {{"TConfigUf", "", "", false}, ""},                    // no namespace
        {{"TConfigUf", "http://example.com", "", false}, ""},  // another namespace
        {{"Envelope", kGnre, "", false}, ""},
        {{"tlote_gnre", kGnre, "2.00", false}, ""},  // names are case-sensitive
    };
    for (const auto& c : cases) {
        const auto schema = schemaForMessage(c.identity);
        // Several rows share a root, so the trace adds the version to help tell them apart.
        SCOPED_TRACE(c.identity.root + " versao=" + c.identity.versao);
        if (c.mainSchema.empty()) {
            EXPECT_FALSE(schema.has_value());
        } else {
            // ASSERT rather than EXPECT, since the next line dereferences the optional.
            ASSERT_TRUE(schema.has_value());
            EXPECT_EQ(schema->mainSchema, c.mainSchema);
        }
    }
}

TEST(MessageKind, EveryChosenSchemaIsAKnownMainSchema) {
    const auto known = knownMainSchemas();
    for (const auto& root : knownMessageRoots()) {
        // Even with an empty version, each listed root must yield a schema. For TLote_GNRE this
        // covers lote_gnre_v1.00.xsd, not the 2.00 file.
        const auto schema = schemaForMessage({root, kGnre, "", false});
        ASSERT_TRUE(schema.has_value()) << root;
        EXPECT_NE(std::find(known.begin(), known.end(), schema->mainSchema), known.end()) << root;
    }
}

}  // namespace
}  // namespace kestrel::validation
