/*
 * Turns the XML text of a system structure description, a parameter set or a parameter mapping
 * into plain structs, refusing input that breaks the expected structure. The three public
 * functions at the end run inside readFile, where a Refused thrown at any depth becomes a failed
 * Result. Between them, parse produces the document, Reader checks attributes and child order and
 * words the refusals, and SystemReader descends through nested systems, fetching referenced files
 * through the caller's loader. Results hold copies of the text, so the document can be freed once
 * reading is over. Warnings gather in one list that is handed down by pointer and may be null.
 */
#include "description/ssd_reader.h"

#include <libxml/tree.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/numbers.h"
#include "description/xml.h"

namespace cosim::ssp {

namespace {

using xml::attribute;
using xml::lineOf;

// A fault of the file being read, caught where the reading began.
struct Refused {
    // The complete text for the caller: readFile passes it on unchanged, so whoever throws must
    // already have put the file name in it.
    std::string message;
};

// Compares the namespace URI rather than the prefix, so a document may bind whatever prefix it
// likes. An element without a namespace does not match.
bool inNamespace(const xmlNode* node, const char* ns) {
    return node->ns != nullptr && node->ns->href != nullptr &&
           xmlStrcmp(node->ns->href, reinterpret_cast<const xmlChar*>(ns)) == 0;
}

bool is(const xmlNode* node, const char* ns, const char* name) {
    return xml::named(node, name) && inNamespace(node, ns);
}

// The element's name as written, with its prefix.
std::string written(const xmlNode* node) {
    // Serves messages only; decisions about which element this is go through is() and
    // inNamespace(), since the prefix is the document's own choice.
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        // The inner parentheses make ":" + name a std::string first; without them two character
        // pointers would be added, which does not compile.
        name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
    }
    return name;
}

// What a file's reading needs: its name for messages.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }

    [[noreturn]] void refuse(const xmlNode* node, const std::string& text) const {
        throw Refused{file_ + ":" + std::to_string(lineOf(node)) + ": " + text};
    }

    // Demands that the attribute be present, not that it hold anything: an empty string is
    // returned as it is. Use name() where emptiness must be refused too.
    std::string required(const xmlNode* node, const char* name) const {
        std::optional<std::string> value = attribute(node, name);
        if (!value) {
            refuse(node, written(node) + " has no " + name + " attribute");
        }
        return *value;
    }

    // A name that must not be empty.
    std::string name(const xmlNode* node) const {
        std::string value = required(node, "name");
        if (value.empty()) {
            refuse(node, written(node) + " has an empty name");
        }
        return value;
    }

    // An absent attribute gives nullopt while an unreadable one is refused, so callers may put a
    // default in place of nullopt without hiding a malformed number.
    std::optional<double> real(const xmlNode* node, const char* name) const {
        const std::optional<std::string> text = attribute(node, name);
        if (!text) {
            return std::nullopt;
        }
        const std::optional<double> value = parseXmlReal(*text);
        if (!value) {
            refuse(node, written(node) + " " + name + " '" + *text + "' is not a number");
        }
        return value;
    }

    // A finite number, as times, steps and factors must be.
    std::optional<double> finite(const xmlNode* node, const char* name) const {
        const std::optional<double> value = real(node, name);
        if (value && !std::isfinite(*value)) {
            refuse(node, written(node) + " " + name + " must be a finite number");
        }
        return value;
    }

    // Starts from false, so that is the result wherever readFlag reports no error and leaves the
    // value untouched.
    bool flag(const xmlNode* node, const char* name) const {
        bool value = false;
        if (std::optional<Error> error = xml::readFlag(node, name, value)) {
            // Cuts as many characters off the front of the message as xml::where has, because
            // refuse and the element's name supply the position instead. The message has to be at
            // least that long, or substr throws std::out_of_range, which readFile does not catch.
            refuse(node,
                   written(node) + ": " + error->message.substr(std::string(xml::where).size()));
        }
        return value;
    }

