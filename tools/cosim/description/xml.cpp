/*
 * Parses XML text with libxml2 and reads from the tree the parts that go into a ModelDescription:
 * default experiment, units and the attributes of variables. parseDocument yields the tree, the
 * small helpers find elements and copy attributes out of it, and the readers convert those copies
 * and report a fault as an Error. In most readers an absent optional attribute leaves the default
 * in place, while a malformed one is an error. Order matters in two places: simple types must be
 * in the description before addVariable looks them up, and a variable's type must be set before
 * its causality, variability and initial are read.
 */
#include "description/xml.h"

#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <system_error>
#include <utility>

#include "base/numbers.h"

namespace cosim::xml {

namespace {

// Lets a unique_ptr own the parser context, so that each return from parseDocument frees it.
struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The first error libxml2 reports while it parses. Its last error, which is
// all the parser context keeps, is often a consequence of the first (text
// after a document that ended early); the first names the cause.
struct FirstError {
    bool seen = false;
    int line = 0;
    std::string message;
};

// libxml2 calls this for each report, with the FirstError registered as `context`. Warnings are
// passed over because they do not make a parse fail, and would otherwise take the place of the
// real cause.
void keepFirstError(void* context, xmlErrorPtr error) {
    auto* first = static_cast<FirstError*>(context);
    if (first->seen || error == nullptr || error->level == XML_ERR_WARNING) {
        return;
    }
    first->seen = true;
    first->line = error->line;
    // The text is copied because libxml2 owns the error and may reuse it after the callback. Its
    // messages usually end in a line break, which trim takes off.
    first->message = error->message != nullptr ? std::string(trim(error->message)) : "";
}

// The first error, or the context's last when none reached the handler.
std::string parserMessage(const std::string& file, const FirstError& first,
                          xmlParserCtxt* context) {
    if (first.seen && !first.message.empty()) {
        return file + "line " + std::to_string(first.line) + ": " + first.message;
    }
    // Reached when the handler saw no error or one without text. The context must still be alive
    // here, as the error belongs to it.
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error == nullptr || error->message == nullptr) {
        return file + "not a well-formed XML document";
    }
    return file + "line " + std::to_string(error->line) + ": " + std::string(trim(error->message));
}

void ignoreGenericError(void* /*context*/, const char* /*format*/, ...) {}

} // namespace

Result<Document> parseDocument(std::string_view text, const std::string& file) {
    const std::string lead = file + ": ";
    // libxml2 takes the length as an int, so this check has to come before the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return fail(lead + "the file is too large");
    }
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context) {
        return fail(lead + "out of memory");
    }
    // No network, and entities stay unexpanded: the document is read as it
    // stands. The parser's messages come to the handler instead of stderr.
    // Debian 12's libxml2 has no setter of a handler for one context, and the
    // thread's handler is what also sees the errors of the encoding layer, so
    // it is set for this thread for the time of the parse.
    FirstError first;
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    xmlSetStructuredErrorFunc(&first, keepFirstError);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The null encoding leaves libxml2 to detect it from the document itself. The file name only
    // labels the document; the content comes from memory.
    Document document(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()),
                                        file.c_str(), nullptr, options));
    // The handler holds a pointer to the local `first`, so it is removed before any return. Left
    // in place, a later libxml2 error on this thread would write to a dead stack frame.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!document) {
        return fail(parserMessage(lead, first, context.get()));
    }
    return Result<Document>(std::move(document));
}

// The type is tested first because text and comments are nodes in the same lists as elements. Only
// the local name is compared, so the namespace of an element plays no part.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Looks at direct children only and returns the first match in document order; `parent` must not
// be null.
const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (named(node, name)) {
            return node;
        }
    }
    return nullptr;
}

// An attribute that is present but empty gives an empty string, and only an absent one gives
// nullopt. libxml2 allocates the value, so it is copied and then released with xmlFree.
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

// Accepts what can be an identifier in C: "_a1" passes, "1a", "a-b" and the empty string do not.
// The explicit ranges keep the answer independent of the locale.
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

