#include "description/reader.h"

#include <libxml/tree.h>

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

} // namespace

Result<ModelDescription> parseModelDescription(std::string_view xml) {
    Result<xml::Document> document = xml::parseDocument(xml, "modelDescription.xml");
    if (!document) {
        return fail(document.error());
    }
    return readDocument(xmlDocGetRootElement(document->get()));
}

} // namespace cosim