    // The version of a root element: 1.0, or another 1.x with a warning.
    std::string version(const xmlNode* root, std::vector<std::string>* warnings) const {
        // Accepts "1.", at least one digit, and then the end or a hyphen. "1.0" passes quietly;
        // "1.2" and "1.0-x" pass with a warning; "1.0.1" is refused because a dot follows the
        // first digit run, "1." because it has no digits, and "2.0" because of its start.
        const std::string version = required(root, "version");
        std::string_view rest = version;
        if (rest.substr(0, 2) == "1.") {
            rest.remove_prefix(2);
            std::size_t digits = 0;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
                ++digits;
            }
            if (digits > 0 && (digits == rest.size() || rest[digits] == '-')) {
                // The list is null when a parameter set or mapping is read on its own, and then a
                // later 1.x is accepted without a report.
                if (version != "1.0" && warnings != nullptr) {
                    warnings->push_back(file_ + ":" + std::to_string(lineOf(root)) + ": version '" +
                                        version +
                                        "' is a later 1.x than the 1.0 cosim reads: what it "
                                        "adds is ignored");
                }
                return version;
            }
        }
        refuse(root, "version '" + version +
                         "' is not a 1.x version of the system structure files (1.0 is; the "
                         "version holds major and minor only)");
    }

    // Holds the element children of `parent` to the schema's sequence: each
    // child one of `slots`, in their order, one each unless repeatable.
    struct Slot {
        // Namespace URI, compared apart from the name so that a right name in a wrong namespace
        // gets its own message.
        const char* ns;
        const char* name;
        // Place in the sequence. Slots that share a position are alternatives to one another: of
        // those not marked repeat, a parent may hold one in total.
        int position;
        // Allows further children at the same position. Slots sharing a position should agree on
        // it, because the check looks at the slot of the later child alone.
        bool repeat = false;
    };
    // Remembers the position of the last element and compares the next one with it. With Real and
    // Integer at 0 and Annotations at 1, Real then Annotations passes, Annotations then Real is
    // refused since 0 < 1, and Real then Integer is refused because both sit at 0 without repeat.
    // A missing child is no fault here; callers that need one check for it themselves.
    void order(const xmlNode* parent, std::initializer_list<Slot> slots) const {
        // Below the positions the callers use, so the first element passes both comparisons and
        // previous is not quoted while still empty.
        int position = -1;
        std::string previous;
        for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
            // Whitespace between elements and XML comments are nodes of their own in libxml2, and
            // must not count as children.
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            const Slot* slot = nullptr;
            // Remembers a match by name alone, which tells "wrong namespace" from "does not
            // belong" once no slot has matched in full.
            const Slot* sameName = nullptr;
            for (const Slot& candidate : slots) {
                if (xml::named(node, candidate.name)) {
                    sameName = &candidate;
                    if (inNamespace(node, candidate.ns)) {
                        slot = &candidate;
                        break;
                    }
                }
            }
            if (slot == nullptr) {
                refuse(node, sameName != nullptr
                                 ? written(node) + " is in the wrong namespace: " +
                                       written(parent) + " takes it from " + sameName->ns
                                 : written(node) + " does not belong in " + written(parent));
            }
            if (slot->position < position) {
                refuse(node, written(node) + " is out of order in " + written(parent) +
                                 ": it comes after " + previous);
            }
            if (slot->position == position && !slot->repeat) {
                refuse(node, written(parent) + " holds one of " + written(node) + " and " +
                                 previous + " only, and at most once");
            }
            position = slot->position;
            previous = written(node);
        }
    }

  private:
    std::string file_;
};

// Looks at direct children only and keeps document order. The pointers belong to the document and
// are valid only while it lives. Elements that do not match are passed over silently, which is why
// order() is needed to refuse strays.
std::vector<const xmlNode*> children(const xmlNode* parent, const char* ns, const char* name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (is(node, ns, name)) {
            found.push_back(node);
        }
    }
    return found;
}

// Gives nullptr if there is none and ignores later matches; where only one is allowed, it is
// order() that refuses the second.
const xmlNode* first(const xmlNode* parent, const char* ns, const char* name) {
    const std::vector<const xmlNode*> found = children(parent, ns, name);
    return found.empty() ? nullptr : found.front();
}

// Takes an element of any name, so the caller has to check what it got. Used where inline content
// is expected and surrounding whitespace must be skipped.
const xmlNode* firstElement(const xmlNode* parent) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            return node;
        }
    }
    return nullptr;
}

