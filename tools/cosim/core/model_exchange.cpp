/*
 * Reads the Model Exchange part of an FMI 2.0 model description from a parsed XML tree. After the
 * plain attributes, readModelExchange gathers the scalar variables in document order, because the
 * model structure refers to them by position, and then follows each Derivatives entry to its
 * derivative variable and on to the state. The positions it stores count from 0, while those in
 * the XML count from 1. The tree is only read, and the node pointers are not kept after the call.
 */
#include "model_exchange.h"

#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <system_error>

#include "numbers.h"

namespace cosim {

namespace {

const std::string where = "modelDescription.xml: ";

bool named(const xmlNode* node, const char* name) {
    // Text and comments are siblings of the elements in the tree, so the node type is tested
    // before the name.
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
    // Looks at direct children only and takes the first match; nullptr when there is none.
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (named(node, name)) {
            return node;
        }
    }
    return nullptr;
}

std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    // libxml2 hands out a copy that the caller must free, hence the xmlFree once the text is in a
    // string. An absent attribute gives nullopt, an empty one an empty string.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// A whole number from 0 to INT_MAX, the largest count CVODE takes.
std::optional<std::size_t> parseCount(std::string_view text) {
    text = trim(text);
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "12a" is refused; "-1" is too, because from_chars takes
    // no sign for an unsigned type. " 3 " passes, as blanks are trimmed first.
    if (text.empty() || ec != std::errc{} || ptr != end || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(value);
}

std::string lineOf(const xmlNode* node) {
    return "line " + std::to_string(xmlGetLineNo(node)) + ": ";
}

// A 1-based variable index as the model structure writes it: the position
// in `variables`.
Result<std::size_t> variableAt(const xmlNode* node, const char* name,
                               const std::vector<const xmlNode*>& variables,
                               const std::string& subject) {
    const std::optional<std::string> text = attribute(node, name);
    if (!text) {
        return fail(where + lineOf(node) + subject + " has no " + name + " attribute");
    }
    const std::optional<std::size_t> index = parseCount(*text);
    // With 5 variables, "1" to "5" are accepted and "0" and "6" refused; the test for less than 1
    // also keeps the subtraction below from wrapping around.
    if (!index || *index < 1 || *index > variables.size()) {
        return fail(where + lineOf(node) + subject + " " + name + " '" + *text +
                    "' is no index of a variable (1 to " + std::to_string(variables.size()) + ")");
    }
    return *index - 1;
}

} // namespace

Result<ModelExchange> readModelExchange(const xmlNode* root, const xmlNode* element) {
    ModelExchange me;
    const std::optional<std::string> identifier = attribute(element, "modelIdentifier");
    if (!identifier) {
        return fail(where + "ModelExchange has no modelIdentifier");
    }
    me.modelIdentifier = *identifier;
    // Without the attribute the member keeps the default it was constructed with.
    if (const std::optional<std::string> text =
            attribute(element, "completedIntegratorStepNotNeeded")) {
        const std::optional<bool> value = parseBoolean(trim(*text));
        if (!value) {
            return fail(where + "completedIntegratorStepNotNeeded '" + *text +
                        "' is not a boolean");
        }
        me.completedIntegratorStepNotNeeded = *value;
    }
    // This attribute sits on the root element, not on the ModelExchange element.
    if (const std::optional<std::string> text = attribute(root, "numberOfEventIndicators")) {
        const std::optional<std::size_t> count = parseCount(*text);
        if (!count) {
            return fail(where + "numberOfEventIndicators '" + *text +
                        "' is not a number from 0 to " + std::to_string(INT_MAX));
        }
        me.numberOfEventIndicators = *count;
    }

    std::vector<const xmlNode*> variables;
    if (const xmlNode* list = child(root, "ModelVariables")) {
        for (const xmlNode* node = list->children; node != nullptr; node = node->next) {
            if (named(node, "ScalarVariable")) {
                // Variables of every type are collected, since an index counts them all; leaving
                // some out would shift the positions after them.
                variables.push_back(node);
            }
        }
    }
    const xmlNode* structure = child(root, "ModelStructure");
    const xmlNode* derivatives = structure != nullptr ? child(structure, "Derivatives") : nullptr;
    // A model without this list is no error: it is returned with no states and no derivatives.
    if (derivatives == nullptr) {
        return me;
    }
    for (const xmlNode* node = derivatives->children; node != nullptr; node = node->next) {
        if (!named(node, "Unknown")) {
            continue;
        }
        const Result<std::size_t> derivative =
            variableAt(node, "index", variables, "a Derivatives Unknown");
        if (!derivative) {
            return fail(derivative.error());
        }
        // The link to the state is on the derivative's own Real element. An Unknown with index 2,
        // whose variable 2 has derivative="1", stores derivative 1 and state 0.
        const xmlNode* real = child(variables[*derivative], "Real");
        const std::string name = attribute(variables[*derivative], "name").value_or("");
        if (real == nullptr) {
            return fail(where + lineOf(node) + "the Derivatives entry '" + name +
                        "' is not a Real");
        }
        const Result<std::size_t> state =
            variableAt(real, "derivative", variables, "the Derivatives entry '" + name + "'");
        if (!state) {
            return fail(state.error());
        }
        if (child(variables[*state], "Real") == nullptr) {
            return fail(where + lineOf(real) + "the state '" +
                        attribute(variables[*state], "name").value_or("") + "' of '" + name +
                        "' is not a Real");
        }
        // Both are added only after all checks of the entry, so that entry k of derivatives stays
        // the derivative of entry k of states.
        me.derivatives.push_back(*derivative);
        me.states.push_back(*state);
    }
    return me;
}

} // namespace cosim
