// Elements a newer manual adds before its schemas are published: manual 2.17 (November
// 2026) adds enderecoObr to TConfigUf, and the 2.13 schemas, the newest here, refuse it
// wherever it stands ("elemento fora do lugar"). So that a state's current answer still
// validates, such an element is taken out of the message before the schema sees it and
// checked by its documented form instead, unless the schema in use declares it itself
// (a later package), in which case the schema has the last word.
#pragma once

#include <libxml/tree.h>

#include <filesystem>
#include <vector>

#include "kestrel/validation/finding.h"
#include "kestrel/validation/message_kind.h"

namespace kestrel::validation {

// Unlinks and frees the unpublished elements of `message` that `mainSchema` does not
// declare, and gives the problems of their own form (flags other than S or N, missing or
// unknown children). Nothing changes for messages of other kinds.
std::vector<Finding> setAsideUnpublishedElements(xmlNode* message, const MessageSchema& schema,
                                                 const std::filesystem::path& mainSchema);

}  // namespace kestrel::validation