// The Units and Enumerations of a file, from their containers (which may be
// absent) in the file's namespace.
void readDefinitions(const Reader& reader, const xmlNode* units, const xmlNode* enumerations,
                     Definitions& definitions) {
    // Set even if both containers are absent, so the definitions name their file in that case too.
    definitions.file = reader.file();
    if (units != nullptr) {
        // Checked before the loop because children() would drop an unexpected element without a
        // word.
        reader.order(units, {{sscNamespace, "Unit", 0, true}});
        for (const xmlNode* node : children(units, sscNamespace, "Unit")) {
            Unit unit{reader.name(node), lineOf(node), {}};
            reader.order(node, {{sscNamespace, "BaseUnit", 0}});
            const xmlNode* base = first(node, sscNamespace, "BaseUnit");
            // order() has limited the base unit to one but accepts none, so its absence is caught
            // here.
            if (base == nullptr) {
                reader.refuse(node, "the unit '" + unit.name + "' has no ssc:BaseUnit");
            }
            Result<BaseUnit> read = xml::readBaseUnit(base, "ssc:BaseUnit of '" + unit.name + "'");
            // The error from readBaseUnit is thrown again through refuse, which adds the file and
            // the line of the base unit itself.
            if (!read) {
                reader.refuse(base, read.error());
            }
            unit.base = *read;
            definitions.units.push_back(std::move(unit));
        }
    }
    if (enumerations != nullptr) {
        reader.order(enumerations, {{sscNamespace, "Enumeration", 0, true}});
        for (const xmlNode* node : children(enumerations, sscNamespace, "Enumeration")) {
            Enumeration enumeration{reader.name(node), lineOf(node), {}};
            reader.order(node, {{sscNamespace, "Item", 0, true}, {sscNamespace, "Annotations", 1}});
            for (const xmlNode* item : children(node, sscNamespace, "Item")) {
                const std::string value = reader.required(item, "value");
                // Parsed from the trimmed text, while the message below quotes the value as the
                // file has it.
                const std::optional<std::int32_t> number = parseInteger(trim(value));
                if (!number) {
                    reader.refuse(item, "ssc:Item value '" + value + "' is not a 32-bit integer");
                }
                enumeration.items.push_back({reader.name(item), *number});
            }
            // An enumeration must have an item, although an empty Enumerations container is
            // accepted.
            if (enumeration.items.empty()) {
                reader.refuse(node, "the enumeration '" + enumeration.name + "' has no ssc:Item");
            }
            definitions.enumerations.push_back(std::move(enumeration));
        }
    }
}

// The transformation among the element's children, if any.
Transformation readTransformation(const Reader& reader, const xmlNode* parent) {
    // Returned with its defaults if no transformation element is found. Both callers run order()
    // first with the four elements at one position, so at most one of them is present and the
    // order of the table does not matter.
    Transformation transformation;
    static const struct {
        const char* name;
        TransformationKind kind;
    } kinds[] = {{"LinearTransformation", TransformationKind::linear},
                 {"BooleanMappingTransformation", TransformationKind::booleanMap},
                 {"IntegerMappingTransformation", TransformationKind::integerMap},
                 {"EnumerationMappingTransformation", TransformationKind::enumerationMap}};
    for (const auto& kind : kinds) {
        const xmlNode* node = first(parent, sscNamespace, kind.name);
        if (node == nullptr) {
            continue;
        }
        transformation.kind = kind.kind;
        transformation.line = lineOf(node);
        if (kind.kind == TransformationKind::linear) {
            // Missing attributes fall back to factor 1 and offset 0, the identity: a value of 5
            // stays 5. With factor="2" and no offset, 2 and 0 are stored.
            transformation.factor = reader.finite(node, "factor").value_or(1.0);
            transformation.offset = reader.finite(node, "offset").value_or(0.0);
            return transformation;
        }
        reader.order(node, {{sscNamespace, "MapEntry", 0, true}});
        // Source and target stay text for all three mapping kinds, and the kind recorded above
        // tells how to interpret them. The line of the entry is kept with them.
        for (const xmlNode* entry : children(node, sscNamespace, "MapEntry")) {
            transformation.entries.push_back({reader.required(entry, "source"),
                                              reader.required(entry, "target"), lineOf(entry)});
        }
        // A mapping without entries could translate nothing, so it is refused rather than passed
        // on empty.
        if (transformation.entries.empty()) {
            reader.refuse(node, written(node) + " has no ssc:MapEntry");
        }
        return transformation;
    }
    return transformation;
}

// Local names only, because connectors take these elements from the ssc namespace and parameters
// take them from ssv. A type added here must also be added to the order() lists in readConnector
// and readSet, or it is refused before this table is consulted.
const struct {
    const char* name;
    ValueType type;
} typeElements[] = {{"Real", ValueType::real},
                    {"Integer", ValueType::integer},
                    {"Boolean", ValueType::boolean},
                    {"String", ValueType::string},
                    {"Enumeration", ValueType::enumeration},
                    {"Binary", ValueType::binary}};

