#include "description/reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include "base/numbers.h"
#include "description/fmi1_reader.h"
#include "description/fmi2_reader.h"
#include "description/fmi3_reader.h"
#include "description/xml.h"

namespace cosim {

namespace {

const std::string where = xml::where;

using xml::attribute;
using xml::named;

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

void keepFirstError(void* context, xmlErrorPtr error) {
    auto* first = static_cast<FirstError*>(context);
    if (first->seen || error == nullptr || error->level == XML_ERR_WARNING) {
        return;
    }
    first->seen = true;
    first->line = error->line;
    first->message = error->message != nullptr ? std::string(trim(error->message)) : "";
}

// The first error, or the context's last when none reached the handler.
std::string parserMessage(const FirstError& first, xmlParserCtxt* context) {
    if (first.seen && !first.message.empty()) {
        return where + "line " + std::to_string(first.line) + ": " + first.message;
    }
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error == nullptr || error->message == nullptr) {
        return where + "not a well-formed XML document";
    }
    return where + "line " + std::to_string(error->line) + ": " + std::string(trim(error->message));
}

// The root element, and the reader of its FMI version.
Result<ModelDescription> readDocument(const xmlNode* root) {
    if (root == nullptr || !named(root, "fmiModelDescription")) {
        return fail(where + "the root element is not fmiModelDescription");
    }
    const std::optional<std::string> version = attribute(root, "fmiVersion");
    if (!version) {
        return fail(where + "fmiModelDescription has no fmiVersion");
    }
    if (isFmi3Version(*version)) {
        return readFmi3Description(root);
    }
    if (*version == "1.0") {
        return readFmi1Description(root);
    }
    if (*version != "2.0") {
        return fail(where + "the FMU is made for FMI version '" + *version +
                    "'; cosim runs FMI 1.0, 2.0 and 3.x FMUs only");
    }
    return readFmi2Description(root);
}

void ignoreGenericError(void* /*context*/, const char* /*format*/, ...) {}

} // namespace

Result<ModelDescription> parseModelDescription(std::string_view xml) {
    if (xml.size() > static_cast<std::size_t>(INT_MAX)) {
        return fail(where + "the file is too large");
    }
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context) {
        return fail(where + "out of memory");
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
    xml::Document document(xmlCtxtReadMemory(context.get(), xml.data(),
                                             static_cast<int>(xml.size()), "modelDescription.xml",
                                             nullptr, options));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!document) {
        return fail(parserMessage(first, context.get()));
    }
    return readDocument(xmlDocGetRootElement(document.get()));
}

} // namespace cosim
