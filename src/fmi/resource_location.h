// Turns the resource location an importer passes (a file: URI) into a local
// directory path.
#ifndef HALLBLOCK_FMI_RESOURCE_LOCATION_H
#define HALLBLOCK_FMI_RESOURCE_LOCATION_H

#include "shared/model_instance.h"

namespace hallblock {

// Returns a path with backslash separators and one trailing backslash,
// allocated through the instance's allocateMemory, or null when the location is
// unusable or the allocation fails. Percent escapes are decoded.
char* resourceLocationToPath(ModelInstance* instance, const char* location);

} // namespace hallblock

#endif // HALLBLOCK_FMI_RESOURCE_LOCATION_H