// Reads the name first so that the later refusal of an unknown kind can quote it.
Connector readConnector(const Reader& reader, const xmlNode* node) {
    Connector connector;
    connector.name = reader.name(node);
    connector.line = lineOf(node);
    const std::string kind = reader.required(node, "kind");
    static const struct {
        const char* name;
        ConnectorKind kind;
    } kinds[] = {{"input", ConnectorKind::input},
                 {"output", ConnectorKind::output},
                 {"parameter", ConnectorKind::parameter},
                 {"calculatedParameter", ConnectorKind::calculatedParameter},
                 {"inout", ConnectorKind::inout}};
    // Needed because the loop leaves connector.kind at its default when nothing matches, which
    // would look like a kind that was read.
    bool known = false;
    for (const auto& entry : kinds) {
        if (kind == entry.name) {
            connector.kind = entry.kind;
            known = true;
        }
    }
    if (!known) {
        reader.refuse(node,
                      "the connector '" + connector.name + "' has the unknown kind '" + kind + "'");
    }
    reader.order(node, {{sscNamespace, "Real", 0},
                        {sscNamespace, "Integer", 0},
                        {sscNamespace, "Boolean", 0},
                        {sscNamespace, "String", 0},
                        {sscNamespace, "Enumeration", 0},
                        {sscNamespace, "Binary", 0},
                        {ssdNamespace, "ConnectorGeometry", 1},
                        {ssdNamespace, "Annotations", 2}});
    // order() has let at most one type element through, so at most one pass assigns. A connector
    // without one keeps the default type of Connector, with an empty unit.
    for (const auto& element : typeElements) {
        if (const xmlNode* type = first(node, sscNamespace, element.name)) {
            connector.type = element.type;
            connector.unit = attribute(type, "unit").value_or("");
            // Here the name attribute belongs to the type element and says which enumeration is
            // meant. The connector's own name was read from its own element.
            if (element.type == ValueType::enumeration) {
                connector.enumeration = reader.required(type, "name");
            }
        }
    }
    return connector;
}

// Serves a set in a file of its own as well as one written inline in a binding. Inline, the reader
// is that of the system description, so messages and definitions.file name that file.
ParameterSet readSet(const Reader& reader, const xmlNode* root,
                     std::vector<std::string>* warnings) {
    // Checked here and not by the callers, since an inline set is handed over as whatever element
    // came first.
    if (!is(root, ssvNamespace, "ParameterSet")) {
        reader.refuse(root, "the root element is " + written(root) + ", not ssv:ParameterSet of " +
                                ssvNamespace);
    }
    reader.version(root, warnings);
    ParameterSet set;
    set.line = lineOf(root);
    // Uses required() rather than name(): a set must carry the attribute but may leave it empty,
    // unlike a parameter.
    set.name = reader.required(root, "name");
    reader.order(root, {{ssvNamespace, "Parameters", 0},
                        {ssvNamespace, "Enumerations", 1},
                        {ssvNamespace, "Units", 2},
                        {ssvNamespace, "Annotations", 3}});
    const xmlNode* parameters = first(root, ssvNamespace, "Parameters");
    // The container is compulsory, but it may be empty and then gives a set without parameters.
    if (parameters == nullptr) {
        reader.refuse(root, "ssv:ParameterSet has no ssv:Parameters");
    }
    reader.order(parameters, {{ssvNamespace, "Parameter", 0, true}});
    for (const xmlNode* node : children(parameters, ssvNamespace, "Parameter")) {
        Parameter parameter;
        parameter.name = reader.name(node);
        parameter.line = lineOf(node);
        reader.order(node, {{ssvNamespace, "Real", 0},
                            {ssvNamespace, "Integer", 0},
                            {ssvNamespace, "Boolean", 0},
                            {ssvNamespace, "String", 0},
                            {ssvNamespace, "Enumeration", 0},
                            {ssvNamespace, "Binary", 0},
                            {ssvNamespace, "Annotations", 1}});
        // After order(), the first element is one of the six value elements or Annotations.
        // Annotations comes later in the sequence, so finding it first means there is no value.
        const xmlNode* value = firstElement(node);
        if (value == nullptr || is(value, ssvNamespace, "Annotations")) {
            reader.refuse(node, "the parameter '" + parameter.name + "' has no value element");
        }
        for (const auto& element : typeElements) {
            // Comparing the name alone is enough here, because order() has already held the
            // element to the ssv namespace.
            if (xml::named(value, element.name)) {
                parameter.type = element.type;
            }
        }
        // Kept as text next to its type; whether the text suits the type is not checked at this
        // point.
        parameter.value = reader.required(value, "value");
        parameter.unit = attribute(value, "unit").value_or("");
        set.parameters.push_back(std::move(parameter));
    }
    readDefinitions(reader, first(root, ssvNamespace, "Units"),
                    first(root, ssvNamespace, "Enumerations"), set.definitions);
    return set;
}

