/*
 * Validates a model description's text against the FMI schema of its version with libxml2 and
 * turns each message into a warning. The schema is parsed first, and a missing or unreadable one
 * throws Failure; then the text is parsed and validated. Both stages collect through keepMessage
 * into a Messages of their own, so remarks on the schema never mix with the result.
 */
#include "validation/schema.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <memory>

#include "base/failure.h"
#include "description/xml.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

struct SchemaParserDeleter {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct SchemaDeleter {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ValidatorDeleter {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

// libxml2's messages, each a line without its line break.
struct Messages {
    std::vector<Problem> problems;
};

// The data pointer must be the Messages given at registration. "Not expected.\n" is kept as
// "schema: Not expected.", and even libxml2's errors become warnings.
void keepMessage(void* data, xmlErrorPtr error) {
    std::string text = error->message != nullptr ? error->message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    static_cast<Messages*>(data)->problems.push_back(
        {Severity::warning, error->line, "schema: " + text});
}

// Takes the place of libxml2's default handler, which prints to stderr.
void ignoreGenericMessage(void*, const char*, ...) {}

// libxml2's handlers for this thread while a check runs.
class Handlers {
  public:
    explicit Handlers(Messages& messages) {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
        xmlSetStructuredErrorFunc(&messages, keepMessage);
    }
    ~Handlers() {
        // A null pointer brings back libxml2's defaults, not the handlers set before, so two
        // Handlers must not overlap on a thread.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;
};

} // namespace

std::vector<Problem> schemaProblems(const std::string& xml, FmiVersion version,
                                    const fs::path& folder) {
    // FMI 1.0's schemas (one for Model Exchange, one for Co-Simulation) name
    // their root file without a version.
    const char* const names[] = {"fmiModelDescription.xsd", "fmi2ModelDescription.xsd",
                                 "fmi3ModelDescription.xsd"};
    // The version is the index, so the enumerators must count from 0 in the order of the names.
    const fs::path file = folder / names[static_cast<std::size_t>(version)];
    if (!fs::is_regular_file(file)) {
        throw Failure("--schema-dir: there is no " + file.string());
    }
    Messages schemaMessages;
    std::unique_ptr<xmlSchema, SchemaDeleter> schema;
    {
        // The inner block ends these handlers before the second pair is set below.
        const Handlers handlers(schemaMessages);
        std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(
            xmlSchemaNewParserCtxt(file.c_str()));
        if (parser) {
            xmlSchemaSetParserStructuredErrors(parser.get(), keepMessage, &schemaMessages);
            schema.reset(xmlSchemaParse(parser.get()));
        }
    }
    if (!schema) {
        throw Failure("--schema-dir: " + file.string() + " is no schema that can be read" +
                      (schemaMessages.problems.empty()
                           ? std::string()
                           : ": " + schemaMessages.problems.front().text));
    }
    // xmlReadMemory takes the length as an int, so a longer text would be cut or turn negative in
    // the cast.
    if (xml.size() > static_cast<std::size_t>(INT_MAX)) {
        return {}; // the reader refuses it already
    }
    Messages messages;
    // Declared before the document and validator, so it is destroyed after them and catches
    // messages until they are gone.
    const Handlers handlers(messages);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xml::Document document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()),
                                         "modelDescription.xml", nullptr, options));
    std::unique_ptr<xmlSchemaValidCtxt, ValidatorDeleter> validator(
        xmlSchemaNewValidCtxt(schema.get()));
    if (!document || !validator) {
        return {}; // the reader refuses a document that cannot be parsed
    }
    // The validation's return value is not needed: the collected messages are the result.
    xmlSchemaSetValidStructuredErrors(validator.get(), keepMessage, &messages);
    xmlSchemaValidateDoc(validator.get(), document.get());
    return std::move(messages.problems);
}

} // namespace cosim
