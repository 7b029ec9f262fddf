// What names this model towards importers. The GUID is published in the model
// description; an importer passes it back to fmi2Instantiate. It is the
// fingerprint of the variable table, so it changes whenever the table does.
#ifndef HALLBLOCK_SHARED_MODEL_IDENTITY_H
#define HALLBLOCK_SHARED_MODEL_IDENTITY_H

#include "shared/fingerprint.h"

namespace hallblock {

constexpr char modelIdentifier[] = "hallblock";

inline constexpr fingerprint::Guid modelGuidText = fingerprint::guidOf(variables);
inline constexpr const char (&modelGuid)[sizeof modelGuidText.text] = modelGuidText.text;

static_assert(sizeof(modelGuid) == 38 + 1, "a GUID in braces has 38 characters");

} // namespace hallblock

#endif // HALLBLOCK_SHARED_MODEL_IDENTITY_H