// Like readSet, takes either the root of a separate file or an element inline in a binding. A
// mapping without entries is accepted.
ParameterMapping readMapping(const Reader& reader, const xmlNode* root,
                             std::vector<std::string>* warnings) {
    if (!is(root, ssmNamespace, "ParameterMapping")) {
        reader.refuse(root, "the root element is " + written(root) +
                                ", not ssm:ParameterMapping of " + ssmNamespace);
    }
    reader.version(root, warnings);
    ParameterMapping mapping;
    mapping.file = reader.file();
    reader.order(root, {{ssmNamespace, "MappingEntry", 0, true}, {ssmNamespace, "Annotations", 1}});
    for (const xmlNode* node : children(root, ssmNamespace, "MappingEntry")) {
        MappingEntry entry;
        entry.line = lineOf(node);
        entry.source = reader.required(node, "source");
        entry.target = reader.required(node, "target");
        entry.suppressUnitConversion = reader.flag(node, "suppressUnitConversion");
        // Must come before readTransformation, which takes the first kind it finds and would
        // overlook a second transformation.
        reader.order(node, {{sscNamespace, "LinearTransformation", 0},
                            {sscNamespace, "BooleanMappingTransformation", 0},
                            {sscNamespace, "IntegerMappingTransformation", 0},
                            {sscNamespace, "EnumerationMappingTransformation", 0},
                            {ssmNamespace, "Annotations", 1}});
        entry.transformation = readTransformation(reader, node);
        mapping.entries.push_back(std::move(entry));
    }
    return mapping;
}

// Parses a system structure file, which is UTF-8.
xml::Document parse(const LoadedFile& loaded) {
    // The file name goes to the parser as well, and its error is thrown on as it stands, with
    // nothing added here.
    Result<xml::Document> document = xml::parseDocument(loaded.text, loaded.file);
    if (!document) {
        throw Refused{document.error()};
    }
    const xmlChar* encoding = (*document)->encoding;
    // A document for which the parser recorded no encoding is let through. The comparison ignores
    // case, so "utf-8" passes, while "ISO-8859-1" is refused by name.
    if (encoding != nullptr &&
        xmlStrcasecmp(encoding, reinterpret_cast<const xmlChar*>("UTF-8")) != 0) {
        throw Refused{loaded.file + ": the file is encoded in " +
                      reinterpret_cast<const char*>(encoding) +
                      "; system structure files are UTF-8"};
    }
    // Hands ownership to the caller, who must keep the document for as long as any node of it is
    // used.
    return std::move(*document);
}

// Parses a file another refers to and reads its root with `read`.
template <class Read>
auto readReferenced(const LoadedFile& loaded, std::vector<std::string>* warnings, Read read) {
    // Held in a local because root points into it. Whatever read returns must therefore own its
    // data, since the document is freed on return.
    const xml::Document document = parse(loaded);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    // A new Reader for the referenced file, so refusals inside it name that file and its lines,
    // not those of the file referring to it.
    const Reader reader(loaded.file);
    // The read functions use root without a null check, so it has to be settled before the call.
    if (root == nullptr) {
        throw Refused{loaded.file + ": the document has no root element"};
    }
    return read(reader, root, warnings);
}

// Holds references only, so the reader, the loader and the description must outlive it. Elements
// are returned by value, but warnings and the experiment are written straight into the
// description, which the const methods can do because the reference itself does not change.
class SystemReader {
  public:
    SystemReader(const Reader& reader, const FileLoader& load, SystemDescription& description)
        : reader_(reader), load_(load), description_(description) {}

    // Tells the loader which file and line ask for the source, then throws its error on unchanged.
    // The loaded text is moved out of the Result rather than copied.
    LoadedFile load(const std::string& source, const xmlNode* node) const {
        Result<LoadedFile> loaded = load_(source, reader_.file(), lineOf(node));
        if (!loaded) {
            throw Refused{loaded.error()};
        }
        return std::move(*loaded);
    }

    // An element without the container simply keeps an empty list. Bindings stay in document
    // order.
    void readBindings(const xmlNode* parent, Element& element) const {
        const xmlNode* bindings = first(parent, ssdNamespace, "ParameterBindings");
        if (bindings == nullptr) {
            return;
        }
        reader_.order(bindings, {{ssdNamespace, "ParameterBinding", 0, true}});
        for (const xmlNode* node : children(bindings, ssdNamespace, "ParameterBinding")) {
            element.bindings.push_back(readBinding(node));
        }
    }

