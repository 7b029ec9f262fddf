/*
 * Reads a ModelExchange element into a ModelExchange value, taking the identifier and a flag from
 * the element itself and the event indicator count from the document's root.
 */
#include "description/fmi2_model_exchange.h"

#include <libxml/tree.h>

#include <climits>
#include <optional>

#include "base/numbers.h"
#include "description/xml.h"

namespace cosim {

namespace {

const std::string where = xml::where;

using xml::attribute;

} // namespace

// Fails on a missing identifier, a bad flag or a bad count; the caller must check the identifier's
// form.
Result<ModelExchange> readModelExchange(const xmlNode* root, const xmlNode* element) {
    ModelExchange me;
    const std::optional<std::string> identifier = attribute(element, "modelIdentifier");
    if (!identifier) {
        return fail(where + "ModelExchange has no modelIdentifier");
    }
    me.modelIdentifier = *identifier;
    if (std::optional<Error> error = xml::readFlag(element, "completedIntegratorStepNotNeeded",
                                                   me.completedIntegratorStepNotNeeded)) {
        return *error;
    }
    // When the attribute is absent, the count keeps its default; text that is no count is an
    // error.
    if (const std::optional<std::string> text = attribute(root, "numberOfEventIndicators")) {
        const std::optional<std::size_t> count = xml::parseCount(*text);
        if (!count) {
            return fail(where + "numberOfEventIndicators '" + *text +
                        "' is not a number from 0 to " + std::to_string(INT_MAX));
        }
        me.numberOfEventIndicators = *count;
    }
    return me;
}

} // namespace cosim
