/*
 * Reads the Model Exchange side of an FMI 2.0 description into a ModelExchange. The identifier and
 * the flag come from the ModelExchange element, but the number of event indicators is an attribute
 * of the root, which is why both nodes are passed in. A missing identifier or a malformed value
 * ends the reading with an error.
 */
#include "description/fmi2_model_exchange.h"

#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/numbers.h"
#include "description/xml.h"

namespace cosim {

namespace {

const std::string where = xml::where;

using xml::attribute;

// A whole number from 0 to INT_MAX, the largest count CVODE takes.
std::optional<std::size_t> parseCount(std::string_view text) {
    text = trim(text);
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars takes no sign, so "-1" fails, and "12x" stops with ptr short
    // of end. 4294967296 still fits the wide type and is then refused by the INT_MAX test.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(value);
}

} // namespace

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
    // The attribute is optional: without it the count keeps the default of ModelExchange.
    if (const std::optional<std::string> text = attribute(root, "numberOfEventIndicators")) {
        const std::optional<std::size_t> count = parseCount(*text);
        if (!count) {
            return fail(where + "numberOfEventIndicators '" + *text +
                        "' is not a number from 0 to " + std::to_string(INT_MAX));
        }
        me.numberOfEventIndicators = *count;
    }
    return me;
}

} // namespace cosim