// Absent gives nullopt, while a blank attribute gives an empty list. For "a  b" the first round
// takes "a", trim skips both spaces, and the second takes "b".
std::optional<std::vector<std::string>> listAttribute(const xmlNode* node, const char* name) {
    const std::optional<std::string> text = attribute(node, name);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    std::string_view rest = *text;
    while (!(rest = trim(rest)).empty()) {
        // For the last word find_first_of returns npos, which min turns into the length of the
        // rest. trim has to strip every separator listed here, or a word of length 0 would keep
        // the loop from advancing.
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        words.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return words;
}

// Unlike readFlag, this does not report a text that is no boolean: `value` then keeps what the
// caller put in it, just as when the attribute is absent.
void readRelativeQuantity(const xmlNode* node, bool& value) {
    if (const std::optional<std::string> text = attribute(node, "relativeQuantity")) {
        value = cosim::parseBoolean(*text).value_or(value);
    }
}

// nullopt means no error, not that the flag was there: an absent attribute leaves `value`
// untouched, so the caller sets the default beforehand.
std::optional<Error> readFlag(const xmlNode* node, const char* name, bool& value) {
    const std::optional<std::string> text = attribute(node, name);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<bool> read = parseBoolean(*text);
    if (!read) {
        return fail(where + std::string(name) + " '" + *text + "' is not a boolean");
    }
    value = *read;
    return std::nullopt;
}

std::optional<fmi2ValueReference> parseValueReference(std::string_view text) {
    text = trim(text);
    // Tested after the trim, so that a plus sign behind leading blanks is caught too.
    if (!text.empty() && text[0] == '+') {
        return std::nullopt; // a value reference is written without a sign
    }
    return parseWhole<fmi2ValueReference>(text);
}

Result<BaseUnit> readBaseUnit(const xmlNode* node, const std::string& subject) {
    // The position in this list is the index into BaseUnit::exponents, so the two must keep the
    // same order and length. A newton, with kg=1, m=1 and s=-2, sets the first three entries to 1,
    // 1 and -2.
    static const char* const exponents[] = {"kg", "m", "s", "A", "K", "mol", "cd", "rad"};
    BaseUnit base;
    for (std::size_t i = 0; i < base.exponents.size(); ++i) {
        if (const std::optional<std::string> text = attribute(node, exponents[i])) {
            const std::optional<std::int32_t> value = parseInteger(trim(*text));
            if (!value) {
                return fail(subject + ": " + exponents[i] + " '" + *text +
                            "' is not a whole number");
            }
            base.exponents[i] = *value;
        }
    }
    // Pairs each attribute name with a pointer to its member, so both share the same parsing and
    // the refusal of infinities and NaN.
    for (const auto& [name, field] :
         {std::pair{"factor", &BaseUnit::factor}, std::pair{"offset", &BaseUnit::offset}}) {
        if (const std::optional<std::string> text = attribute(node, name)) {
            const std::optional<double> value = parseXmlReal(*text);
            if (!value || !std::isfinite(*value)) {
                return fail(subject + ": " + name + " '" + *text + "' is not a finite number");
            }
            base.*field = *value;
        }
    }
    if (base.factor == 0.0) {
        return fail(subject + ": factor is 0, which maps every value to one");
    }
    return base;
}

// from_chars takes no sign for an unsigned type, so "-1" and "+1" fail, and the test against `end`
// refuses a tail as in "12a". 2147483647 is the largest count accepted, which lets a caller hold
// it in an int.
std::optional<std::size_t> parseCount(std::string_view text) {
    text = trim(text);
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(value);
}

// The attribute is required, so here its absence is an error. `variable` is written only once the
// number has been read.
std::optional<Error> readValueReference(const xmlNode* node, const std::string& subject,
                                        Variable& variable) {
    const std::optional<std::string> reference = attribute(node, "valueReference");
    if (!reference) {
        return Error{subject + " has no valueReference"};
    }
    const std::optional<fmi2ValueReference> vr = parseValueReference(*reference);
    if (!vr) {
        return Error{subject + ": valueReference '" + *reference +
                     "' is not a 32-bit unsigned number"};
    }
    variable.valueReference = *vr;
    return std::nullopt;
}

// `names` must be the same set for all variables of one description, since it alone detects
// duplicates. A refused variable is not added to the description.
std::optional<Error> addVariable(Variable variable, std::set<std::string>& names,
                                 ModelDescription& description) {
    if (!names.insert(variable.name).second) {
        return Error{where + std::string("two variables are named '") + variable.name + "'"};
    }
    // A unit of the variable's own takes precedence over that of its declared type. A declared
    // type that is not found is no error here; the unit just stays empty.
    if (variable.unit.empty() && !variable.declaredType.empty()) {
        if (const SimpleType* type = description.findType(variable.declaredType)) {
            variable.unit = type->unit;
        }
    }
    description.variables.push_back(std::move(variable));
    return std::nullopt;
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
            // The member access binds before the `.*`, so this writes to the member that the table
            // entry points to.
            experiment.*field.field = value;
        }
    }
    return experiment;
}

