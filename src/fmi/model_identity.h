// What names this model towards importers. The GUID is published in the model
// description; an importer passes it back to fmi2Instantiate.
#ifndef HALLBLOCK_FMI_MODEL_IDENTITY_H
#define HALLBLOCK_FMI_MODEL_IDENTITY_H

namespace hallblock {

constexpr char modelIdentifier[] = "hallblock";
constexpr char modelGuid[] = "{7c6baccb-18f5-4495-b65c-acba2a151ca3}";

static_assert(sizeof(modelGuid) == 38 + 1, "a GUID in braces has 38 characters");

} // namespace hallblock

#endif // HALLBLOCK_FMI_MODEL_IDENTITY_H