    ParameterBinding readBinding(const xmlNode* node) const {
        ParameterBinding binding;
        binding.line = lineOf(node);
        // An absent prefix and an empty one come out the same.
        binding.prefix = attribute(node, "prefix").value_or("");
        refuseOtherBase(node, "binding");
        const std::optional<std::string> type = attribute(node, "type");
        // An absent type counts as a parameter set; a stated one must match exactly, case
        // included.
        if (type && *type != "application/x-ssp-parameter-set") {
            reader_.refuse(node, "the binding's type '" + *type +
                                     "' is none cosim reads: it reads parameter sets "
                                     "(application/x-ssp-parameter-set)");
        }
        reader_.order(node, {{ssdNamespace, "ParameterValues", 0},
                             {ssdNamespace, "ParameterMapping", 1},
                             {ssdNamespace, "Annotations", 2}});
        const std::optional<std::string> source = attribute(node, "source");
        const xmlNode* values = first(node, ssdNamespace, "ParameterValues");
        // True when both are there or both are missing, so exactly one has to be given. The
        // message then tells the two cases apart by the source.
        if (source.has_value() == (values != nullptr)) {
            reader_.refuse(node, source ? "the binding has both a source and ssd:ParameterValues"
                                        : "the binding has neither a source nor "
                                          "ssd:ParameterValues");
        }
        // Version warnings from referenced files land in the same list as those of the description
        // itself.
        std::vector<std::string>* warnings = &description_.warnings;
        if (source) {
            binding.values = readReferenced(load(*source, node), warnings, readSet);
        } else {
            // Taken whatever its name, since readSet refuses a root that is not ssv:ParameterSet.
            const xmlNode* set = firstElement(values);
            if (set == nullptr) {
                reader_.refuse(values, "ssd:ParameterValues holds no ssv:ParameterSet");
            }
            binding.values = readSet(reader_, set, warnings);
        }
        // The mapping is optional; without it binding.mapping keeps its default.
        if (const xmlNode* mapping = first(node, ssdNamespace, "ParameterMapping")) {
            refuseOtherBase(mapping, "mapping");
            const std::optional<std::string> mappingType = attribute(mapping, "type");
            if (mappingType && *mappingType != "application/x-ssp-parameter-mapping") {
                reader_.refuse(mapping, "the mapping's type '" + *mappingType +
                                            "' is none cosim reads: it reads parameter "
                                            "mappings (application/x-ssp-parameter-mapping)");
            }
            const std::optional<std::string> mappingSource = attribute(mapping, "source");
            const xmlNode* inline_ = firstElement(mapping);
            // The same exactly-one rule as for the values: a source or inline content, not both
            // and not neither.
            if (mappingSource.has_value() == (inline_ != nullptr)) {
                reader_.refuse(mapping, mappingSource
                                            ? "the mapping has both a source and inline content"
                                            : "the mapping has neither a source nor an inline "
                                              "ssm:ParameterMapping");
            }
            binding.mapping =
                mappingSource ? readReferenced(load(*mappingSource, mapping), warnings, readMapping)
                              : readMapping(reader_, inline_, warnings);
        }
        return binding;
    }

    // sourceBase="component" would name a file inside the FMU, which the
    // standard's own resolution rule cannot reach: refused rather than
    // guessed.
    void refuseOtherBase(const xmlNode* node, const char* what) const {
        const std::optional<std::string> base = attribute(node, "sourceBase");
        // An absent sourceBase is treated as "SSD".
        if (base && *base != "SSD") {
            reader_.refuse(node, std::string("the ") + what + "'s sourceBase '" + *base +
                                     "' is refused: cosim resolves sources against the "
                                     "system description only (sourceBase=\"SSD\")");
        }
    }

    void readConnectors(const xmlNode* parent, Element& element) const {
        if (const xmlNode* connectors = first(parent, ssdNamespace, "Connectors")) {
            reader_.order(connectors, {{ssdNamespace, "Connector", 0, true}});
            for (const xmlNode* node : children(connectors, ssdNamespace, "Connector")) {
                element.connectors.push_back(readConnector(reader_, node));
            }
        }
    }

    // Connectors and bindings are read before the branches because all three kinds of element
    // share them. The order check of a system or component follows, so a fault inside a connector
    // is reported ahead of a misplaced sibling.
    Element readElement(const xmlNode* node) const {
        Element element;
        element.name = reader_.name(node);
        element.line = lineOf(node);
        readConnectors(node, element);
        readBindings(node, element);
        if (is(node, ssdNamespace, "System")) {
            element.kind = ElementKind::system;
            // Recurses: readSystem calls readElement for each nested element, so the depth follows
            // the nesting in the file.
            readSystem(node, element);
        } else if (is(node, ssdNamespace, "Component")) {
            element.kind = ElementKind::component;
            reader_.order(node, {{ssdNamespace, "Connectors", 0},
                                 {ssdNamespace, "ElementGeometry", 1},
                                 {ssdNamespace, "ParameterBindings", 2},
                                 {ssdNamespace, "Annotations", 3}});
            element.type = attribute(node, "type").value_or("");
            element.source = reader_.required(node, "source");
            // Absence is turned into "any" first, so the check below needs to know just the three
            // permitted words.
            element.implementation = attribute(node, "implementation").value_or("any");
            if (element.implementation != "any" && element.implementation != "CoSimulation" &&
                element.implementation != "ModelExchange") {
                reader_.refuse(
                    node, "the component '" + element.name + "' has the unknown implementation '" +
                              element.implementation + "' (any, CoSimulation or ModelExchange)");
            }
        } else {
            // Reached for signal dictionary references alone: readRoot passes a System, and the
            // order check in readSystem admits no fourth kind. The dictionary attribute is
            // demanded, but its value is not stored.
            element.kind = ElementKind::signalDictionaryReference;
            reader_.required(node, "dictionary");
        }
        return element;
    }

