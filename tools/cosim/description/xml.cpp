#include "description/xml.h"

#include <charconv>
#include <system_error>

#include "base/numbers.h"

namespace cosim::xml {

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (named(node, name)) {
            return node;
        }
    }
    return nullptr;
}

std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

int lineOf(const xmlNode* node) {
    return static_cast<int>(xmlGetLineNo(node));
}

std::string line(const xmlNode* node) {
    return std::to_string(xmlGetLineNo(node));
}

bool validModelIdentifier(std::string_view identifier) {
    if (identifier.empty() || (identifier[0] >= '0' && identifier[0] <= '9')) {
        return false;
    }
    for (char c : identifier) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

std::optional<bool> parseBoolean(std::string_view text) {
    return cosim::parseBoolean(trim(text));
}

std::optional<fmi2ValueReference> parseValueReference(std::string_view text) {
    text = trim(text);
    fmi2ValueReference value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

Result<DefaultExperiment> readDefaultExperiment(const xmlNode* node) {
    DefaultExperiment experiment;
    const struct {
        const char* name;
        std::optional<double> DefaultExperiment::*field;
    } fields[] = {{"startTime", &DefaultExperiment::startTime},
                  {"stopTime", &DefaultExperiment::stopTime},
                  {"tolerance", &DefaultExperiment::tolerance},
                  {"stepSize", &DefaultExperiment::stepSize}};
    for (const auto& field : fields) {
        if (const std::optional<std::string> text = attribute(node, field.name)) {
            const std::optional<double> value = parseXmlReal(*text);
            if (!value) {
                return fail(std::string(where) + "DefaultExperiment " + field.name + " '" + *text +
                            "' is not a number");
            }
            experiment.*field.field = value;
        }
    }
    return experiment;
}

} // namespace cosim::xml