// Both elements are optional. A fault in DefaultExperiment ends the reading with an error, whereas
// one in a BaseUnit does not.
std::optional<Error> readExperimentAndUnits(const xmlNode* root, ModelDescription& description) {
    if (const xmlNode* experiment = child(root, "DefaultExperiment")) {
        Result<DefaultExperiment> read = readDefaultExperiment(experiment);
        if (!read) {
            return Error{read.error()};
        }
        description.defaultExperiment = *read;
        description.defaultExperimentLine = lineOf(experiment);
    }
    if (const xmlNode* units = child(root, "UnitDefinitions")) {
        for (const xmlNode* unit = units->children; unit != nullptr; unit = unit->next) {
            if (named(unit, "Unit")) {
                UnitDefinition definition{attribute(unit, "name").value_or(""), std::nullopt};
                // A BaseUnit cosim cannot read leaves the unit without a
                // definition: only conversions between systems' units need one.
                if (const xmlNode* base = child(unit, "BaseUnit")) {
                    if (Result<BaseUnit> read = readBaseUnit(base, definition.name)) {
                        definition.base = *read;
                    }
                }
                // Both lists grow together, so an index means the same unit in each. The name is
                // copied before the definition is moved away.
                description.units.push_back(definition.name);
                description.unitDefinitions.push_back(std::move(definition));
            }
        }
    }
    return std::nullopt;
}

namespace {

// The attribute `name` read with `parse` into `field`, when it is there.
template <class Enum, class Parse>
std::optional<Error> readEnum(const xmlNode* node, const char* name, const std::string& subject,
                              Parse parse, Enum& field) {
    // An absent attribute leaves `field` alone, so the default the caller stored there stands.
    const std::optional<std::string> text = attribute(node, name);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Enum> value = parse(*text);
    if (!value) {
        return Error{subject + ": unknown " + name + " '" + *text + "'"};
    }
    field = *value;
    return std::nullopt;
}

} // namespace

// The order is fixed: the default variability depends on the causality and the type, and the
// default initial on the causality and the variability in force. Each default is stored first and
// then overwritten by the attribute if there is one.
std::optional<Error> readCausalityVariabilityInitial(const xmlNode* node,
                                                     const std::string& subject, FmiVersion version,
                                                     Variable& variable) {
    // An FMI 3.0 structural parameter is a parameter that is set in
    // Configuration Mode, which `structural` marks.
    variable.structural = version == FmiVersion::fmi3 &&
                          attribute(node, "causality").value_or("") == "structuralParameter";
    // The FMI 3.0 text "structuralParameter" becomes Causality::parameter here, before
    // parseCausality is asked; for other versions the text goes to parseCausality like any other.
    const auto causality = [version](const std::string& text) {
        return version == FmiVersion::fmi3 && text == "structuralParameter"
                   ? std::optional<Causality>(Causality::parameter)
                   : parseCausality(text);
    };
    variable.causality = Causality::local;
    if (std::optional<Error> error =
            readEnum(node, "causality", subject, causality, variable.causality)) {
        return error;
    }
    variable.variability = defaultVariability(version, variable.causality, variable.type);
    if (std::optional<Error> error =
            readEnum(node, "variability", subject, parseVariability, variable.variability)) {
        return error;
    }
    variable.initial = defaultInitial(version, variable.causality, variable.variability);
    // Once the default is filled in, `initial` no longer shows whether the file stated it, so that
    // is recorded separately.
    variable.initialDeclared = attribute(node, "initial").has_value();
    return readEnum(node, "initial", subject, parseInitial, variable.initial);
}

} // namespace cosim::xml