    void readSystem(const xmlNode* node, Element& system) const {
        reader_.order(node, {{ssdNamespace, "Connectors", 0},
                             {ssdNamespace, "ElementGeometry", 1},
                             {ssdNamespace, "ParameterBindings", 2},
                             {ssdNamespace, "Elements", 3},
                             {ssdNamespace, "Connections", 4},
                             {ssdNamespace, "SignalDictionaries", 5},
                             {ssdNamespace, "SystemGeometry", 6},
                             {ssdNamespace, "GraphicalElements", 7},
                             {ssdNamespace, "Annotations", 8}});
        if (const xmlNode* elements = first(node, ssdNamespace, "Elements")) {
            // All three kinds share one repeatable position, so they may be mixed in any sequence.
            reader_.order(elements, {{ssdNamespace, "Component", 0, true},
                                     {ssdNamespace, "SignalDictionaryReference", 0, true},
                                     {ssdNamespace, "System", 0, true}});
            // Walks the nodes directly because children() picks one name at a time; this keeps
            // components, references and systems in one list in document order. Strays were
            // refused just above.
            for (const xmlNode* child = elements->children; child != nullptr; child = child->next) {
                if (child->type == XML_ELEMENT_NODE) {
                    system.elements.push_back(readElement(child));
                }
            }
        }
        if (const xmlNode* connections = first(node, ssdNamespace, "Connections")) {
            reader_.order(connections, {{ssdNamespace, "Connection", 0, true}});
            for (const xmlNode* child : children(connections, ssdNamespace, "Connection")) {
                system.connections.push_back(readConnection(child));
            }
        }
        if (const xmlNode* dictionaries = first(node, ssdNamespace, "SignalDictionaries")) {
            // Of the dictionaries only the line is recorded; their content is not read.
            system.signalDictionariesLine = lineOf(dictionaries);
        }
    }

    Connection readConnection(const xmlNode* node) const {
        Connection connection;
        connection.line = lineOf(node);
        // Stays optional so that absence can be told from an empty string. In the standard,
        // leaving the element out means a connector of the enclosing system itself.
        connection.startElement = attribute(node, "startElement");
        connection.startConnector = reader_.required(node, "startConnector");
        connection.endElement = attribute(node, "endElement");
        connection.endConnector = reader_.required(node, "endConnector");
        connection.suppressUnitConversion = reader_.flag(node, "suppressUnitConversion");
        // Allows one transformation in total, as readTransformation relies on.
        reader_.order(node, {{sscNamespace, "LinearTransformation", 0},
                             {sscNamespace, "BooleanMappingTransformation", 0},
                             {sscNamespace, "IntegerMappingTransformation", 0},
                             {sscNamespace, "EnumerationMappingTransformation", 0},
                             {ssdNamespace, "ConnectionGeometry", 1},
                             {ssdNamespace, "Annotations", 2}});
        connection.transformation = readTransformation(reader_, node);
        return connection;
    }

    void readExperiment(const xmlNode* node) const {
        Experiment& experiment = description_.experiment;
        experiment.line = lineOf(node);
        // Both times stay nullopt when not given, so a missing start time can be told from 0. They
        // are set before the early return below, which skips only the annotations.
        experiment.startTime = reader_.finite(node, "startTime");
        experiment.stopTime = reader_.finite(node, "stopTime");
        reader_.order(node, {{ssdNamespace, "Annotations", 0}});
        const xmlNode* annotations = first(node, ssdNamespace, "Annotations");
        if (annotations == nullptr) {
            return;
        }
        reader_.order(annotations, {{sscNamespace, "Annotation", 0, true}});
        // Annotations of types not handled here are passed over. If two cosim annotations hold an
        // Experiment, the later replaces all three values, absent ones included: a step of 0.1 in
        // the first is lost if the second states none.
        for (const xmlNode* annotation : children(annotations, sscNamespace, "Annotation")) {
            const std::string type = reader_.required(annotation, "type");
            if (type == cosimAnnotationType) {
                reader_.order(annotation, {{cosimNamespace, "Experiment", 0}});
                if (const xmlNode* ours = first(annotation, cosimNamespace, "Experiment")) {
                    experiment.communicationStepSize =
                        reader_.finite(ours, "communicationStepSize");
                    experiment.outputInterval = reader_.finite(ours, "outputInterval");
                    // Kept apart from stopTime, which came from the standard's own attribute, so
                    // the one does not overwrite the other.
                    experiment.annotatedStopTime = reader_.finite(ours, "stopTime");
                }
            } else if (type == ospAnnotationType) {
                const xmlNode* algorithm = first(annotation, ospNamespace, "Algorithm");
                // FixedStepAlgorithm is looked for inside Algorithm if that wrapper exists, and
                // otherwise directly beneath the annotation. No order check is made on this
                // foreign content.
                const xmlNode* fixed = first(algorithm != nullptr ? algorithm : annotation,
                                             ospNamespace, "FixedStepAlgorithm");
                if (fixed != nullptr) {
                    experiment.baseStepSize = reader_.finite(fixed, "baseStepSize");
                }
            }
        }
    }

  private:
    const Reader& reader_;
    const FileLoader& load_;
    SystemDescription& description_;
};

SystemDescription readRoot(const Reader& reader, const xmlNode* root, const FileLoader& load) {
    // Handles a null root itself, unlike readSet and readMapping. The refusal is thrown directly
    // and gives no line, as there may be no node to take one from.
    if (root == nullptr || !is(root, ssdNamespace, "SystemStructureDescription")) {
        throw Refused{reader.file() +
                      ": the root element is not ssd:SystemStructureDescription of " +
                      ssdNamespace};
    }
    SystemDescription description;
    description.file = reader.file();
    description.version = reader.version(root, &description.warnings);
    description.name = reader.required(root, "name");
    reader.order(root, {{ssdNamespace, "System", 0},
                        {ssdNamespace, "Enumerations", 1},
                        {ssdNamespace, "Units", 2},
                        {ssdNamespace, "DefaultExperiment", 3},
                        {ssdNamespace, "Annotations", 4}});
    const xmlNode* system = first(root, ssdNamespace, "System");
    if (system == nullptr) {
        reader.refuse(root, "ssd:SystemStructureDescription has no ssd:System");
    }
    // Keeps a reference to the local description and adds warnings to it during the reading, so
    // the description must stay in place until the last call through systems.
    const SystemReader systems(reader, load, description);
    description.root = systems.readElement(system);
    readDefinitions(reader, first(root, ssdNamespace, "Units"),
                    first(root, ssdNamespace, "Enumerations"), description.definitions);
    // Without a DefaultExperiment, description.experiment keeps its defaults.
    if (const xmlNode* experiment = first(root, ssdNamespace, "DefaultExperiment")) {
        systems.readExperiment(experiment);
    }
    return description;
}

// The single place where a refusal turns into a failed Result, so code beneath it can throw from
// any depth. Only Refused is caught; other exceptions, such as a failed allocation, go through to
// the caller. T is named by the caller because it cannot be deduced from the arguments.
template <class T, class Read>
Result<T> readFile(std::string_view xml, const std::string& file, Read read) {
    try {
        // Copies the text, because LoadedFile is what parse takes for the first file and for
        // referenced ones alike.
        return read(LoadedFile{std::string(xml), file});
    } catch (const Refused& refused) {
        return fail(refused.message);
    }
}

} // namespace

Result<SystemDescription> readSystemDescription(std::string_view xml, const std::string& file,
                                                const FileLoader& load) {
    // Capturing load by reference is sound because readFile runs the lambda before it returns.
    return readFile<SystemDescription>(xml, file, [&](const LoadedFile& loaded) {
        const xml::Document document = parse(loaded);
        // The temporary Reader lives until readRoot has returned, and the document until the
        // lambda ends, so both outlast the nodes and references used in between.
        return readRoot(Reader(loaded.file), xmlDocGetRootElement(document.get()), load);
    });
}

// Takes no loader, since readSet follows no references to other files. The null warnings pointer
// means a set marked 1.1 is read without a notice.
Result<ParameterSet> readParameterSet(std::string_view xml, const std::string& file) {
    return readFile<ParameterSet>(xml, file, [](const LoadedFile& loaded) {
        return readReferenced(loaded, nullptr, readSet);
    });
}

// Works as readParameterSet does, with readMapping as the root reader and version warnings dropped
// in the same way.
Result<ParameterMapping> readParameterMapping(std::string_view xml, const std::string& file) {
    return readFile<ParameterMapping>(xml, file, [](const LoadedFile& loaded) {
        return readReferenced(loaded, nullptr, readMapping);
    });
}

} // namespace cosim::ssp
